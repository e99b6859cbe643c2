/*
 * Runs a command as a child process on Windows, with its standard streams on pipes or on the
 * caller's descriptors, and collects output and exit code. The child's ends of the pipes are
 * inheritable, and the parent closes its copies of them right after the start, so that end of file
 * can reach both sides. A feeder thread, an error reader and the calling thread then serve the
 * three pipes at once, so that no full pipe can stall the run. The results are used only after
 * both threads are joined.
 */
#include <io.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "check_death.h"
#include "command_line_win32.h"
#include "run_program.h"
#include "start_process_win32.h"

namespace {

// Compares without regard to case, as Windows does with variable names: "Path" matches "PATH". The
// casts matter because toupper is undefined for negative char values.
bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (toupper(static_cast<unsigned char>(a[i])) != toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// This process's environment with env's variables set: "NAME=value" strings,
// each terminated, and one more terminator at the end.
std::string environment_block(const std::vector<std::pair<std::string, std::string>>& env)
{
    std::string block;
    char* strings = GetEnvironmentStringsA();
    // The block is a run of terminated strings ended by an empty one, so each step passes one
    // string and its terminator.
    for (const char* entry = strings; *entry != '\0'; entry += strlen(entry) + 1) {
        std::string text = entry;
        // Names may start with '=' (the per-drive directories).
        std::string name = text.substr(0, text.find('=', 1));
        bool replaced = false;
        // An inherited entry that env sets again is dropped here, leaving just the new value
        // appended below.
        for (const auto& [key, value] : env)
            replaced = replaced || same_name(name, key);
        if (!replaced)
            block.append(text).push_back('\0');
    }
    FreeEnvironmentStringsA(strings);
    for (const auto& [key, value] : env)
        block.append(key).append("=").append(value).push_back('\0');
    block.push_back('\0');
    return block;
}

// A pipe whose child's end is inherited and whose own end is not.
void make_pipe(HANDLE* read_end, HANDLE* write_end, bool child_reads)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read_end, write_end, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // CreatePipe made both ends inheritable. If the child inherited the parent's end too, it would
    // keep its own input open and never see it end.
    SetHandleInformation(child_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0);
}

// Ends when ReadFile fails, as it does once the last writing handle is closed and the pipe is
// drained, or when a read yields nothing.
void read_all(HANDLE pipe, std::string* sink)
{
    char chunk[65536];
    DWORD n;
    while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0)
        sink->append(chunk, n);
}

// A pipe for the child's standard output that keeps each of its writes as a
// message of its own, so that they can be counted: a named pipe in message
// mode, whose writing end the child inherits.
void make_message_pipe(HANDLE* read_end, HANDLE* write_end)
{
    // The process id and this counter together give each pipe a name of its own.
    static int made;
    std::string name =
        "\\\\.\\pipe\\avltree-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++);
    *read_end = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 1 << 16, 0, nullptr);
    // Only the writing end gets these attributes; the reading end was created without them and so
    // is not inherited.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    *write_end = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    if (*read_end == INVALID_HANDLE_VALUE || *write_end == INVALID_HANDLE_VALUE)
        throw std::runtime_error("CreateNamedPipe failed");
}

// read_all for a message pipe: also counts the messages into *writes.
void read_messages(HANDLE pipe, std::string* sink, int* writes)
{
    char chunk[65536];
    DWORD n;
    *writes = 0;
    // message_ends says whether the previous read finished a message, so that a message is counted
    // at its first chunk only. A write of 100000 bytes comes as 65536 with ERROR_MORE_DATA,
    // counted, and then 34464, not counted: one write.
    for (bool message_ends = true;;) {
        bool read = ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) != 0;
        if (!read && GetLastError() != ERROR_MORE_DATA)
            break;
        // The rest of a message longer than the chunk comes in the next read.
        *writes += message_ends ? 1 : 0;
        message_ends = read;
        sink->append(chunk, n);
    }
}

// The program writes text-mode output, a CR before every LF; this undoes
// exactly that.
// The handle under a C runtime file descriptor, made inheritable.
HANDLE inherited_handle(int fd)
{
    // The descriptor still owns this handle, so callers must not close it. It stays inheritable
    // afterwards.
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || !SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        throw std::invalid_argument("not an open file descriptor: " + std::to_string(fd));
    return handle;
}

// Drops a CR only when an LF follows directly: "a\r\r\nb\r" becomes "a\r\nb\r", keeping the first
// CR and the last.
std::string without_carriage_returns(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain.push_back(text[i]);
    }
    return plain;
}

}  // namespace

ProgramResult run_program_with_streams(const std::vector<std::string>& command, const std::string& input,
                                       const StreamSetup& streams,
                                       const std::vector<std::pair<std::string, std::string>>& env)
{
    // Refused before any handle exists, so there is nothing to clean up.
    if (streams.read_fails_after_input || streams.ignore_sigpipe || streams.close_output_error != 0 ||
        streams.failing_write != 0 || streams.madvise_error != 0)
        throw std::invalid_argument("a stream setup that only POSIX systems have");
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    make_pipe(&in_read, &in_write, true);
    if (streams.count_output_writes)
        make_message_pipe(&out_read, &out_write);
    else
        make_pipe(&out_read, &out_write, false);
    make_pipe(&err_read, &err_write, false);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams.input_fd >= 0 ? inherited_handle(streams.input_fd) : in_read;
    startup.hStdOutput = streams.output_fd == StreamSetup::closed ? nullptr
        : streams.output_fd >= 0                                  ? inherited_handle(streams.output_fd)
                                                                  : out_write;
    startup.hStdError = err_write;
    std::string line = windows_command_line(command);
    std::string block = environment_block(env);
    PROCESS_INFORMATION process;
    bool started = start_process("run_program", line, 0, block.data(), &startup, &process);
    // Closed whether or not the start succeeded. While the parent held out_write or err_write, the
    // reads below would never end.
    for (HANDLE child_end : {in_read, out_write, err_write})
        CloseHandle(child_end);
    if (!started) {
        for (HANDLE own_end : {in_write, out_read, err_read})
            CloseHandle(own_end);
        throw std::runtime_error("CreateProcess failed for " + line);
    }
    CloseHandle(process.hThread);

    ProgramResult result{};
    // Each round writes what is left after the n bytes already taken. A child that stops reading
    // makes WriteFile fail, which ends the feeding without an error; closing in_write is the
    // child's end of input.
    std::thread feeder([&] {
        DWORD n;
        for (size_t written = 0; written < input.size(); written += n) {
            if (!WriteFile(in_write, input.data() + written, static_cast<DWORD>(input.size() - written), &n, nullptr))
                break;
        }
        CloseHandle(in_write);
    });
    std::thread error_reader(read_all, err_read, &result.err);
    // Runs on the calling thread and returns when the output pipe ends.
    if (streams.count_output_writes)
        read_messages(out_read, &result.out, &result.output_writes);
    else
        read_all(out_read, &result.out);
    error_reader.join();
    feeder.join();
    CloseHandle(out_read);
    CloseHandle(err_read);
    // The exit code is final only once the process has ended; the pipes may close earlier.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    result.out = without_carriage_returns(result.out);
    result.err = without_carriage_returns(result.err);
    // Codes above INT_MAX come out negative: 0xC0000005 becomes -1073741819.
    result.exit_status = static_cast<int>(code);
    return result;
}

// The Windows C runtime's abort ends the process with exit code 3; there is no signal to look at.
bool ended_by_abort(int exit_status)
{
    return exit_status == 3;
}
