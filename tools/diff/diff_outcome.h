// diff_outcome: what a search of avltree-diff's (diff_search.h) found, as
// its report (diff_report.h) reads it: each program's answers and end in the
// runs it made, and the line where they part. Runs no program, so that the
// report can be made of answers that came another way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "program_answers.h"
#include "program_end.h"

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
        agree,         // the same answers to every line, and both ended well
        parted,        // at line; report holds the run that shows it
        here_failed,   // avltree itself failed: report's here says how
        unsteady,      // theirs parted at line in one run and not in the one after
        there_failed,  // theirs parted at line by not answering it in full: it
                       // crashed, exited early or stopped answering there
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

/// In a run: the segment of the last line, that is the last listing point's
/// when the run lists after its last line, and otherwise the tail.
size_t final_segment(const DiffRun& run);

/// Whether a program's answers hold all of that segment: its listing, or
/// for the tail the end of a program that ended well.
bool holds_final_segment(const DiffRun& run, const ProgramResult& program);

/// What a search's report run gives for the line found.
struct LineAnswers {
    const DiffRun& run;
    size_t segment;  // the line's: its listing's, or the tail
    bool listed;     // the run lists after the line
    bool here_tree;  // each program's tree after the line is there
    bool there_tree;
    const ProgramAnswers& here;
    const ProgramAnswers& there;

    explicit LineAnswers(const DiffSearch& search)
        : run(search.report), segment(final_segment(search.report)), listed(segment < search.report.points.size()),
          here_tree(listed && search.report.here->answers.segments().size() > segment),
          there_tree(listed && search.report.there->answers.segments().size() > segment),
          here(search.report.here->answers), there(search.report.there->answers)
    {
    }

    // The other output of the line: the segment's, or the tail's.
    const OtherOutput& other_of(const ProgramAnswers& answers, bool has_tree) const
    {
        return has_tree ? answers.last_other_output() : answers.current_other_output();
    }

    bool other_differs() const
    {
        // Unlisted, the line's output is the tail: a line there that avltree
        // never writes differs, unless it is only the cut of a bad end.
        if (!listed)
            return there.broken() ? !there.cut_short() || ended_well(run.there->end) : here.tail() != there.tail();
        return !there_tree || here.segments()[segment].other != there.segments()[segment].other;
    }

    bool differs() const
    {
        bool trees_differ =
            here_tree && there_tree && here.segments()[segment].listings != there.segments()[segment].listings;
        return other_differs() || trees_differ || tail_differs();
    }

    // After the last line's listing, what the programs write at the end of
    // their input.
    bool tail_differs() const
    {
        if (!listed || there.segments().size() != run.points.size())
            return false;
        return there.broken() ? !there.cut_short() || ended_well(run.there->end) : here.tail() != there.tail();
    }
};

/// Whether a run tells nothing about theirs: avltree did not answer as it
/// does, or could not be started.
bool here_failed(const DiffRun& run);

/// Whether theirs, parting at the line a search found, parts by not
/// answering it in full: it crashed, exited early or stopped answering there.
bool there_failed_on_line(const DiffSearch& search);
