#include "listing_dot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tool_numbers.h"
#include "tree_layout.h"

namespace {

// Sizes in points. Labels are measured at a generous 0.6 em a character
// (Helvetica's digits are 0.556 em), so that each fits its circle.
constexpr double value_font = 11;
constexpr double heights_font = 8;
constexpr double caption_font = 14;
constexpr double em_per_char = 0.6;
constexpr double line_height = 1.2;
constexpr double smallest_circle = 28.8;  // 0.4 inch
constexpr double circle_padding = 4;
constexpr double node_gap = 8;    // at least, between neighbouring circles
constexpr double level_gap = 18;  // between a level's circles and the next's
constexpr double points_per_inch = 72;
constexpr size_t piece_size = 1 << 16;

struct Geometry {
    double circle;       // every node's diameter
    double pitch;        // one node width of the layout
    double level_pitch;  // one level of the layout
    int32_t levels;
};

// Where one tree of a graph goes: its items' names begin with prefix, it
// stands x_offset node widths right of the graph's left edge and y_offset
// levels below its top, and its marked nodes are outlined.
struct Placement {
    std::string_view prefix;
    double x_offset = 0;
    double y_offset = 0;
    const std::vector<bool>* marked = nullptr;  // by node, or none
    int32_t doubled = -1;                       // a marked node drawn with a double outline
};

// Writes to the sink in pieces.
class Text {
public:
    explicit Text(TextSink& sink) : sink_(sink) { text_.reserve(piece_size + 1024); }

    Text& operator<<(std::string_view part)
    {
        text_ += part;
        return *this;
    }
    Text& operator<<(char c)
    {
        text_ += c;
        return *this;
    }
    Text& operator<<(int64_t number)
    {
        char digits[24];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
        (void)error;
        text_.append(digits, end);
        return *this;
    }
    Text& operator<<(int32_t number) { return *this << int64_t{number}; }
    // A coordinate or size, to two decimals and without trailing zeros.
    Text& operator<<(double number)
    {
        append_two_decimals(&text_, number);
        return *this;
    }
    // After each line: hands on a full piece.
    void end_line()
    {
        text_ += ";\n";
        if (text_.size() >= piece_size)
            flush();
    }
    void flush()
    {
        sink_.write(text_);
        text_.clear();
    }

private:
    TextSink& sink_;
    std::string text_;
};

int32_t height_of(const ListedTree& tree, int32_t node)
{
    return node < 0 ? 0 : tree.nodes[static_cast<size_t>(node)].height;
}

int32_t balance_of(const ListedTree& tree, const ListedNode& node)
{
    return height_of(tree, node.right) - height_of(tree, node.left);
}

std::string signed_text(int32_t number)
{
    return number > 0 ? "+" + std::to_string(number) : std::to_string(number);
}

// The second line of a node's label with --heights.
std::string heights_text(const ListedTree& tree, const ListedNode& node)
{
    return "h" + std::to_string(node.height) + " b" + signed_text(balance_of(tree, node));
}

// The geometry that every node of trees fits.
Geometry measure(const std::vector<const ListedTree*>& trees, const DotOptions& options, int32_t levels)
{
    double widest = 0;
    double widest_heights = 0;
    for (const ListedTree* tree_of_graph : trees) {
        const ListedTree& tree = *tree_of_graph;
        for (const ListedNode& node : tree.nodes) {
            int32_t value = node.value;
            // Digits and a sign, without a string for each node.
            int chars = value < 0 ? 2 : 1;
            for (int64_t rest = std::abs(int64_t{value}); rest >= 10; rest /= 10)
                ++chars;
            widest = std::max(widest, chars * em_per_char * value_font);
            if (options.heights)
                widest_heights = std::max(
                    widest_heights, static_cast<double>(heights_text(tree, node).size()) * em_per_char * heights_font);
        }
    }
    double width = std::max(widest, widest_heights);
    double height = value_font * line_height + (options.heights ? heights_font * line_height : 0);
    double circle = std::max(smallest_circle, std::ceil(std::hypot(width, height) + circle_padding));
    return {circle, circle + node_gap, circle + level_gap, levels};
}

// pos="x,y!": x from the left, y up from the lowest level, in points.
void write_position(Text& out, const Geometry& geometry, const Placement& placement, LayoutPoint at)
{
    double x = (placement.x_offset + at.x + 0.5) * geometry.pitch;
    double y = (geometry.levels - 1 - (placement.y_offset + at.y) + 0.5) * geometry.level_pitch;
    out << "pos=\"" << x << ',' << y << "!\"";
}

// The length of the UTF-8 character that text begins with, when it is one
// that XML allows; 0 when it begins with a control byte, with bytes that
// are not UTF-8 (among them overlong forms, surrogates and code points past
// U+10FFFF, which the ranges of the second byte rule out), or with U+FFFE or
// U+FFFF.
size_t xml_character_length(std::string_view text)
{
    auto byte = [text](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    unsigned char first = byte(0);
    if (first < 0x80)
        return first >= 0x20 && first != 0x7f ? 1 : 0;
    size_t length = first >= 0xc2 && first < 0xe0 ? 2
        : first >= 0xe0 && first < 0xf0           ? 3
        : first >= 0xf0 && first < 0xf5           ? 4
                                                  : 0;
    unsigned char low = first == 0xe0 ? 0xa0 : first == 0xf0 ? 0x90 : 0x80;
    unsigned char high = first == 0xed ? 0x9f : first == 0xf4 ? 0x8f : 0xbf;
    if (length == 0 || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80)
            return 0;
    }
    if (first == 0xef && byte(1) == 0xbf && byte(2) >= 0xbe)
        return 0;
    return length;
}

// A DOT string's text, shown as it is: quotes and backslashes escaped, "&"
// as "&amp;" (Graphviz reads entities such as "&lt;" in a label). Each byte
// of what is not a character that XML allows, which Graphviz would copy into
// an SVG picture that no XML reader then reads, is shown as its escape, such
// as \x01 or \xff.
void write_escaped(Text& out, std::string_view text)
{
    constexpr char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size();) {
        size_t length = xml_character_length(text.substr(i));
        auto byte = static_cast<unsigned char>(text[i]);
        if (length == 0) {
            // Two backslashes in DOT are one in the label.
            out << "\\\\x" << hex[byte >> 4] << hex[byte & 0xf];
            ++i;
            continue;
        }
        if (byte == '&')
            out << "&amp;";
        else if (byte == '"' || byte == '\\')
            out << '\\' << static_cast<char>(byte);
        else
            out << text.substr(i, length);
        i += length;
    }
}

