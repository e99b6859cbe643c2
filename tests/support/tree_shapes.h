// tree_shapes: binary trees apart from the program's own nodes, for the
// tests and the fuzz targets: every shape of a given size, and the lines of
// the listing that avltree writes for one. A shape numbers its nodes in
// in-order, as the listing reader does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct Shape {
    std::vector<std::pair<int32_t, int32_t>> children;  // left, right; -1 for none
    int32_t root = -1;                                  // -1 for the empty tree
};

/// Every shape of binary tree with n nodes.
std::vector<Shape> every_shape(int n);

/// One line of a listing: its tabs, and the node whose value it shows, or
/// -1 for an empty subtree's "$".
struct ListingLine {
    size_t depth;
    int32_t node;
};

/// The lines of the listing of the tree at root, in the order avltree
/// writes them; walked without recursion, so that deep trees list too.
std::vector<ListingLine> listing_lines(const std::vector<std::pair<int32_t, int32_t>>& children, int32_t root);
