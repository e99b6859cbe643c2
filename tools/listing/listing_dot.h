// listing_dot: writes a listed tree (listed_tree.h) as a Graphviz DOT graph
// that dot and neato -n2 both draw with each left child left of its node and
// each right child right of it.
//
// - Every node has a pinned position, pos="x,y!" in points, from the tidy
//   layout of tree_layout.h: neato -n2 draws it as it stands, in time linear
//   in the tree. All the nodes of a graph are circles of one fixed size, the
//   size that the widest label needs, so that the layout's spacing keeps
//   them apart.
// - dot lays the graph out itself and reads no pos: an invisible node below
//   every parent, between its two children, keeps the sides apart for it,
//   so that a lone child shows its side.
// - Every node has a tooltip (an SVG title) with its value, height, balance
//   factor and in-order rank, which tell equal values apart.
// Nodes are named n0, n1, ... in in-order, null leaves e0, e1, ... in
// in-order, the invisible middle nodes m0, m1, ... after their parents; an
// empty tree is a single point named empty. Several trees side by side in
// one graph are laid out each on its own, their items' names prefixed with
// t0_, t1_, ..., each under a caption of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listed_tree.h"

struct DotOptions {
    bool heights = false;      // each node's height and balance factor under its value
    bool null_leaves = false;  // empty subtrees as small null leaves
    std::string caption;       // a title above the picture; none when empty
};

/// Where the graph's text goes.
class TextSink {
public:
    virtual void write(std::string_view text) = 0;

protected:
    ~TextSink() = default;
};

/// Writes tree as the graph tree_<number> to sink, in pieces of about 64 KiB,
/// so that the text of a large tree is never held whole.
void write_dot_graph(const ListedTree& tree, int64_t number, const DotOptions& options, TextSink& sink);

/// A tree to draw beside others, with the nodes to mark.
struct MarkedTree {
    const ListedTree* tree;
    std::string caption;       // above the tree
    std::vector<bool> marked;  // by node: outlined in red; empty for none
    int32_t doubled = -1;      // a marked node drawn with a double outline too
};

/// Writes trees side by side, from left to right, as the one graph name,
/// with their roots on one level.
void write_dot_trees_side_by_side(const std::vector<MarkedTree>& trees, std::string_view name,
                                  const DotOptions& options, TextSink& sink);
