/*
 * Rebuilds binary trees from their text listings, one line at a time and without recursion.
 * read_line sorts each line by the current phase: between trees, inside a listing, inside a
 * failure report, or failed. A listing is in in-order, its tabs giving the depth and "$" an empty
 * subtree, so read_listing_line knows after each line whether a value or a subtree must follow.
 * Unfinished nodes wait on the stack frames_, which complete_subtree unwinds until the root is
 * done. Lines must come in order, with finish() after the last to catch a listing or report cut
 * short.
 */
#include "listing_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "output_format.h"

namespace {

constexpr std::string_view answer_suffix = unknown_word_suffix;
// Depths and node counts are kept in int32_t; a tree too deep or too large for
// them could not be held in memory anyway.
constexpr uint64_t deepest_line = INT32_MAX - 1;
constexpr size_t most_nodes = INT32_MAX;

bool is_ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_answer_to_unknown_word(std::string_view text)
{
    // An equal size is refused too, since the word before the suffix must not be empty.
    if (text.size() <= answer_suffix.size() || text.substr(text.size() - answer_suffix.size()) != answer_suffix)
        return false;
    std::string_view word = text.substr(0, text.size() - answer_suffix.size());
    // The length limit keeps the copy below inside terminated; a NUL would end that copy early, so
    // that a shorter word was looked up.
    if (word.size() > longest_shown_word ||
        std::any_of(word.begin(), word.end(), [](char c) { return c == '\0' || is_ascii_space(c); }))
        return false;
    // A word of the command table is a command, which no answer names.
    char terminated[longest_shown_word + 1];
    memcpy(terminated, word.data(), word.size());
    terminated[word.size()] = '\0';
    return find_command(terminated) < 0;
}

bool is_report_message(std::string_view text)
{
    if (text.empty() || text.back() != '.')
        return false;
    char first = text.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_'))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The value of a line that holds one in the form avltree writes it.
bool parse_value(std::string_view text, int32_t* value)
{
    std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
    // No sign but '-', no leading zeros, no "-0".
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return false;
    // Refuses "007" and "-0", whose digits begin with 0 though the whole text isn't "0".
    if (digits.front() == '0' && text != "0")
        return false;
    // At most ten digits, read into 64 bits, where they can't overflow.
    if (digits.size() > 10)
        return false;
    int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
    }
    // With a sign, digits is one shorter than text. "-2147483648" gives the magnitude 2147483648,
    // which fits only once negated; without the sign it is refused.
    int64_t signed_value = digits.size() < text.size() ? -magnitude : magnitude;
    if (signed_value < INT32_MIN || signed_value > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(signed_value);
    return true;
}

}  // namespace

ListingReader::ListingReader(bool check_avl) : check_avl_(check_avl)
{
}

bool ListingReader::is_answer_line(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return is_answer_to_unknown_word(line);
}

ListingReader::Event ListingReader::read_line(std::string_view line)
{
    // A line of tabs alone gives npos, which min turns into the line's size, leaving rest empty.
    size_t tabs = std::min(line.find_first_not_of('\t'), line.size());
    return read_line(tabs, line.substr(tabs));
}

ListingReader::Event ListingReader::read_line(uint64_t tabs, std::string_view rest)
{
    // A failure is final: later lines are neither counted nor read, and the first error is
    // returned again.
    if (phase_ == Phase::failed)
        return error_event_;
    ++line_number_;
    if (rest.size() > longest_line)
        return fail("longer than any line avltree writes");
    if (rest.ends_with('\r'))
        rest.remove_suffix(1);
    if (phase_ == Phase::report)
        return read_report_line(tabs, rest);
    // These lines stand between trees, so inside a listing any of them means that the tree was cut
    // short.
    if (tabs == 0 && (rest.empty() || rest == failure_report_start || is_answer_to_unknown_word(rest))) {
        if (phase_ == Phase::listing)
            return fail("the listing ends before its tree is complete");
        if (rest == failure_report_start) {
            phase_ = Phase::report;
            report_.clear();
            report_line_ = line_number_;
        }
        return Event::none;
    }
    if (rest.empty())
        return fail("no text after the tabs");
    if (rest == "$")
        return read_listing_line(tabs, true, 0);
    int32_t value;
    if (parse_value(rest, &value))
        return read_listing_line(tabs, false, value);
    if (rest.front() == ' ')
        return fail("indented with blanks; a listing line is one tab per level of depth, then \"$\" or a value");
    return fail("neither \"$\" nor a value");
}

ListingReader::Event ListingReader::read_report_line(uint64_t tabs, std::string_view text)
{
    if (tabs == 0 && text.empty()) {
        phase_ = Phase::between;
        return Event::report;
    }
    if (tabs != 0 || !is_report_message(text))
        return fail("expected a message of the failure report, or the empty line that ends it");
    if (report_.size() + text.size() + 1 > longest_error_messages)
        return fail("the failure report is longer than any avltree writes");
    report_ += text;
    report_ += '\n';
    return Event::none;
}

ListingReader::Event ListingReader::read_listing_line(uint64_t depth, bool empty_subtree, int32_t value)
{
    // Checked before the cast to int32_t. The limit is one below INT32_MAX, so line_depth + 1
    // further down can't overflow.
    if (depth > deepest_line)
        return fail("deeper than " + std::to_string(deepest_line) + " levels");
    if (phase_ == Phase::between) {
        phase_ = Phase::listing;
        tree_.nodes.clear();
        tree_.nodes.reserve(std::min(expected_nodes_, most_nodes));
        tree_.root = -1;
        tree_.first_line = line_number_;
        frames_.clear();
        expect_value_ = false;
        expected_depth_ = 0;
    }
    auto line_depth = static_cast<int32_t>(depth);
    if (!expect_value_) {
        // A subtree's first line is always the "$" of its leftmost empty
        // subtree; the nodes above it, down from the expected depth, are
        // still to come.
        if (!empty_subtree || line_depth < expected_depth_)
            return fail("expected a subtree at depth " + std::to_string(expected_depth_));
        // The whole subtree is empty, as when "$" without tabs is the entire listing of an empty
        // tree.
        if (line_depth == expected_depth_)
            return complete_subtree(-1, 0);
        // One frame stands for a run of nodes whose values are still to come, deepest first. With
        // expected depth 0, a "$" at depth 3 leaves a run from 0 to 2, and the next line must be a
        // value at depth 2.
        frames_.push_back({true, expected_depth_, line_depth - 1});
        done_root_ = -1;
        done_height_ = 0;
        expect_value_ = true;
        expected_depth_ = line_depth - 1;
        return Event::none;
    }
    if (empty_subtree || line_depth != expected_depth_)
        return fail("expected the value of a node at depth " + std::to_string(expected_depth_));
    if (tree_.nodes.size() >= most_nodes)
        return fail("more than " + std::to_string(most_nodes) + " nodes");
    if (check_avl_ && !tree_.nodes.empty() && value < tree_.nodes.back().value) {
        return fail(Event::not_an_avl,
                    "not an AVL tree: " + std::to_string(value) + " comes after " +
                        std::to_string(tree_.nodes.back().value) + ", but in-order values never decrease",
                    line_number_);
    }
    // The node's height is its left subtree's until its right subtree is
    // complete.
    auto node = static_cast<int32_t>(tree_.nodes.size());
    tree_.nodes.push_back({value, done_root_, -1, done_height_, line_depth, line_number_});
    Frame& run = frames_.back();
    // The run gives up its deepest level and is popped once used up. This must come before the
    // push, which may move the frames and leave run dangling, and which puts the node on top to
    // take its right subtree first.
    if (--run.high < run.low)
        frames_.pop_back();
    frames_.push_back({false, 0, node});
    expect_value_ = false;
    expected_depth_ = line_depth + 1;
    return Event::none;
}

// The subtree at root, of the given height, is complete: it hangs below the
// innermost node that waits for one, and completes that node's subtree in
// turn when it was the right one.
ListingReader::Event ListingReader::complete_subtree(int32_t root, int32_t height)
{
    while (!frames_.empty()) {
        // A copy, because frame.high is still needed after the pop.
        Frame frame = frames_.back();
        // The finished subtree is the left child of the run's deepest waiting node; it is kept
        // until the next line, that node's value, creates the node.
        if (frame.run) {
            done_root_ = root;
            done_height_ = height;
            expect_value_ = true;
            expected_depth_ = frame.high;
            return Event::none;
        }
        ListedNode& node = tree_.nodes[static_cast<size_t>(frame.high)];
        int32_t left_height = node.height;
        node.right = root;
        node.height = 1 + std::max(left_height, height);
        // Both heights are known only now. Heights 0 and 2 fail, and the error names the node's
        // own line, which came before the current one.
        if (check_avl_ && (left_height - height > 1 || height - left_height > 1)) {
            return fail(Event::not_an_avl,
                        "not an AVL tree: the subtrees of " + std::to_string(node.value) + " have heights " +
                            std::to_string(left_height) + " and " + std::to_string(height) +
                            ", which differ by more than one",
                        node.line);
        }
        frames_.pop_back();
        root = frame.high;
        height = node.height;
    }
    // No frame is left, so this subtree is the whole tree. For a "$" at depth 1, "5" at depth 0
    // and another "$" at depth 1, the last line gives node 0 height 1 and makes it the root.
    tree_.root = root;
    tree_.last_line = line_number_;
    phase_ = Phase::between;
    return Event::tree;
}

ListingReader::Event ListingReader::finish()
{
    if (phase_ == Phase::listing)
        return fail("the listing ends before its tree is complete");
    if (phase_ == Phase::report)
        return fail("the failure report ends before its empty line");
    // An earlier failure is returned again, so a caller that checks only here still learns of it.
    return phase_ == Phase::failed ? error_event_ : Event::none;
}

ListingReader::Event ListingReader::fail(Event event, const std::string& why, uint64_t line)
{
    phase_ = Phase::failed;
    error_event_ = event;
    error_ = why;
    error_line_ = line;
    return event;
}
