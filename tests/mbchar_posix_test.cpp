// Stepping by characters, in the program's own locale and in a multibyte one.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "mbchar.h"
#include "shell.h"

namespace {

TEST(CharLengthTest, EveryByteIsACharacterInTheCLocale)
{
    EXPECT_EQ(char_length_at(""), 0);
    EXPECT_EQ(char_length_at("a"), 1);
    EXPECT_EQ(char_length_at("\xc3\xa9"), 1);
    EXPECT_EQ(char_length_at("\xff"), 1);
}

// Switches to C.UTF-8 for one test.
class Utf8Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

TEST_F(Utf8Test, StepsOverWholeCharacters)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"a", 1},
        {"\xc3\xa9", 2},          // e acute
        {"\xe2\x82\xac", 3},      // euro sign
        {"\xf0\x9f\x98\x80", 4},  // an emoji
        {"\xff", 1},              // invalid
        {"\x80", 1},              // a stray trail byte
        {"\xe2\x82", 1},          // truncated by the terminator
        {"\xe2(\xac", 1},         // invalid trail byte
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(char_length_at(text), length) << testing::PrintToString(std::string(text));
}

TEST_F(Utf8Test, SplitAndStripStepByCharacters)
{
    std::string line = "\xe2\x82\xac\xe2\x82 \xc3\xa9\n";
    strip_newline(line.data());
    CommandWords words;
    split_command_line(&words, line.data());
    EXPECT_STREQ(words.command, "\xe2\x82\xac\xe2\x82");
    EXPECT_STREQ(words.argument, "\xc3\xa9");
}

}  // namespace
