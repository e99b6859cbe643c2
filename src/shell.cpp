#include "shell.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "errors.h"
#include "input.h"
#include "listing.h"
#include "output.h"
#include "output_format.h"
#include "util.h"

namespace {

constexpr int line_buffer_size = static_cast<int>(longest_input_piece) + 1;

// Each command of the table (commands.h), run_<its name>: runs it on the tree
// with the value its argument's rule read. False, with a message recorded,
// only when memory runs out.

bool run_list(TreeNode* tree, int32_t /* reads no argument */)
{
    print_avltree(tree);
    return true;
}

bool run_insert(TreeNode* tree, int32_t value)
{
    return insert_value_totree(tree, value);
}

bool run_delete(TreeNode* tree, int32_t value)
{
    delete_value_fromtree(tree, value);
    return true;
}

// At a terminal a word is shown in its caret form (output_format.h); into a
// file or a pipe it goes as it came.
void print_unknown_word(const char* word)
{
    constexpr size_t suffix_length = sizeof unknown_word_suffix - 1;
    if (!output_is_terminal()) {
        write_output_string(word);
        write_output(unknown_word_suffix, suffix_length);
        write_output("\n", 1);
        return;
    }
    char shown[longest_shown_word + suffix_length + 1];  // and the newline
    char* end = shown;
    for (const char* p = word; *p != '\0'; ++p)
        end = write_caret_form(end, *p);
    memcpy(end, unknown_word_suffix, suffix_length);
    end += suffix_length;
    *end++ = '\n';
    write_output(shown, static_cast<size_t>(end - shown));
}

}  // namespace

int run_program(bool (*run)())
{
    open_input();
    open_output();
    bool ok = run();
    // A report on an output that failed would be lost too.
    if (!ok && output_intact()) {
        write_output_string(failure_report_start);
        write_output("\n", 1);
        print_error_messages();
    }
    bool written = close_output();
    return ok && written ? 0 : 1;
}

bool do_things()
{
    auto* header = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    if (header == nullptr) {
        add_error_message("do_things: malloc failed.\n");
        return false;
    }
    init_tnode(header);
    watched_header = header;
    bool ok = run_commands(header);
    watched_header = nullptr;
    destroy_avltree(header);
    free(header);
    return ok;
}

bool run_commands(TreeNode* header)
{
    Name line;
    init_name(&line);
    bool ok = run_command_loop([&](bool* at_end) { return accept_command(&line, at_end); },
                               [&] { return execute_command(header, get_buffer_of_name(&line)); });
    release_name(&line);
    return ok;
}

bool accept_command(Name* name, bool* at_end)
{
    reset_name(name);
    auto* buffer = static_cast<char*>(malloc(line_buffer_size));
    if (buffer == nullptr) {
        add_error_message("accept_command: malloc failed.\n");
        *at_end = false;
        return false;
    }
    bool ok = read_command_line(buffer, at_end);
    if (ok && !*at_end)
        ok = append_string_to_name(name, buffer);
    free(buffer);
    return ok;
}

bool read_command_line(char* buffer, bool* at_end)
{
    *at_end = false;
    switch (read_input_line(buffer, line_buffer_size)) {
    case InputRead::line:
        strip_newline(buffer);
        return true;
    case InputRead::end:
        *at_end = true;
        return true;
    case InputRead::failed:
        break;
    }
    // Input that can't be read is not the end of input: the commands after
    // it were never run.
    add_error_message("accept_command: read failed.\n");
    return false;
}

bool execute_command(TreeNode* tree, const char* text)
{
    size_t length = strlen(text);
    // Splitting writes terminators into the line, and text is the caller's,
    // so the words are split in a private copy. Its size, a power of two for
    // the text and its terminator, is one of the program's allocations, whose
    // sizes and order the failure tests know; past what an int holds, which
    // no line read in pieces reaches, it is just the text's size.
    constexpr size_t largest_power = size_t{1} << 30;
    size_t size =
        ALWAYS(length < largest_power) ? static_cast<size_t>(ceil_pow2(static_cast<int>(length) + 1)) : length + 1;
    auto* copy = static_cast<char*>(malloc(size));
    if (copy == nullptr) {
        add_error_message("execute_command: malloc failed.\n");
        return false;
    }
    memcpy(copy, text, length + 1);
    bool ok = run_command_line(tree, copy);
    free(copy);
    return ok;
}

bool run_command_line(TreeNode* tree, char* line)
{
    CommandWords words;
    split_command_line(&words, line);
    // Every row of the table, in its order: the command whose word the line's
    // first word is runs. Made from the table row by row, this compiles to
    // the compares against the constant words that a search of it would
    // make, and to direct calls, which the optimiser takes into the loop.
#define AVLTREE_RUN_COMMAND(name, word, rule)           \
    if (is_command_word(command_##name, words.command)) \
        return run_##name(tree, read_argument(rule, words.argument));
    AVLTREE_COMMANDS(AVLTREE_RUN_COMMAND)
#undef AVLTREE_RUN_COMMAND
    if (words.command[0] != '\0')
        print_unknown_word(words.command);
    return true;
}

void strip_newline(char* line)
{
    // A newline is never part of a longer character (see mbchar.h), so the
    // first newline character is the first newline byte.
    if (char* newline = strchr(line, '\n'))
        *newline = '\0';
}
