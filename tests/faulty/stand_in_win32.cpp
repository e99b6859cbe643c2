/*
 * Starts a program by CreateProcessA from a single string.
 */
#include <windows.h>

#include "command_line_win32.h"
#include "stand_in_platform.h"

bool start_beside(const std::vector<std::string>& command)
{
    std::string line = windows_command_line(command);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // TRUE lets the child inherit the inheritable handles.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Closing these leaves the child running.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
