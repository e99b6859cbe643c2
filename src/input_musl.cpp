/*
 * Leaves line reading to fgets and peeks at buffered bytes without consuming them.
 */
#include <stdio_ext.h>

#include <cstdio>

#include "input_platform.h"

char* read_stream_line(char* buffer, int size)
{
    return fgets(buffer, size, stdin);
}

const char* buffered_input(size_t* size)
{
    const char* unread = __freadptr(stdin, size);
    // __freadptr leaves *size unset when nothing is unread.
    if (unread == nullptr)
        *size = 0;
    return unread;
}
