#include "diff_platform.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command_line_win32.h"
#include "run_turn.h"

namespace {

constexpr DWORD chunk_size = 1 << 16;
constexpr ULONGLONG drain_time = drain_milliseconds;

std::string system_message(DWORD error)
{
    char* text = nullptr;
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// One of our ends of a program's pipes, with the one read or write on it
// that may be under way: a named pipe opened for overlapped I/O, so that
// one thread waits on all of them at once.
struct PipeEnd {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped = {};
    bool pending = false;
    std::vector<char> buffer;

    PipeEnd() { overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~PipeEnd()
    {
        close();
        CloseHandle(overlapped.hEvent);
    }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    bool open() const { return handle != INVALID_HANDLE_VALUE; }

    // Cancels what is under way, waits until it has stopped, and closes.
    void close()
    {
        if (!open())
            return;
        if (pending) {
            CancelIoEx(handle, &overlapped);
            DWORD n;
            GetOverlappedResult(handle, &overlapped, &n, TRUE);
            pending = false;
        }
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

// A pipe between us and a program: our end, overlapped, and the program's,
// inheritable. False, with the system's last error, when it can't be made.
bool make_pipe(bool program_reads, PipeEnd* own_end, HANDLE* program_end)
{
    static unsigned long count = 0;
    std::string name =
        "\\\\.\\pipe\\avltree-diff-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    DWORD direction = program_reads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
    own_end->handle = CreateNamedPipeA(name.c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, chunk_size,
                                       chunk_size, 0, nullptr);
    if (!own_end->open())
        return false;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    *program_end = CreateFileA(name.c_str(), program_reads ? GENERIC_READ : GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                               &inherit, OPEN_EXISTING, 0, nullptr);
    return *program_end != INVALID_HANDLE_VALUE;
}

// One running program: its process, the job that holds it and every
// process it starts, and our ends of its three pipes.
struct Child {
    explicit Child(const ProgramRun& run) : input_held(run, chunk_size) { }

    HANDLE process = nullptr;
    HANDLE job = nullptr;  // nullptr where the system gave none
    PipeEnd input;
    PipeEnd output[2];     // standard output, standard error
    HeldInput input_held;  // what the input pipe has still to take, and is being written
    size_t written = 0;
    ULONGLONG last_answer = 0;  // standard output read or input taken
    bool reaped = false;
    ULONGLONG reaped_at = 0;
};

// A job whose processes all end when its last handle is closed, so that
// none outlives this process either.
HANDLE make_job()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr && !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        job = nullptr;
    }
    return job;
}

// Ends every process of the child's job, or where it has none the program
// itself, and lets the job go.
void end_processes(Child* child)
{
    if (child->job != nullptr) {
        TerminateJobObject(child->job, 1);
        CloseHandle(child->job);
        child->job = nullptr;
    } else {
        TerminateProcess(child->process, 1);
    }
}

bool start_child(ProgramRun& run, Child* child)
{
    HANDLE program_ends[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    bool ok = make_pipe(true, &child->input, &program_ends[0]) &&
        make_pipe(false, &child->output[0], &program_ends[1]) && make_pipe(false, &child->output[1], &program_ends[2]);
    DWORD error = GetLastError();
    if (ok) {
        std::string line = windows_command_line(run.command);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = program_ends[0];
        startup.hStdOutput = program_ends[1];
        startup.hStdError = program_ends[2];
        PROCESS_INFORMATION process;
        // Suspended until it is in its job, so that nothing it starts
        // escapes the job. Where it can't be put in one (a system that
        // does not nest jobs), it runs without.
        ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                            &process);
        error = GetLastError();
        if (ok) {
            child->job = make_job();
            if (child->job != nullptr && !AssignProcessToJobObject(child->job, process.hProcess)) {
                CloseHandle(child->job);
                child->job = nullptr;
            }
            ResumeThread(process.hThread);
            CloseHandle(process.hThread);
            child->process = process.hProcess;
        }
    }
    // Our own copies of the program's ends go, so that a pipe breaks when
    // the program closes its end.
    for (HANDLE handle : program_ends) {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    if (!ok) {
        run.end = {ProgramEnd::Kind::not_started, 0, system_message(error)};
        child->input.close();
        child->output[0].close();
        child->output[1].close();
        child->reaped = true;
        return false;
    }
    for (PipeEnd* end : {&child->output[0], &child->output[1]})
        end->buffer.resize(chunk_size);
    child->last_answer = GetTickCount64();
    if (child->input_held.held().empty())
        child->input.close();
    return true;
}

bool try_reap(Child* child, ProgramRun* run)
{
    if (child->reaped)
        return true;
    if (WaitForSingleObject(child->process, 0) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(child->process, &code);
    run->end = {ProgramEnd::Kind::exited, static_cast<long>(code), {}};
    // What it started goes with it.
    end_processes(child);
    CloseHandle(child->process);
    child->reaped = true;
    child->reaped_at = GetTickCount64();
    return true;
}

// Ends the child and its job, unless it has been reaped, and records why:
// whatever it does once it is no longer wanted is not its own doing.
void end_child(Child* child, ProgramRun* run, ProgramEnd::Kind why)
{
    child->input.close();
    child->output[0].close();
    child->output[1].close();
    if (child->reaped)
        return;
    end_processes(child);
    WaitForSingleObject(child->process, INFINITE);
    CloseHandle(child->process);
    child->reaped = true;
    run->end = {why, 0, {}};
}

bool outputs_open(const Child& child)
{
    return child.output[0].open() || child.output[1].open();
}

// Starts the next read or write on a pipe end that has none under way.
void start_transfer(Child* child, PipeEnd* end)
{
    ResetEvent(end->overlapped.hEvent);
    BOOL done;
    if (end == &child->input) {
        std::string_view held = child->input_held.held();
        done = WriteFile(end->handle, held.data(), static_cast<DWORD>(held.size()), nullptr, &end->overlapped);
    } else {
        done = ReadFile(end->handle, end->buffer.data(), chunk_size, nullptr, &end->overlapped);
    }
    // Done at once or not, its end is signalled on the event.
    end->pending = done || GetLastError() == ERROR_IO_PENDING;
    if (!end->pending)
        end->close();
}

// Finishes a transfer that has completed, and says what the sink wishes.
ProgramOutputSink::Wish finish_transfer(Child* child, PipeEnd* end, size_t program, ProgramOutputSink& sink)
{
    DWORD n = 0;
    BOOL ok = GetOverlappedResult(end->handle, &end->overlapped, &n, FALSE);
    end->pending = false;
    if (!ok || (n == 0 && end != &child->input)) {
        // A broken pipe: the program has closed its end.
        end->close();
        return ProgramOutputSink::Wish::more;
    }
    // Only standard output holds answers: what comes on standard error is
    // kept for the report, but does not show that the program goes on.
    if (end != &child->output[1])
        child->last_answer = GetTickCount64();
    if (end == &child->input) {
        child->written += n;
        child->input_held.taken(n);
        if (child->input_held.held().empty())
            end->close();
        return ProgramOutputSink::Wish::more;
    }
    return sink.take_output(program, end == &child->output[1], std::string_view(end->buffer.data(), n));
}

}  // namespace

bool find_avltree_beside_this_program(std::string* path, std::string* why)
{
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) {
            *why = system_message(GetLastError());
            return false;
        }
        if (n < self.size()) {
            self.resize(n);
            break;
        }
        self.resize(2 * self.size());
    }
    std::wstring beside = self.substr(0, self.find_last_of(L"\\/") + 1) + L"avltree.exe";
    // Programs are started by the ANSI code page's names, as their
    // arguments come.
    BOOL lossy = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, beside.data(), static_cast<int>(beside.size()),
                                   nullptr, 0, nullptr, &lossy);
    path->assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, beside.data(), static_cast<int>(beside.size()), path->data(),
                        size, nullptr, &lossy);
    if (size == 0 || lossy) {
        *why = "its folder's name has characters that the system's code page lacks";
        return false;
    }
    return true;
}

