#include "listing_dot.h"

#include <charconv>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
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

// The lines the program writes outside its listings.
bool is_answer_to_unknown_word(std::string_view text)
{
    constexpr std::string_view suffix = ": not a command.";
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

constexpr std::string_view failure_report_start = "Error!";

bool parse_line(std::string_view text, Line* line, std::string* why)
{
    size_t depth = text.find_first_not_of('\t');
    if (depth == std::string_view::npos) {
        *why = "no text after the tabs";
        return false;
    }
    line->depth = depth;
    std::string_view rest = text.substr(depth);
    line->empty_subtree = rest == "$";
    if (line->empty_subtree)
        return true;
    const char* end = rest.data() + rest.size();
    auto [stop, error] = std::from_chars(rest.data(), end, line->value);
    // Only the form the listing writes: no sign but '-', no leading zeros.
    if (error == std::errc() && stop == end && std::to_string(line->value) == rest)
        return true;
    if (rest.front() == ' ')
        *why = "indented with blanks; a listing line is one tab per level of depth, then \"$\" or a value";
    else
        *why = "neither \"$\" nor a value";
    return false;
}

void write_graph(std::string* out, int number, const std::vector<Node>& nodes)
{
    *out += "digraph tree_" + std::to_string(number) +
        " {\n"
        "    graph [ordering=out, nodesep=0.1, ranksep=0.3];\n"
        "    node [shape=circle, fontname=\"Helvetica\", fontsize=11, margin=0.02];\n"
        "    edge [arrowhead=none];\n";
    if (nodes.empty())
        *out += "    empty [shape=point, width=0.06];\n";
    for (size_t i = 0; i < nodes.size(); ++i)
        *out += "    n" + std::to_string(i) + " [label=\"" + std::to_string(nodes[i].value) + "\"];\n";
    // Below each parent, in this order: its left child, an invisible node
    // straight under it, its right child.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        if (node.left < 0 && node.right < 0)
            continue;
        std::string parent = "n" + std::to_string(i);
        if (node.left >= 0)
            *out += "    " + parent + " -> n" + std::to_string(node.left) + ";\n";
        *out += "    m" + std::to_string(i) + " [label=\"\", width=0, style=invis];\n" + "    " + parent + " -> m" +
            std::to_string(i) + " [style=invis, weight=10];\n";
        if (node.right >= 0)
            *out += "    " + parent + " -> n" + std::to_string(node.right) + ";\n";
    }
    *out += "}\n";
}

}  // namespace

bool convert_listings_to_dot(std::istream& in, std::string* out, int* graph_count, std::string* error)
{
    std::string graphs;
    int count = *graph_count;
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
    // Nothing of a listing has come since the last one ended.
    auto between_listings = [&] { return nodes.empty() && expected.size() == 1; };
    start_listing();

    size_t line_number = 0;
    auto fail = [&](const std::string& why) {
        *error = std::to_string(line_number) + ": " + why;
        return false;
    };
    bool in_failure_report = false;
    for (std::string buffer; std::getline(in, buffer);) {
        ++line_number;
        std::string_view text = buffer;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (in_failure_report) {
            in_failure_report = !text.empty();  // the report ends with an empty line
            continue;
        }
        if (text.empty() || is_answer_to_unknown_word(text) || text == failure_report_start) {
            if (!between_listings())
                return fail("the listing ends before its tree is complete");
            in_failure_report = text == failure_report_start;
            continue;
        }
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
            write_graph(&graphs, ++count, nodes);
            start_listing();
        }
    }
    if (!between_listings())
        return fail("the listing ends before its tree is complete");
    *out += graphs;
    *graph_count = count;
    return true;
}
