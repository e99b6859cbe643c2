// run_program: runs an executable over pipes, feeding it standard input and
// collecting both output streams. On POSIX systems, when AVLTREE_TEST_WRAPPER
// is set (say, to "valgrind -q --error-exitcode=99 --leak-check=full"), its
// words are run first, with the command after them. On Windows the CR of
// each CRLF that the program writes in text mode is taken out again.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    std::string out;
    std::string err;
    int exit_status;         // -1 when it ended by a signal; on Windows, 3 after abort()
    int signal;              // 0 when it exited
    int output_writes = -1;  // with StreamSetup::count_output_writes: the writes to standard output
};

/// command is the program and its arguments; env adds to the environment.
ProgramResult run_program(const std::vector<std::string>& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& env = {});

/// How a test replaces the program's standard streams, and which of its
/// system calls fail. Linux only, but for input_fd and output_fd (the C
/// runtime's descriptors on Windows), closed and count_output_writes.
struct StreamSetup {
    static constexpr int closed = -2;
    int input_fd = -1;                    // instead of the input pipe
    int output_fd = -1;                   // instead of the output pipe, or closed
    bool read_fails_after_input = false;  // the read after the input fails
    bool ignore_sigpipe = false;
    int close_output_error = 0;  // an errno that closing standard output fails with
    // The failing_write-th write to standard output (from 1) fails with
    // failing_write_error, and the later ones succeed again: a disk that
    // fills up and is then freed.
    int failing_write = 0;
    int failing_write_error = 0;
    bool count_output_writes = false;
    // When not -1: a byte is written here as each write to standard output
    // is answered, failed or let through, so that a test can wait for it.
    int write_notice_fd = -1;
    int madvise_error = 0;  // an errno that every madvise fails with
    int poll_error = 0;     // an errno that every poll fails with
};

/// run_program with the program's streams set up as streams says.
ProgramResult run_program_with_streams(const std::vector<std::string>& command, const std::string& input,
                                       const StreamSetup& streams,
                                       const std::vector<std::pair<std::string, std::string>>& env = {});

/// One run with streams set up to fail: given input, the program must write
/// exactly out and err, and exit 1.
struct FailureCase {
    const char* name;
    std::string input;
    StreamSetup streams;
    std::string out;
    std::string err;
};

/// Runs each case under its name's trace, and once more as the program with
/// the allocator seam, which must also say that every block was freed; then
/// closes the descriptors the cases' streams name.
void expect_failures(const std::vector<FailureCase>& cases);

/// More than the program's 64 KiB output buffer, so that a write fails while
/// commands are still running.
std::string large_listing_script();

/// open(path, flags), failing the test when it fails. Linux only.
int open_or_die(const char* path, int flags);

/// The write end of a pipe whose reader has gone, closed on exec. Linux only.
int pipe_without_reader();

/// From here on, in this process and what it execs, closing standard output,
/// madvise and poll fail as streams says (the other settings are the
/// runner's).
/// Linux only; for a death test's child.
void make_system_calls_fail(const StreamSetup& streams);

/// A path for a scratch file of this test process: in the temporary
/// directory, with the process's id and a random number in its name, so
/// that test runs side by side never share one, in pid namespaces of their
/// own too.
std::string scratch_path(const std::string& name);

/// Writes text to a new scratch file (see scratch_path); its path.
std::string write_scratch_file(const std::string& name, const std::string& text);

/// 40,000 lines of an unknown word and an argument, 8 bytes each, which
/// fill the program's 64 KiB input buffer exactly, now and then.
std::string unknown_words_script();

/// The avltree executable under test.
ProgramResult run_avltree(const std::string& input);

/// One end-to-end run: given input, avltree must write exactly out, nothing
/// on standard error, and exit 0.
struct ScriptCase {
    const char* name;
    std::string input;
    std::string out;
};

/// Runs each case under its name's trace.
void expect_scripts(const std::vector<ScriptCase>& cases);
