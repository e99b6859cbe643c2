// input_platform: what input.cpp asks of the C library's stream, one source
// file for each library: msvcrt and glibc show how much of standard input the
// stream holds in its own fields, musl through __freadahead.
#pragma once

/// fgets(buffer, size, stdin), with fgets's results, errors and state of
/// the stream. Where the C library lets it, a line already in the stream's
/// buffer is taken from there directly, without fgets's own set-up.
char* read_stream_line(char* buffer, int size);
