/*
 * Drives a child program over two pipes from the calling thread alone, with no reader thread. The
 * constructor forks and execs the program, keeping the write end of its input and the read end of
 * its output. Output is read only inside read_until and finish, and bytes beyond what a caller
 * asked for stay in the session for the next call. The pid doubles as the sign that the child has
 * not been waited for yet.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "program_session.h"

struct ProgramSession::Process {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string unread;  // read, and not yet handed out
};

ProgramSession::ProgramSession(const std::vector<std::string>& command) : process_(std::make_unique<Process>())
{
    // argv points into these strings, so the copy must stay alive and unchanged until exec.
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    // Close-on-exec drops the pipe ends the program should not hold; the dup2 copies survive. If
    // it kept in[1], its own input would never end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    process_->pid = fork();
    if (process_->pid < 0)
        throw std::runtime_error("fork failed");
    if (process_->pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy of out[1] open, read would never report the end of the output.
    close(in[0]);
    close(out[1]);
    process_->input = in[1];
    process_->output = out[0];
}

ProgramSession::~ProgramSession()
{
    if (process_->pid > 0) {
        std::string rest;
        finish(&rest);
    }
}

void ProgramSession::send(const std::string& text)
{
    if (write(process_->input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write to the program failed");
}

bool ProgramSession::read_until(const std::string& want, std::string* got)
{
    std::string& unread = process_->unread;
    size_t found;
    while ((found = unread.find(want)) == std::string::npos) {
        pollfd ready = {process_->output, POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0)
            break;
        char chunk[4096];
        ssize_t n = read(process_->output, chunk, sizeof chunk);
        if (n <= 0)
            break;
        unread.append(chunk, static_cast<size_t>(n));
    }
    // With "ab\ncd" unread and "\n" wanted, end is 2 + 1 = 3: *got becomes "ab\n" and "cd" waits
    // for the next call.
    size_t end = found == std::string::npos ? unread.size() : found + want.size();
    *got = unread.substr(0, end);
    unread.erase(0, end);
    return found != std::string::npos;
}

int ProgramSession::finish(std::string* rest)
{
    // End of input is what lets a program that reads until then exit, so it comes before the
    // draining and the wait.
    close(process_->input);
    char chunk[4096];
    ssize_t n;
    *rest = process_->unread;
    while ((n = read(process_->output, chunk, sizeof chunk)) > 0)
        rest->append(chunk, static_cast<size_t>(n));
    close(process_->output);
    int status = 0;
    waitpid(process_->pid, &status, 0);
    // Keeps the destructor from finishing a second time.
    process_->pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
