/*
 * Runs a command as a child process, feeds it input, and collects its output, its error output and
 * how it ended. The parent makes three channels and forks; the child wires them to descriptors 0
 * to 2 and execs, while the parent serves all three from one poll loop. That loop is what keeps a
 * child that writes much before it reads from deadlocking with its parent. The child is reaped
 * only after both its output streams have ended.
 */
#include "run_program.h"

#include "check_death.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The wrapper's words and then the command, as exec's argument vector.
std::vector<std::string> command_line(const std::vector<std::string>& command)
{
    // The wrapper is split at white space with no quoting: "nice -n 5" gives three words ahead of
    // the command's own. Unset, it adds nothing.
    std::vector<std::string> words;
    if (const char* wrapper = getenv("AVLTREE_TEST_WRAPPER")) {
        std::istringstream in(wrapper);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// From here on, in this process and what it execs, close(1) fails with
// error instead of closing: the way a file system that reports late write
// errors on close (NFS, say) fails.
void make_close_of_output_fail(int error)
{
    // A jump's last two numbers are how many instructions to skip when equal and when not. A call
    // other than close skips 3 and lands on the final ALLOW; a close of another descriptor skips 1
    // to the same place.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without no_new_privs the kernel refuses a filter from an unprivileged process.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(126);
}

}  // namespace

// The process id keeps test processes that run at the same time apart; within one process, the
// same name gives the same path.
std::string scratch_path(const std::string& name)
{
    return testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

ProgramResult run_program(const std::vector<std::string>& command, const std::string& input,
                          const std::vector<std::pair<std::string, std::string>>& env)
{
    return run_program_with_streams(command, input, {}, env);
}

ProgramResult run_program_with_streams(const std::vector<std::string>& command, const std::string& input,
                                       const StreamSetup& streams,
                                       const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> words = command_line(command);
    // These pointers lead into the strings of words, which must stay alive and unchanged until the
    // exec.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int in[2], out[2], err[2];
    // A stream socket reads like a pipe, and a close with unread data in
    // this end makes the other end's next read fail.
    bool in_made = streams.read_fails_after_input ? socketpair(AF_UNIX, SOCK_STREAM, 0, in) == 0 : pipe(in) == 0;
    if (!in_made || pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A caller's descriptor takes the place of the pipe's end. The pipe is made all the same,
        // and the parent then finds no one at its other end.
        dup2(streams.input_fd >= 0 ? streams.input_fd : in[0], 0);
        if (streams.output_fd == StreamSetup::closed)
            close(1);
        else
            dup2(streams.output_fd >= 0 ? streams.output_fd : out[1], 1);
        dup2(err[1], 2);
        // If the child kept its copy of in[1], it would hold its own input open and never read to
        // the end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        // This process ignores SIGPIPE, and an ignored signal stays ignored
        // across exec.
        signal(SIGPIPE, streams.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        for (const auto& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        // Comes last, so that the closes above are not subject to the filter.
        if (streams.close_output_error != 0)
            make_close_of_output_fail(streams.close_output_error);
        execvp(argv[0], argv.data());
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    if (streams.read_fails_after_input && write(in[0], "x", 1) != 1)
        throw std::runtime_error("write failed");
    // As long as the parent held out[1] or err[1], its reads would never see the end of those
    // streams.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A child may exit without reading its input; the write then fails with EPIPE instead of
    // killing the test process.
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of a large input could wait on a child that is itself waiting for its
    // output to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    ProgramResult result{};
    size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    // poll skips entries with a negative descriptor and zeroes their revents, so setting fd to -1
    // retires a stream.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[65536];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of stream, or a read error other than an interruption: both finish this
                // stream.
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            ssize_t n = write(fds[2].fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // Input is done when all is written or the child has stopped reading; closing gives
            // the child its end of input. A short write continues later: of 100000 bytes with
            // 65536 taken, the next write offers 34464.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0)
        close(fds[2].fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// Takes the raw status from waitpid, not the decoded exit_status of a ProgramResult.
bool ended_by_abort(int exit_status)
{
    return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == SIGABRT;
}
