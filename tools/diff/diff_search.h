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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diff_platform.h"
#include "diff_script.h"
#include "program_answers.h"

/// True when end is an exit with status 0.
bool ended_well(const ProgramEnd& end);

/// How end reads in a sentence: "exited with status 3", "stopped
/// answering, and was ended", "could not be started: ...".
std::string describe_program_end(const ProgramEnd& end);

/// One program of a run: what it answered, how it ended, and the end of
/// what it wrote on standard error.
struct ProgramResult {
    ProgramAnswers answers;
    ProgramEnd end;
    size_t input_taken = 0;
    std::string error_tail;  // the last error_tail_size bytes at most
    static constexpr size_t error_tail_size = 2048;
};

/// A run of both programs over the script's lines 1 to last.
struct DiffRun {
    size_t last;
    ListingPoints points;
    std::unique_ptr<ProgramResult> here;   // avltree
    std::unique_ptr<ProgramResult> there;  // theirs
};

/// What the search found.
struct DiffSearch {
    enum class Outcome {
        agree,        // the same answers to every line, and both ended well
        parted,       // at line; report holds the run that shows it
        here_failed,  // avltree itself failed: report's here says how
        unsteady,     // theirs parted at line in one run and not in the one after
    };
    Outcome outcome = Outcome::agree;
    size_t line = 0;
    // When theirs stopped answering after one of several lines, which it
    // can't tell: the first of them (line is the last); 0 otherwise.
    size_t line_from = 0;
    bool at_end_of_input = false;  // they part after line, at the end of their input
    DiffRun report;
    // How it searched: the listing points of the first run, and the lines
    // bisected between (after lo, up to hi) in how many probes.
    ListingPoints first_points;
    // The runs that listed a parting segment again, and the lines of the
    // last one, when it listed after every line (after lines from to to).
    int narrowings = 0;
    size_t every_line_from = 0;
    size_t every_line_to = 0;
    size_t bisect_lo = 0;
    size_t bisect_hi = 0;
    int probes = 0;
};

/// The programs a search runs, each a command's words, and the time limit
/// of every run (diff_platform.h's run_programs).
struct DiffPrograms {
    std::vector<std::string> here;   // avltree
    std::vector<std::string> there;  // theirs, as the user gave it
    double timeout_seconds;
};

/// Runs both programs on script.
DiffSearch search_difference(const Script& script, const DiffPrograms& programs);

/// In a run: the segment of the last line, that is the last listing point's
/// when the run lists after its last line, and otherwise the tail.
size_t final_segment(const DiffRun& run);

/// Whether a program's answers hold all of that segment: its listing, or
/// for the tail the end of a program that ended well.
bool holds_final_segment(const DiffRun& run, const ProgramResult& program);
