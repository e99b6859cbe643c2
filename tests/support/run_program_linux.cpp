#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "check_death.h"
#include "run_program.h"

namespace {

// The wrapper's words and then the command, as exec's argument vector.
std::vector<std::string> command_line(const std::vector<std::string>& command)
{
    std::vector<std::string> words;
    if (const char* wrapper = getenv("AVLTREE_TEST_WRAPPER")) {
        std::istringstream in(wrapper);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// A seccomp filter program, held in place so that installing it takes no
// allocation.
struct SystemCallFilter {
    std::array<sock_filter, 32> code;
    unsigned short length = 0;
    bool supervised = false;  // writes to standard output go by the test process

    void add(std::initializer_list<sock_filter> statements)
    {
        for (const sock_filter& statement : statements)
            code.at(length++) = statement;
    }
};

// The system call filter that streams asks for: calls made to fail, and
// when a write to standard output is to fail or be counted, writes that wait
// for the test process's word instead. Empty when nothing is asked.
SystemCallFilter system_call_filter(const StreamSetup& streams)
{
    auto error_return = [](int error) -> sock_filter {
        return BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA));
    };
    constexpr sock_filter load_number = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    constexpr sock_filter load_fd = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]));
    auto jump_unless = [](unsigned value, unsigned skip) -> sock_filter {
        return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, static_cast<unsigned char>(skip));
    };
    SystemCallFilter filter;
    if (streams.close_output_error != 0) {
        filter.add({load_number, jump_unless(SYS_close, 3), load_fd, jump_unless(1, 1),
                    error_return(streams.close_output_error)});
    }
    if (streams.madvise_error != 0)
        filter.add({load_number, jump_unless(SYS_madvise, 1), error_return(streams.madvise_error)});
    if (streams.poll_error != 0) {
        filter.add({load_number, jump_unless(SYS_poll, 1), error_return(streams.poll_error), jump_unless(SYS_ppoll, 1),
                    error_return(streams.poll_error)});
    }
    filter.supervised = streams.failing_write != 0 || streams.count_output_writes || streams.write_notice_fd >= 0;
    if (filter.supervised) {
        // Closing standard output too, after which descriptor 1 may be a
        // file the program opens (the coverage runtime's, say).
        constexpr sock_filter notify = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
        filter.add({load_number, jump_unless(SYS_write, 3), load_fd, jump_unless(1, 1), notify, load_number,
                    jump_unless(SYS_close, 3), load_fd, jump_unless(1, 1), notify});
    }
    if (filter.length != 0)
        filter.add({BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)});
    return filter;
}

// Installs filter on this process; a supervised filter's listener goes to
// the test process over supervisor. System calls only: in a child forked from
// a process with threads, another thread may have held the allocator's lock
// at the fork.
void install_system_call_filter(SystemCallFilter& filter, int supervisor)
{
    if (filter.length == 0)
        return;
    sock_fprog program = {filter.length, filter.code.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        _exit(126);
    unsigned flags = filter.supervised ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0;
    long listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program);
    if (listener < 0)
        _exit(126);
    if (!filter.supervised)
        return;
    char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message = {};
    char byte = 0;
    iovec payload = {&byte, 1};
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    int fd = static_cast<int>(listener);
    memcpy(CMSG_DATA(header), &fd, sizeof fd);
    if (sendmsg(supervisor, &message, 0) != 1)
        _exit(126);
    close(fd);
}

// In the test process: receives the child's filter listener from supervisor
// and answers each write to standard output, failing the one that streams
// names and letting every other one run, until the child has gone. Counts
// into *writes those before standard output is closed.
void supervise_writes(int supervisor, const StreamSetup& streams, int* writes)
{
    char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message = {};
    char byte;
    iovec payload = {&byte, 1};
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(supervisor, &message, 0) != 1)
        return;  // the child failed before it could send it
    int listener;
    memcpy(&listener, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof listener);
    bool closed = false;
    for (*writes = 0;;) {
        seccomp_notif call = {};
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
            if (errno == EINTR)
                continue;
            break;  // no process is left under the filter
        }
        seccomp_notif_resp answer = {};
        answer.id = call.id;
        closed = closed || call.data.nr == SYS_close;
        bool output_write = !closed && call.data.nr == SYS_write;
        if (output_write && ++*writes == streams.failing_write)
            answer.error = -streams.failing_write_error;
        else
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        if (output_write && streams.write_notice_fd >= 0) {
            [[maybe_unused]] ssize_t noticed = write(streams.write_notice_fd, "w", 1);
        }
    }
    close(listener);
}

