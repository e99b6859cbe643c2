#include "console_session_win32.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "start_process_win32.h"

namespace {

constexpr DWORD wait_ms = 10000;
constexpr SHORT screen_width = 80;
constexpr SHORT screen_height = 200;
constexpr DWORD std_handles[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

void close_handle(HANDLE* handle)
{
    if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE)
        CloseHandle(*handle);
    *handle = nullptr;
}

// A pipe whose end for the program (read_end when it reads) is inherited.
bool make_pipe(HANDLE* read_end, HANDLE* write_end, bool program_reads)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read_end, write_end, &inherit, 0))
        return false;
    return SetHandleInformation(program_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0) != 0;
}

bool write_all(HANDLE handle, const std::string& bytes)
{
    DWORD n;
    for (size_t written = 0; written < bytes.size(); written += n) {
        if (!WriteFile(handle, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &n, nullptr))
            return false;
    }
    return true;
}

std::string utf8(const wchar_t* text, int length)
{
    if (length == 0)
        return "";
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// The pseudo console writes what it shows as a VT stream, which must be
// read or it stops; the tests read the screen buffer instead.
DWORD WINAPI drain(void* pipe)
{
    char chunk[4096];
    DWORD n;
    while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) { }
    return 0;
}

}  // namespace

struct ConsoleSession::State {
    HPCON console = nullptr;
    HANDLE keys = nullptr;       // written: what is typed, as VT input
    HANDLE vt_output = nullptr;  // read by the drain
    HANDLE drain_thread = nullptr;
    HANDLE shim = nullptr;
    HANDLE job = nullptr;          // the shim and the program, ended together if need be
    HANDLE input_pipe = nullptr;   // the test's end of the program's standard input
    HANDLE output_pipe = nullptr;  // the test's end of the program's standard output
    std::thread output_reader;
    std::mutex mutex;
    std::condition_variable arrived;
    std::string output;  // read from output_pipe, not yet taken by wait_for_output
    bool output_ended = false;
    bool attached = false;
    HANDLE screen_buffer = nullptr;  // this process's handles on the pseudo console
    HANDLE console_input = nullptr;
    HANDLE test_std[3] = {};     // this process's standard handles
    HANDLE console_std[3] = {};  // those that attaching gave it

    bool attach(DWORD process_id, std::string* why);
    void detach();
    void read_output();
};

// While this process is attached to the pseudo console it can read the
// screen and put keys in the input queue. It has to leave its own console
// first. Attaching makes the console's handles the standard handles, and
// leaving closes whatever the standard handles are then, so the test's own
// are put back in between.
bool ConsoleSession::State::attach(DWORD process_id, std::string* why)
{
    for (int i = 0; i < 3; ++i)
        test_std[i] = GetStdHandle(std_handles[i]);
    FreeConsole();
    // The shim's process is attached only once it has started.
    ULONGLONG deadline = GetTickCount64() + wait_ms;
    while (!(attached = AttachConsole(process_id) != 0) && GetTickCount64() < deadline)
        Sleep(5);
    if (!attached) {
        *why = "AttachConsole failed: " + std::to_string(GetLastError());
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        console_std[i] = GetStdHandle(std_handles[i]);
        SetStdHandle(std_handles[i], test_std[i]);
    }
    screen_buffer = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    console_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (screen_buffer == INVALID_HANDLE_VALUE || console_input == INVALID_HANDLE_VALUE) {
        *why = "the pseudo console's CONOUT$ or CONIN$ did not open";
        return false;
    }
    return true;
}

// Leaves the pseudo console before it closes: Windows ends the processes
// still attached to a console that closes.
void ConsoleSession::State::detach()
{
    close_handle(&screen_buffer);
    close_handle(&console_input);
    if (!attached)
        return;
    for (int i = 0; i < 3; ++i)
        SetStdHandle(std_handles[i], console_std[i]);
    FreeConsole();
    for (int i = 0; i < 3; ++i)
        SetStdHandle(std_handles[i], test_std[i]);
    attached = false;
}

