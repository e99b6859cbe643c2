/*
 * Turns the result of a search into the text of a report or into a Graphviz graph. The outcome
 * decides the entry point: write_search_report for agree, parted or unsteady, write_failure_report
 * when a program failed, and write_parting_picture after parting_has_trees has returned true. For
 * a parting, the other output, the trees and the tail are each written to a string of their own,
 * so a part with nothing to say stays empty and gets no paragraph. compare_trees yields the
 * TreeDifference that describe_kind puts in words and TreeDrawing marks in both drawings. Only
 * prose goes through wrapped, never a drawing or a program's output.
 */
#include "diff_report.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "output_format.h"
#include "tool_numbers.h"
#include "tree_diff.h"

namespace {

// Bytes a program wrote, or a line of the script, as the report shows them:
// at a terminal in their caret form, as avltree shows a word there.
std::string shown(std::string_view bytes, bool at_terminal)
{
    if (!at_terminal)
        return std::string(bytes);
    std::string text;
    for (char c : bytes) {
        char form[2];
        // Both arguments are evaluated before append runs, so form is already filled when append
        // reads it, and the returned length says how much of it to take.
        text.append(form, write_caret_form(form, c));
    }
    return text;
}

// The lines of text, each wrapped at blanks to at most width columns where
// its words allow.
std::string wrapped(std::string_view text, size_t width = 78)
{
    std::string lines;
    while (!text.empty()) {
        std::string_view line = text.substr(0, text.find('\n'));
        // A last line without a newline has no character after it to drop: for "ab" the line is 2
        // long, and min(3, 2) keeps remove_prefix within the text.
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        while (line.size() > width) {
            // A blank at index width itself still counts, since the piece before it is then
            // exactly width columns. With width 5, "aaa bbb" breaks at index 3 into "aaa" and
            // "bbb".
            size_t blank = line.rfind(' ', width);
            // A break at index 0 would give an empty line, and no blank at all means the first
            // word is too long. Either way the search goes on to the right, and this piece comes
            // out wider than width.
            if (blank == std::string_view::npos || blank == 0)
                blank = line.find(' ', width);
            if (blank == std::string_view::npos)
                break;
            lines += line.substr(0, blank);
            lines += '\n';
            // The blank at the break goes too, as the newline stands in its place.
            line.remove_prefix(blank + 1);
        }
        lines += line;
        // Each line gets a newline, even a last one that came without; an empty text stays empty.
        lines += '\n';
    }
    return lines;
}

// Takes off one newline at most, so an empty line or one without a newline comes back as it is.
std::string without_newline(std::string_view line)
{
    return std::string(line.substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)));
}

// The path holds one step for each level down from the root, true for right. An empty path gives
// "root", and {false, true} gives "root, left, right".
std::string describe_path(const TreePath& path)
{
    std::string text = "root";
    for (bool right : path)
        text += right ? ", right" : ", left";
    return text;
}

// A negative index stands for an empty subtree, so it must be tested before the cast to size_t,
// which would make a huge index of it.
std::string value_text(const ListedTree& tree, int32_t node)
{
    return node < 0 ? "nothing" : std::to_string(tree.nodes[static_cast<size_t>(node)].value);
}

// "1 value", "2 values"; and the same for lines.
std::string values_count(uint64_t count)
{
    return with_commas(count) + (count == 1 ? " value" : " values");
}

std::string lines_count(uint64_t count)
{
    return with_commas(count) + (count == 1 ? " line" : " lines");
}

// values may hold fewer than the count values found, and the rest are only counted: 1, 2 and 3
// with a count of 10 give "1, 2, 3 and 7 more".
std::string list_values(const std::vector<int32_t>& values, uint64_t count)
{
    std::string text;
    for (int32_t value : values) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(value);
    }
    if (count > values.size())
        text += " and " + with_commas(count - values.size()) + " more";
    return text;
}

