// diff_report: what avltree-diff tells its user about a search
// (diff_search.h): the line where the programs part, what differs there,
// both trees drawn sideways as the program lists them with the node where
// they part marked, and how the search went; or why it could not compare.
//
// The trees are drawn with a tab a level, as a listing is; a tree of more
// than whole_tree_levels levels is drawn around the place where the trees
// part: from two levels above it, window_levels levels deep, with "..." for
// each subtree below. What the programs wrote is shown as it came, except
// that a report for a terminal shows control bytes as ^ and a letter, as
// avltree shows an unknown word at a terminal, so that their bytes can't
// steer the terminal.
#pragma once

#include <string>

#include "diff_outcome.h"
#include "diff_script.h"
#include "listing_dot.h"

constexpr int whole_tree_levels = 4;
constexpr int window_levels = 4;

/// The names a report gives: the script's, and the two programs'.
struct ReportNames {
    std::string script;
    std::string here;
    std::string there;
};

/// The report of a search that found a line, or found the programs agree:
/// for standard output. The search's outcome is agree, parted or unsteady.
std::string write_search_report(const DiffSearch& search, const Script& script, const ReportNames& names,
                                bool at_terminal);

/// For standard error, after avltree-diff's name: why the programs could not
/// be compared further. The search's outcome is here_failed or there_failed.
std::string write_failure_report(const DiffSearch& search, const Script& script, const ReportNames& names,
                                 bool at_terminal);

/// Whether the search found a line with both programs' trees after it.
bool parting_has_trees(const DiffSearch& search);

/// Those two trees as one Graphviz graph, side by side, the nodes that
/// differ outlined.
void write_parting_picture(const DiffSearch& search, const ReportNames& names, TextSink& sink);
