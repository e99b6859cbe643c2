// listing_layout: the web page's reading of a listing and the layout of its
// tree, made by avltree-dot's own reader and layout (listing_reader.h,
// tree_layout.h), so that the page's picture and avltree-dot's agree. Built
// as a module of its own, with memory of its own: the program's memory holds
// the program alone.
//
// The page copies a listing in, calls lay_out_listing, and reads the shape
// through the pointers below, indexed by in-order rank, until its next call.
// Or it copies a tree's links in, as the page keeps its trees, calls
// lay_out_shape, and reads each node's place through shape_xs and
// shape_depths, indexed by the tree's own numbering.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "listing_reader.h"
#include "tree_layout.h"

namespace {

struct Shape {
    std::vector<int32_t> value;
    std::vector<int32_t> left;
    std::vector<int32_t> right;
    std::vector<int32_t> height;
    std::vector<int32_t> depth;
    std::vector<double> x;
    double width = 0;
    int32_t levels = 0;
};

Shape shape;

// The nodes below root in in-order, or empty when the links are not those
// of one tree below it.
std::vector<int32_t> order_nodes(int32_t count, int32_t root, const int32_t* lefts, const int32_t* rights)
{
    std::vector<int32_t> order;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    std::vector<int32_t> path;
    auto valid = [&](int32_t node) { return node >= 0 && node < count && !seen[static_cast<size_t>(node)]; };
    for (int32_t next = root; next >= 0 || !path.empty();) {
        for (; next >= 0; next = lefts[next]) {
            if (!valid(next))
                return {};
            seen[static_cast<size_t>(next)] = true;
            path.push_back(next);
        }
        int32_t node = path.back();
        path.pop_back();
        order.push_back(node);
        next = rights[node];
    }
    return order;
}

void keep_shape(const ListedTree& tree)
{
    TreeLayout layout = lay_out_tree(tree, false);
    size_t count = tree.nodes.size();
    shape = Shape{};
    shape.value.reserve(count);
    shape.left.reserve(count);
    shape.right.reserve(count);
    shape.height.reserve(count);
    shape.depth.reserve(count);
    shape.x.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ListedNode& node = tree.nodes[i];
        shape.value.push_back(node.value);
        shape.left.push_back(node.left);
        shape.right.push_back(node.right);
        shape.height.push_back(node.height);
        shape.depth.push_back(node.depth);
        shape.x.push_back(layout.nodes[i].x);
    }
    shape.width = layout.width;
    shape.levels = layout.levels;
}

}  // namespace

extern "C" {

/// Reads text, length bytes that must be one whole listing and nothing
/// else, and lays its tree out. False, with no shape, for any other text.
bool lay_out_listing(const char* text, size_t length)
{
    shape = Shape{};
    ListingReader reader;
    std::string_view rest(text, length);
    if (rest.empty() || rest.back() != '\n')
        return false;
    bool complete = false;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        ListingReader::Event event = reader.read_line(rest.substr(0, end));
        rest.remove_prefix(end + 1);
        // The tree must come with the last line, and only then.
        if (event == ListingReader::Event::tree && rest.empty())
            complete = true;
        else if (event != ListingReader::Event::none || reader.between_listings())
            return false;
    }
    if (!complete || reader.finish() != ListingReader::Event::none)
        return false;
    keep_shape(reader.tree());
    return true;
}

/// Lays out the tree of the nodes numbered 0 to count - 1 whose children are
/// lefts[i] and rights[i] (-1 for none) below root (-1 for the empty tree).
/// A node not below root has the depth -1. False, with no shape, when the
/// links are not those of one tree.
bool lay_out_shape(int32_t count, int32_t root, const int32_t* lefts, const int32_t* rights)
{
    shape = Shape{};
    std::vector<int32_t> order = order_nodes(count, root, lefts, rights);
    if (root >= 0 && order.empty())
        return false;
    // The layout reads a tree numbered in in-order.
    std::vector<int32_t> rank(static_cast<size_t>(count), -1);
    for (size_t i = 0; i < order.size(); ++i)
        rank[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    auto rank_of = [&](int32_t node) { return node < 0 ? -1 : rank[static_cast<size_t>(node)]; };
    ListedTree tree;
    tree.root = rank_of(root);
    tree.nodes.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        tree.nodes[i] = {0, rank_of(lefts[order[i]]), rank_of(rights[order[i]]), 0, 0, 0};
    TreeLayout layout = lay_out_tree(tree, false);
    shape.x.assign(static_cast<size_t>(count), 0);
    shape.depth.assign(static_cast<size_t>(count), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        auto node = static_cast<size_t>(order[i]);
        shape.x[node] = layout.nodes[i].x;
        shape.depth[node] = static_cast<int32_t>(layout.nodes[i].y);
    }
    shape.width = layout.width;
    shape.levels = layout.levels;
    return true;
}

int32_t shape_count()
{
    return static_cast<int32_t>(shape.value.size());
}

const int32_t* shape_values()
{
    return shape.value.data();
}

const int32_t* shape_lefts()
{
    return shape.left.data();
}

const int32_t* shape_rights()
{
    return shape.right.data();
}

const int32_t* shape_heights()
{
    return shape.height.data();
}

const int32_t* shape_depths()
{
    return shape.depth.data();
}

/// In node widths: 0 for the leftmost, up to shape_width().
const double* shape_xs()
{
    return shape.x.data();
}

double shape_width()
{
    return shape.width;
}

int32_t shape_levels()
{
    return shape.levels;
}

}  // extern "C"
