#include "avltree.h"

#include <cstdlib>
#include <initializer_list>

#include "check.h"
#include "compiler.h"
#include "errors.h"
#include "util.h"

namespace {

constexpr char check_module[] = "avltree";

// The upward walks read the other child of each node they pass, which is
// seldom in the cache. The path itself is, so the other children of the
// first few nodes above node are asked for at once, before the walk needs
// the first of them.
void prefetch_siblings_above(const TreeNode* node, const TreeNode* header)
{
    for (int level = 0; level < 4 && node != header && node->parent != header; ++level) {
        const TreeNode* parent = node->parent;
        prefetch(parent->lchild == node ? parent->rchild : parent->lchild);
        node = parent;
    }
}

void tell_watcher(TreeEvent event, const TreeNode* node, const TreeNode* child = nullptr,
                  const TreeNode* gchild = nullptr)
{
    if (tree_watcher != nullptr)
        tree_watcher({event, node, child, gchild, 0});
}

void tell_watcher_unbalanced(const TreeNode* node)
{
    if (tree_watcher != nullptr)
        tree_watcher({TreeEvent::unbalanced, node, nullptr, nullptr,
                      auto_get_tnheight(node->rchild) - auto_get_tnheight(node->lchild)});
}

}  // namespace

TreeWatcher tree_watcher;

void init_tnode(TreeNode* node)
{
    node->parent = nullptr;
    node->lchild = nullptr;
    node->rchild = nullptr;
    node->value = 0;
    node->height = 0;
}

int auto_get_tnheight(const TreeNode* node)
{
    return node != nullptr ? node->height : 0;
}

int calc_chlnbased_tnheight(const TreeNode* node)
{
    return max_int(auto_get_tnheight(node->lchild) + 1, auto_get_tnheight(node->rchild) + 1);
}

TreeNode* find_value_intree(TreeNode* root, int value)
{
    TreeNode* node = root;
    while (node != nullptr && node->value != value)
        node = value < node->value ? node->lchild : node->rchild;
    return node;
}

void swap_tnode_values(TreeNode* a, TreeNode* b)
{
    int32_t value = a->value;
    a->value = b->value;
    b->value = value;
}

void destroy_avltree(TreeNode* header)
{
    if (header == nullptr)
        return;
    free_subtree(header->lchild);
    header->lchild = nullptr;
    set_cached_largest(header, nullptr);
}

void free_subtree(TreeNode* node)
{
    // Every node is freed once; the order is nobody's concern. A walk down
    // one path waits for each node to load before it knows the next, so the
    // subtrees are freed several at a time, a node of each in turn: while
    // one way's next node loads, the others go on. A way's pending nodes
    // are the right siblings along its path, fewer than any AVL tree's
    // height; a deeper (broken) tree's overflow is freed by recursion.
    constexpr int ways = 8;
    constexpr int way_depth = 64;
    TreeNode* pending[ways][way_depth];
    int count[ways] = {};
    if (node == nullptr)
        return;
    pending[0][count[0]++] = node;
    int idle = ways - 1;
    while (idle < ways) {
        for (int way = 0; way < ways; ++way) {
            if (count[way] == 0)
                continue;
            TreeNode* n = pending[way][--count[way]];
            for (TreeNode* child : {n->rchild, n->lchild}) {
                if (child == nullptr)
                    continue;
                prefetch(child);
                // A child starts an idle way's subtree while there is one.
                int to = way;
                for (int other = 0; idle > 0 && to == way && other < ways; ++other)
                    to = count[other] == 0 && other != way ? other : to;
                if (to != way)
                    --idle;
                if (NEVER(count[to] == way_depth))
                    free_subtree(child);
                else
                    pending[to][count[to]++] = child;
            }
            free(n);
            if (count[way] == 0)
                ++idle;
        }
    }
}

/*
 *        node            child         side 0 shown; side 1 is the mirror
 *        /  \            /  \
 *     child  C   -->    A   node
 *     /  \                  /  \
 *    A    B                B    C
 *
 * Heights are recomputed node first, then child, which now stands above it.
 */