// A mark at the end of the line of a position: a node's or, where there is
// none, the "$" of the empty subtree there.
struct LineMark {
    // Counted from the root of the whole tree, also when only a window of it is drawn.
    TreePath path;
    std::string text;
};

// Draws tree sideways from the position window, levels deep at most, with
// marks; a deeper subtree is one line "...".
class TreeDrawing {
public:
    // Keeps references, not copies, so the tree and the marks must outlive the drawing.
    TreeDrawing(const ListedTree& tree, const std::vector<LineMark>& marks, int levels)
        : tree_(tree), marks_(marks), levels_(levels)
    {
    }

    // Starts path_ at the window rather than empty, so that it stays comparable with the marks'
    // paths, while the depth starts at 0 and the window's top gets no tabs. The text is moved out
    // at the end, so an object is good for one drawing.
    std::string draw(const TreePath& window)
    {
        path_ = window;
        draw_subtree(node_at(tree_, window), 0);
        return std::move(text_);
    }

private:
    // Expects path_ to be the position of the line being drawn, because the marks are found by
    // comparing paths. Two marks at one position would both go on the line, in their order in
    // marks_.
    void draw_line(int depth, std::string_view line)
    {
        text_.append(static_cast<size_t>(depth), '\t');
        text_ += line;
        for (const LineMark& mark : marks_) {
            if (mark.path == path_)
                text_ += "    <-- " + mark.text;
        }
        text_ += '\n';
    }

    // Goes through the subtree in order: left, the node itself, right, so the leftmost value is
    // the top line. Each step pushed on path_ is popped after its call, which leaves path_ at this
    // node when its own line is drawn.
    void draw_subtree(int32_t node, int depth)
    {
        // Tested before the depth, so that an empty subtree just below the last level shows as "$"
        // and "..." stands only where there are nodes.
        if (node < 0) {
            draw_line(depth, "$");
            return;
        }
        // With levels_ 4, nodes at depths 0 to 3 are drawn and one at depth 4 becomes "...". That
        // line can still carry a mark for its own position, but marks further down are not shown.
        if (depth == levels_) {
            draw_line(depth, "...");
            return;
        }
        const ListedNode& listed = tree_.nodes[static_cast<size_t>(node)];
        path_.push_back(false);
        draw_subtree(listed.left, depth + 1);
        path_.pop_back();
        draw_line(depth, std::to_string(listed.value));
        path_.push_back(true);
        draw_subtree(listed.right, depth + 1);
        path_.pop_back();
    }

    const ListedTree& tree_;
    const std::vector<LineMark>& marks_;
    int levels_;
    TreePath path_;
    std::string text_;
};

// Reads the height stored in the root's node instead of walking the tree; an empty tree has 0
// levels.
int32_t levels_of(const ListedTree& tree)
{
    return tree.root < 0 ? 0 : tree.nodes[static_cast<size_t>(tree.root)].height;
}

void append_lines(std::string* report, const OtherOutput& other, bool at_terminal)
{
    if (other.line_count == 0)
        *report += "        (nothing)\n";
    for (const std::string& line : other.lines)
        *report += "        " + shown(line, at_terminal) + "\n";
    // line_count counts the lines written and lines holds those kept, so their difference is what
    // is left out: 50 written and 20 kept give "... and 30 lines more".
    if (other.line_count > other.lines.size())
        *report += "        ... and " + with_commas(other.line_count - other.lines.size()) + " lines more\n";
}

// Their line that avltree never writes, in the segment it broke off in,
// after the other output before it there.
void describe_broken_line(std::string* report, const LineAnswers& line, const ReportNames& names, bool at_terminal)
{
    *report += names.there + " wrote a line that " + names.here + " never writes (" + line.there.broken_why() +
        "):\n        " + shown(line.there.broken_line(), at_terminal) + "\n";
    const OtherOutput& before = line.there.current_other_output();
    if (before.line_count != 0) {
        *report += "    after these lines:\n";
        append_lines(report, before, at_terminal);
    }
}

