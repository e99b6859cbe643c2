#include "input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "input_platform.h"
#include "output_format.h"
#include "syserror.h"
#include "terminal.h"

namespace {

char input_buffer[1 << 16];

// Why the read failed; null while none has.
const char* failure;

}  // namespace

void open_input()
{
    // A read from a terminal returns a line at most; from a file or a pipe
    // the commands come in large blocks.
    if (!is_terminal(stdin))
        setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
}

InputRead read_input_line(char* buffer, int size)
{
    bool read = read_stream_line(buffer, size) != nullptr;
    if (read && !ferror(stdin))
        return InputRead::line;
    if (!ferror(stdin))
        return InputRead::end;
    // The stream keeps only a flag, so the reason is taken from errno at once.
    if (failure == nullptr) {
        failure = describe_stream_error(errno);
        fprintf(stderr, "avltree: read error: %s\n", failure);
    }
    return InputRead::failed;
}

bool input_would_wait()
{
    // A read takes a line, or a piece of longest_input_piece bytes, and the
    // stream hands over one that it holds whole without waiting. Otherwise
    // the read takes the part of a line that the stream holds and asks the
    // system for the rest, which it waits for unless the system has the
    // rest of a whole piece at hand: bytes at hand are not yet a newline.
    size_t size;
    const char* unread = buffered_input(&size);
    if (size >= longest_input_piece || (size > 0 && memchr(unread, '\n', size) != nullptr))
        return false;
    return system_input_would_wait(longest_input_piece - size);
}
