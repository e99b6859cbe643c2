// output_format: the words, limits and forms of what avltree writes, said once
// for the shell and the failure report, which write it, and for the listing
// reader in tools/, which reads it back and must know every line it can be.
// A line is given here without its newline. The command words, as the first
// word of an input line, are the command table's (commands.h, which comes
// with this header): list_command, insert_command and delete_command.
#pragma once

#include <cstddef>

#include "commands.h"

/// Input is read in pieces of at most this many bytes; a longer line comes
/// as several pieces, each run as a line of its own.
inline constexpr size_t longest_input_piece = 1023;

/// The answer to any other word is the word and then this.
inline constexpr char unknown_word_suffix[] = ": not a command.";

/// The longest word an answer shows: a whole piece of control bytes, each
/// shown as two ("^A") at a terminal.
inline constexpr size_t longest_shown_word = 2 * longest_input_piece;

/// Writes the form in which c shows at a terminal at out, and gives its end:
/// a control byte as ^ and a letter, as cat -v shows it ("^A" for 0x01, "^?"
/// for 0x7f), so that what was typed can't steer the terminal; any other
/// byte as it is. (avltree-diff shows the programs' bytes so too.)
inline char* write_caret_form(char* out, char c)
{
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
        *out++ = '^';
        byte ^= 0x40;
    }
    *out++ = static_cast<char>(byte);
    return out;
}

/// The failure report: this line, the recorded messages, and an empty line.
inline constexpr char failure_report_start[] = "Error!";

/// The recorded messages, each with its newline, take at most this many
/// bytes.
inline constexpr size_t longest_error_messages = 1023;
