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
    return listed_last ? run.points.size() - 1 : run.points.size();
}

bool holds_final_segment(const DiffRun& run, const ProgramResult& program)
{
    size_t k = final_segment(run);
    if (k < run.points.size())
        return program.answers.segments().size() > k;
    return ended_well(program.end) && !program.answers.broken() &&
        program.answers.segments().size() == run.points.size();
}
