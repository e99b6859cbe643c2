// shell: the command loop. Reads command lines from standard input, splits
// each into a command word and an argument word, and runs it on the tree:
//
//     insert <n>   add n (an equal value goes left)
//     delete <n>   remove one occurrence of n, if there is one
//     list         write the tree sideways
//
// Any other word is answered with "<word>: not a command."; blank lines are
// ignored. A missing or non-numeric argument counts as 0. Lines longer than
// 1023 characters arrive in 1023-character pieces, each run on its own.
#pragma once

#include "avltree.h"
#include "names.h"

/// Both point into one writable copy of the line; each is an empty string
/// when the line holds no such word.
struct CommandWords {
    char* command;
    char* argument;
};

/// Runs the whole loop on a tree of its own. True when input ended; false,
/// with the messages recorded, after running out of memory or failing to read
/// input, and false at once when writing standard output has failed. Frees
/// everything either way.
bool do_things();

/// Reads the next line into name, without its newline; sets *at_end instead
/// when there is no more input. False, with a message recorded, when memory
/// runs out or reading fails (which the input module reports).
bool accept_command(Name* name, bool* at_end);

/// Runs one command line on the tree below header. False, with a message
/// recorded, only when memory runs out.
bool execute_command(TreeNode* tree, const char* text);

/// Splits line in place: terminates the first two words, ignores the rest.
void split_command_line(CommandWords* words, char* line);

/// Cuts line at its first newline.
void strip_newline(char* line);

/// The argument's value: atol's reading (leading whitespace, an optional sign,
/// the digits up to the first non-digit, 0 without digits), with numerals
/// beyond the int32_t range clamped to its ends.
int32_t parse_argument(const char* text);
