// variant_static_lines: avltree without the allocations of each line. A
// benchmark variant, never shipped: the time it saves against avltree is
// what the line's allocations and the copies around them cost.
//
// What it takes away: accept_command's 1024-byte buffer from malloc, the
// line's Name (reset, appended to) and execute_command's private copy (its
// strlen, malloc, memcpy and free). Each line is read with fgets into one
// static buffer and run in place.
// What stays: main (avltree's own, src/main.cpp, built here with do_things
// named run_commands), the loop's order of calls (flush before waiting, read,
// run, tune the heap, stop once output is lost), the reading of each line
// (pieces of 1023 bytes, the newline cut at its first byte, a read error
// reported as accept_command reports it), the split, the dispatch and its
// output, the tree's code and its teardown.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "avltree.h"
#include "errors.h"
#include "heap.h"
#include "listing.h"
#include "output.h"
#include "shell.h"
#include "syserror.h"

namespace {

constexpr int line_buffer_size = 1024;

char line[line_buffer_size];

// The shell's word comparison: a few compares against the constant name.
bool is_word(const char* word, const char* name)
{
    for (; *name != '\0'; ++word, ++name) {
        if (*word != *name)
            return false;
    }
    return *word == '\0';
}

// The shell's answer to an unknown word, caret notation at a terminal
// included.
void print_unknown_word(const char* word)
{
    constexpr char suffix[] = ": not a command.\n";
    if (!output_is_terminal()) {
        write_output_string(word);
        write_output(suffix, sizeof suffix - 1);
        return;
    }
    char shown[size_t{2} * line_buffer_size + sizeof suffix];
    char* end = shown;
    for (const char* p = word; *p != '\0'; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7f) {
            *end++ = '^';
            byte ^= 0x40;
        }
        *end++ = static_cast<char>(byte);
    }
    memcpy(end, suffix, sizeof suffix - 1);
    write_output(shown, static_cast<size_t>(end - shown) + sizeof suffix - 1);
}

// accept_command into the static buffer: false, with the same report, when
// reading fails.
bool read_line(bool* at_end)
{
    *at_end = false;
    bool read = fgets(line, line_buffer_size, stdin) != nullptr;
    if (read && !ferror(stdin)) {
        strip_newline(line);
        return true;
    }
    if (ferror(stdin)) {
        fprintf(stderr, "avltree: read error: %s\n", describe_stream_error(errno));
        add_error_message("accept_command: read failed.\n");
        return false;
    }
    *at_end = true;
    return true;
}

// execute_command on the line itself.
bool run_line(TreeNode* tree)
{
    CommandWords words;
    split_command_line(&words, line);
    bool ok = true;
    if (is_word(words.command, "list"))
        print_avltree(tree);
    else if (is_word(words.command, "insert"))
        ok = insert_value_totree(tree, parse_argument(words.argument));
    else if (is_word(words.command, "delete"))
        delete_value_fromtree(tree, parse_argument(words.argument));
    else if (words.command[0] != '\0')
        print_unknown_word(words.command);
    return ok;
}

}  // namespace

// avltree's main calls this in place of do_things (see CMakeLists.txt).
bool run_commands()
{
    bool ok = true;
    auto* header = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    if (header == nullptr) {
        add_error_message("do_things: malloc failed.\n");
        ok = false;
    } else {
        init_tnode(header);
        bool at_end = false;
        while (ok) {
            flush_output_before_waiting();
            ok = read_line(&at_end);
            if (!ok || at_end)
                break;
            ok = run_line(header);
            tune_heap();
            ok = ok && output_intact();
        }
    }
    if (header != nullptr) {
        destroy_avltree(header);
        free(header);
    }
    return ok;
}
