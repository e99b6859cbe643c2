// input: standard input, owned here. It decides once whether the stream is
// a terminal (read as each line is typed there, in large blocks elsewhere),
// hands the program a line at a time, says whether the next read would wait,
// and keeps the reason for a failed read, which it reports on standard error
// as the read fails.
#pragma once

/// Sets the stream up; called once, before anything is read.
void open_input();

enum class InputRead { line, end, failed };

/// Reads the next line into buffer as fgets(buffer, size, stdin) does: the
/// bytes up to and with the first newline, or size - 1 bytes without one,
/// terminated. line when it has read one, end at the end of the input.
/// failed when reading fails, even partway through a line, whose part read is
/// then no line to run: "avltree: read error: <reason>" has then gone to
/// standard error.
InputRead read_input_line(char* buffer, int size);

/// True when the next read of standard input could wait for its writer:
/// the C library holds no whole line of it (nor a whole piece of a longer
/// one), and the system has fewer bytes at hand than the rest of a piece, or
/// can't tell; bytes at hand may still lack the line's newline. False for a
/// file, which never waits, and at the end of the input.
bool input_would_wait();
