// Fuzz target: the input as lines of avltree's output, read by the listing
// reader (checking the AVL rules when the first byte is odd). Each tree it
// gives back must list again as the very lines it came from, with heights
// and depths that agree with its links; its layout, with and without null
// leaves, must keep every child on its side; and its DOT text must be
// written without a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "listing_dot.h"
#include "listing_reader.h"
#include "tree_layout.h"
#include "tree_shapes.h"

namespace {

struct NullSink : TextSink {
    void write(std::string_view text) override { bytes += text.size(); }
    size_t bytes = 0;
};

// The listing of tree, a line each, as avltree writes it.
std::vector<std::string> list_again(const ListedTree& tree)
{
    std::vector<std::pair<int32_t, int32_t>> children;
    for (const ListedNode& node : tree.nodes)
        children.emplace_back(node.left, node.right);
    std::vector<std::string> lines;
    for (ListingLine line : listing_lines(children, tree.root)) {
        std::string text = line.node < 0 ? "$" : std::to_string(tree.nodes[static_cast<size_t>(line.node)].value);
        lines.push_back(std::string(line.depth, '\t') + text);
    }
    return lines;
}

void require_tree_sound(const ListedTree& tree, const std::vector<std::string>& lines)
{
    std::vector<std::string> listed = list_again(tree);
    require(tree.first_line >= 1 && tree.last_line - tree.first_line + 1 == listed.size(), "the listing's extent");
    for (size_t i = 0; i < listed.size(); ++i) {
        std::string line = lines[tree.first_line - 1 + i];
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        require(line == listed[i], "the tree lists otherwise than it was read");
    }
    for (const ListedNode& node : tree.nodes) {
        int32_t left = node.left < 0 ? 0 : tree.nodes[static_cast<size_t>(node.left)].height;
        int32_t right = node.right < 0 ? 0 : tree.nodes[static_cast<size_t>(node.right)].height;
        require(node.height == 1 + std::max(left, right), "a height the children do not imply");
        for (int32_t child : {node.left, node.right})
            require(child < 0 || tree.nodes[static_cast<size_t>(child)].depth == node.depth + 1, "a child's depth");
    }
    for (bool null_leaves : {false, true}) {
        TreeLayout layout = lay_out_tree(tree, null_leaves);
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            const ListedNode& node = tree.nodes[i];
            double x = layout.nodes[i].x;
            require(node.left < 0 || layout.nodes[static_cast<size_t>(node.left)].x < x, "a left child not left");
            require(node.right < 0 || layout.nodes[static_cast<size_t>(node.right)].x > x, "a right child not right");
            require(layout.nodes[i].y == node.depth && x >= 0 && x <= layout.width, "a node out of place");
        }
    }
    DotOptions options;
    options.heights = true;
    options.null_leaves = tree.nodes.size() % 2 == 0;
    options.caption = "listing";
    NullSink sink;
    write_dot_graph(tree, 1, options, sink);
    require(sink.bytes > 0, "no DOT text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ListingReader reader(size > 0 && (data[0] & 1) != 0);
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ListingReader::Event event = reader.read_line(lines.back());
        if (event == ListingReader::Event::tree)
            require_tree_sound(reader.tree(), lines);
        if (event == ListingReader::Event::error || event == ListingReader::Event::not_an_avl)
            return 0;
    }
    reader.finish();
    return 0;
}
