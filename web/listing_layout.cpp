// listing_layout: the web page's reading of a listing and the layout of its
// tree, made by avltree-dot's own reader and layout (listing_reader.h,
// tree_layout.h), so that the page's picture and avltree-dot's agree. Built
// as a module of its own, with memory of its own: the program's memory holds
// the program alone.
//
// The page copies a listing in, calls lay_out_listing, and reads the shape
// through the pointers below, indexed by in-order rank, until its next call.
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
