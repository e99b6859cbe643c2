// Typed at a console: each answer shows as soon as its command is entered,
// what was typed can't steer the console, and Ctrl-Z and Enter end the input.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "console_session_win32.h"

namespace {

// Which of the program's standard streams is the console; the other one is
// a pipe.
enum class Terminal { both, input, output };

class TerminalTest : public testing::Test {
protected:
    void start(Terminal terminal)
    {
        using Stream = ConsoleSession::Stream;
        Stream input = terminal == Terminal::output ? Stream::pipe : Stream::console;
        Stream output = terminal == Terminal::input ? Stream::pipe : Stream::console;
        std::string why;
        ASSERT_TRUE(session_.start(AVLTREE_PROGRAM, input, output, &why)) << why;
        started_ = true;
    }

    // The screen, down to the cursor, must come to be want while the
    // program still waits for input.
    void expect_screen(const std::string& want)
    {
        std::string got;
        EXPECT_TRUE(session_.wait_for_screen([&](const std::string& screen) { return screen == want; }, &got))
            << "screen: " << testing::PrintToString(got);
        EXPECT_TRUE(session_.running()) << "the program must still be waiting for input";
    }

    // The bytes on the output pipe since the last look must come to be want
    // while the program still waits for input.
    void expect_output(const std::string& want)
    {
        std::string got;
        EXPECT_TRUE(session_.wait_for_output(want, &got)) << "read: " << testing::PrintToString(got);
        EXPECT_TRUE(session_.running()) << "the program must still be waiting for input";
    }

    // Ctrl-Z and Enter at the console, or the pipe closed, end the input,
    // and the program with status 0.
    void TearDown() override
    {
        if (started_) {
            EXPECT_EQ(session_.finish(), 0);
        }
    }

    ConsoleSession session_;
    bool started_ = false;
};

TEST_F(TerminalTest, ListingShowsBeforeEndOfInput)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::both));
    session_.type("insert 5\rlist\r");
    // Each typed line is echoed; tabs show as blanks up to the next stop.
    expect_screen("insert 5\nlist\n        $\n5\n        $\n");
}

// Output to a console is shown at once, whatever the input is.
TEST_F(TerminalTest, ListingFromPipedCommandsShowsBeforeEndOfInput)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::output));
    session_.send("insert 5\nlist\n");
    expect_screen("        $\n5\n        $\n");
}

TEST_F(TerminalTest, TypedCommandsAreAnsweredAtOnceIntoAPipe)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::input));
    session_.type("insert 5\rlist\r");
    expect_output("\t$\r\n5\r\n\t$\r\n");
    session_.type("lsit\r");
    expect_output("lsit: not a command.\r\n");
}

// Typed as keys that give the characters themselves: the console would take
// Escape, Backspace and the like as line editing.
const std::wstring control_word = L"\x1b[A\x01\x7f\x1f!~";

TEST_F(TerminalTest, ControlBytesOfAWordAreShownInCaretNotation)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::both));
    session_.press(control_word + L"\r");
    // The row above the cursor is the program's answer; the echo of the
    // typed line before it is the console's. Wine's C runtime garbles bytes
    // above 0x7F written to a console, so the word has none.
    const std::string answer = "\n^[[A^A^?^_!~: not a command.\n";
    std::string got;
    EXPECT_TRUE(session_.wait_for_screen(
        [&](const std::string& screen) {
            return screen.size() >= answer.size() &&
                screen.compare(screen.size() - answer.size(), answer.size(), answer) == 0;
        },
        &got))
        << "screen: " << testing::PrintToString(got);
    EXPECT_TRUE(session_.running()) << "the program must still be waiting for input";
}

// The console hands typed text on in its input code page, the OEM one.
std::string in_console_code_page(const std::wstring& text)
{
    std::string bytes(16, '\0');
    int n = WideCharToMultiByte(GetOEMCP(), 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<size_t>(n > 0 ? n : 0));
    return bytes;
}

TEST_F(TerminalTest, ControlBytesOfAWordGoRawIntoAPipe)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::input));
    session_.press(control_word + L"\u00e9\r");
    expect_output("\x1b[A\x01\x7f\x1f!~" + in_console_code_page(L"\u00e9") + ": not a command.\r\n");
}

// With type-ahead, what follows the end of the input is never read.
TEST_F(TerminalTest, CtrlZAndEnterEndTheInput)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::input));
    session_.type("list\r\x1a\rinsert 1\rlist\r");
    EXPECT_EQ(session_.wait_for_exit(), 0);
    std::string got;
    EXPECT_TRUE(session_.wait_for_output("$\r\n", &got)) << testing::PrintToString(got);
}

// The C runtime's text mode ends the input at the Ctrl-Z; the line before
// it is run as it stands.
TEST_F(TerminalTest, CtrlZInsideALineEndsTheInputThere)
{
    ASSERT_NO_FATAL_FAILURE(start(Terminal::input));
    session_.type("insert 1\rlist\x1a"
                  "delete 1\r");
    EXPECT_EQ(session_.wait_for_exit(), 0);
    std::string got;
    EXPECT_TRUE(session_.wait_for_output("\t$\r\n1\r\n\t$\r\n", &got)) << testing::PrintToString(got);
}

// CTest runs this under code page 932. The console's screen garbles
// double-byte output (Wine's C runtime writes it byte by byte), so the
// answer is read from a pipe.
TEST_F(TerminalTest, DoubleByteWordTypedUnderCodePage932ReachesTheProgramWhole)
{
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_NO_FATAL_FAILURE(start(Terminal::input));
    // The trail byte of the first character is a backslash.
    session_.type("\u8868\u793a 5\r");
    expect_output("\x95\x5c\x8e\xa6: not a command.\r\n");
}

}  // namespace
