// console_shim INPUT OUTPUT PROGRAM: starts PROGRAM on the console this
// process runs on and returns its exit status (127 if it could not start).
// INPUT and OUTPUT say where the program's standard input and output go:
// "console", or "inherited" for this process's own stream (a test's pipe).
// The program's standard error is always the console; the shim's own is the
// test's, for the lines that start_process writes.
//
// A process that Wine starts on a pseudo console is attached to it but gets
// none of its handles as standard streams; opening CONIN$ and CONOUT$ gives
// the program what a console window gives it on Windows.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "start_process_win32.h"

namespace {

HANDLE open_console(const char* name)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       0, nullptr);
}

bool pick_stream(const char* where, DWORD own, const char* console_name, HANDLE* stream)
{
    if (strcmp(where, "inherited") == 0)
        *stream = GetStdHandle(own);
    else if (strcmp(where, "console") == 0)
        *stream = open_console(console_name);
    else
        return false;
    return *stream != INVALID_HANDLE_VALUE && *stream != nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (argc != 4 || !pick_stream(argv[1], STD_INPUT_HANDLE, "CONIN$", &startup.hStdInput) ||
        !pick_stream(argv[2], STD_OUTPUT_HANDLE, "CONOUT$", &startup.hStdOutput) ||
        !pick_stream("console", STD_ERROR_HANDLE, "CONOUT$", &startup.hStdError)) {
        fprintf(stderr, "usage: console_shim console|inherited console|inherited PROGRAM\n");
        return 127;
    }
    std::string line = std::string("\"") + argv[3] + "\"";
    PROCESS_INFORMATION process;
    if (!start_process("console_shim", line, 0, nullptr, &startup, &process))
        return 127;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 127;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
