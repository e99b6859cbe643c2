/*
 * Judges finished runs from how each program ended and how many segments its answers hold. The
 * verdict on theirs builds on holds_final_segment, which builds on final_segment; avltree's own is
 * reached separately.
 */
#include "diff_outcome.h"

bool ended_well(const ProgramEnd& end)
{
    return end.kind == ProgramEnd::Kind::exited && end.status == 0;
}

std::string describe_program_end(const ProgramEnd& end)
{
    switch (end.kind) {
    case ProgramEnd::Kind::exited:
    case ProgramEnd::Kind::signalled:
        return describe_own_end(end);
    case ProgramEnd::Kind::timed_out:
        return "stopped answering, and was ended";
    case ProgramEnd::Kind::stopped:
        return "was ended";
    case ProgramEnd::Kind::not_started:
        break;
    }
    return "could not be started: " + end.why;
}

size_t final_segment(const DiffRun& run)
{
    bool listed_last = !run.points.empty() && run.points.back() == run.last;
    // Points 2 and 5 give index 1 when last is 5, but 2, the tail, when last is 7.
    return listed_last ? run.points.size() - 1 : run.points.size();
}

bool holds_final_segment(const DiffRun& run, const ProgramResult& program)
{
    size_t k = final_segment(run);
    if (k < run.points.size())
        return program.answers.segments().size() > k;
    // No listing closes the tail, so only a good end shows that it is whole.
    return ended_well(program.end) && !program.answers.broken() &&
        program.answers.segments().size() == run.points.size();
}

bool here_failed(const DiffRun& run)
{
    const ProgramResult& here = *run.here;
    // A stopped avltree may lack segments merely because it was ended early, so only broken
    // answers count against it.
    if (here.end.kind == ProgramEnd::Kind::stopped)
        return here.answers.broken();
    return here.answers.broken() || !ended_well(here.end) || here.answers.segments().size() < run.points.size();
}

bool there_failed_on_line(const DiffSearch& search)
{
    // Output cut short says nothing when the program did not end well.
    const ProgramResult& there = *search.report.there;
    bool wrote_otherwise = there.answers.broken() && (!there.answers.cut_short() || ended_well(there.end));
    if (wrote_otherwise)
        return false;
    if (!holds_final_segment(search.report, there))
        return true;
    // It answered the line in full: a bad end is the news unless its
    // answers differ too.
    bool ended_badly = !ended_well(there.end) && there.end.kind != ProgramEnd::Kind::stopped;
    // Being stopped is the sink's choice, so it is no bad end.
    return ended_badly && !LineAnswers(search).differs();
}
