// The command language: the table's rows, the splitting of a line into its
// two words, and the reading of an argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands.h"

namespace {

// The result is the row's index in the table, or -1. Case counts, and neither a prefix (lis) nor a
// longer word (insert7) matches.
TEST(FindCommandTest, NamesTheRowOfAWordSpelledExactly)
{
    const std::pair<const char*, int> cases[] = {
        {"list", command_list},
        {"insert", command_insert},
        {"delete", command_delete},
        {"", -1},
        {"LIST", -1},
        {"lis", -1},
        {"lists", -1},
        {"insert7", -1},
        {"delet", -1},
        {"list\xe9", -1},
    };
    for (const auto& [word, row] : cases)
        EXPECT_EQ(find_command(word), row) << "word: " << word;
}

// Whitespace of every kind separates the words, and what follows the second one is dropped. A
// missing word comes back as an empty string, not as null. Bytes above 127 belong to words, so
// UTF-8 text stays whole.
TEST(SplitCommandLineTest, FindsTheFirstTwoWords)
{
    struct Case {
        const char* line;
        const char* command;
        const char* argument;
    };
    const Case cases[] = {
        {"", "", ""},
        {" \t\r\v\f", "", ""},
        {"list", "list", ""},
        {"list ", "list", ""},
        {"insert 7", "insert", "7"},
        {"\t insert\t\t-7  rest of line", "insert", "-7"},
        {"a\rb", "a", "b"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The splitter takes a writable line, which a string literal is not, so each case works on
        // its own copy.
        std::string line = c.line;
        CommandWords words;
        split_command_line(&words, line.data());
        EXPECT_STREQ(words.command, c.command);
        EXPECT_STREQ(words.argument, c.argument);
    }
}

// Leading whitespace, then at most one sign, then digits up to the first other byte: 12ab gives
// 12, and --1 gives 0 because no digit follows the first sign.
TEST(ParseArgumentTest, ReadsLikeAtolAndClamps)
{
    // Both limits are tried one inside, exactly and one beyond; the 30-digit numbers would
    // overflow even a 64-bit sum, so clamping cannot wait until all digits are read.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"7", 7},
        {"+7", 7},
        {"-7", -7},
        {"12ab", 12},
        {"7:", 7},  // the byte after '9'
        {"7/", 7},  // and the one before '0'
        {"*5", 0},  // the byte before '+'
        {",5", 0},  // the one between '+' and '-'
        {".5", 0},  // and the one after '-'
        {" \t42", 42},
        {"--1", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"007", 7},
        {"2147483646", INT32_MAX - 1},
        {"2147483647", INT32_MAX},
        {"-2147483647", INT32_MIN + 1},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"123456789012345678901234567890", INT32_MAX},
        {"-123456789012345678901234567890", INT32_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parse_argument(text), value) << "text: " << text;
}

}  // namespace
