// Stepping by characters of the C runtime's multibyte code page: the one the
// program starts with, and double-byte code pages chosen by hand.
#include <gtest/gtest.h>
#include <mbctype.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "mbchar.h"
#include "run_program.h"
#include "shell.h"

namespace {

// Switches the C runtime's multibyte code page for one scope.
class CodePage {
public:
    explicit CodePage(int code_page) : saved_(_getmbcp()) { EXPECT_EQ(_setmbcp(code_page), 0) << code_page; }
    ~CodePage() { _setmbcp(saved_); }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

private:
    int saved_;
};

struct LengthCase {
    const char* text;
    int length;
};

void expect_lengths(int code_page, std::initializer_list<LengthCase> cases)
{
    CodePage active(code_page);
    for (const LengthCase& c : cases)
        EXPECT_EQ(char_length_at(c.text), c.length) << code_page << ": " << testing::PrintToString(std::string(c.text));
}

TEST(CodePageTest, ShiftJisLeadBytesJoinOnlyTrailBytes)
{
    expect_lengths(932,
                   {
                       {"", 0},
                       {"a", 1},
                       {"\x82\xa0", 2},  // hiragana a
                       {"\x81\x40", 2},  // ideographic space
                       {"\xe0\x41", 2},  // a trail byte in the ASCII range
                       {"\xfc\xfc", 2},  // the last lead byte and the last trail byte
                       {"\xb1", 1},      // half-width katakana: one byte
                       {"\x80", 1},      // neither lead nor single: one byte
                       {"\xfd\x40", 1},  // not a lead byte
                       {"\x82", 1},      // before the terminator
                       {"\x82\n", 1},    // before a newline
                       {"\x82 ", 1},     // before a blank
                       {"\x82\t", 1},    // before a tab
                       {"\x82\x1b", 1},  // before a control byte
                       {"\x82\x7f", 1},  // before DEL
                       {"\x82\x3f", 1},  // before a byte below the trail range
                   });
}

TEST(CodePageTest, GbkLeadBytesJoinOnlyTrailBytes)
{
    expect_lengths(936,
                   {
                       {"\xc4\xe3", 2},  // a Chinese character
                       {"\x81\x40", 2},
                       {"\xfe\xfe", 2},
                       {"\xff\x40", 1},  // not a lead byte
                       {"\xc4", 1},
                       {"\xc4\n", 1},
                       {"\xc4 ", 1},
                       {"\xc4\x3f", 1},
                   });
}

TEST(CodePageTest, SingleByteCodePageStepsByBytes)
{
    expect_lengths(1252, {{"\x82\xa0", 1}, {"\xe9", 1}, {"\xff\xfe", 1}});
}

// The program makes no call that changes the code page: it steps by the one
// that is active when it starts (the system's ANSI code page). CTest runs
// this once as the system starts it and once under code page 932, then with
// AVLTREE_CODE_PAGE naming the one it must find.
TEST(CodePageTest, FollowsTheCodePageActiveAtStart)
{
    if (const char* expected = getenv("AVLTREE_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(atoi(expected)));
    }
    ASSERT_EQ(_getmbcp(), static_cast<int>(GetACP()));
    for (int byte = 0x80; byte <= 0xff; ++byte) {
        const char text[] = {static_cast<char>(byte), 'A', '\0'};
        EXPECT_EQ(char_length_at(text), IsDBCSLeadByteEx(GetACP(), static_cast<BYTE>(byte)) ? 2 : 1) << byte;
    }
}

TEST(CodePageTest, SplitAndStripKeepBlanksAndNewlinesAfterLeadBytes)
{
    CodePage active(932);
    std::string line = "\x82\xa0\x82 \x82\n";
    strip_newline(line.data());
    EXPECT_EQ(line.c_str(), std::string("\x82\xa0\x82 \x82"));
    CommandWords words;
    split_command_line(&words, line.data());
    EXPECT_STREQ(words.command, "\x82\xa0\x82");
    EXPECT_STREQ(words.argument, "\x82");
}

// The program under code page 932, end to end. Wine starts a program with
// the code page of the one that starts it, so CTest runs this suite under 932
// and the program inherits it.
TEST(CodePage932Test, ProgramKeepsDoubleByteCharactersWhole)
{
    ASSERT_EQ(GetACP(), 932u);
    const std::string piece(1022, 'a');
    expect_scripts({
        {"a double-byte word", "\x82\xa0\x82\xa2\nlist\n", "\x82\xa0\x82\xa2: not a command.\n$\n"},
        {"a lead byte ends the line", "insert 5 \x82\n\x82\nlist\n", "\x82: not a command.\n\t$\n5\n\t$\n"},
        {"a lead byte before a blank", "\x82 insert\ninsert 7\x82\xa0 8\nlist\n",
         "\x82: not a command.\n\t$\n7\n\t$\n"},
        {"a character across the 1023-byte piece boundary", piece + "\x82\xa0\n",
         piece + "\x82: not a command.\n\xa0: not a command.\n"},
        {"a character ending at the boundary", piece.substr(1) + "\x82\xa0\n",
         piece.substr(1) + "\x82\xa0: not a command.\n"},
    });
}

}  // namespace
