#include "shell.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "errors.h"
#include "input.h"
#include "listing.h"
#include "mbchar.h"
#include "output.h"
#include "output_format.h"
#include "util.h"

namespace {

constexpr int line_buffer_size = static_cast<int>(longest_input_piece) + 1;

bool is_space(const char* c)
{
    // The ASCII blanks are the only ASCII bytes in any locale's space class,
    // so only other bytes need the locale's table.
    auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x80)
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    return isspace(byte) != 0;
}

char* skip_spaces(char* p)
{
    while (*p != '\0' && is_space(p))
        p += char_length_at(p);
    return p;
}

char* skip_word(char* p)
{
    for (;;) {
        // Printable ASCII, the bulk of every word, is a character of its own
        // and never a space.
        while (static_cast<unsigned char>(*p) > ' ' && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        if (*p == '\0' || is_space(p))
            return p;
        p += char_length_at(p);
    }
}

// strcmp(word, name) == 0, written out so that it compiles to a few
// compares against the constant name instead of a library call a command.
bool is_word(const char* word, const char* name)
{
    for (; *name != '\0'; ++word, ++name) {
        if (*word != *name)
            return false;
    }
    return *word == '\0';
}

// At a terminal the control bytes of a word are shown as ^ and a letter, as
// cat -v shows them, so that what was typed can't steer the terminal; into a
// file or a pipe the word goes as it came.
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
    for (const char* p = word; *p != '\0'; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7f) {
            *end++ = '^';
            byte ^= 0x40;
        }
        *end++ = static_cast<char>(byte);
    }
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
    bool ok = run_commands(header);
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
    // A power of two sized for the text, as long as one fits an int; past
    // that, which no line read in pieces reaches, just the text's size.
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
    if (is_word(words.command, list_command))
        print_avltree(tree);
    else if (is_word(words.command, insert_command))
        return insert_value_totree(tree, parse_argument(words.argument));
    else if (is_word(words.command, delete_command))
        delete_value_fromtree(tree, parse_argument(words.argument));
    else if (words.command[0] != '\0')
        print_unknown_word(words.command);
    return true;
}

void split_command_line(CommandWords* words, char* line)
{
    char* p = skip_spaces(line);
    words->command = p;
    p = skip_word(p);
    if (*p != '\0') {
        int space_length = char_length_at(p);
        *p = '\0';
        p += space_length;
    }
    p = skip_spaces(p);
    words->argument = p;
    *skip_word(p) = '\0';
}

void strip_newline(char* line)
{
    // A newline is never part of a longer character (see mbchar.h), so the
    // first newline character is the first newline byte.
    if (char* newline = strchr(line, '\n'))
        *newline = '\0';
}

int32_t parse_argument(const char* text)
{
    while (is_space(text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // The magnitude stops growing once it is past every int32_t magnitude,
    // so it cannot overflow; the digits after that change nothing.
    constexpr uint64_t limit = uint64_t{INT32_MAX} + 1;
    uint64_t magnitude = 0;
    for (unsigned digit; (digit = static_cast<unsigned char>(*text) - unsigned{'0'}) < 10 && magnitude <= limit; ++text)
        magnitude = magnitude * 10 + digit;
    if (negative)
        return magnitude >= limit ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude >= limit ? INT32_MAX : static_cast<int32_t>(magnitude);
}