void describe_other_output(std::string* report, const LineAnswers& line, const ReportNames& names, bool at_terminal)
{
    // The broken line belongs here only when it lies in the segment of the line reported.
    // Otherwise the two programs' output is set side by side below.
    if (line.there.broken() && line.there.broken_segment() == line.segment) {
        *report += "Output that is not part of a listing: ";
        describe_broken_line(report, line, names, at_terminal);
        return;
    }
    *report += "Output that is not part of a listing differs:\n    " + names.here + ":\n";
    append_lines(report, line.other_of(line.here, line.here_tree), at_terminal);
    *report += "    " + names.there + ":\n";
    append_lines(report, line.other_of(line.there, line.there_tree), at_terminal);
}

// What the programs wrote after the line's listing, at the end of their
// input.
void describe_tail(std::string* report, const LineAnswers& line, const ReportNames& names, bool at_terminal)
{
    *report += "At the end of the input, after the last listing:";
    if (line.there.broken()) {
        *report += ' ';
        describe_broken_line(report, line, names, at_terminal);
        return;
    }
    *report += "\n    " + names.here + ":\n";
    append_lines(report, line.here.current_other_output(), at_terminal);
    *report += "    " + names.there + ":\n";
    append_lines(report, line.there.current_other_output(), at_terminal);
}

// Whether, at a line that deleted a value, their tree holds where ours
// parts the value that follows ours' there in order: the deleted node's
// in-order successor moved up into its place, where avltree moves its
// predecessor.
bool took_successor(const TreeDifference& d, const ListedTree& here, const ListedTree& there, bool line_deleted)
{
    // The successor can explain the difference only if a value was deleted, both trees have a node
    // where they part, and neither holds a value the other lacks.
    if (!line_deleted || d.kind != DifferenceKind::value_elsewhere || d.here < 0 || d.there < 0 ||
        d.only_here_count != 0 || d.only_there_count != 0)
        return false;
    // The nodes are stored in order, so the next index is the in-order successor. After deleting
    // 30 from 20, 30, 40, ours may have 20 at the root and theirs 40: here.nodes is {20, 40},
    // d.here is 0, and nodes[1] is their 40. The last node has no successor, hence the bound in
    // the test.
    size_t next = static_cast<size_t>(d.here) + 1;
    return next < here.nodes.size() && here.nodes[next].value == there.nodes[static_cast<size_t>(d.there)].value;
}

