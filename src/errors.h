// errors: the one process-wide buffer in which a function that runs out of
// memory records why. It holds at most 1023 characters; a message that does
// not fit whole is dropped whole. It is printed once, by the failure report.
#pragma once

/// Appends text when it fits whole in the buffer; otherwise does nothing.
void add_error_message(const char* text);

/// Writes the buffer and a newline to standard output, then empties it.
void print_error_messages();

void clear_error_messages();

/// The recorded text, for the tests to inspect; the program never reads it.
const char* get_error_messages();
