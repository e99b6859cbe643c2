// At a terminal each listing shows as soon as its command is entered.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <string>

namespace {

// Reads from fd until want has arrived; false if 10 s pass first.
bool read_until(int fd, const std::string& want, std::string* got)
{
    while (got->find(want) == std::string::npos) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            return false;
        char chunk[4096];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        got->append(chunk, static_cast<size_t>(n));
    }
    return true;
}

TEST(TerminalTest, ListingArrivesBeforeEndOfInput)
{
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // No echo of what is typed and no newline translation, so the bytes read
    // back are the program's own; lines stay canonical, so ^D ends the input.
    termios settings;
    tcgetattr(slave, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &settings);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(master);
        login_tty(slave);
        execl(AVLTREE_PROGRAM, AVLTREE_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    std::string got;
    const std::string typed = "insert 5\nlist\n";
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_TRUE(read_until(master, "\t$\n5\n\t$\n", &got)) << "read so far: " << testing::PrintToString(got);
    EXPECT_EQ(got, "\t$\n5\n\t$\n");
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program must still be waiting for input";

    const char end_of_input = 4;  // ^D at the start of a line
    ASSERT_EQ(write(master, &end_of_input, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(master);
}

}  // namespace