// The sentences that say what kind of difference there is.
std::string describe_kind(const TreeDifference& d, const ListedTree& here, const ListedTree& there,
                          const ReportNames& names, bool line_deleted)
{
    std::string where =
        describe_path(d.path) + ": " + value_text(here, d.here) + " here, " + value_text(there, d.there) + " there.";
    std::string text;
    switch (d.kind) {
    case DifferenceKind::none:
        return {};
    case DifferenceKind::subtree_missing:
        text = "A subtree missing: their tree holds " + values_count(there.nodes.size()) + ", ours " +
            with_commas(here.nodes.size()) + ". They part at " + where + "\n";
        break;
    case DifferenceKind::subtree_extra:
        text = "A subtree too many: their tree holds " + values_count(there.nodes.size()) + ", ours " +
            with_commas(here.nodes.size()) + ". They part at " + where + "\n";
        break;
    case DifferenceKind::value_elsewhere:
        text = "A value in another place, at " + where + "\n";
        if (d.only_here_count == 0 && d.out_of_order < 0)
            text += "Both trees hold the same values, in the same order.\n";
        if (took_successor(d, here, there, line_deleted))
            text += "At this delete of a node with two children, " + names.here +
                " moves the in-order predecessor's value into it, " + value_text(here, d.here) +
                ", the largest value to its left; theirs moved the in-order successor's, " +
                value_text(there, d.there) + ", the smallest value to its right.\n";
        break;
    case DifferenceKind::balance_broken:
        text = "A height off by one, seen as a balance rule broken in their tree. They part at " + where + "\n";
        break;
    case DifferenceKind::equal_values_other_side:
        text = "Equal values placed on the other side, at " + where +
            "\nBoth trees hold the same values in the same order, and both are AVL trees: where " + names.here +
            " puts a value equal to one in the tree to its left, " + names.there +
            " puts it on the other side. That is a common and legitimate choice, and neither tree is wrong; but "
            "from here on the trees differ, so the lines after this one were not compared.\n";
        break;
    }
    // What follows does not depend on the kind, so one report can add missing values, a wrong
    // order and a lost balance to the sentence above.
    if (d.only_here_count != 0)
        text += "Only in ours: " + list_values(d.only_here, d.only_here_count) + ".\n";
    if (d.only_there_count != 0)
        text += "Only in theirs: " + list_values(d.only_there, d.only_there_count) + ".\n";
    // The index is that of the later node of the pair, so it must be at least 1: the node before
    // it is read as well.
    if (d.out_of_order >= 0) {
        const ListedNode& node = there.nodes[static_cast<size_t>(d.out_of_order)];
        text += "Their tree is out of order: in-order, " + std::to_string(node.value) + " comes after " +
            std::to_string(there.nodes[static_cast<size_t>(d.out_of_order) - 1].value) + ".\n";
    }
    if (d.unbalanced >= 0) {
        text += "Their tree is out of balance at " + describe_path(d.unbalanced_path) + " (" +
            value_text(there, d.unbalanced) + "): its subtrees are " + std::to_string(d.unbalanced_left_height) +
            " and " + std::to_string(d.unbalanced_right_height) +
            " levels high, and in an AVL tree they differ by one level at most.";
        // The hint about stored heights is kept to this kind, since a tree can also be out of
        // balance beside another difference.
        if (d.kind == DifferenceKind::balance_broken)
            text += " A stored height that is off by one makes a program skip a rotation it needs, or make one it "
                    "does not.";
        text += "\n";
    }
    return text;
}

// Needs both programs' trees after this line, which the caller checks first. When the trees are
// equal it leaves the report untouched, and the caller then drops the paragraph.
void describe_trees(std::string* report, const LineAnswers& line, const ReportNames& names, const Script& script,
                    size_t line_number)
{
    const ListedTree& here = line.here.last_tree();
    const ListedTree& there = line.there.last_tree();
    TreeDifference d = compare_trees(here, there);
    if (d.kind == DifferenceKind::none)
        return;
    bool deleted = line_number > 1 && script.foreseen_size(line_number) < script.foreseen_size(line_number - 1);
    *report += wrapped(describe_kind(d, here, there, names, deleted));
    // The same path is marked in both drawings, each with its own tree's value. Where one tree has
    // no node there, the mark reads "nothing" and stands at a "$".
    std::vector<LineMark> here_marks = {{d.path, value_text(here, d.here) + " here"}};
    std::vector<LineMark> there_marks = {{d.path, value_text(there, d.there) + " there"}};
    // When the trees part at the unbalanced node itself, one mark on that line is enough.
    if (d.unbalanced >= 0 && d.unbalanced_path != d.path)
        there_marks.push_back({d.unbalanced_path, "out of balance"});
    TreePath window;
    // The taller tree sets the depth for both, so the two drawings either both show the whole tree
    // or both show the same window.
    int levels = std::max(levels_of(here), levels_of(there));
    std::string part;
    if (levels > whole_tree_levels) {
        // Drops the last two steps of the path, or as many as it has: a path of 5 steps gives a
        // window 3 steps down, and one of 1 step gives the root. Without the min, a short path
        // would put the end before its beginning.
        window.assign(d.path.begin(), d.path.end() - static_cast<ptrdiff_t>(std::min<size_t>(d.path.size(), 2)));
        levels = window_levels;
        part = ", its subtree at " + describe_path(window) + ", " + std::to_string(window_levels) + " levels of it";
    }
    std::string after = " after line " + with_commas(line_number) + part + ":\n";
    *report += "\nHere, " + names.here + "'s tree" + after + TreeDrawing(here, here_marks, levels).draw(window);
    *report += "\nThere, " + names.there + "'s tree" + after + TreeDrawing(there, there_marks, levels).draw(window);
}

