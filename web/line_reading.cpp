/*
 * Reads a piece of a command line by splitting a copy of it in place and turning the words found
 * into offsets, so that the page's own text stays as written. The text, the copy and the one
 * reading are static, and each read overwrites the last. The table functions need no reading
 * first.
 */
#include "line_reading.h"

#include <algorithm>
#include <cstring>

#include "output_format.h"

namespace {

constexpr auto longest_piece = static_cast<int32_t>(longest_input_piece);

char text[longest_piece + 1];
char copy[longest_piece + 1];
CommandLineReading reading;
static_assert(sizeof(CommandLineReading) == 10 * sizeof(int32_t));

// A lone sign counts as 1, and nothing before the numeral is skipped: "-12x" gives 3, "x1" gives
// 0.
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
    // Cut to 0 up to longest_piece, so that the terminator at copy[length] stays inside the array.
    length = std::clamp(length, int32_t{0}, longest_piece);
    memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = '\0';
    // Measured before the split, which writes into copy and could shorten it.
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
    reading.command_row = find_command(words.command);
    // Row -1, for an unknown word, must not index the table.
    reading.argument_rule = reading.command_row >= 0 ? command_table[reading.command_row].argument : ArgumentRule::none;
    return &reading;
}

int32_t command_table_size()
{
    return command_count;
}

const char* command_table_word(int32_t row)
{
    return row >= 0 && row < command_count ? command_table[row].word : nullptr;
}

int32_t command_table_rule(int32_t row)
{
    return row >= 0 && row < command_count ? static_cast<int32_t>(command_table[row].argument) : -1;
}

}  // extern "C"
