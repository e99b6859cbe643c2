// diff_search: runs avltree and another program on the same script, and
// finds the first line after which they part.
//
// The first run gives both programs the whole script at once, with a list
// after the lines that plan_listing_points chooses (diff_script.h), and
// compares what they write, segment by segment (program_answers.h). Where a
// segment of several lines parts, a run over the lines up to its end lists
// after every line of it, so that the line found is the first after which
// the trees differ; where that would list many more values than the first
// run did, the run lists at checkpoints within the segment, and the one
// segment of those that parts is listed again, down to every line. Where
// theirs parts by ending badly, which may lose answers it held back, the
// line is found by bisection instead: each probe runs both programs on the
// script's first lines with one list at the end, and keeps the half whose
// first probe differs. A last run makes the report: the lines up to the one
// found, listed before it and after it.
//
// A program "parts" after a line when its output for the lines up to it
// differs from avltree's, or when it does not end well on them: it crashes,
// exits with a status other than 0, or stops answering. Between listing
// points nothing is compared, so a difference that a later line undoes
// before the next point is not seen there.
//
// A program that stops answering is not run again once nothing but that
// shows where it parts: each run that reached the line where it stops would
// wait the whole time limit again. The line is then the one after its last
// listing when its pipe took no more, and otherwise one of the lines its pipe
// took after that: a program that holds its answers back loses them when it
// is ended.
#pragma once

#include <string>
#include <vector>

#include "diff_outcome.h"
#include "diff_script.h"

/// The programs a search runs, each a command's words, and the time limit
/// of every run (diff_platform.h's run_programs).
struct DiffPrograms {
    std::vector<std::string> here;   // avltree
    std::vector<std::string> there;  // theirs, as the user gave it
    double timeout_seconds;
};

/// Runs both programs on script.
DiffSearch search_difference(const Script& script, const DiffPrograms& programs);