// Whether the first run listed after every line that a list can follow.
bool listed_every_line(const DiffSearch& search, const Script& script)
{
    // A list needs a newline before it, so an unterminated last line is not counted: 5 lines of
    // which the last has no newline give 4. The test for an empty script comes first, as it has no
    // last line to ask about.
    size_t terminated = script.lines() - (script.lines() > 0 && !script.line_ends(script.lines()) ? 1 : 0);
    // Comparing counts is enough as long as the points are distinct terminated lines, as
    // plan_listing_points makes them.
    return search.first_points.size() == terminated;
}

// The lines after which the first run listed: "after every line up to N,
// then at K checkpoints", or "at K checkpoints" when the first tree was
// already large.
std::string listed_up_to_checkpoints(const DiffSearch& search)
{
    const ListingPoints& points = search.first_points;
    size_t every = 0;
    // The leading points that equal 1, 2, 3 and so on are the lines listed one by one. Points {1,
    // 2, 3, 7, 12} give "after every line up to 3, then at 2 checkpoints", and {4, 9} give "at 2
    // checkpoints".
    while (every < points.size() && points[every] == every + 1)
        ++every;
    size_t checkpoints = points.size() - every;
    return (every > 0 ? "after every line up to " + with_commas(every) + ", then " : std::string()) + "at " +
        with_commas(checkpoints) + (checkpoints == 1 ? " checkpoint" : " checkpoints");
}

// A clause without a capital or a full stop, because both its users put it after a semicolon and
// end the sentence themselves.
constexpr std::string_view unseen_between_checkpoints =
    "what a line changes and a later line undoes between two checkpoints is not seen";

// That the programs agree, on the lines compared: every line, or every line
// up to one and then the checkpoints after it.
std::string describe_agreement(const DiffSearch& search, const Script& script, const ReportNames& names)
{
    // An agreement on every line needs no reservation. One that rests on checkpoints must also say
    // what they can miss.
    std::string text = names.there + " agrees with " + names.here + " on ";
    std::string lines = " (" + lines_count(script.lines()) + ")";
    if (listed_every_line(search, script))
        return text + "every line of " + names.script + lines + ".\n";
    text += names.script + " " + listed_up_to_checkpoints(search) + lines + "; " +
        std::string(unseen_between_checkpoints) + ".";
    return wrapped(text);
}