void write_node(Text& out, const ListedTree& tree, size_t i, const Geometry& geometry, const Placement& placement,
                LayoutPoint at, const DotOptions& options)
{
    const ListedNode& node = tree.nodes[i];
    int32_t balance = balance_of(tree, node);
    out << "    " << placement.prefix << 'n' << static_cast<int64_t>(i) << " [label=";
    if (options.heights) {
        out << '<' << node.value << "<BR/><FONT POINT-SIZE=\"" << heights_font << "\">" << heights_text(tree, node)
            << "</FONT>>, fillcolor=\""
            << (balance == 0        ? "#ffffff"
                    : balance == -1 ? "#d6e6f5"
                    : balance == 1  ? "#fde0c5"
                                    : "#f28b82")
            << '"';
    } else {
        out << '"' << node.value << '"';
    }
    if (placement.marked != nullptr && (*placement.marked)[i]) {
        out << ", color=\"#d93025\", penwidth=2.5";
        if (placement.doubled == static_cast<int32_t>(i))
            out << ", peripheries=2";
    }
    out << ", ";
    write_position(out, geometry, placement, at);
    out << ", tooltip=\"" << node.value << ": height " << node.height << ", balance " << signed_text(balance)
        << ", in-order rank " << static_cast<int64_t>(i + 1) << " of " << static_cast<int64_t>(tree.nodes.size())
        << "\"]";
    out.end_line();
}

// n<i> for node i, e<k> for null leaf k when the node is missing.
void write_child(Text& out, const Placement& placement, int32_t node, size_t leaf)
{
    out << placement.prefix;
    if (node >= 0)
        out << 'n' << node;
    else
        out << 'e' << static_cast<int64_t>(leaf);
}

// The edges below node i, and the invisible node that keeps them apart.
void write_edges(Text& out, const ListedTree& tree, size_t i, const Geometry& geometry, const Placement& placement,
                 const TreeLayout& layout, const DotOptions& options)
{
    const ListedNode& node = tree.nodes[i];
    bool left = node.left >= 0 || options.null_leaves;
    bool right = node.right >= 0 || options.null_leaves;
    if (!left && !right)
        return;
    auto name = static_cast<int64_t>(i);
    std::string_view prefix = placement.prefix;
    if (left) {
        out << "    " << prefix << 'n' << name << " -> ";
        write_child(out, placement, node.left, i);
        out.end_line();
    }
    out << "    " << prefix << 'm' << name << " [label=\"\", width=0, style=invis, ";
    write_position(out, geometry, placement, {layout.nodes[i].x, layout.nodes[i].y + 1});
    out << ']';
    out.end_line();
    out << "    " << prefix << 'n' << name << " -> " << prefix << 'm' << name << " [style=invis, weight=10]";
    out.end_line();
    if (right) {
        out << "    " << prefix << 'n' << name << " -> ";
        write_child(out, placement, node.right, i + 1);
        out.end_line();
    }
}

