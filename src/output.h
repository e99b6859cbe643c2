// output: standard output, owned here. It decides once whether the stream is
// a terminal (written line by line there, in large blocks elsewhere), hands
// the program's bytes on until a write first fails and nothing after it, so
// that what arrives is always an exact prefix of the output, keeps the
// reason for that first failure, and closes the stream.
#pragma once

#include <cstddef>

/// Sets the stream up; called once, before anything is written.
void open_output();

/// Whether standard output is a terminal, as open_output found it.
bool output_is_terminal();

/// Hands n bytes on, unless a write has failed.
void write_output(const char* bytes, size_t n);
void write_output_string(const char* text);

/// True while every write has succeeded.
bool output_intact();

/// Before the program waits for more input: writes out what it holds back,
/// so that whoever reads the answers never waits for them. Does nothing
/// while more input is at hand, so a run from a file pays nothing for it.
void flush_output_before_waiting();

/// Before the program aborts after a failed check: writes out what it holds
/// back, unless a write has failed, so that the lines already answered come
/// before the report.
void flush_output_before_abort();

/// Flushes and closes. False when anything written was lost, now or
/// earlier; then "avltree: write error: <reason>" goes to standard error.
bool close_output();