std::string describe_method(const DiffSearch& search, const Script& script)
{
    bool every_line = listed_every_line(search, script);
    std::string text;
    if (search.outcome == DiffSearch::Outcome::agree) {
        // No list can follow a last line without a newline: only what the
        // programs wrote for it is compared, not the tree after it.
        if (every_line && script.lines() > 0 && !script.line_ends(script.lines()))
            return wrapped("Compared after every line but the last, which has no newline for a list to follow: "
                           "for it, only what the programs wrote.");
        // Reached with an empty script too, where no points out of no terminated lines count as
        // every line.
        if (every_line)
            return "Compared after every line.\n";
        return wrapped("Compared after every line while avltree's tree held at most " + with_commas(small_tree) +
                       " values, and at checkpoints beyond: the first run listed the trees after " +
                       with_commas(search.first_points.size()) + " of the " + with_commas(script.lines()) + " lines.");
    }
    // The sentence is built up in the order the search went: the first run, the narrower runs,
    // then the bisection. Each stage is added only if it took place, and the full stop comes at
    // the very end.
    text = every_line ? "Compared after every line" : "Listed " + listed_up_to_checkpoints(search);
    if (search.every_line_to != 0) {
        text += "; then, where they parted, ";
        // The last narrowing is the one listed line by line, so one fewer ran at checkpoints: 3
        // narrowings give "in 2 runs", and 1 gives no such clause.
        if (search.narrowings > 1)
            text += "at checkpoints again in " + with_commas(static_cast<uint64_t>(search.narrowings - 1)) +
                (search.narrowings == 2 ? " run" : " runs") + ", and ";
        text += "after every line from line " + with_commas(search.every_line_from) + " to line " +
            with_commas(search.every_line_to);
    }
    if (search.probes > 0)
        text += "; then line " + with_commas(search.line) + " was found between lines " +
            with_commas(search.bisect_lo + 1) + " and " + with_commas(search.bisect_hi) + " by bisection, in " +
            with_commas(static_cast<uint64_t>(search.probes)) + (search.probes == 1 ? " run" : " runs") +
            " of the script's first lines, each with one list at the end";
    if (!every_line)
        text += "; " + std::string(unseen_between_checkpoints);
    return wrapped(text + ".");
}

// Returns the end of a sentence that the caller has begun, with its newline. The cases go from the
// least known place to the most exact: no line, one of several lines, a single line.
std::string describe_line(const DiffSearch& search, const Script& script, bool at_terminal)
{
    if (search.line == 0)
        return "at the end of its input: the script is empty.\n";
    if (search.line_from != 0)
        return "after one of lines " + with_commas(search.line_from) + " to " + with_commas(search.line) +
            ", which its pipe took; which one, its answers do not show.\n";
    return std::string(search.at_end_of_input ? "at the end of its input, " : "") + "after line " +
        with_commas(search.line) + ":\n    " + shown(without_newline(script.line(search.line)), at_terminal) + "\n";
}

}  // namespace

std::string write_search_report(const DiffSearch& search, const Script& script, const ReportNames& names,
                                bool at_terminal)
{
    if (search.outcome == DiffSearch::Outcome::agree)
        return describe_agreement(search, script, names) + describe_method(search, script);
    // Answers that change from run to run give no lasting difference to describe, so the report
    // ends with the line and the method, without trees.
    if (search.outcome == DiffSearch::Outcome::unsteady) {
        return names.there + " parted from " + names.here + " in one run and not in the next, " +
            describe_line(search, script, at_terminal) + "Its answers are not the same from one run to the next.\n" +
            describe_method(search, script);
    }
    LineAnswers line(search);
    // Its paragraphs, each after a blank line.
    std::string report = names.there + " parts from " + names.here + " on " + names.script + ", " +
        describe_line(search, script, at_terminal);
    // The blank line is added here, before each part that has text, so no gap is left where a part
    // is empty.
    auto paragraph = [&report](const std::string& text) {
        if (!text.empty())
            report += "\n" + text;
    };
    std::string other, trees, tail;
    if (line.other_differs())
        describe_other_output(&other, line, names, at_terminal);
    if (line.here_tree && line.there_tree)
        describe_trees(&trees, line, names, script, search.line);
    if (line.tail_differs())
        describe_tail(&tail, line, names, at_terminal);
    // Keeps the order in which things were written: output before the listing, the listing's tree,
    // then what came after it.
    for (const std::string* text : {&other, &trees, &tail})
        paragraph(*text);
    const ProgramEnd& end = search.report.there->end;
    // An ending that ended_well accepts goes unmentioned, and so does one of kind stopped.
    if (!ended_well(end) && end.kind != ProgramEnd::Kind::stopped)
        paragraph("Then " + names.there + " " + describe_program_end(end) + ".\n");
    paragraph(describe_method(search, script));
    return report;
}