// The graph's first lines: its name, its attributes and the nodes' and
// edges' defaults.
void write_graph_start(Text& out, std::string_view name, const Geometry& geometry, const DotOptions& options)
{
    out << "digraph " << name << " {\n    graph [ordering=out, nodesep=0.1, ranksep=0.3";
    if (!options.caption.empty()) {
        out << ", label=\"";
        write_escaped(out, options.caption);
        if (options.heights)
            out << "\\nh: height, b: balance factor, the right subtree's height minus the left's";
        // A little larger than the values, at every size of picture: where
        // they can be read, so can it, and it never dwarfs the tree.
        out << "\", labelloc=t, fontname=\"Helvetica\", fontsize=" << caption_font;
    }
    out << "]";
    out.end_line();
    out << "    node [shape=circle, fixedsize=true, width=" << geometry.circle / points_per_inch
        << ", fontname=\"Helvetica\", fontsize=" << value_font << (options.heights ? ", style=filled" : "") << "]";
    out.end_line();
    out << "    edge [arrowhead=none]";
    out.end_line();
}

// Every node, null leaf and edge of one tree.
void write_tree(Text& out, const ListedTree& tree, const TreeLayout& layout, const Geometry& geometry,
                const Placement& placement, const DotOptions& options)
{
    if (tree.nodes.empty()) {
        out << "    " << placement.prefix << "empty [shape=point, width=0.06, tooltip=\"the empty tree\", ";
        write_position(out, geometry, placement, {0, 0});
        out << ']';
        out.end_line();
    }
    for (size_t i = 0; i < tree.nodes.size(); ++i)
        write_node(out, tree, i, geometry, placement, layout.nodes[i], options);
    if (!tree.nodes.empty()) {
        for (size_t k = 0; k < layout.null_leaves.size(); ++k) {
            const NullLeaf& leaf = layout.null_leaves[k];
            out << "    " << placement.prefix << 'e' << static_cast<int64_t>(k)
                << " [shape=point, width=0.06, tooltip=\"the empty " << (leaf.right ? "right" : "left")
                << " subtree of " << tree.nodes[static_cast<size_t>(leaf.parent)].value << "\", ";
            write_position(out, geometry, placement, leaf.at);
            out << ']';
            out.end_line();
        }
    }
    for (size_t i = 0; i < tree.nodes.size(); ++i)
        write_edges(out, tree, i, geometry, placement, layout, options);
}

}  // namespace

void write_dot_graph(const ListedTree& tree, int64_t number, const DotOptions& options, TextSink& sink)
{
    TreeLayout layout = lay_out_tree(tree, options.null_leaves);
    Geometry geometry = measure({&tree}, options, std::max(layout.levels, 1));
    Text out(sink);
    write_graph_start(out, "tree_" + std::to_string(number), geometry, options);
    write_tree(out, tree, layout, geometry, {}, options);
    out << "}\n";
    out.flush();
}

void write_dot_trees_side_by_side(const std::vector<MarkedTree>& trees, std::string_view name,
                                  const DotOptions& options, TextSink& sink)
{
    // Two node widths between neighbouring trees.
    constexpr double tree_gap = 2;
    std::vector<TreeLayout> layouts;
    std::vector<const ListedTree*> listed;
    int32_t levels = 1;
    for (const MarkedTree& marked : trees) {
        layouts.push_back(lay_out_tree(*marked.tree, options.null_leaves));
        listed.push_back(marked.tree);
        levels = std::max(levels, layouts.back().levels);
    }
    // A row above the trees for their captions.
    Geometry geometry = measure(listed, options, levels + 1);
    Text out(sink);
    write_graph_start(out, name, geometry, options);
    double x_offset = 0;
    for (size_t k = 0; k < trees.size(); ++k) {
        const MarkedTree& marked = trees[k];
        std::string prefix = "t" + std::to_string(k) + "_";
        const TreeLayout& layout = layouts[k];
        // The caption on the top row, the tree's levels below it.
        Placement placement{prefix, x_offset, 0, nullptr, -1};
        out << "    " << prefix << "caption [shape=plaintext, style=\"\", fixedsize=false, width=0, label=\"";
        write_escaped(out, marked.caption);
        out << "\", ";
        write_position(out, geometry, placement, {layout.width / 2, 0});
        out << ']';
        out.end_line();
        placement = {prefix, x_offset, 1, marked.marked.empty() ? nullptr : &marked.marked, marked.doubled};
        write_tree(out, *marked.tree, layout, geometry, placement, options);
        x_offset += layout.width + 1 + tree_gap;
    }
    out << "}\n";
    out.flush();
}
