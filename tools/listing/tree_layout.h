// tree_layout: where to draw each node of a listed tree (listed_tree.h), and
// each empty subtree as a small null leaf when asked, in the tidy style of
// Reingold and Tilford: each subtree is laid out on its own, and then the two
// subtrees of a node are pushed together until, at some level, they are as
// close as they may be; the node stands midway above them.
//
// Positions are in layout units: x in node widths, y in levels. A node is 1
// wide and a null leaf null_leaf_width wide. For every tree the layout
// promises:
// - y is the depth: the root's is 0, and a child's is its parent's plus 1;
// - a left child, node or null leaf, stands left of its parent, and a right
//   child right of it (x strictly less, strictly greater);
// - a node with two children stands midway between them; a lone child
//   (without null leaves) stands half a node width to its side;
// - on each level the nodes and null leaves stand in in-order, and no two
//   overlap: two neighbours' centres are at least the sum of their half
//   widths apart, so 1 for two nodes, 0.75 for a node and a null leaf, and
//   0.5 for two null leaves;
// - every x is a multiple of 1/4, the leftmost is 0, and none is above
//   width;
// - a subtree is drawn alike wherever it stands, and the mirror image of a
//   tree is drawn as the mirror image of its drawing.
// It takes time and memory linear in the number of nodes, and no recursion,
// so a tree of any depth can be laid out. It does no I/O. When memory runs
// out, std::bad_alloc comes out of lay_out_tree.
#pragma once

#include <cstdint>
#include <vector>

#include "listed_tree.h"

constexpr double null_leaf_width = 0.5;

struct LayoutPoint {
    double x;
    double y;
};

/// An empty subtree drawn as a null leaf.
struct NullLeaf {
    int32_t parent;  // the node it hangs below, -1 for the empty tree's
    bool right;      // which side of its parent
    LayoutPoint at;
};

struct TreeLayout {
    std::vector<LayoutPoint> nodes;  // nodes[i] for the tree's node i
    // With null leaves, the tree's n + 1 empty subtrees in in-order: null leaf
    // k stands between nodes k - 1 and k, as the listing's "$" lines do.
    std::vector<NullLeaf> null_leaves;
    double width = 0;    // the largest x
    int32_t levels = 0;  // the number of levels drawn: the largest y + 1, 0 when nothing is drawn
};

/// Places every node of tree, and with draw_null_leaves every empty subtree
/// as a null leaf (the empty tree is then one null leaf at the origin).
TreeLayout lay_out_tree(const ListedTree& tree, bool draw_null_leaves);