std::string write_failure_report(const DiffSearch& search, const Script& script, const ReportNames& names,
                                 bool at_terminal)
{
    bool here_failed = search.outcome == DiffSearch::Outcome::here_failed;
    // Only the failed program's result is read, so the search must have one for that side.
    const ProgramResult& failed = here_failed ? *search.report.here : *search.report.there;
    const std::string& name = here_failed ? names.here : names.there;
    std::string report;
    // Comes first, as a program that did not start has no answers and no line to report.
    if (failed.end.kind == ProgramEnd::Kind::not_started)
        return report + "cannot start " + name + ": " + failed.end.why + "\n";
    // The causes are tried in order and one is given: a bad ending outranks a broken line, and
    // ending too early is what remains when neither holds.
    if (!ended_well(failed.end))
        report += name + " " + describe_program_end(failed.end);
    else if (failed.answers.broken())
        report += name + " wrote a line that avltree never writes (" + failed.answers.broken_why() +
            "): " + shown(failed.answers.broken_line(), at_terminal);
    else
        report += name + " ended before it had answered every line";
    // For our own program the cause is all that is reported; the line and the output below are
    // told about theirs alone.
    if (here_failed)
        return report + "\n";
    report += ", " + describe_line(search, script, at_terminal);
    size_t first_line = search.line_from != 0 ? search.line_from : search.line;
    if (search.at_end_of_input)
        report += "It answered every line as " + names.here + " does.\n";
    else if (first_line > 1)
        report += "Up to line " + with_commas(first_line - 1) + " it answered as " + names.here + " does.\n";
    const OtherOutput& other = failed.answers.current_other_output();
    if (other.line_count != 0) {
        report += search.line_from != 0 ? "For these lines it wrote:\n" : "For this line it wrote:\n";
        append_lines(&report, other, at_terminal);
    }
    if (!failed.error_tail.empty()) {
        // A tail that fills the whole size kept is taken as cut off at its start, and this is
        // noted.
        report += "On standard error it wrote" +
            std::string(failed.error_tail.size() >= ProgramResult::error_tail_size ? " (the end of it)" : "") + ":\n";
        std::string_view rest = failed.error_tail;
        while (!rest.empty()) {
            // Without a newline left, find gives npos and min takes the rest as the line. The
            // bound on remove_prefix does the same for the newline, and as a blank line still
            // removes 1 byte, the loop always moves on.
            size_t end = std::min(rest.find('\n'), rest.size());
            report += "        " + shown(rest.substr(0, end), at_terminal) + "\n";
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    return report;
}

// Tests the outcome before building LineAnswers, so the answers are looked into only for a
// parting.
bool parting_has_trees(const DiffSearch& search)
{
    if (search.outcome != DiffSearch::Outcome::parted)
        return false;
    LineAnswers line(search);
    return line.here_tree && line.there_tree;
}

// Call it only when parting_has_trees is true, as it takes both last trees without checking. It
// compares them again rather than being handed the report's TreeDifference.
void write_parting_picture(const DiffSearch& search, const ReportNames& names, TextSink& sink)
{
    LineAnswers line(search);
    const ListedTree& here = line.here.last_tree();
    const ListedTree& there = line.there.last_tree();
    TreeDifference d = compare_trees(here, there);
    // Holds the trees' addresses, not copies, so line must stay alive until the graph is written.
    std::vector<MarkedTree> trees = {{&here, names.here + ", here", d.here_differs, d.here},
                                     {&there, names.there + ", there", d.there_differs, d.there}};
    DotOptions options;
    options.heights = true;
    // The same trees can come up here when the programs parted only in their other output, and
    // then the caption promises no outlined nodes.
    options.caption = "after line " + with_commas(search.line) + " of " + names.script +
        (d.kind == DifferenceKind::none ? ": the same trees" : ": the nodes that differ are outlined in red");
    write_dot_trees_side_by_side(trees, "parting", options, sink);
}
