#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>

#include "input_platform.h"

char* read_stream_line(char* buffer, int size)
{
    return fgets(buffer, size, stdin);
}

const char* buffered_input(size_t* size)
{
    const char* unread = __freadptr(stdin, size);
    if (unread == nullptr)
        *size = 0;
    return unread;
}

bool system_input_would_wait()
{
    // A poll that fails can't tell, and the answer that costs at most an
    // early write is that the read would wait.
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    return poll(&ready, 1, 0) <= 0;
}
