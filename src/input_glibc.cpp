#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "input.h"

bool input_would_wait()
{
    // glibc's own fields of the stream, as it declares them: the unread part
    // of the buffer.
    if (stdin->_IO_read_ptr < stdin->_IO_read_end)
        return false;
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
}
