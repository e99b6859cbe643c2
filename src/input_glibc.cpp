#include <cstdio>
#include <cstring>

#include "input_platform.h"

// glibc's own fields of the stream, as it declares them: the unread part of
// its buffer runs from _IO_read_ptr to _IO_read_end.

char* read_stream_line(char* buffer, int size)
{
    // What fgets does when the buffer holds the whole line: the bytes up to
    // and with the first newline, or size - 1 bytes without one.
    char* unread = stdin->_IO_read_ptr;
    auto available = static_cast<size_t>(stdin->_IO_read_end - unread);
    auto most = static_cast<size_t>(size - 1);
    if (size >= 2 && available > 0) {
        const void* newline = memchr(unread, '\n', available < most ? available : most);
        size_t length = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - unread) + 1 : most;
        if (length <= available) {
            memcpy(buffer, unread, length);
            buffer[length] = '\0';
            stdin->_IO_read_ptr = unread + length;
            return buffer;
        }
    }
    return fgets(buffer, size, stdin);
}

const char* buffered_input(size_t* size)
{
    *size = static_cast<size_t>(stdin->_IO_read_end - stdin->_IO_read_ptr);
    return stdin->_IO_read_ptr;
}
