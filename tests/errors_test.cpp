// The error message buffer.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"

namespace {

TEST(ErrorMessagesTest, AppendsWholeOrNothing)
{
    // The buffer is shared by the whole process, so it is emptied first in case another test has
    // left text in it.
    clear_error_messages();
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        std::string message = std::string(23, 'a' + i % 26) + ".\n";  // 25 characters
        add_error_message(message.c_str());
        expected += message;
    }
    ASSERT_EQ(std::string(get_error_messages()), expected);
    add_error_message(std::string(30, 'x').c_str());
    EXPECT_EQ(std::string(get_error_messages()), expected) << "1000 + 30 + 1 > 1024: dropped whole";
    add_error_message(std::string(23, 'y').c_str());
    expected += std::string(23, 'y');
    EXPECT_EQ(std::string(get_error_messages()), expected) << "1000 + 23 + 1 = 1024: fits";
    // 1023 characters and the final NUL fill the 1024 bytes, so even one character more is
    // dropped.
    add_error_message("z");
    EXPECT_EQ(std::string(get_error_messages()), expected) << "full";

    // Printing writes the text and one more newline, then empties the buffer. The capture must
    // start before the call.
    testing::internal::CaptureStdout();
    print_error_messages();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected + "\n");
    EXPECT_STREQ(get_error_messages(), "");
    // A new message after the emptying keeps nothing of the old text.
    add_error_message("ab");
    EXPECT_STREQ(get_error_messages(), "ab");
}

}  // namespace
