// line_reading: how the program reads a command line, for the web page to
// say so: the two words split_command_line finds in it, the row of the
// command table the first names and that row's argument rule, and the value
// parse_argument gives the second, by the program's own reading
// (commands.h); and the table's words, so that the page need not spell
// them. Linked only into the page's build of the program (and its tests).
//
// The page writes one piece of a line, as the program reads it (at most
// longest_input_piece bytes), into command_line_text, and calls
// read_command_line with its length. Offsets are from the piece's start; the
// reading stays until the next call. In the page's memory a reading is ten
// 32-bit words, in the order declared.
#pragma once

#include <cstdint>

#include "commands.h"

struct CommandLineReading {
    int32_t seen_length;  // the bytes the program sees: those before a NUL
    int32_t command_start;
    int32_t command_length;
    int32_t argument_start;
    int32_t argument_length;
    int32_t rest_start;  // what follows the argument word, which nothing reads
    int32_t value;       // parse_argument's reading of the argument word
    // The numeral parse_argument reads at the argument word's start: a sign
    // and the digits after it, up to the first other character.
    int32_t numeral_length;
    int32_t command_row;         // the row of the table the command word names, or -1
    ArgumentRule argument_rule;  // that row's rule (none without a row)
};

extern "C" {

/// Where the page writes the piece, and how long it may be.
char* command_line_text();
int32_t command_line_capacity();

/// Reads the first length bytes of command_line_text.
const CommandLineReading* read_command_line(int32_t length);

/// The table's rows: how many, and each one's command word (terminated;
/// null past the end) and argument rule (ArgumentRule's numbers: 0 none, 1
/// a number; -1 past the end).
int32_t command_table_size();
const char* command_table_word(int32_t row);
int32_t command_table_rule(int32_t row);

}  // extern "C"
