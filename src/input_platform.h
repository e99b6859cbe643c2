// input_platform: what input.cpp asks of the C library's stream and of the
// system. The stream's part has one source file for each library: msvcrt
// and glibc show the unread part of the stream's buffer in the stream's own
// fields, musl through __freadptr. The system's part has one for each
// system: input_posix.cpp, and Windows's beside msvcrt's in input_win32.cpp.
#pragma once

#include <cstddef>

/// fgets(buffer, size, stdin), with fgets's results, errors and state of
/// the stream. Where the C library lets it, a line already in the stream's
/// buffer is taken from there directly, without fgets's own set-up.
char* read_stream_line(char* buffer, int size);

/// The unread part of the stream's buffer: *size bytes from the pointer
/// returned (none: *size is 0).
const char* buffered_input(size_t* size);

/// True when a read of standard input from the system could wait for its
/// writer before it has given wanted bytes: the system has fewer at hand, or
/// can't tell. False for a file, which never waits, and at the end of the
/// input. Only a count is asked for: whether a newline is among the bytes at
/// hand is not.
bool system_input_would_wait(size_t wanted);
