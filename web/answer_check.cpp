// answer_check: the web page's "check my program", made by avltree-diff's
// own reading of a program's output, comparison of trees and report
// (program_answers.h, tree_diff.h, diff_outcome.h, diff_report.h), so that
// the page and avltree-diff find the same line and say the same words. Built
// into the layout module (listing_layout.cpp), whose exports the page also
// uses to lay the two trees out.
//
// The page cannot run a student's program: it offers the session's lines
// with a list after every line (make_check_script), the student runs their
// program on that and hands back what it wrote, and the page runs avltree on
// the same input itself. check_answers then reads both outputs as the runs of
// avltree-diff's search: the whole input first, segment by segment, and then
// the lines up to the one where they part, for the report. Their program is
// taken to have ended well, since its output is all the page has; avltree's
// exit status is the one its run gave.
//
// The page copies its input in with malloc and reads the results through
// the pointers below until the next call. Memory that runs out aborts the
// instance: the page makes one for each check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diff_outcome.h"
#include "diff_report.h"
#include "diff_script.h"
#include "tree_diff.h"

namespace {

// What check_answers found: the report, and each tree after the line found
// with its nodes that differ and the node where they part.
struct CheckedTree {
    enum Column { values, lefts, rights };
    std::vector<int32_t> columns[3];
    std::vector<uint8_t> differs;
    int32_t root = -1;
    int32_t parting = -1;
};

struct Checked {
    std::string text;
    size_t line = 0;
    int32_t kind = -1;  // a DifferenceKind, -1 when there are no trees to compare
    CheckedTree trees[2];
    std::vector<uint8_t> path;  // where they part: 0 for a step left, 1 for one right
};

Checked checked;

// A list after every line up to last that can have one.
ListingPoints every_line_up_to(const Script& script, size_t last)
{
    ListingPoints points;
    for (size_t line = 1; line <= last; ++line) {
        if (script.line_ends(line))
            points.push_back(line);
    }
    return points;
}

// A program's answers in a run over lines 1 to last: its output read a line
// at a time up to the run's last listing, or all of it when the run is over
// every line, as a program that reads a line at a time writes for those lines.
std::unique_ptr<ProgramResult> read_output(const Script& script, const DiffRun& run, std::string_view output,
                                           long status)
{
    auto result = std::make_unique<ProgramResult>(ProgramResult{{script, run.last, run.points}, {}, 0, {}});
    result->end = {ProgramEnd::Kind::exited, status, {}};
    ProgramAnswers& answers = result->answers;
    bool whole = run.last == script.lines();
    while (!output.empty() && answers.wants_more() && (whole || answers.segments().size() < run.points.size())) {
        size_t end = std::min(output.find('\n'), output.size() - 1) + 1;
        answers.take(output.substr(0, end));
        output.remove_prefix(end);
    }
    answers.finish();
    return result;
}

DiffRun read_run(const Script& script, size_t last, std::string_view ours, long our_status, std::string_view theirs)
{
    DiffRun run{last, every_line_up_to(script, last), nullptr, nullptr};
    run.here = read_output(script, run, ours, our_status);
    run.there = read_output(script, run, theirs, 0);
    return run;
}

// The segment of the first run where theirs parts, as avltree-diff's search
// finds it for programs that both ended: the first whose answers differ, the
// one theirs did not answer in full, or the tail; points.size() + 1 when
// they agree.
size_t parting_segment(const DiffRun& run)
{
    const ProgramAnswers& here = run.here->answers;
    const ProgramAnswers& there = run.there->answers;
    size_t both = std::min(here.segments().size(), there.segments().size());
    for (size_t k = 0; k < both; ++k) {
        if (here.segments()[k] != there.segments()[k])
            return k;
    }
    if (there.broken() || there.segments().size() < run.points.size())
        return there.segments().size();
    return here.tail() != there.tail() ? run.points.size() : run.points.size() + 1;
}

DiffSearch search_outputs(const Script& script, std::string_view ours, long our_status, std::string_view theirs)
{
    DiffSearch search;
    DiffRun first = read_run(script, script.lines(), ours, our_status, theirs);
    search.first_points = first.points;
    size_t segment = parting_segment(first);
    bool failed = here_failed(first);
    if (failed || segment > first.points.size()) {
        if (failed)
            search.outcome = DiffSearch::Outcome::here_failed;
        search.report = std::move(first);
        return search;
    }
    search.outcome = DiffSearch::Outcome::parted;
    // The lines after lo up to hi part; a tail after the last line's listing
    // parts at the end of the input.
    size_t lo = segment == 0 ? 0 : first.points[segment - 1];
    size_t hi = segment < first.points.size() ? first.points[segment] : first.last;
    search.at_end_of_input = hi == lo;
    search.line = hi;
    search.report = hi == first.last ? std::move(first) : read_run(script, hi, ours, our_status, theirs);
    if (there_failed_on_line(search))
        search.outcome = DiffSearch::Outcome::there_failed;
    return search;
}

void keep_tree(CheckedTree* kept, const ListedTree& tree, const std::vector<bool>& differs, int32_t parting)
{
    for (const ListedNode& node : tree.nodes) {
        kept->columns[CheckedTree::values].push_back(node.value);
        kept->columns[CheckedTree::lefts].push_back(node.left);
        kept->columns[CheckedTree::rights].push_back(node.right);
    }
    kept->differs.assign(differs.begin(), differs.end());
    kept->root = tree.root;
    kept->parting = parting;
}

const CheckedTree& tree_of(int32_t side)
{
    return checked.trees[side == 0 ? 0 : 1];
}

}  // namespace

