/*
 * Funnels the program's bytes through one StreamOutput over stdout, whose failure field, null at
 * the start, decides whether output still counts as intact and supplies the reason printed at the
 * close.
 */
#include "output.h"

#include <cstdio>
#include <cstring>

#include "input.h"
#include "stream_output.h"
#include "terminal.h"

namespace {

// Has static storage because stdout keeps using it after open_output returns, until the stream is
// closed.
char output_buffer[1 << 16];

bool terminal;

StreamOutput standard_output = {stdout, nullptr};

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
    write_stream_output(&standard_output, bytes, n);
}

void write_output_string(const char* text)
{
    write_output(text, strlen(text));
}

bool output_intact()
{
    return standard_output.failure == nullptr;
}

void flush_output_before_waiting()
{
    // Testing failure first skips the input query once output is lost.
    if (standard_output.failure == nullptr && input_would_wait())
        flush_stream_output(&standard_output);
}

void flush_output_before_abort()
{
    flush_stream_output(&standard_output);
}

bool close_output()
{
    bool written = close_stream_output(&standard_output);
    // Standard output is closed by now, so the reason goes to stderr.
    if (!written)
        fprintf(stderr, "avltree: write error: %s\n", standard_output.failure);
    return written;
}
