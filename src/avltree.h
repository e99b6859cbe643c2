// avltree: an AVL tree of int values below a header node whose lchild is the
// root.
//
// Well-formed: each child's parent is its node; height is 1 + the taller
// child's height (an absent child counts 0), so a leaf has height 1; sibling
// heights differ by at most 1; in-order values never decrease. The header is
// the root's parent, so relinking never special-cases the root and every
// upward walk ends at the header. Equal values go left on insertion but may
// sit on either side after a rotation.
//
// The header's rchild is null or the tree's last node in order, the one with
// the largest value: a larger value's leaf joins it there at once, as each
// of a script that inserts in ascending order does, without the walk from
// the root. Insertion and deletion keep it so; null only costs that walk.
// The header's parent, value and height stay zero. init_tnode makes an empty
// tree's header.
//
// The consistency checks (see check.h) report the module "avltree". This
// header includes listing.h: the listing, which the list command writes and
// which checks every node, is a module of its own, and the tree's interface
// brings its functions, print_avltree and print_tnode, as it always has.
#pragma once

#include <cstdint>

#include "listing.h"

struct TreeNode {
    TreeNode* parent;
    TreeNode* lchild;
    TreeNode* rchild;
    int32_t value;
    int32_t height;
};

/// The insertion cache in the header's rchild: the tree's last node in
/// order, or null. Every read and write of it goes through these two.
inline TreeNode* get_cached_largest(const TreeNode* header)
{
    return header->rchild;
}
inline void set_cached_largest(TreeNode* header, TreeNode* node)
{
    header->rchild = node;
}

// The operations the shell calls.

/// Zeroes all five fields; used for the header and for every new node.
void init_tnode(TreeNode* node);

/// Adds value. False, with a message recorded, only when the node can't be
/// allocated; the tree is then unchanged.
bool insert_value_totree(TreeNode* header, int value);

/// Removes one occurrence of value; an absent value changes nothing.
void delete_value_fromtree(TreeNode* header, int value);

/// Frees every node below header, which is left as the header of an empty
/// tree; does nothing for null.
void destroy_avltree(TreeNode* header);

// Watching the tree change: the web page sets a watcher to show each step of
// a command; the console program sets none. The tree calls it only at these
// few moments, never on the way down a search.

/// What a watcher is told, as it happens:
/// - linked: node is a new leaf, just linked; the heights above it are not
///   yet refreshed.
/// - removing: node holds the value about to be deleted; the tree is still
///   as it was.
/// - moved_value: node, which has two children, has just exchanged values
///   with child, its in-order predecessor: node holds the predecessor's value
///   now, and child, holding the value deleted, is unlinked next.
/// - unlinked: node has just been unlinked, child (null for none) in its
///   place; node is freed next, and the heights above are not yet refreshed.
/// - unbalanced: node's subtrees differ in height by two, balance being the
///   right one's height minus the left one's; the heights at and below node
///   are fresh, and node is rotated next.
/// - rotated_single, rotated_double: rotate_single or rotate_double has just
///   run with these node, child (and gchild) and restored their heights.
/// The one list of them, X(name) an event in their order; the watchers'
/// own lists (the web page's record, and its scripts' table) are made from
/// it.
#define AVLTREE_TREE_EVENTS(X) \
    X(linked)                  \
    X(removing)                \
    X(moved_value)             \
    X(unlinked)                \
    X(unbalanced)              \
    X(rotated_single)          \
    X(rotated_double)
#define AVLTREE_TREE_EVENT(name) name,
enum class TreeEvent { AVLTREE_TREE_EVENTS(AVLTREE_TREE_EVENT) };
#undef AVLTREE_TREE_EVENT
struct TreeChange {
    TreeEvent event;
    const TreeNode* node;
    const TreeNode* child;
    const TreeNode* gchild;
    int balance;  // unbalanced only: -2 or 2
};
using TreeWatcher = void (*)(const TreeChange& change);

/// Null while nobody watches.
extern TreeWatcher tree_watcher;

/// The header of the tree a watcher watches, given by the tree's owner: the
/// shell names the tree its commands run on while they run, and null before
/// and after. A watcher thus knows the whole tree without looking for it;
/// the tree's own code never reads this.
inline TreeNode* watched_header = nullptr;

// The stages of those operations, declared for their tests.

/// node->height, or 0 for null.
int auto_get_tnheight(const TreeNode* node);
/// The height that node's children's stored heights imply.
int calc_chlnbased_tnheight(const TreeNode* node);

/// The first node on the search path from root whose value equals value, or
/// null.
TreeNode* find_value_intree(TreeNode* root, int value);
void swap_tnode_values(TreeNode* a, TreeNode* b);
/// Frees every node of the subtree at node, in no particular order. Of a
/// whole tree, the header is then left as it was, to be made anew with
/// init_tnode or freed.
void free_subtree(TreeNode* node);

/// side 0: child is node->lchild; any other side: child is node->rchild.
/// child takes node's place and node becomes child's child on the other side.
void rotate_single(TreeNode* node, TreeNode* child, int side);
/// gchild is child's inner child; it takes node's place with child and node as
/// its children.
void rotate_double(TreeNode* node, TreeNode* child, TreeNode* gchild, int side);

/// Links a new leaf (height 0 until rebalancing) and stores it in *new_node.
/// False, with a message recorded and *new_node null, when allocation fails.
bool insert_value_totree_1(TreeNode* header, int value, TreeNode** new_node);
void rebalance_after_insert(TreeNode* header, TreeNode* new_node);
/// node is unbalanced; child, gchild and ggchild are the last three nodes of
/// the upward walk that reached it.
void rotate_after_insert(TreeNode* node, TreeNode* child, TreeNode* gchild, TreeNode* ggchild);

/// The node to unlink: node itself, or, when node has two children, its
/// in-order predecessor after the two have exchanged values.
TreeNode* swap_with_predecessor(TreeNode* node);
/// Unlinks and frees a node with at most one child. It knows no header: when
/// node is the header's rchild, the caller names another first.
void unlink_tnode(TreeNode* node);
void rebalance_after_delete(TreeNode* header, TreeNode* start);
void rotate_after_delete(TreeNode* node);
