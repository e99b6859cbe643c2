// start_process: CreateProcess for the test support on Windows, with the
// starts that Wine fails started again.
#pragma once

#include <windows.h>

#include <string>

/// CreateProcessA(nullptr, line, ...) with inherited handles. Wine now and
/// then fails a start before the new process runs any of its code, and
/// CreateProcess then fails with ERROR_INTERNAL_ERROR; such a start is made
/// again, up to four more times, each time with a line on standard error
/// naming who and line. False, with the last error set, if it never started.
bool start_process(const char* who, std::string line, DWORD flags, void* environment, STARTUPINFOA* startup,
                   PROCESS_INFORMATION* process);
