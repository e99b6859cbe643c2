// tree_diff: how two listed trees (listed_tree.h) differ: where they first
// part, which of their nodes differ, and what kind of difference it is.
//
// A position is a path from the root, a step left or right at a time. The
// trees are walked together in pre-order (a node, then its left subtree,
// then its right one); a position differs when one tree has a node there and
// the other none, or the two nodes hold different values. The first such
// position is where they part: every position above it holds the same value
// in both. A node differs when its position does or any position above it
// is missing in the other tree. It does no I/O, and takes time and memory
// linear in the trees, plus a sort of their values when those differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "listed_tree.h"

/// What kind of difference there is, judged from the trees as a whole; the
/// first that fits, in this order.
enum class DifferenceKind {
    none,                     // the same tree
    subtree_missing,          // theirs holds fewer values
    subtree_extra,            // theirs holds more values
    value_elsewhere,          // as many values, but another value or an order that
                              // decreases; or, where the next two do not fit, the
                              // same values in other places
    balance_broken,           // the same values in order, and theirs out of balance
    equal_values_other_side,  // the same values in order, both balanced, and where
                              // they part a value that the tree holds more than once
};

/// A path from the root: false for a step left, true for one right.
using TreePath = std::vector<bool>;

struct TreeDifference {
    DifferenceKind kind = DifferenceKind::none;
    // Where they part, and the node each tree has there (-1 for none).
    TreePath path;
    int32_t here = -1;
    int32_t there = -1;
    // Of each tree's nodes, by index: whether it differs.
    std::vector<bool> here_differs;
    std::vector<bool> there_differs;
    // The values one holds more often than the other: the first few of each,
    // from the smallest, and how many in all.
    static constexpr size_t kept_values = 8;
    std::vector<int32_t> only_here;
    std::vector<int32_t> only_there;
    uint64_t only_here_count = 0;
    uint64_t only_there_count = 0;
    // When their in-order values decrease: the index of the first node
    // whose value is below the one before it; -1 when they never do.
    int32_t out_of_order = -1;
    // When their tree is out of balance: its deepest node whose subtrees'
    // heights differ by more than one (the leftmost of those), where it is,
    // and those heights.
    int32_t unbalanced = -1;
    TreePath unbalanced_path;
    int32_t unbalanced_left_height = 0;
    int32_t unbalanced_right_height = 0;
};

/// How there (their tree) differs from here (ours).
TreeDifference compare_trees(const ListedTree& here, const ListedTree& there);

/// The node of tree at path, or -1 when there is none.
int32_t node_at(const ListedTree& tree, const TreePath& path);
