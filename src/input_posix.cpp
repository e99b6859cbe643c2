#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input_platform.h"

bool system_input_would_wait(size_t wanted)
{
    // A poll that fails can't tell, and the answer that costs at most an
    // early write is that the read would wait.
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0)
        return true;
    // A pipe whose writer has gone, or a descriptor in error, answers a read
    // at once.
    if (ready.revents != POLLIN)
        return false;
    // A pipe, a socket or a terminal counts the bytes it holds; a file counts
    // only those up to its end, and a read of it never waits.
    int count;
    if (ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count >= 0 && static_cast<size_t>(count) >= wanted)
        return false;
    struct stat kind;
    return fstat(STDIN_FILENO, &kind) != 0 || !(S_ISREG(kind.st_mode) || S_ISBLK(kind.st_mode));
}