// Makes from the descriptor that standard stream target of the child, kept
// across exec; the ends made for the child are close-on-exec, so every other
// one goes at exec by itself.
void become_stream(int from, int target)
{
    if (from == target)
        fcntl(target, F_SETFD, 0);
    else
        dup2(from, target);
}

// The test process's environment with env's variables set, as
// "NAME=value" strings.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> strings;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string_view text = *variable;
        std::string_view name = text.substr(0, text.find('='));
        if (std::ranges::none_of(env, [&](const auto& set) { return set.first == name; }))
            strings.emplace_back(text);
    }
    for (const auto& [key, value] : env)
        strings.push_back(key + "=" + value);
    return strings;
}

// Pointers to each string's characters and a null pointer, as exec takes
// its argument and environment vectors.
std::vector<char*> exec_vector(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: the streams, the signals and the filter it is to run with,
// then the program with envp. Never returns. Everything it needs was made
// before the fork, so it makes system calls only.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, int input, int output, int error,
                             const StreamSetup& streams, SystemCallFilter& filter, int supervisor)
{
    become_stream(input, 0);
    if (output == StreamSetup::closed)
        close(1);
    else
        become_stream(output, 1);
    become_stream(error, 2);
    // The test process ignores SIGPIPE, and an ignored signal stays ignored
    // across exec.
    signal(SIGPIPE, streams.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    install_system_call_filter(filter, supervisor);
    execvpe(argv[0], argv, envp);
    _exit(127);
}

void make_pipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

// Feeds input to to_child and collects what comes from the two others until
// both have ended; closes all three.
void exchange(int to_child, const std::string& input, int from_out, int from_err, ProgramResult* result)
{
    fcntl(to_child, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    pollfd fds[3] = {{from_out, POLLIN, 0}, {from_err, POLLIN, 0}, {to_child, POLLOUT, 0}};
    std::string* sinks[2] = {&result->out, &result->err};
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
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            ssize_t n = write(fds[2].fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0)
        close(fds[2].fd);
}

}  // namespace

int open_or_die(const char* path, int flags)
{
    int fd = open(path, flags);
    EXPECT_GE(fd, 0) << path;
    return fd;
}

int pipe_without_reader()
{
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    return ends[1];
}

void make_system_calls_fail(const StreamSetup& streams)
{
    SystemCallFilter filter = system_call_filter(streams);
    install_system_call_filter(filter, -1);
}

ProgramResult run_program_with_streams(const std::vector<std::string>& command, const std::string& input,
                                       const StreamSetup& streams,
                                       const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> words = command_line(command);
    std::vector<char*> argv = exec_vector(words);
    std::vector<std::string> variables = environment_with(env);
    std::vector<char*> envp = exec_vector(variables);
    SystemCallFilter filter = system_call_filter(streams);
    int in[2], out[2], err[2];
    // A stream socket reads like a pipe, and a close with unread data in
    // this end makes the other end's next read fail.
    if (streams.read_fails_after_input) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
            throw std::runtime_error("socketpair failed");
    } else {
        make_pipe(in);
    }
    make_pipe(out);
    make_pipe(err);
    int supervisor[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, supervisor) != 0)
        throw std::runtime_error("socketpair failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        exec_child(argv.data(), envp.data(), streams.input_fd >= 0 ? streams.input_fd : in[0],
                   streams.output_fd == -1 ? out[1] : streams.output_fd, err[1], streams, filter, supervisor[1]);
    }
    close(supervisor[1]);
    ProgramResult result{};
    std::thread supervising;
    if (filter.supervised)
        supervising = std::thread(supervise_writes, supervisor[0], std::cref(streams), &result.output_writes);
    if (streams.read_fails_after_input && write(in[0], "x", 1) != 1)
        throw std::runtime_error("write failed");
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    exchange(in[1], input, out[0], err[0], &result);
    int status = 0;
    waitpid(pid, &status, 0);
    if (supervising.joinable())
        supervising.join();
    close(supervisor[0]);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

bool ended_by_abort(int exit_status)
{
    return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == SIGABRT;
}
