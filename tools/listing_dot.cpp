#include "listing_dot.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Node {
    int32_t value;
    int left = -1;  // index of the child, -1 for an empty subtree
    int right = -1;
};

struct Line {
    size_t depth;
    bool empty_subtree;  // "$"
    int32_t value;
};

// What the rest of the listing must bring, innermost first: a subtree at a
// depth, to hang below a node (or at the root), or the value line of a node
// whose left subtree is complete.
struct Expectation {
    enum Kind { subtree, value } kind;
    size_t depth;
    int node;    // for a subtree: its parent, -1 for the root; for a value: the node
    bool right;  // for a subtree: which side of its parent it hangs on
};

bool parse_line(const std::string& text, Line* line, std::string* why)
{
    size_t depth = text.find_first_not_of('\t');
    if (depth == std::string::npos) {
        *why = "no text after the tabs";
        return false;
    }
    line->depth = depth;
    std::string rest = text.substr(depth);
    line->empty_subtree = rest == "$";
    if (line->empty_subtree)
        return true;
    const char* end = rest.data() + rest.size();
    auto [stop, error] = std::from_chars(rest.data(), end, line->value);
    // Only the form the listing writes: no sign but '-', no leading zeros.
    if (error != std::errc() || stop != end || std::to_string(line->value) != rest) {
        *why = "neither \"$\" nor a value";
        return false;
    }
    return true;
}

// Node 0, when there is one, is the root.
void write_graph(std::ostream& out, int number, const std::vector<Node>& nodes)
{
    out << "digraph tree_" << number << " {\n"
        << "    graph [ordering=out];\n"
        << "    node [shape=circle, fontname=\"Helvetica\"];\n"
        << "    edge [arrowhead=none];\n";
    int empty_count = 0;
    auto write_child = [&](int parent, int child) {
        if (child >= 0) {
            out << "    n" << parent << " -> n" << child << ";\n";
        } else {
            out << "    e" << empty_count << " [shape=point, width=0.06];\n"
                << "    n" << parent << " -> e" << empty_count << ";\n";
            ++empty_count;
        }
    };
    if (nodes.empty())
        out << "    e0 [shape=point, width=0.06];\n";
    for (size_t i = 0; i < nodes.size(); ++i)
        out << "    n" << i << " [label=\"" << nodes[i].value << "\"];\n";
    for (size_t i = 0; i < nodes.size(); ++i) {
        write_child(static_cast<int>(i), nodes[i].left);
        write_child(static_cast<int>(i), nodes[i].right);
    }
    out << "}\n";
}

}  // namespace

bool convert_listings_to_dot(std::istream& in, std::ostream& out, std::string* error)
{
    std::ostringstream graphs;
    int graph_count = 0;
    std::vector<Node> nodes;  // in pre-order
    std::vector<Expectation> expected;
    auto start_listing = [&] {
        nodes.clear();
        expected = {{Expectation::subtree, 0, -1, false}};
    };
    auto link = [&](const Expectation& subtree, int child) {
        if (subtree.node < 0)
            return;  // the root is node 0
        if (subtree.right)
            nodes[static_cast<size_t>(subtree.node)].right = child;
        else
            nodes[static_cast<size_t>(subtree.node)].left = child;
    };
    start_listing();

    size_t line_number = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(line_number) + ": " + why;
        return false;
    };
    for (std::string text; std::getline(in, text);) {
        ++line_number;
        Line line;
        std::string why;
        if (!parse_line(text, &line, &why))
            return fail(why);
        // Opens nodes, each at the depth expected next, until the line is
        // the "$" or the value expected at its own depth.
        for (;;) {
            Expectation next = expected.back();
            expected.pop_back();
            if (next.kind == Expectation::value) {
                if (line.empty_subtree || line.depth != next.depth)
                    return fail("expected the value of a node at depth " + std::to_string(next.depth));
                nodes[static_cast<size_t>(next.node)].value = line.value;
                break;
            }
            if (line.empty_subtree && line.depth == next.depth)
                break;  // links start out empty
            if (line.depth <= next.depth)
                return fail("expected a subtree at depth " + std::to_string(next.depth));
            // A node at next.depth whose left subtree this line begins: its
            // right subtree, its value and its left subtree are still to come.
            int node = static_cast<int>(nodes.size());
            nodes.push_back({});
            link(next, node);
            expected.push_back({Expectation::subtree, next.depth + 1, node, true});
            expected.push_back({Expectation::value, next.depth, node, false});
            expected.push_back({Expectation::subtree, next.depth + 1, node, false});
        }
        if (expected.empty()) {
            write_graph(graphs, ++graph_count, nodes);
            start_listing();
        }
    }
    if (expected.size() != 1 || !nodes.empty())
        return fail("the listing ends before its tree is complete");
    out << graphs.str();
    return true;
}
