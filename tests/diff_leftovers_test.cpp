// avltree-diff leaves no process of its runs behind: each program runs in a
// process group of its own, and the group is ended with it, whether it
// stops answering, crashes or exits, in every run of a bisection too. The
// test process is a child subreaper, so that whatever a run leaves behind
// becomes a child of the test's, and only those are looked at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_file.h"

namespace {

using testing::HasSubstr;

std::string faulty(const std::string& name)
{
    return AVLTREE_FAULTY_PROGRAM_PREFIX + name + AVLTREE_EXECUTABLE_SUFFIX;
}

std::string inserts(int from, int to)
{
    std::string script;
    for (int value = from; value <= to; ++value)
        script += "insert " + std::to_string(value) + "\n";
    return script;
}

// The children of this process, from each of its threads' lists.
std::vector<pid_t> children()
{
    std::vector<pid_t> pids;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return pids;
    while (dirent* task = readdir(tasks)) {
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        for (pid_t pid; list >> pid;)
            pids.push_back(pid);
    }
    closedir(tasks);
    return pids;
}

std::string command_of(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

class DiffLeftoversTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0); }

    void TearDown() override
    {
        end_children();
        prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
    }

    // What the runs left behind, now children of this process, reaping
    // those that have ended. A process that avltree-diff killed may still be
    // on its way out when avltree-diff ends: one that has not gone within
    // seconds was left running.
    std::vector<std::string> left_behind()
    {
        std::vector<std::string> left;
        for (pid_t pid : children()) {
            int notice = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
            pollfd exited = {notice, POLLIN, 0};
            bool gone = notice >= 0 && poll(&exited, 1, 3000) == 1;
            if (!gone)
                left.push_back(command_of(pid));
            if (notice >= 0)
                close(notice);
            if (gone)
                waitpid(pid, nullptr, 0);
        }
        return left;
    }

    // Ends what is left, every one of them a child of this process.
    void end_children()
    {
        for (pid_t pid : children()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST_F(DiffLeftoversTest, NoProcessOfARunIsLeftBehind)
{
    struct Case {
        const char* name;
        std::string script;
        std::string program;  // a shell command
        std::vector<std::string> options;
        int status;
        std::string says;
    };
    const std::string sleeper = "sleep 60 & ";
    // Distinct values, and at line 2,500 the value of line 1 once more: a
    // parting at a checkpoint, found by bisection.
    std::string repeated = inserts(1, 2499) + "insert 1\n" + inserts(2500, 3000);
    ScratchFile written("leftovers-silent.txt", "");
    const Case cases[] = {
        {"a timeout: a shell script's own child",
         inserts(1, 6),
         "sleep 60; exit 0",
         {"--timeout", "0.5"},
         2,
         " stopped answering, and was ended, "},
        {"a crash", inserts(1, 120), sleeper + "exec " + faulty("crash_at_100"), {}, 2, ", after line 100:\n"},
        {"a bisection",
         repeated,
         sleeper + "exec " + faulty("equal_right"),
         {},
         1,
         ", after line 2,500:\n    insert 1\n"},
        {"an exit that leaves a helper", inserts(1, 6), sleeper + "exec " AVLTREE_PROGRAM, {}, 0, " agrees with "},
        {"a program of its own that leaves a helper",
         "",
         std::string(AVLTREE_STAND_IN " leaving ") + written.path,
         {},
         0,
         " agrees with "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFile script("leftovers-script.txt", c.script);
        std::vector<std::string> command = {AVLTREE_DIFF_PROGRAM};
        command.insert(command.end(), c.options.begin(), c.options.end());
        command.insert(command.end(), {script.path, "--", "/bin/sh", "-c", c.program});
        ProgramResult result = run_program(command, "");
        EXPECT_EQ(result.exit_status, c.status) << result.err;
        EXPECT_THAT(result.out + result.err, HasSubstr(c.says));
        EXPECT_THAT(left_behind(), testing::IsEmpty());
        end_children();
    }
}

// Ctrl-C at a terminal sends SIGINT to the process group of avltree-diff,
// which no longer holds the programs, and so do Ctrl-\ (SIGQUIT) and a
// terminal that has gone (SIGHUP); kill sends SIGTERM to avltree-diff alone.
// Each ends the programs too, and then avltree-diff by the signal.
TEST_F(DiffLeftoversTest, AnEndingSignalEndsTheProgramsToo)
{
    ScratchFile script("leftovers-script.txt", inserts(1, 6));
    for (int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        ScratchFile started("leftovers-started.txt", "");
        std::string program = "echo started > " + started.path + "; exec sleep 60";
        std::vector<std::string> words = {
            AVLTREE_DIFF_PROGRAM, "--timeout", "60", script.path, "--", "/bin/sh", "-c", program};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t diff = fork();
        ASSERT_GE(diff, 0);
        if (diff == 0) {
            // In a group of its own, as a shell with job control runs it.
            setpgid(0, 0);
            int null = open("/dev/null", O_RDWR);
            for (int stream : {0, 1, 2})
                dup2(null, stream);
            execv(argv[0], argv.data());
            _exit(127);
        }
        setpgid(diff, diff);
        for (int tries = 0; tries < 1000 && started.contents().empty(); ++tries)
            usleep(10000);
        ASSERT_EQ(started.contents(), "started\n");
        kill(number == SIGTERM ? diff : -diff, number);
        int status = 0;
        ASSERT_EQ(waitpid(diff, &status, 0), diff);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
        EXPECT_THAT(left_behind(), testing::IsEmpty());
        end_children();
    }
}

// A helper that left the program's process group can't be ended with it;
// but once the program has exited, and what it wrote is read, the run goes
// on: the helper that still holds the program's output open is found
// running when avltree-diff has ended.
TEST_F(DiffLeftoversTest, AHelperHoldingTheOutputOpenDoesNotHoldTheRun)
{
    ScratchFile script("leftovers-script.txt", inserts(1, 6));
    // The program goes on once the helper has left its group.
    ScratchFile left("leftovers-left.txt", "");
    std::string program = "setsid /bin/sh -c 'echo left > " + left.path + "; exec sleep 10' & while [ ! -s " +
        left.path + " ]; do sleep 0.01; done; exec " AVLTREE_PROGRAM;
    ProgramResult result =
        run_program({AVLTREE_DIFF_PROGRAM, "--timeout", "60", script.path, "--", "/bin/sh", "-c", program}, "");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::vector<pid_t> running = children();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_THAT(command_of(running[0]), HasSubstr("sleep 10"));
}

}  // namespace
