#include "diff_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "run_turn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t chunk_size = 1 << 16;
// A program's exit is looked for this often, since a process it started
// may hold its outputs open after it.
constexpr auto reap_interval = std::chrono::milliseconds(10);

// One program, started in a process group of its own, and our ends of its
// three pipes; -1 once closed.
struct Child {
    explicit Child(const ProgramRun& run) : input_held(run, chunk_size) { }

    bool started = false;
    pid_t pid = -1;  // from its start until it is reaped: its pid, and its group's id
    int input = -1;
    int output[2] = {-1, -1};  // standard output, standard error
    HeldInput input_held;      // what the input pipe has still to take
    size_t written = 0;
    Clock::time_point last_answer;  // standard output read or input taken
    bool reaped = false;
    Clock::time_point reaped_at;
};

void close_fd(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

// Kills the child's process group: the program and whatever it started that
// is still in its group. Only a child that was started and is not yet reaped
// has a pid that names a group of ours; and 0, -1 and 1, which name this
// process's group, every process and init's group, are never signalled.
void end_group(const Child& child)
{
    if (!child.started || child.reaped)
        return;
    pid_t group = child.pid;
    if (group > 1)
        kill(-group, SIGKILL);
}

// Reaps the child, which has ended or been killed, and gives its wait
// status. Its pid is forgotten first: once reaped, it may be another
// process's. And no pid below 2 is waited for: -1 or 0 would reap another
// child of this process, whose end would then be lost to it.
int reap(Child* child)
{
    pid_t pid = child->pid;
    child->reaped = true;
    child->pid = -1;
    child->reaped_at = Clock::now();
    int status = 0;
    while (pid > 1 && waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

// Ctrl-C, Ctrl-\, a terminal that has gone and kill's default end this
// process, and reach its process group, but no longer the programs, which
// have groups of their own. So while programs run, these signals are held
// but for the waits for their pipes; one that comes there ends the programs
// first, and then this process, as it would have. One that this process
// ignores (as under nohup) is left so.
class EndingSignals {
public:
    EndingSignals()
    {
        came_ = 0;
        sigemptyset(&held_);
        struct sigaction noting = {};
        noting.sa_handler = note;
        sigemptyset(&noting.sa_mask);
        for (size_t k = 0; k < std::size(numbers); ++k) {
            sigaction(numbers[k], nullptr, &before_[k]);
            if (before_[k].sa_handler != SIG_IGN) {
                sigaction(numbers[k], &noting, nullptr);
                sigaddset(&held_, numbers[k]);
            }
        }
        sigprocmask(SIG_BLOCK, &held_, &mask_);
    }
    ~EndingSignals() { restore(); }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    /// This process's signal mask as it was: while waiting, and the
    /// programs' own.
    const sigset_t& mask() const { return mask_; }

    bool came() const { return came_ != 0; }

    /// Once the programs are ended: lets the signal that came, if one did,
    /// do what it would have done.
    void pass_on()
    {
        int number = came_;
        restore();
        if (number != 0)
            raise(number);
    }

private:
    static void note(int number) { came_ = number; }

    void restore()
    {
        if (restored_)
            return;
        restored_ = true;
        for (size_t k = 0; k < std::size(numbers); ++k)
            sigaction(numbers[k], &before_[k], nullptr);
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }

    static constexpr int numbers[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
    static volatile sig_atomic_t came_;
    struct sigaction before_[std::size(numbers)];
    sigset_t held_;
    sigset_t mask_;
    bool restored_ = false;
};

volatile sig_atomic_t EndingSignals::came_ = 0;

// A pipe whose two ends are closed on exec, so that no program inherits
// another one's ends; the ends given to the child are made its streams.
bool make_pipe(int ends[2])
{
    return pipe2(ends, O_CLOEXEC) == 0;
}

// Starts the child with mask as its signal mask.
bool start_child(ProgramRun& run, const sigset_t& mask, Child* child)
{
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    bool ok = make_pipe(in) && make_pipe(out) && make_pipe(err);
    int error = errno;
    pid_t pid = -1;
    if (ok) {
        std::vector<char*> argv;
        for (std::string& word : run.command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // This process ignores SIGPIPE, so that a program that stops
        // reading is a failed write here; the program gets the default. It
        // leads a process group of its own, so that what it starts there
        // ends with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
        error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        ok = error == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    for (int* fd : {&in[0], &out[1], &err[1]})
        close_fd(fd);
    child->input = in[1];
    child->output[0] = out[0];
    child->output[1] = err[0];
    if (!ok) {
        run.end = {ProgramEnd::Kind::not_started, 0, strerror(error)};
        for (int* fd : {&child->input, &child->output[0], &child->output[1]})
            close_fd(fd);
        child->reaped = true;
        return false;
    }
    child->started = true;
    child->pid = pid;
    fcntl(child->input, F_SETFL, O_NONBLOCK);
    child->last_answer = Clock::now();
    if (child->input_held.held().empty())
        close_fd(&child->input);
    return true;
}

void record_exit(int status, ProgramEnd* end)
{
    if (WIFSIGNALED(status))
        *end = {ProgramEnd::Kind::signalled, WTERMSIG(status), {}};
    else
        *end = {ProgramEnd::Kind::exited, WEXITSTATUS(status), {}};
}

// True once the child has ended and its end is recorded. What it leaves in
// its group is ended as it is reaped, while its pid still names the group.
bool try_reap(Child* child, ProgramRun* run)
{
    if (child->reaped)
        return true;
    siginfo_t exited = {};
    if (waitid(P_PID, static_cast<id_t>(child->pid), &exited, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        exited.si_pid != child->pid)
        return false;
    end_group(*child);
    record_exit(reap(child), &run->end);
    return true;
}

// Ends the child and its group, unless it has been reaped, and records why:
// whatever it does once it is no longer wanted is not its own doing.
void end_child(Child* child, ProgramRun* run, ProgramEnd::Kind why)
{
    for (int* fd : {&child->input, &child->output[0], &child->output[1]})
        close_fd(fd);
    if (child->reaped)
        return;
    end_group(*child);
    reap(child);
    run->end = {why, 0, {}};
}

bool outputs_open(const Child& child)
{
    return child.output[0] >= 0 || child.output[1] >= 0;
}

// Writes what the child's input pipe takes now; closes it when all is
// written or the child has stopped reading.
void write_input(Child* child, Clock::time_point now)
{
    std::string_view held = child->input_held.held();
    ssize_t n = write(child->input, held.data(), held.size());
    if (n > 0) {
        child->written += static_cast<size_t>(n);
        child->input_held.taken(static_cast<size_t>(n));
        child->last_answer = now;
    }
    if ((n < 0 && errno != EAGAIN && errno != EINTR) || child->input_held.held().empty())
        close_fd(&child->input);
}

// Reads what is there on one of the child's outputs, and says what the sink
// wishes. Only standard output holds answers: what comes on standard error
// is kept for the report, but does not show that the program goes on.
ProgramOutputSink::Wish read_output(Child* child, size_t program, int stream, ProgramOutputSink& sink,
                                    Clock::time_point now)
{
    char chunk[chunk_size];
    ssize_t n = read(child->output[stream], chunk, sizeof chunk);
    if (n > 0) {
        if (stream == 0)
            child->last_answer = now;
        return sink.take_output(program, stream == 1, std::string_view(chunk, static_cast<size_t>(n)));
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN))
        close_fd(&child->output[stream]);
    return ProgramOutputSink::Wish::more;
}

}  // namespace

bool find_avltree_beside_this_program(std::string* path, std::string* why)
{
    std::string self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    if (n < 0 || static_cast<size_t>(n) == self.size()) {
        *why = n < 0 ? strerror(errno) : "its path is too long";
        return false;
    }
    self.resize(static_cast<size_t>(n));
    *path = self.substr(0, self.rfind('/') + 1) + "avltree";
    return true;
}

void run_programs(std::vector<ProgramRun>& runs, ProgramOutputSink& sink, double timeout_seconds)
{
    signal(SIGPIPE, SIG_IGN);
    auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_seconds));
    Clock::duration drain_time = std::chrono::milliseconds(drain_milliseconds);
    EndingSignals signals;
    std::vector<Child> children;
    children.reserve(runs.size());
    for (const ProgramRun& run : runs)
        children.emplace_back(run);
    for (size_t i = 0; i < runs.size(); ++i)
        start_child(runs[i], signals.mask(), &children[i]);
    bool go_on = true;
    while (go_on) {
        // One entry per open pipe, with its child and which pipe it is
        // (-1 for the input).
        std::vector<pollfd> fds;
        std::vector<std::pair<size_t, int>> owners;
        Clock::time_point now = Clock::now();
        Clock::time_point wake = Clock::time_point::max();
        for (size_t i = 0; i < children.size(); ++i) {
            Child& child = children[i];
            try_reap(&child, &runs[i]);
            Clock::time_point at;
            RunTurn turn = run_turn(child, now, timeout, drain_time, &at);
            if (turn == RunTurn::timed_out) {
                end_child(&child, &runs[i], ProgramEnd::Kind::timed_out);
                continue;
            }
            if (turn == RunTurn::running) {
                wake = std::min({wake, at, now + reap_interval});
            } else {
                close_fd(&child.input);
                if (turn == RunTurn::done) {
                    close_fd(&child.output[0]);
                    close_fd(&child.output[1]);
                }
                if (!outputs_open(child))
                    continue;
                wake = std::min(wake, at);
            }
            if (child.input >= 0) {
                fds.push_back({child.input, POLLOUT, 0});
                owners.emplace_back(i, -1);
            }
            // Standard output that waits is not read, and its program is
            // not timed out meanwhile.
            bool waits = output_waits(sink, i, children.size(), turn == RunTurn::running,
                                      [&children](size_t other) { return children[other].output[0] >= 0; });
            if (waits)
                child.last_answer = now;
            for (int stream = waits ? 1 : 0; stream < 2; ++stream) {
                if (child.output[stream] >= 0) {
                    fds.push_back({child.output[stream], POLLIN, 0});
                    owners.emplace_back(i, stream);
                }
            }
        }
        if (wake == Clock::time_point::max())
            break;
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        long long milliseconds = std::clamp<long long>(wait, 0, 60000);
        timespec limit = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000 * 1000000)};
        if ((ppoll(fds.data(), fds.size(), &limit, &signals.mask()) < 0 && errno != EINTR) || signals.came())
            break;
        now = Clock::now();
        for (size_t k = 0; k < fds.size() && go_on; ++k) {
            if (fds[k].revents == 0)
                continue;
            auto [i, stream] = owners[k];
            Child& child = children[i];
            if (stream < 0 && child.input >= 0) {
                write_input(&child, now);
            } else if (stream >= 0 && child.output[stream] >= 0) {
                ProgramOutputSink::Wish wish = read_output(&child, i, stream, sink, now);
                if (wish == ProgramOutputSink::Wish::end_program)
                    end_child(&child, &runs[i], ProgramEnd::Kind::stopped);
                go_on = wish != ProgramOutputSink::Wish::end_all;
            }
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        end_child(&children[i], &runs[i], ProgramEnd::Kind::stopped);
        runs[i].input_taken = children[i].written;
    }
    signals.pass_on();
}