void rotate_single(TreeNode* node, TreeNode* child, int side)
{
    TreeNode* parent = node->parent;
    if (side == 0) {
        if (parent->lchild == node)
            parent->lchild = child;
        else
            parent->rchild = child;
        node->lchild = child->rchild;
        child->rchild = node;
        child->parent = node->parent;
        node->parent = child;
        if (node->lchild != nullptr)
            node->lchild->parent = node;
    } else {
        if (parent->rchild == node)
            parent->rchild = child;
        else
            parent->lchild = child;
        node->rchild = child->lchild;
        child->lchild = node;
        child->parent = node->parent;
        node->parent = child;
        if (node->rchild != nullptr)
            node->rchild->parent = node;
    }
    node->height = calc_chlnbased_tnheight(node);
    child->height = calc_chlnbased_tnheight(child);
    // clang-format off
    CHECK(abs(auto_get_tnheight(child->lchild) - auto_get_tnheight( child->rchild)) <= 1);
    // clang-format on
    tell_watcher(TreeEvent::rotated_single, node, child);
}

/*
 *      node               gchild          side 0 shown; side 1 is the mirror
 *      /  \               /    \
 *   child  D    -->   child    node
 *   /  \              /  \     /  \
 *  A  gchild         A    B   C    D
 *      /  \
 *     B    C
 *
 * Heights are recomputed child, node, gchild: each reads only its children's
 * stored heights.
 */
void rotate_double(TreeNode* node, TreeNode* child, TreeNode* gchild, int side)
{
    TreeNode* parent = node->parent;
    if (side == 0) {
        if (parent->lchild == node)
            parent->lchild = gchild;
        else
            parent->rchild = gchild;
        gchild->parent = node->parent;
        node->parent = gchild;
        node->lchild = gchild->rchild;
        child->parent = gchild;
        child->rchild = gchild->lchild;
        gchild->lchild = child;
        gchild->rchild = node;
        if (node->lchild != nullptr)
            node->lchild->parent = node;
        if (child->rchild != nullptr)
            child->rchild->parent = child;
    } else {
        if (parent->rchild == node)
            parent->rchild = gchild;
        else
            parent->lchild = gchild;
        gchild->parent = node->parent;
        node->parent = gchild;
        node->rchild = gchild->lchild;
        child->parent = gchild;
        child->lchild = gchild->rchild;
        gchild->rchild = child;
        gchild->lchild = node;
        if (node->rchild != nullptr)
            node->rchild->parent = node;
        if (child->lchild != nullptr)
            child->lchild->parent = child;
    }
    child->height = calc_chlnbased_tnheight(child);
    node->height = calc_chlnbased_tnheight(node);
    gchild->height = calc_chlnbased_tnheight(gchild);
    // clang-format off
    CHECK(abs(auto_get_tnheight(child->lchild) - auto_get_tnheight( child->rchild)) <= 1);
    CHECK(abs(auto_get_tnheight(node->lchild) - auto_get_tnheight( node->rchild)) <= 1);
    CHECK(abs(auto_get_tnheight(gchild->lchild) - auto_get_tnheight( gchild->rchild)) <= 1);
    // clang-format on
    tell_watcher(TreeEvent::rotated_double, node, child, gchild);
}

bool insert_value_totree(TreeNode* header, int value)
{
    TreeNode* leaf;
    if (!insert_value_totree_1(header, value, &leaf))
        return false;
    rebalance_after_insert(header, leaf);
    return true;
}

bool insert_value_totree_1(TreeNode* header, int value, TreeNode** new_node)
{
    *new_node = nullptr;
    // A value above the largest goes straight to its right, where the walk
    // from the root would take it; an equal one walks, and goes left. The
    // header has only a left link.
    TreeNode* largest = get_cached_largest(header);
    TreeNode* parent = header;
    bool go_right = false;
    if (largest != nullptr && value > largest->value) {
        parent = largest;
        go_right = true;
    } else {
        for (TreeNode* next = header->lchild; next != nullptr; next = go_right ? next->rchild : next->lchild) {
            parent = next;
            go_right = value > next->value;
        }
    }
    auto* leaf = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    if (leaf == nullptr) {
        add_error_message("insert_value_totree_1: malloc failed.\n");
        return false;
    }
    init_tnode(leaf);
    if (go_right)
        parent->rchild = leaf;
    else
        parent->lchild = leaf;
    leaf->parent = parent;
    leaf->value = value;
    *new_node = leaf;
    // The first node, and a node to the right of the largest, is the largest.
    if (parent == header || (go_right && parent == largest))
        set_cached_largest(header, leaf);
    tell_watcher(TreeEvent::linked, leaf);
    return true;
}