extern "C" {

/// The input to give a program: the script's size bytes at text, with a
/// list after every line; in check_text. False, with no input, when its
/// listings would hold more values than avltree-diff lists after every line
/// (diff_script.h's allowance), so that the outputs stay of a size that a
/// page can hold.
bool make_check_script(const char* text, size_t size)
{
    checked = Checked{};
    Script script(std::string(text, size));
    ListingPoints points = every_line_up_to(script, script.lines());
    uint64_t listed = 0;
    for (size_t line : points)
        listed += script.foreseen_size(line);
    if (listed > first_listing_allowance + listed_values_per_line * script.lines())
        return false;
    checked.text = make_run_input(script, script.lines(), points);
    return true;
}

/// Compares theirs, what a program wrote for that input, with ours, what
/// avltree wrote and the status it exited with. Gives 0 when they agree, 1
/// when they part; and where avltree-diff reports a failure, 2 when theirs
/// ended before it answered the line in full, 3 when avltree failed.
/// check_text holds avltree-diff's report, names the names it gives the
/// script and the two programs; check_line the line where they part;
/// check_kind and the check_tree functions the trees after it, where both
/// have one.
int32_t check_answers(const char* script_text, size_t script_size, const char* ours, size_t ours_size, long our_status,
                      const char* theirs, size_t theirs_size, const char* script_name, const char* their_name)
{
    checked = Checked{};
    Script script(std::string(script_text, script_size));
    DiffSearch search = search_outputs(script, {ours, ours_size}, our_status, {theirs, theirs_size});
    ReportNames names{script_name, "avltree", their_name};
    checked.line = search.line;
    if (search.outcome == DiffSearch::Outcome::here_failed || search.outcome == DiffSearch::Outcome::there_failed) {
        checked.text = write_failure_report(search, script, names, false);
        return search.outcome == DiffSearch::Outcome::there_failed ? 2 : 3;
    }
    checked.text = write_search_report(search, script, names, false);
    if (parting_has_trees(search)) {
        const ListedTree& here = search.report.here->answers.last_tree();
        const ListedTree& there = search.report.there->answers.last_tree();
        TreeDifference d = compare_trees(here, there);
        checked.kind = static_cast<int32_t>(d.kind);
        keep_tree(&checked.trees[0], here, d.here_differs, d.here);
        keep_tree(&checked.trees[1], there, d.there_differs, d.there);
        checked.path.assign(d.path.begin(), d.path.end());
    }
    return search.outcome == DiffSearch::Outcome::agree ? 0 : 1;
}

const char* check_text()
{
    return checked.text.data();
}

size_t check_text_size()
{
    return checked.text.size();
}

size_t check_line()
{
    return checked.line;
}

int32_t check_kind()
{
    return checked.kind;
}

/// Of side 0 (avltree's tree) or 1 (theirs): its nodes in in-order, their
/// values and children (-1 for none), whether each differs, its root and the
/// node where the trees part (-1 for none).
int32_t check_tree_size(int32_t side)
{
    return static_cast<int32_t>(tree_of(side).differs.size());
}

const int32_t* check_tree_values(int32_t side)
{
    return tree_of(side).columns[CheckedTree::values].data();
}

const int32_t* check_tree_lefts(int32_t side)
{
    return tree_of(side).columns[CheckedTree::lefts].data();
}

const int32_t* check_tree_rights(int32_t side)
{
    return tree_of(side).columns[CheckedTree::rights].data();
}

const uint8_t* check_tree_differs(int32_t side)
{
    return tree_of(side).differs.data();
}

int32_t check_tree_root(int32_t side)
{
    return tree_of(side).root;
}

int32_t check_tree_parting(int32_t side)
{
    return tree_of(side).parting;
}

/// Where the trees part, a step from the root at a time: 0 for left, 1 for
/// right; the place is empty in a tree whose check_tree_parting is -1.
size_t check_path_size()
{
    return checked.path.size();
}

const uint8_t* check_path()
{
    return checked.path.data();
}

}  // extern "C"
