/*
 * Starts a process with CreateProcessA in a loop that repeats one particular failure and gives up
 * at once on others.
 */
#include "start_process_win32.h"

#include <cstdio>

bool start_process(const char* who, std::string line, DWORD flags, void* environment, STARTUPINFOA* startup,
                   PROCESS_INFORMATION* process)
{
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, environment, nullptr, startup, process))
            return true;
        DWORD error = GetLastError();
        // The fifth failure returns before the message is printed, so at most four messages
        // appear.
        if (error != ERROR_INTERNAL_ERROR || attempt == attempts)
            return false;
        fprintf(stderr, "%s: Wine failed to start %s (CreateProcess error %lu); starting it again\n", who, line.c_str(),
                error);
        fflush(stderr);
        SetLastError(error);
    }
}