void rebalance_after_insert(TreeNode* header, TreeNode* new_node)
{
    // The last three nodes visited below p, nearest first. Loop invariant:
    // every node below p has its new height, and child, the one that grew,
    // is the only child of p whose height changed.
    TreeNode* child = nullptr;
    TreeNode* gchild = nullptr;
    TreeNode* ggchild = nullptr;
    // The new leaf's sibling is never read: a parent that has one keeps
    // its height.
    prefetch_siblings_above(new_node->parent, header);
    for (TreeNode* p = new_node; p != header; p = p->parent) {
        // While the child that grew is still lower than p's stored height,
        // p keeps its height and its balance, and so does every node above:
        // going on would rewrite the same heights. Deciding that needs no
        // look at p's other child, which is seldom in the cache.
        if (child != nullptr && child->height < p->height)
            return;
        p->height = calc_chlnbased_tnheight(p);
        // ahdiff is how far apart the heights of p's two subtrees are.
        int ahdiff = abs(auto_get_tnheight(p->lchild) - auto_get_tnheight(p->rchild));
        if (ahdiff == 2) {
            // One rotation restores p's old height, so nothing above changes.
            tell_watcher_unbalanced(p);
            rotate_after_insert(p, child, gchild, ggchild);
            return;
        }
        CHECK(ahdiff <= 1);
        ggchild = gchild;
        gchild = child;
        child = p;
    }
}

/*
 * node is two levels higher on the side the new value went: its left (side
 * 0, shown) or its right (side 1, the mirror). The path the value took below
 * node picks the rotation, not the heights; either rotation gives the
 * subtree back the height it had before, so nothing above it changes.
 *
 * Case 1, an outward grandchild (the value went left twice): a single
 * rotation, drawn at rotate_single.
 *
 * Case 2, an inward grandchild (left, then right): a double rotation, drawn
 * at rotate_double. ggchild, the node the walk came from, is one of
 * gchild's children.
 */
void rotate_after_insert(TreeNode* node, TreeNode* child, TreeNode* gchild, TreeNode* ggchild)
{
    CHECK(child != NULL && gchild != NULL);
    if (child == node->lchild) {
        if (gchild == child->lchild) {  // case 1: an outward grandchild
            rotate_single(node, child, 0);
        } else {  // case 2: an inward grandchild
            // The walk came up through ggchild, a child of gchild. The report
            // reads "false", as it always has, so the guard holds the test.
            if (NEVER(ggchild != nullptr && ggchild != gchild->lchild && ggchild != gchild->rchild))
                CHECK(false);
            rotate_double(node, child, gchild, 0);
        }
    } else {
        CHECK(child == node->rchild);
        if (gchild == child->rchild) {
            rotate_single(node, child, 1);
        } else {
            // As on side 0: the walk came up through a child of gchild, and
            // the report reads "false", as it always has.
            if (NEVER(ggchild != nullptr && ggchild != gchild->lchild && ggchild != gchild->rchild))
                CHECK(false);
            rotate_double(node, child, gchild, 1);
        }
    }
}

void delete_value_fromtree(TreeNode* header, int value)
{
    TreeNode* node = find_value_intree(header->lchild, value);
    if (node == nullptr)
        return;
    tell_watcher(TreeEvent::removing, node);
    node = swap_with_predecessor(node);
    TreeNode* parent = node->parent;
    // The largest node has no right child, so it is unlinked itself; the
    // node before it in order becomes the largest.
    if (node == get_cached_largest(header)) {
        TreeNode* before = node->lchild;
        while (before != nullptr && before->rchild != nullptr)
            before = before->rchild;
        set_cached_largest(header, before != nullptr ? before : parent != header ? parent : nullptr);
    }
    unlink_tnode(node);
    rebalance_after_delete(header, parent);
}

