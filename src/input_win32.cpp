#include <io.h>
#include <windows.h>

#include <cstdio>

#include "input_platform.h"

char* read_stream_line(char* buffer, int size)
{
    return fgets(buffer, size, stdin);
}

const char* buffered_input(size_t* size)
{
    // msvcrt's own pointer to, and count of, the unread part of the stream's
    // buffer.
    *size = stdin->_cnt > 0 ? static_cast<size_t>(stdin->_cnt) : 0;
    return stdin->_ptr;
}

bool system_input_would_wait(size_t wanted)
{
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    DWORD available;
    DWORD mode;
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        // A pipe whose writer has gone fails the peek: its end is at hand.
        return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available < wanted;
    case FILE_TYPE_CHAR:
        // A console waits for its next line; other devices (NUL) never wait.
        return GetConsoleMode(handle, &mode) != 0;
    default:
        return false;
    }
}
