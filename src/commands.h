// commands: the command language, and the reading of a command line in it.
//
// A command line's first word names its command, exactly as a row of the
// table below spells it, in lower case; its second word is the command's
// argument, read by the row's rule; anything after that is ignored. The empty
// word (a blank line) and every other word name no row. Words are split at
// whitespace by whole characters of the multibyte encoding (mbchar.h), and a
// word ends at the line's terminator.
//
// The table is the one list of the commands: the shell runs each row's
// command, the web page's line reading (web/line_reading.cpp) names the row
// a line's word is, the fuzz dictionary is made from it, and the listing's
// format (output_format.h) takes its command words from here. Nothing here
// knows the tree, so any reader of scripts can link this module alone.
#pragma once

#include <cstdint>

/// How a command reads its argument word.
enum class ArgumentRule : int32_t {
    none,    // it reads none: whatever follows its word is ignored
    number,  // parse_argument's value of it
};

/// The table, a row a command, X(name, word, rule): name is the code's name
/// for it (name_command is its word as a constant, and the shell's run_name
/// runs it), word is its command word, rule the rule of its argument.
#define AVLTREE_COMMANDS(X)                   \
    X(list, "list", ArgumentRule::none)       \
    X(insert, "insert", ArgumentRule::number) \
    X(delete, "delete", ArgumentRule::number)

#define AVLTREE_COMMAND_WORD(name, word, rule) inline constexpr char name##_command[] = word;
AVLTREE_COMMANDS(AVLTREE_COMMAND_WORD)
#undef AVLTREE_COMMAND_WORD

/// The rows by name: command_list is 0, and so on.
#define AVLTREE_COMMAND_ID(name, word, rule) command_##name,
enum CommandId : int { AVLTREE_COMMANDS(AVLTREE_COMMAND_ID) };
#undef AVLTREE_COMMAND_ID

struct CommandRow {
    const char* word;
    ArgumentRule argument;
};

#define AVLTREE_COMMAND_ROW(name, word, rule) {name##_command, rule},
inline constexpr CommandRow command_table[] = {AVLTREE_COMMANDS(AVLTREE_COMMAND_ROW)};
#undef AVLTREE_COMMAND_ROW

inline constexpr int command_count = static_cast<int>(sizeof command_table / sizeof command_table[0]);

/// Both point into one writable copy of the line; each is an empty string
/// when the line holds no such word.
struct CommandWords {
    char* command;
    char* argument;
};

/// Splits line in place: terminates the first two words, ignores the rest.
void split_command_line(CommandWords* words, char* line);

/// Whether word is the word of the table's row.
inline bool is_command_word(int row, const char* word)
{
    // Compared a character at a time, so that a search of the table compiles
    // to a few compares against its constant words instead of a library call
    // a row.
    for (const char* name = command_table[row].word; *name != '\0'; ++word, ++name) {
        if (*word != *name)
            return false;
    }
    return *word == '\0';
}

/// The row of the table whose word is word, or -1 when there is none.
inline int find_command(const char* word)
{
    for (int row = 0; row < command_count; ++row) {
        if (is_command_word(row, word))
            return row;
    }
    return -1;
}

/// The argument's value: atol's reading (leading whitespace, an optional sign,
/// the digits up to the first non-digit, 0 without digits), with numerals
/// beyond the int32_t range clamped to its ends.
int32_t parse_argument(const char* text);

/// The value a command of rule reads from its argument word: parse_argument's
/// for a number, 0 for none, which reads nothing.
inline int32_t read_argument(ArgumentRule rule, const char* argument)
{
    return rule == ArgumentRule::number ? parse_argument(argument) : 0;
}
