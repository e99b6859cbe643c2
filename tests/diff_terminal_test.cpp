// avltree-diff's report at a terminal: the bytes a program wrote, and the
// script's, show their control bytes as ^ and a letter, so that they can't
// steer the terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <string>

#include "scratch_file.h"

namespace {

using testing::HasSubstr;

// Runs argv with standard output and standard error on a pseudo-terminal
// whose output is not translated, and gives back what it wrote there.
std::string run_at_terminal(const std::vector<std::string>& command)
{
    int master, slave;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios settings;
    tcgetattr(slave, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &settings);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        login_tty(slave);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    std::string output;
    for (;;) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            break;
        char chunk[4096];
        ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0)
            break;  // EIO once the last holder of the terminal has gone
        output.append(chunk, static_cast<size_t>(n));
    }
    close(master);
    int status;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    return output;
}

TEST(DiffTerminalTest, ShowsControlBytesInCaretNotation)
{
    ScratchFile script("diff-terminal.txt", "insert 1\n\x1b[2J\n");
    std::string report =
        run_at_terminal({AVLTREE_DIFF_PROGRAM, script.path, "--", AVLTREE_FAULTY_PROGRAM_PREFIX "own_message"});
    EXPECT_THAT(report, HasSubstr("after line 2:\n    ^[[2J\n"));
    EXPECT_THAT(report, HasSubstr("\n        ^[[2J: unknown command.\n"));
    EXPECT_EQ(report.find('\x1b'), std::string::npos);
}

}  // namespace
