// program_end: how a program that avltree-diff ran ended, and how that
// reads in a sentence. The wording of an end of the program's own is the
// system's (a signal's name, an exception's code): one source file per
// platform, apart from the platform layer that runs programs, so that a
// report can be worded where no program is run.
#pragma once

#include <string>

/// How a program's run ended.
struct ProgramEnd {
    enum class Kind {
        exited,       // by itself; status holds its exit status
        signalled,    // by a signal (POSIX); status holds its number
        timed_out,    // it stopped answering, and was ended
        stopped,      // the output's reader asked for the end, and it was ended
        not_started,  // it could not be started; why says why
    };
    Kind kind = Kind::not_started;
    long status = 0;
    std::string why;
};

/// How an end that was the program's own (exited or signalled) reads in a
/// sentence: "exited with status 3", "was ended by signal 6 (Aborted)".
std::string describe_own_end(const ProgramEnd& end);
