// input: standard input as the command loop reads it: a line at a time, and
// whether reading now would wait.
#pragma once

/// fgets(buffer, size, stdin), with fgets's results, errors and state of
/// the stream. Where the C library lets it, a line already in the stream's
/// buffer is taken from there directly, without fgets's own set-up.
char* read_input_line(char* buffer, int size);

/// True when the next read of standard input would wait for its writer:
/// the C library holds none of it, and the system has none ready. False
/// for a file, which never waits, and at the end of the input.
bool input_would_wait();
