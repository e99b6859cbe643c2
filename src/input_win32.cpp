#include <io.h>
#include <windows.h>

#include <cstdio>

#include "input.h"
#include "input_platform.h"

char* read_stream_line(char* buffer, int size)
{
    return fgets(buffer, size, stdin);
}

bool input_would_wait()
{
    // msvcrt's own count of the unread part of the stream's buffer.
    if (stdin->_cnt > 0)
        return false;
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    DWORD available;
    DWORD mode;
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        // A pipe whose writer has gone fails the peek: its end is at hand.
        return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available == 0;
    case FILE_TYPE_CHAR:
        // A console waits for its next line; other devices (NUL) never wait.
        return GetConsoleMode(handle, &mode) != 0;
    default:
        return false;
    }
}