void run_programs(std::vector<ProgramRun>& runs, ProgramOutputSink& sink, double timeout_seconds)
{
    auto timeout = static_cast<ULONGLONG>(timeout_seconds * 1000);
    std::vector<std::unique_ptr<Child>> children;
    for (ProgramRun& run : runs) {
        children.push_back(std::make_unique<Child>(run));
        start_child(run, children.back().get());
    }
    bool go_on = true;
    while (go_on) {
        // The events of the transfers under way, with their child and end,
        // and the processes not yet ended, with their child and no end.
        std::vector<HANDLE> events;
        std::vector<std::pair<size_t, PipeEnd*>> owners;
        ULONGLONG now = GetTickCount64();
        ULONGLONG wake = ULLONG_MAX;
        for (size_t i = 0; i < children.size(); ++i) {
            Child& child = *children[i];
            try_reap(&child, &runs[i]);
            ULONGLONG at = 0;
            RunTurn turn = run_turn(child, now, timeout, drain_time, &at);
            if (turn == RunTurn::timed_out) {
                end_child(&child, &runs[i], ProgramEnd::Kind::timed_out);
                continue;
            }
            if (turn == RunTurn::running) {
                wake = std::min(wake, at);
                // Its exit is noticed at once, even while a process it
                // started holds its outputs open.
                events.push_back(child.process);
                owners.emplace_back(i, nullptr);
            } else {
                child.input.close();
                if (turn == RunTurn::done) {
                    child.output[0].close();
                    child.output[1].close();
                }
                if (!outputs_open(child))
                    continue;
                wake = std::min(wake, at);
            }
            // Standard output that waits is not read, and its program is
            // not timed out meanwhile.
            bool waits = output_waits(sink, i, children.size(), turn == RunTurn::running,
                                      [&children](size_t other) { return children[other]->output[0].open(); });
            if (waits)
                child.last_answer = now;
            for (PipeEnd* end : {&child.input, &child.output[0], &child.output[1]}) {
                if (end->open() && !end->pending && !(waits && end == &child.output[0]))
                    start_transfer(&child, end);
                if (end->open()) {
                    events.push_back(end->overlapped.hEvent);
                    owners.emplace_back(i, end);
                }
            }
        }
        if (wake == ULLONG_MAX)
            break;
        DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(wake > now ? wake - now : 0, 60000));
        if (events.empty())
            Sleep(wait);
        else
            WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, wait);
        // Every transfer that has completed, not only the first; an exit is
        // seen at the top of the loop.
        for (size_t k = 0; k < owners.size() && go_on; ++k) {
            auto [i, end] = owners[k];
            Child& child = *children[i];
            if (end == nullptr || !end->open() || !end->pending ||
                WaitForSingleObject(end->overlapped.hEvent, 0) != WAIT_OBJECT_0)
                continue;
            ProgramOutputSink::Wish wish = finish_transfer(&child, end, i, sink);
            if (wish == ProgramOutputSink::Wish::end_program)
                end_child(&child, &runs[i], ProgramEnd::Kind::stopped);
            go_on = wish != ProgramOutputSink::Wish::end_all;
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        end_child(children[i].get(), &runs[i], ProgramEnd::Kind::stopped);
        runs[i].input_taken = children[i]->written;
    }
}
