// shell: the command loop. Reads command lines from standard input, splits
// each into a command word and an argument word, and runs the command of the
// table (commands.h) that the word names on the tree:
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
#include "commands.h"
#include "heap.h"
#include "names.h"
#include "output.h"

/// The whole program, which main runs with do_things: sets the standard
/// streams up, runs run, and after a failure writes the failure report
/// ("Error!" and the recorded messages) unless output has failed; closes the
/// streams. The exit status: 0 when run succeeded and all its output went
/// out, 1 otherwise.
int run_program(bool (*run)());

/// Runs the whole loop on a tree of its own. True when input ended; false,
/// with the messages recorded, after running out of memory or failing to read
/// input, and false at once when writing standard output has failed. Frees
/// everything either way.
bool do_things();

/// do_things's loop on the tree below header, which stays the caller's to
/// free. True and false as do_things.
bool run_commands(TreeNode* header);

/// Reads the next line into name, without its newline; sets *at_end instead
/// when there is no more input. False, with a message recorded, when memory
/// runs out or reading fails (which the input module reports).
bool accept_command(Name* name, bool* at_end);

/// Runs one command line on the tree below header. False, with a message
/// recorded, only when memory runs out.
bool execute_command(TreeNode* tree, const char* text);

// The stages of those, declared for their tests and for the benchmark
// variants, which run the loop without one of its costs.

/// The loop of run_commands, with read_command(&at_end) to read a line and
/// run_command() to run it: before each read, the output held back goes out
/// if the read would wait; the loop stops at the end of input (true), at a
/// false result, or once output is lost (false).
template <class Read, class Run> bool run_command_loop(Read read_command, Run run_command)
{
    bool ok = true;
    bool at_end = false;
    while (ok) {
        flush_output_before_waiting();
        // Once output is lost, so would be that of every later command, and
        // nobody waits for it.
        ok = output_intact() && read_command(&at_end);
        if (!ok || at_end)
            break;
        ok = run_command();
        tune_heap();
    }
    return ok;
}

/// accept_command's read: at most 1023 bytes up to and with a newline, into
/// buffer of 1024 bytes, cut at the newline. False, with a message recorded,
/// when reading fails.
bool read_command_line(char* buffer, bool* at_end);

/// execute_command on line itself, which it splits in place: runs the
/// command of the table (commands.h) that its first word names.
bool run_command_line(TreeNode* tree, char* line);

/// Cuts line at its first newline.
void strip_newline(char* line);
