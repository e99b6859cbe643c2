// listed_tree: a binary tree as avltree's listing gives it back, for
// reading (listing_reader.h) and drawing (tree_layout.h).
//
// Nodes are numbered in in-order, so a node's index is its in-order rank:
// node 0 holds the leftmost value. Children are indices into the same array;
// each node but the root is the child of exactly one node.
#pragma once

#include <cstdint>
#include <vector>

// A line number of 64 bits kept as two halves of 32, so that a node needs
// no more than 4-byte alignment and holds no padding: 28 bytes, not 32. It
// reads as a uint64_t.
class ListedLine {
public:
    ListedLine() = default;
    ListedLine(uint64_t line) : low_(static_cast<uint32_t>(line)), high_(static_cast<uint32_t>(line >> 32)) { }
    operator uint64_t() const { return (static_cast<uint64_t>(high_) << 32) | low_; }

private:
    uint32_t low_;
    uint32_t high_;
};

struct ListedNode {
    int32_t value;
    int32_t left;     // index of the left child, -1 for an empty subtree
    int32_t right;    // index of the right child, -1 for an empty subtree
    int32_t height;   // from the listing: 1 for a leaf, 1 + the taller child's height
    int32_t depth;    // 0 for the root
    ListedLine line;  // number of the line that holds the value, counted from 1
};

struct ListedTree {
    std::vector<ListedNode> nodes;  // in in-order
    int32_t root = -1;              // -1 for the empty tree
    uint64_t first_line = 0;        // the listing's first and last lines
    uint64_t last_line = 0;
};
