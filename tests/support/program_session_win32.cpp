/*
 * Drives a child program over two pipes, with a reader thread that drains the output as it
 * arrives. The thread appends to a shared buffer under a lock and signals a condition variable;
 * read_until waits on that and takes text from the front of the buffer. The constructor starts the
 * thread last, once the handles are in place. Shutting down goes in a fixed order: close the
 * input, join the reader, then collect the rest and the exit code.
 */
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "program_session.h"
#include "start_process_win32.h"

struct ProgramSession::Process {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    std::thread reader;
    std::mutex lock;
    std::condition_variable arrived;
    std::string unread;  // read, without the CRs of CRLFs, and not yet handed out
    // Guarded by lock, like unread; set once, after the last byte is stored.
    bool ended = false;

    // Reads the output until it ends. A CR is held back until the byte
    // after it shows whether it belongs to a CRLF.
    void read_output()
    {
        char chunk[4096];
        DWORD n;
        bool held_cr = false;
        while (ReadFile(output, chunk, sizeof chunk, &n, nullptr) && n > 0) {
            std::lock_guard<std::mutex> guard(lock);
            for (DWORD i = 0; i < n; ++i) {
                // held_cr outlives the chunk, so "a\r" followed by "\n" in the next read still
                // gives "a\n". For "\r\r\n" the first CR is stored when the second arrives, giving
                // "\r\n".
                if (held_cr && chunk[i] != '\n')
                    unread.push_back('\r');
                held_cr = chunk[i] == '\r';
                if (!held_cr)
                    unread.push_back(chunk[i]);
            }
            arrived.notify_all();
        }
        std::lock_guard<std::mutex> guard(lock);
        // A CR as the very last byte has no LF to follow, so it is kept.
        if (held_cr)
            unread.push_back('\r');
        ended = true;
        arrived.notify_all();
    }
};

namespace {

// A pipe whose child's end is inherited and whose own end is not.
void make_pipe(HANDLE* read_end, HANDLE* write_end, bool child_reads)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read_end, write_end, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // If the child inherited the test's end of its input pipe, it would hold a writer itself and
    // never see the input end.
    SetHandleInformation(child_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

ProgramSession::ProgramSession(const std::vector<std::string>& command) : process_(std::make_unique<Process>())
{
    // Each word is put in quotes so that spaces stay inside it: {"a", "b c"} becomes "a" "b c".
    // Quotes within a word are not escaped.
    std::string line;
    for (const std::string& word : command)
        line += (line.empty() ? "\"" : " \"") + word + "\"";
    HANDLE in_read, out_write;
    make_pipe(&in_read, &process_->input, true);
    make_pipe(&process_->output, &out_write, false);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started;
    bool ok = start_process("ProgramSession", line, 0, nullptr, &startup, &started);
    // The child has its own copies by now. An open out_write here would keep ReadFile waiting
    // after the program exits, and the reader would never end.
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (!ok)
        throw std::runtime_error("CreateProcess failed for " + line);
    CloseHandle(started.hThread);
    process_->process = started.hProcess;
    process_->reader = std::thread(&Process::read_output, process_.get());
}

ProgramSession::~ProgramSession()
{
    if (process_->process != nullptr) {
        std::string rest;
        finish(&rest);
    }
}

void ProgramSession::send(const std::string& text)
{
    DWORD n;
    if (!WriteFile(process_->input, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n != text.size())
        throw std::runtime_error("write to the program failed");
}

bool ProgramSession::read_until(const std::string& want, std::string* got)
{
    std::unique_lock<std::mutex> guard(process_->lock);
    std::string& unread = process_->unread;
    // The wait releases the lock so that the reader can append. It also wakes when the output
    // ends, so a true result does not yet mean that want was found.
    bool found = process_->arrived.wait_for(guard, std::chrono::seconds(10),
                                            [&] { return unread.find(want) != std::string::npos || process_->ended; });
    size_t at = unread.find(want);
    found = found && at != std::string::npos;
    // Without a match, everything read so far is handed out and the buffer is left empty.
    size_t end = found ? at + want.size() : unread.size();
    *got = unread.substr(0, end);
    unread.erase(0, end);
    return found;
}

int ProgramSession::finish(std::string* rest)
{
    CloseHandle(process_->input);
    // The reader uses the output handle until it returns, so the join precedes closing it. After
    // the join no other thread touches unread, which is why it is read without the lock.
    process_->reader.join();
    CloseHandle(process_->output);
    *rest = process_->unread;
    WaitForSingleObject(process_->process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_->process, &code);
    CloseHandle(process_->process);
    // Tells the destructor that the program has been waited for and its handles closed.
    process_->process = nullptr;
    return static_cast<int>(code);
}
