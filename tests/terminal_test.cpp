// Typed at a terminal: each answer shows as soon as its command is entered,
// and what was typed can't steer the terminal.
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

// Which of the program's standard streams is the pseudo-terminal; the other
// one is a pipe.
enum class Terminal { both, input, output };

class TerminalTest : public testing::Test {
protected:
    void start(Terminal terminal)
    {
        int slave;
        ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        // No echo of what is typed and no newline translation, so the bytes
        // read back are the program's own; lines stay canonical, so ^D ends
        // the input.
        termios settings;
        tcgetattr(slave, &settings);
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(slave, TCSANOW, &settings);
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(master_);
            login_tty(slave);
            if (terminal == Terminal::input)
                dup2(pipe_ends[1], 1);
            else if (terminal == Terminal::output)
                dup2(pipe_ends[0], 0);
            close(pipe_ends[0]);
            close(pipe_ends[1]);
            execl(AVLTREE_PROGRAM, AVLTREE_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
        input_ = terminal == Terminal::output ? pipe_ends[1] : master_;
        output_ = terminal == Terminal::input ? pipe_ends[0] : master_;
        if (input_ != pipe_ends[1])
            close(pipe_ends[1]);
        if (output_ != pipe_ends[0])
            close(pipe_ends[0]);
    }

    void type(const std::string& text)
    {
        ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Reads the program's output until want has come; it must be all.
    void expect_output(const std::string& want)
    {
        std::string got;
        EXPECT_TRUE(read_until(output_, want, &got)) << "read so far: " << testing::PrintToString(got);
        EXPECT_EQ(got, want);
        EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program must still be waiting for input";
    }

    void TearDown() override
    {
        if (pid_ <= 0)
            return;
        if (input_ == master_) {
            const char end_of_input = 4;  // ^D at the start of a line
            type(std::string(1, end_of_input));
        } else {
            close(input_);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        close(master_);
        if (output_ != master_)
            close(output_);
    }

private:
    int master_ = -1;
    int input_ = -1;
    int output_ = -1;
    pid_t pid_ = -1;
};

// Each answer shows before the next line is typed, whichever of the
// program's streams is the terminal: with both, with output alone (written
// line by line, whatever the input is), and with input alone (the answers
// go into the pipe at once).
class TerminalAnswerTest : public TerminalTest, public testing::WithParamInterface<Terminal> { };

TEST_P(TerminalAnswerTest, EachAnswerArrivesBeforeTheNextLine)
{
    start(GetParam());
    type("insert 5\nlist\n");
    expect_output("\t$\n5\n\t$\n");
    type("lsit\n");
    expect_output("lsit: not a command.\n");
}

std::string name_of(const testing::TestParamInfo<Terminal>& info)
{
    switch (info.param) {
    case Terminal::both:
        return "BothAtTheTerminal";
    case Terminal::input:
        return "InputAtTheTerminal";
    case Terminal::output:
        return "OutputAtTheTerminal";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Streams, TerminalAnswerTest,
                         testing::Values(Terminal::both, Terminal::output, Terminal::input), name_of);

TEST_F(TerminalTest, ControlBytesOfAWordAreShownInCaretNotation)
{
    start(Terminal::both);
    // ^V makes the terminal pass the DEL after it on instead of erasing.
    // Printable and high bytes around the control ones stay as they are.
    type("\x1b[A\x01\x16\x7f\x1f!~\xe9\n");
    expect_output("^[[A^A^?^_!~\xe9: not a command.\n");
}

TEST_F(TerminalTest, AWordOfControlBytesAsLongAsAPieceIsShownWhole)
{
    start(Terminal::both);
    // Each of the 1023 bytes of the piece is shown as two.
    type(std::string(1023, '\x01') + "\n");
    std::string shown;
    for (int i = 0; i < 1023; ++i)
        shown += "^A";
    expect_output(shown + ": not a command.\n");
}

}  // namespace
