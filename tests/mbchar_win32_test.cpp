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

// Unified Hangul Code: the trail bytes start at 0x41 and take in both runs
// of ASCII letters.
TEST(CodePageTest, UhcLeadBytesJoinOnlyTrailBytes)
{
    expect_lengths(949,
                   {
                       {"\xb0\xa1", 2},  // a Hangul syllable
                       {"\x81\x41", 2},  // upper-case letters trail
                       {"\x81\x5a", 2},
                       {"\x81\x61", 2},  // lower-case letters trail
                       {"\x81\x7a", 2},
                       {"\x81\x81", 2},
                       {"\xfe\xfe", 2},
                       {"\x81\x40", 1},  // below the trail bytes, which start at 0x40 in 932 and 936
                       {"\x80\x41", 1},  // not a lead byte
                       {"\xff\x41", 1},
                       {"\xb0", 1},
                       {"\xb0\n", 1},
                       {"\xb0 ", 1},
                       {"\x81\x7f", 1},  // DEL, a control byte, stands alone in every runtime
                   });
}

// Windows' C runtime has no 949 trail bytes between the letters and 0x81;
// Wine's takes every byte from 0x41 to 0xFE but DEL. The program follows the
// one it runs on. None of these bytes is a blank, so a word splits in the
// same place either way.
TEST(CodePageTest, UhcBytesBetweenTheLettersTrailAsTheRuntimeSays)
{
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    const int length = wine ? 2 : 1;
    expect_lengths(949, {{"\x81\x5b", length}, {"\x81\x60", length}, {"\x81\x7b", length}, {"\x81\x80", length}});
}

// Big5: trail bytes 0x40-0x7E and 0xA1-0xFE, with none from DEL to 0xA0.
TEST(CodePageTest, Big5LeadBytesJoinOnlyTrailBytes)
{
    expect_lengths(950,
                   {
                       {"\xa4\x40", 2},  // a Chinese character
                       {"\x81\x40", 2},
                       {"\x81\x7e", 2},
                       {"\x81\xa1", 2},
                       {"\xfe\xfe", 2},
                       {"\x81\x3f", 1},  // below the trail bytes
                       {"\x81\x7f", 1},  // DEL
                       {"\x81\x80", 1},  // between the two runs, where 932, 936 and 949 have trail bytes
                       {"\x81\xa0", 1},
                       {"\x80\x40", 1},  // not a lead byte
                       {"\xff\x40", 1},
                       {"\xa4", 1},
                       {"\xa4\n", 1},
                       {"\xa4 ", 1},
                   });
}

TEST(CodePageTest, SingleByteCodePageStepsByBytes)
{
    expect_lengths(1252, {{"\x82\xa0", 1}, {"\xe9", 1}, {"\xff\xfe", 1}});
}

// The program makes no call that changes the code page: it steps by the one
// that is active when it starts (the system's ANSI code page). CTest runs
// this once as the system starts it and once under each double-byte code
// page, then with AVLTREE_CODE_PAGE naming the one it must find.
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

// The program under the double-byte code page it starts with, end to end,
// with a character whose trail byte is printable ASCII. CTest runs this under
// each of them; as the system starts it, it is skipped.
TEST(CodePageTest, ProgramKeepsCharactersOfTheActiveCodePageWhole)
{
    struct Character {
        UINT code_page;
        std::string lead;
        std::string trail;
    };
    const Character characters[] = {
        {932, "\x95", "\x5c"},  // a kanji, with a backslash for its trail byte
        {936, "\x81", "\x40"},
        {949, "\x81", "\x41"},
        {950, "\xa4", "\x40"},
    };
    const Character* c = nullptr;
    for (const Character& candidate : characters)
        c = candidate.code_page == GetACP() ? &candidate : c;
    if (c == nullptr)
        GTEST_SKIP() << "code page " << GetACP() << " is not double-byte";
    const std::string word = c->lead + c->trail;
    const std::string piece(1022, 'a');
    expect_scripts({
        {"a word of two characters", word + word + " 5\nlist\n", word + word + ": not a command.\n$\n"},
        {"a lead byte before the newline", "insert 5 " + c->lead + "\n" + c->lead + "\nlist\n",
         c->lead + ": not a command.\n\t$\n5\n\t$\n"},
        {"a lead byte before a blank", c->lead + " insert\n", c->lead + ": not a command.\n"},
        {"a character across the 1023-byte piece boundary", piece + word + "\n",
         piece + c->lead + ": not a command.\n" + c->trail + ": not a command.\n"},
        {"a character ending at the boundary", piece.substr(1) + word + "\n",
         piece.substr(1) + word + ": not a command.\n"},
    });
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
