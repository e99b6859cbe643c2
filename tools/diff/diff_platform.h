// diff_platform: what avltree-diff needs of the system, one source file per
// platform: where the avltree beside it is, and running programs side by
// side with their standard streams on pipes.
//
// A program is started directly, never through a shell, so its name and
// arguments reach it exactly as given, and in a process group of its own
// (on Windows, a job object): whatever it starts there is ended with it,
// when it exits or is ended, and nothing else is ever signalled. While the
// programs run, each one's input is written without blocking while their
// output is read, so that neither side waits for the other: a program that
// answers only at the end (its output buffered) and one that answers each
// line at once are run the same way. No program is ever waited for without
// a time limit, and once it has exited no process that holds its output
// open holds the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program_end.h"

/// The path of the avltree program in the folder of the running executable.
/// False, with *why set, when that folder can't be found.
bool find_avltree_beside_this_program(std::string* path, std::string* why);

/// Where the programs' output goes, piece by piece, as it arrives.
class ProgramOutputSink {
public:
    /// What the sink wants once it has taken a piece.
    enum class Wish {
        more,         // more of everything
        end_program,  // no more of this program: end it
        end_all,      // no more of any: end every program still running
    };

    /// Takes a piece of what program number program (its index in the runs)
    /// wrote on its standard output, or with error_stream on its standard
    /// error.
    virtual Wish take_output(size_t program, bool error_stream, std::string_view bytes) = 0;

    /// Whether the standard output of program number program is to wait,
    /// unread, while other programs' is read: a program kept waiting so is
    /// not timed out meanwhile. It waits only while it runs and another
    /// program's standard output is open and not waiting.
    virtual bool holds_output(size_t /*program*/) const { return false; }

protected:
    ~ProgramOutputSink() = default;
};

/// Where a program's standard input comes from, a piece at a time, as its
/// pipe takes it: so that an input need never be held whole.
class ProgramInput {
public:
    /// Puts the next bytes of the input, at most room of them, at into, and
    /// says how many; 0 once all of it has been given.
    virtual size_t pull(char* into, size_t room) = 0;

protected:
    ~ProgramInput() = default;
};

/// One program to run: its command (the program, found as the system finds
/// commands, then its arguments), all of its standard input (input, or
/// where source is set, what source gives), and how it ended. A program has
/// read no more of its input than its pipe took.
struct ProgramRun {
    std::vector<std::string> command;
    std::string_view input;
    ProgramEnd end;
    size_t input_taken = 0;  // how many bytes of input its pipe took
    ProgramInput* source = nullptr;
};

/// The input of a run, as the platform's loop writes it: what its source
/// gave and the pipe has not yet taken, in a buffer of a fixed size.
class HeldInput {
public:
    HeldInput(const ProgramRun& run, size_t buffer_size) : whole_(run.input), source_(run.source), buffer_(buffer_size)
    {
    }

    /// The bytes held, pulled from the source when none are: empty once
    /// the input has all been written.
    std::string_view held()
    {
        if (at_ == end_) {
            at_ = 0;
            ProgramInput& source = source_ != nullptr ? *source_ : whole_;
            end_ = source.pull(buffer_.data(), buffer_.size());
        }
        return {buffer_.data() + at_, end_ - at_};
    }

    /// The pipe took n of the bytes held.
    void taken(size_t n) { at_ += n; }

private:
    class Whole final : public ProgramInput {
    public:
        explicit Whole(std::string_view bytes) : rest_(bytes) { }
        size_t pull(char* into, size_t room) override
        {
            size_t n = rest_.copy(into, room);
            rest_.remove_prefix(n);
            return n;
        }

    private:
        std::string_view rest_;
    };

    Whole whole_;
    ProgramInput* source_;  // whole_ where null
    std::vector<char> buffer_;
    size_t at_ = 0;
    size_t end_ = 0;
};

/// Runs every program at once: writes each one's input to it and then
/// closes it (or stops writing once the program no longer reads), hands
/// everything they write to sink, and returns when each one has ended. A
/// program that neither takes input nor writes anything on standard output
/// for timeout_seconds (standard error does not count), or has not ended
/// timeout_seconds after its input was closed, is ended (timed_out); a
/// program that sink wants no more of is ended (stopped). On POSIX systems a
/// signal that would end this process meanwhile (SIGINT, SIGQUIT, SIGHUP,
/// SIGTERM) ends the programs first, and then this process.
void run_programs(std::vector<ProgramRun>& runs, ProgramOutputSink& sink, double timeout_seconds);
