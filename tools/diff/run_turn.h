// run_turn: the rule by which both platforms' loops that run programs
// (diff_platform.h's run_programs) time each program, over the clock and
// the child that each platform gives. A program that has neither taken
// input nor answered for the time limit is ended. Once it has exited, what
// it still has in its pipes is read for drain_milliseconds more and no
// longer: a process it started outside its group (its job, on Windows) may
// hold them open, and must not hold the run.
#pragma once

#include <cstddef>

constexpr int drain_milliseconds = 100;

/// What a program's loop does with it on this turn.
enum class RunTurn {
    running,    // watch its pipes, and wake by *wake for its time limit
    draining,   // it has exited: close its input, read its outputs until *wake
    done,       // it has exited and its outputs are drained: close them
    timed_out,  // it stopped answering: end it
};

/// The turn of child at now, with its reaped, reaped_at (when its exit was
/// seen) and last_answer (when it last answered or took input), on a clock
/// whose times are Time and durations Duration.
template <class Child, class Time, class Duration>
RunTurn run_turn(const Child& child, Time now, Duration timeout, Duration drain_time, Time* wake)
{
    if (child.reaped) {
        *wake = child.reaped_at + drain_time;
        return now >= *wake ? RunTurn::done : RunTurn::draining;
    }
    *wake = child.last_answer + timeout;
    return now >= *wake ? RunTurn::timed_out : RunTurn::running;
}

/// Whether the standard output of program number program, of programs, is
/// left unread on this turn, as sink asks (diff_platform.h's
/// ProgramOutputSink::holds_output): only while it runs, and while another
/// one's standard output is open (output_open(number)) and read.
template <class Sink, class OutputOpen>
bool output_waits(const Sink& sink, size_t program, size_t programs, bool running, OutputOpen output_open)
{
    if (!running || !sink.holds_output(program))
        return false;
    for (size_t other = 0; other < programs; ++other) {
        if (other != program && output_open(other) && !sink.holds_output(other))
            return true;
    }
    return false;
}
