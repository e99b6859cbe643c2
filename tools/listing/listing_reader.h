// listing_reader: reads what avltree writes on standard output, a line at a
// time, and gives back each tree that its list command listed.
//
// A listing is an in-order walk drawn sideways: the subtree at depth d is
// either the line of d tabs and "$", or its left subtree at depth d + 1, the
// line of d tabs and its value, and its right subtree at depth d + 1. So the
// lines, with their depths, give back the tree exactly, and its first line is
// always a "$". A value is written as avltree writes it: an optional "-" and
// decimal digits without leading zeros, in the range of int32_t.
//
// Between listings the program's other output is passed over (its words and
// limits are those of output_format.h):
// - empty lines;
// - its answers to unknown words, "<word>: not a command.", where the word is
//   not empty, holds no blank, tab or other ASCII space and no NUL byte, is not
//   one of the commands, and is no longer than an answer shows a word;
// - its failure report: "Error!", the recorded messages, and an empty line. A
//   message is printable ASCII that starts with a letter or "_" and ends with
//   "."; the messages, each with its newline, fit the report's limit.
// Any other line, or a listing that stops before its tree is complete, is an
// error. A CR at the end of a line is dropped first, so CRLF endings read as LF.
//
// With checking on, each tree must also be an AVL tree: its in-order values
// never decrease, and at every node the two subtree heights, computed from the
// listing, differ by at most one. The first violation found is reported.
//
// The reader does no I/O and keeps no global state. It holds memory in
// proportion to the tree being read, never to the length of a line: a line of
// a million tabs costs no more than one of one tab. Every step is amortised
// constant time, so a listing is read in linear time. When memory runs out,
// std::bad_alloc comes out of read_line and the reader is no longer usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listed_tree.h"
#include "output_format.h"

class ListingReader {
public:
    /// What a line (or the end of the input) brought.
    enum class Event {
        none,        // nothing complete yet, or a line outside the listings
        tree,        // a listing is complete: tree() holds its tree
        report,      // a failure report is complete: report() holds its messages
        error,       // the line is not what avltree writes: error() says why
        not_an_avl,  // with checking on, the tree breaks an AVL rule: error() says which
    };

    /// No line avltree writes is longer than this after its leading tabs (the
    /// CR of a CRLF ending included). A caller that streams lines may pass
    /// longer ones cut to longest_line + 1 bytes: they are errors either way.
    static constexpr size_t longest_line = longest_shown_word + sizeof unknown_word_suffix - 1 + 1;

    explicit ListingReader(bool check_avl = false);

    /// True when line, without its "\n", is an answer to an unknown word,
    /// which the reader passes over between listings.
    static bool is_answer_line(std::string_view line);

    /// Reads the next line, without its "\n".
    Event read_line(std::string_view line);

    /// The same for a line made of tabs tab characters and then rest, for a
    /// caller that counts the leading tabs as they stream past; rest must not
    /// begin with a tab.
    Event read_line(uint64_t tabs, std::string_view rest);

    /// At the end of the input: Event::error when a listing or a failure report
    /// is not complete, Event::none otherwise.
    Event finish();

    /// After Event::tree: the tree just completed; it stays until the next
    /// listing begins.
    const ListedTree& tree() const { return tree_; }

    /// The same tree, moved out of the reader, which holds an empty tree
    /// from then on: for a caller that keeps one tree of many.
    ListedTree take_tree() { return std::move(tree_); }

    /// After Event::report: the report's messages, each ending in "\n" (none
    /// for a report without messages), and the line of its "Error!".
    const std::string& report() const { return report_; }
    uint64_t report_line() const { return report_line_; }

    /// After Event::error or Event::not_an_avl: what is wrong, such as
    /// "expected a subtree at depth 2" or "not an AVL tree: ...", and the line
    /// it is at (for a broken AVL rule, the line of the node's value). From
    /// then on every call gives the same event again.
    const std::string& error() const { return error_; }
    uint64_t error_line() const { return error_line_; }

    /// Room for this many nodes is made once when a listing begins, for a
    /// caller that knows the size of the trees to come: the nodes' vector
    /// then grows only past it.
    void expect_nodes(size_t nodes) { expected_nodes_ = nodes; }

    /// The number of lines read so far.
    uint64_t line_number() const { return line_number_; }

    /// True when no listing and no failure report has been begun but not
    /// completed.
    bool between_listings() const { return phase_ == Phase::between; }

    /// True while a failure report has been begun but not completed.
    bool in_failure_report() const { return phase_ == Phase::report; }

private:
    enum class Phase { between, listing, report, failed };

    // What the rest of a listing must bring, innermost last. A run stands for
    // the nodes at depths low..high whose left subtrees have begun but whose
    // values have not come yet: the value of the one at high comes next, and
    // each of them is the left subtree of the one above it. They are kept as
    // one entry, not one a depth, so that deep lines cost nothing until their
    // nodes arrive. A right entry stands for a node whose value has come and
    // whose right subtree is being read.
    struct Frame {
        bool run;
        int32_t low;   // run: the outermost pending node's depth
        int32_t high;  // run: the depth of the value expected next; right: the node
    };

    Event read_listing_line(uint64_t depth, bool empty_subtree, int32_t value);
    Event read_report_line(uint64_t tabs, std::string_view text);
    Event complete_subtree(int32_t root, int32_t height);
    Event fail(Event event, const std::string& why, uint64_t line);
    Event fail(const std::string& why) { return fail(Event::error, why, line_number_); }

    bool check_avl_;
    Phase phase_ = Phase::between;
    ListedTree tree_;
    size_t expected_nodes_ = 0;
    std::vector<Frame> frames_;
    bool expect_value_ = false;  // else a subtree
    int32_t expected_depth_ = 0;
    // The subtree completed last, which becomes the left subtree of the next
    // node whose value comes.
    int32_t done_root_ = -1;
    int32_t done_height_ = 0;
    uint64_t line_number_ = 0;
    std::string report_;
    uint64_t report_line_ = 0;
    std::string error_;
    uint64_t error_line_ = 0;
    Event error_event_ = Event::none;
};