void ConsoleSession::State::read_output()
{
    char chunk[4096];
    DWORD n;
    while (ReadFile(output_pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        output.append(chunk, n);
        arrived.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    output_ended = true;
    arrived.notify_all();
}

ConsoleSession::ConsoleSession() : state_(std::make_unique<State>())
{
}

ConsoleSession::~ConsoleSession()
{
    State& s = *state_;
    // A program that is still running would hold its pipes open.
    if (s.job != nullptr)
        TerminateJobObject(s.job, 1);
    close_handle(&s.job);
    close_handle(&s.shim);
    s.detach();
    close_handle(&s.input_pipe);
    close_handle(&s.keys);
    if (s.console != nullptr)
        ClosePseudoConsole(s.console);
    // The VT output pipe stays open for a while after the pseudo console
    // closes; there is nothing more to wait for on it.
    if (s.drain_thread != nullptr) {
        CancelSynchronousIo(s.drain_thread);
        WaitForSingleObject(s.drain_thread, INFINITE);
        close_handle(&s.drain_thread);
    }
    close_handle(&s.vt_output);
    if (s.output_reader.joinable())
        s.output_reader.join();
    close_handle(&s.output_pipe);
}

bool ConsoleSession::start(const std::string& program, Stream input, Stream output, std::string* why)
{
    State& s = *state_;
    HANDLE console_in = nullptr, console_out = nullptr;
    if (!CreatePipe(&console_in, &s.keys, nullptr, 0) || !CreatePipe(&s.vt_output, &console_out, nullptr, 0)) {
        *why = "CreatePipe failed";
        return false;
    }
    // The pseudo console is a process of Wine's own, whose start Wine can
    // fail like any other (see start_process). What CreatePseudoConsole says
    // then is not known, so any failure is tried again: one of another kind
    // comes back each time.
    HRESULT made;
    for (int attempt = 1;; ++attempt) {
        made = CreatePseudoConsole({screen_width, screen_height}, console_in, console_out, 0, &s.console);
        if (made == S_OK || attempt == 5)
            break;
        fprintf(stderr, "console_session: CreatePseudoConsole failed (0x%08lx); trying again\n",
                static_cast<unsigned long>(made));
        fflush(stderr);
    }
    close_handle(&console_in);
    close_handle(&console_out);
    if (made != S_OK) {
        s.console = nullptr;
        char code[16];
        snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(made));
        *why = std::string("CreatePseudoConsole failed: ") + code;
        return false;
    }
    s.drain_thread = CreateThread(nullptr, 0, drain, s.vt_output, 0, nullptr);

    // The program's own pipes; the shim passes them on as they are.
    HANDLE program_in = nullptr, program_out = nullptr;
    if ((input == Stream::pipe && !make_pipe(&program_in, &s.input_pipe, true)) ||
        (output == Stream::pipe && !make_pipe(&s.output_pipe, &program_out, false))) {
        close_handle(&program_in);
        close_handle(&program_out);
        *why = "CreatePipe failed";
        return false;
    }

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(list, 1, 0, &size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, s.console, sizeof s.console, nullptr,
                              nullptr);
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = program_in;
    startup.StartupInfo.hStdOutput = program_out;
    startup.lpAttributeList = list;
    auto where = [](Stream stream) { return stream == Stream::console ? " console" : " inherited"; };
    std::string line =
        std::string("\"") + AVLTREE_CONSOLE_SHIM + "\"" + where(input) + where(output) + " \"" + program + "\"";
    // The shim's own standard error is this process's, for its notes on
    // starting the program.
    HANDLE notes = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &notes, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    startup.StartupInfo.hStdError = notes;
    PROCESS_INFORMATION process;
    bool started = start_process("console_session", line, EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                                 &startup.StartupInfo, &process);
    DWORD error = GetLastError();
    DeleteProcThreadAttributeList(list);
    close_handle(&program_in);
    close_handle(&program_out);
    close_handle(&notes);
    if (!started) {
        *why = "CreateProcess failed for " + line + ": " + std::to_string(error);
        return false;
    }
    // In the job before it runs, so that the program it starts is in it too.
    s.shim = process.hProcess;
    s.job = CreateJobObjectA(nullptr, nullptr);
    if (s.job == nullptr || !AssignProcessToJobObject(s.job, s.shim)) {
        TerminateProcess(s.shim, 1);
        CloseHandle(process.hThread);
        *why = "the shim could not be put in a job: " + std::to_string(GetLastError());
        return false;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    if (s.output_pipe != nullptr)
        s.output_reader = std::thread([&s] { s.read_output(); });
    return s.attach(process.dwProcessId, why);
}

void ConsoleSession::type(const std::string& keys)
{
    write_all(state_->keys, keys);
}

void ConsoleSession::press(const std::wstring& keys)
{
    std::vector<INPUT_RECORD> records;
    for (wchar_t c : keys) {
        for (bool down : {true, false}) {
            INPUT_RECORD record = {};
            record.EventType = KEY_EVENT;
            record.Event.KeyEvent.bKeyDown = down;
            record.Event.KeyEvent.wRepeatCount = 1;
            record.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
            record.Event.KeyEvent.uChar.UnicodeChar = c;
            records.push_back(record);
        }
    }
    DWORD n;
    WriteConsoleInputW(state_->console_input, records.data(), static_cast<DWORD>(records.size()), &n);
}

void ConsoleSession::send(const std::string& bytes)
{
    write_all(state_->input_pipe, bytes);
}

std::string ConsoleSession::screen()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(state_->screen_buffer, &info))
        return "(the screen could not be read)";
    std::string text;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        wchar_t cells[screen_width];
        DWORD n = 0;
        ReadConsoleOutputCharacterW(state_->screen_buffer, cells, screen_width, {0, row}, &n);
        while (n > 0 && cells[n - 1] == L' ')
            --n;
        if (row > 0)
            text.push_back('\n');
        text += utf8(cells, static_cast<int>(n));
    }
    return text;
}

bool ConsoleSession::wait_for_screen(const std::function<bool(const std::string&)>& done, std::string* got)
{
    ULONGLONG deadline = GetTickCount64() + wait_ms;
    while (!done(*got = screen()) && GetTickCount64() < deadline)
        Sleep(5);
    return done(*got);
}

bool ConsoleSession::wait_for_output(const std::string& want, std::string* got)
{
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.arrived.wait_for(lock, std::chrono::milliseconds(wait_ms),
                       [&] { return s.output_ended || s.output.size() >= want.size(); });
    // A little more may follow what was wanted; it would show as extra.
    *got = s.output;
    s.output.clear();
    return *got == want;
}

bool ConsoleSession::running()
{
    return state_->shim != nullptr && WaitForSingleObject(state_->shim, 0) == WAIT_TIMEOUT;
}

int ConsoleSession::wait_for_exit()
{
    if (state_->shim == nullptr || WaitForSingleObject(state_->shim, wait_ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(state_->shim, &code);
    return static_cast<int>(code);
}

int ConsoleSession::finish()
{
    State& s = *state_;
    // Nothing is read from the screen any more.
    s.detach();
    if (s.input_pipe != nullptr)
        close_handle(&s.input_pipe);
    else
        type("\x1a\r");
    return wait_for_exit();
}
