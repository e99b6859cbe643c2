// line_reading: how the program reads a command line, for the web page to
// say so: the two words split_command_line finds in it and the value
// parse_argument gives the second, by the shell's own functions. Linked only
// into the page's build of the program.
//
// The page writes one piece of a line, as the program reads it (at most
// longest_input_piece bytes), into command_line_text, and calls
// read_command_line with its length. Offsets are from the piece's start; the
// reading stays until the next call.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "output_format.h"
#include "shell.h"

namespace {

constexpr auto longest_piece = static_cast<int32_t>(longest_input_piece);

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
};

char text[longest_piece + 1];
char copy[longest_piece + 1];
CommandLineReading reading;

int32_t length_of_numeral(const char* word)
{
    int32_t length = *word == '+' || *word == '-' ? 1 : 0;
    while (word[length] >= '0' && word[length] <= '9')
        ++length;
    return length;
}

}  // namespace

extern "C" {

char* command_line_text()
{
    return text;
}

int32_t command_line_capacity()
{
    return longest_piece;
}

const CommandLineReading* read_command_line(int32_t length)
{
    length = std::clamp(length, int32_t{0}, longest_piece);
    memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = '\0';
    auto seen = static_cast<int32_t>(strlen(copy));
    CommandWords words;
    split_command_line(&words, copy);
    auto offset = [](const char* at) { return static_cast<int32_t>(at - copy); };
    reading.seen_length = seen;
    reading.command_start = offset(words.command);
    reading.command_length = static_cast<int32_t>(strlen(words.command));
    reading.argument_start = offset(words.argument);
    reading.argument_length = static_cast<int32_t>(strlen(words.argument));
    // The character after the argument word, which splitting overwrote, is
    // not part of the rest.
    reading.rest_start = std::min(reading.argument_start + reading.argument_length + 1, seen);
    reading.value = parse_argument(words.argument);
    reading.numeral_length = length_of_numeral(words.argument);
    return &reading;
}

}  // extern "C"
