#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "input.h"
#include "syserror.h"
#include "terminal.h"

namespace {

char output_buffer[1 << 16];

bool terminal;

// Why the first write failed; null while none has. The stream keeps only a
// flag, so the reason is taken from errno as soon as the flag is set.
const char* failure;

// Notes a failure that the last call on the stream may have met.
void note_failure()
{
    if (failure == nullptr && ferror(stdout))
        failure = describe_stream_error(errno != 0 ? errno : EIO);
}

}  // namespace

void open_output()
{
    terminal = is_terminal(stdout);
    // At a terminal the stream stays line-buffered, so that each answer
    // shows as soon as its line is complete.
    if (!terminal)
        setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

bool output_is_terminal()
{
    return terminal;
}

void write_output(const char* bytes, size_t n)
{
    // After a failed write the C library has dropped what it held, and a
    // later write could succeed: that would leave a hole in the output.
    if (failure != nullptr)
        return;
    fwrite(bytes, 1, n, stdout);
    note_failure();
}

void write_output_string(const char* text)
{
    write_output(text, strlen(text));
}

bool output_intact()
{
    return failure == nullptr;
}

void flush_output_before_waiting()
{
    if (failure == nullptr && input_would_wait()) {
        fflush(stdout);
        note_failure();
    }
}

void flush_output_before_abort()
{
    if (failure == nullptr)
        fflush(stdout);
}

bool close_output()
{
    if (failure == nullptr) {
        fflush(stdout);
        note_failure();
    }
    // A standard output that was never open loses nothing when nothing was
    // written to it.
    if (fclose(stdout) != 0 && failure == nullptr && errno != EBADF)
        failure = describe_stream_error(errno);
    if (failure != nullptr)
        fprintf(stderr, "avltree: write error: %s\n", failure);
    return failure == nullptr;
}
