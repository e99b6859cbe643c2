// run_program: runs an executable over pipes, feeding it standard input and
// collecting both output streams. When AVLTREE_TEST_WRAPPER is set (say, to
// "valgrind -q --error-exitcode=99 --leak-check=full"), its words are run
// first, with the command after them.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    std::string out;
    std::string err;
    int exit_status;  // -1 when it ended by a signal
    int signal;       // 0 when it exited
};

/// command is the program and its arguments; env adds to the environment.
ProgramResult run_program(const std::vector<std::string>& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& env = {});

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
