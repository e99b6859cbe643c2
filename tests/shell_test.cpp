// The program end to end over pipes, and the shell's line handling.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"
#include "scratch_file.h"
#include "shell.h"

namespace {

using namespace std::string_literals;

// The listing of a tree that holds 4 alone: an in-order walk, smaller side first, with a tab for
// each level of depth and $ for an empty subtree.
const std::string one_node_4 = "\t$\n4\n\t$\n";

TEST(ProgramTest, RunsScripts)
{
    // Each row is a name, the input and the whole expected output. The 1500-character line is 1023
    // letters, 8 characters of command and 469 spaces: the first 1023 characters run as one
    // command and the other 477 as the next. The NUL row needs the s suffix, since a plain literal
    // would be cut at its NUL when made into a string.
    expect_scripts({
        {"empty input", "", ""},
        {"list of the empty tree", "list\n", "$\n"},
        {"blank and whitespace-only lines", "\n   \n\t \t\n\r\n", ""},
        {"unknown words in their own spelling", "LIST\nlists\nInsert 3\n",
         "LIST: not a command.\nlists: not a command.\nInsert: not a command.\n"},
        {"words that part from a command late", "lisu\nlist\xe9\ninsers 1\ndeletf 1\nlist\n",
         "lisu: not a command.\nlist\xe9: not a command.\ninsers: not a command.\ndeletf: not a command.\n$\n"},
        {"list ignores its argument", "insert 4\nlist everything here\n", one_node_4},
        {"blanks and tabs around the words", " \t insert \t 4 \t \nlist\n", one_node_4},
        {"words after the argument are ignored", "insert 4 5\nlist\n", one_node_4},
        {"missing and non-numeric arguments are 0", "insert\ninsert abc\nlist\n", "\t\t$\n\t0\n\t\t$\n0\n\t$\n"},
        {"delete without argument deletes a 0", "insert 0\ninsert 1\ndelete\nlist\n", "\t$\n1\n\t$\n"},
        {"signs and trailing letters", "insert -3\ninsert +3\ninsert 12ab\nlist\n",
         "\t\t$\n\t-3\n\t\t$\n3\n\t\t$\n\t12\n\t\t$\n"},
        {"out-of-range numerals clamp", "insert 99999999999999\ninsert -99999999999999\nlist\n",
         "\t\t$\n\t-2147483648\n\t\t$\n2147483647\n\t$\n"},
        {"CRLF line endings", "insert 4\r\nlist\r\nfoo\r\n", one_node_4 + "foo: not a command.\n"},
        {"a 1500-character line runs as two commands",
         std::string(1023, 'a') + "insert 4" + std::string(469, ' ') + "\nlist\n",
         std::string(1023, 'a') + ": not a command.\n" + one_node_4},
        {"last line without newline", "insert 4\nlist", one_node_4},
        {"a NUL byte ends the line's text", "ins\0ert 4\nlist\n"s, "ins: not a command.\n$\n"},
        {"control bytes go into a pipe as they came", "\x1b[A\x01\x7f\n", "\x1b[A\x01\x7f: not a command.\n"},
        {"high bytes are ordinary characters", "\xff\xfe\x80 1\ninsert \xe9\nlist\n",
         "\xff\xfe\x80: not a command.\n\t$\n0\n\t$\n"},
    });
}

TEST(StripNewlineTest, CutsAtTheFirstNewline)
{
    // A carriage return before the newline stays, and text without a newline is left whole.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"\n", ""}, {"list\n", "list"}, {"a\nb\n", "a"}, {"no newline", "no newline"}, {"cr\r\n", "cr\r"},
    };
    for (const auto& [line, stripped] : cases) {
        // A writable copy, because the call edits the characters in place and a literal must not
        // be changed.
        std::string text = line;
        strip_newline(text.data());
        // Compared as C strings: the call gets only a pointer, so the string's own size still
        // counts what was cut off.
        EXPECT_STREQ(text.c_str(), stripped) << "line: " << line;
    }
}

// Standard input comes from a file here, so that accept_command is called
// on its own: the end flag it is given is cleared for a line and set only
// at the end.
TEST(AcceptCommandTest, ReadsALineAndSetsTheEndFlagAtTheEnd)
{
    StandardInputFrom input("insert 7\n");
    ASSERT_TRUE(input.ok);
    Name line;
    init_name(&line);
    // Starts out true, so that the first check proves the call cleared it.
    bool at_end = true;
    EXPECT_TRUE(accept_command(&line, &at_end));
    EXPECT_FALSE(at_end);
    EXPECT_STREQ(get_buffer_of_name(&line), "insert 7");
    // At the end the call still returns true; only the flag tells the end from a blank line, and
    // the earlier text is gone.
    EXPECT_TRUE(accept_command(&line, &at_end));
    EXPECT_TRUE(at_end);
    EXPECT_STREQ(get_buffer_of_name(&line), "");
    release_name(&line);
}

}  // namespace