TreeNode* swap_with_predecessor(TreeNode* node)
{
    if (node->lchild == nullptr || node->rchild == nullptr)
        return node;
    TreeNode* pred = node->lchild;
    while (pred->rchild != nullptr)
        pred = pred->rchild;
    swap_tnode_values(node, pred);
    tell_watcher(TreeEvent::moved_value, node, pred);
    return pred;
}

void unlink_tnode(TreeNode* node)
{
    CHECK(node->lchild == NULL || node->rchild == NULL);
    TreeNode* child = node->lchild != nullptr ? node->lchild : node->rchild;
    TreeNode* parent = node->parent;
    if (parent->lchild == node)
        parent->lchild = child;
    else
        parent->rchild = child;
    if (child != nullptr)
        child->parent = parent;
    tell_watcher(TreeEvent::unlinked, node, child);
    free(node);
}

void rebalance_after_delete(TreeNode* header, TreeNode* start)
{
    // Unlike insertion, a rotation here may leave its subtree a level lower,
    // so the walk goes on up until a subtree keeps its height: from there on
    // every node keeps its height and its balance.
    if (start != header) {
        prefetch(start->lchild);
        prefetch(start->rchild);
        prefetch_siblings_above(start, header);
    }
    for (TreeNode* n = start; n != header;) {
        int old_height = n->height;
        n->height = calc_chlnbased_tnheight(n);
        TreeNode* up = n->parent;
        // ahdiff is how far apart the heights of n's two subtrees are.
        int ahdiff = abs(auto_get_tnheight(n->lchild) - auto_get_tnheight(n->rchild));
        if (ahdiff == 2) {
            tell_watcher_unbalanced(n);
            rotate_after_delete(n);
        } else {
            CHECK(ahdiff <= 1);
        }
        // A rotation lifts n's new parent into n's place.
        TreeNode* subtree = ahdiff == 2 ? n->parent : n;
        if (subtree->height == old_height)
            return;
        n = up;
    }
}

/*
 * node is two levels higher on one side: its left (side 0, shown) or its
 * right (side 1, the mirror). How the taller child leans picks the
 * rotation; l1diff is its inner subtree's height minus its outer one's.
 * Heights are given against D's, h.
 *
 * Case 1, an outward child (l1diff -1) or a balanced one (l1diff 0): a
 * single rotation. An outward child's B is h high, and the subtree ends a
 * level lower; a balanced child's is h + 1, and the subtree keeps its
 * height, so nothing above it changes.
 *
 *          node                 child
 *          /  \                 /   \
 *       child  D      -->      A    node
 *       /  \                  h+1   /  \
 *      A    B                      B    D
 *     h+1  h or h+1                     h
 *
 * Case 2, an inward child (l1diff 1): a double rotation; the subtree ends a
 * level lower. B and C are h or h - 1 high, not both h - 1.
 *
 *          node                 gchild
 *          /  \                /      \
 *       child  D      -->   child      node
 *       /  \                /  \       /  \
 *      A  gchild           A    B     C    D
 *      h   /  \            h               h
 *         B    C
 */
void rotate_after_delete(TreeNode* node)
{
    int lh = auto_get_tnheight(node->lchild);
    int rh = auto_get_tnheight(node->rchild);
    if (rh != lh + 2) {
        int l0diff = lh - rh;
        CHECK(l0diff == 2);
        TreeNode* child = node->lchild;
        int l1diff = auto_get_tnheight(child->rchild) - auto_get_tnheight(child->lchild);
        if (l1diff == 0 || l1diff == -1) {  // case 1: an outward or a balanced child
            rotate_single(node, child, 0);
        } else {  // case 2: an inward child
            CHECK(l1diff == 1);
            rotate_double(node, child, child->rchild, 0);
        }
    } else {
        TreeNode* child = node->rchild;
        int l1diff = auto_get_tnheight(child->lchild) - auto_get_tnheight(child->rchild);
        if (l1diff == 0 || l1diff == -1) {
            rotate_single(node, child, 1);
        } else {
            CHECK(l1diff == 1);
            rotate_double(node, child, child->lchild, 1);
        }
    }
}
