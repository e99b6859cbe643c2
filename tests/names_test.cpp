// Name strings: growth across the inline/heap boundary and the other
// operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_death.h"
#include "errors.h"
#include "failing_alloc.h"
#include "names.h"

namespace {

using testing::HasSubstr;

// A Name released at the end of the test.
struct TestName {
    Name name;
    TestName() { init_name(&name); }
    ~TestName() { release_name(&name); }
    // Built from the stored length, not up to the first terminator, so terminators inside the text
    // count in comparisons.
    std::string text() { return std::string(get_buffer_of_name(&name), static_cast<size_t>(name.length)); }
};

TEST(NameTest, GrowsInPowersOfTwo)
{
    struct Case {
        std::vector<int> appends;  // lengths appended in turn
        int capacity;
    };
    // A capacity must also hold the terminator: 39 characters fill the inline 40 and 40 go to the
    // heap. The final length alone doesn't settle the result: 40 then 87 characters fill 128
    // exactly with the terminator, while 88 in one append from inline storage already take 256.
    const Case cases[] = {
        {{0}, 40},       {{39}, 40},     {{40}, 128},    {{20, 30}, 128}, {{100}, 256}, {{40, 87}, 128},
        {{40, 88}, 256}, {{1023}, 2048}, {{39, 1}, 128}, {{87}, 128},     {{88}, 256},
    };
    for (const Case& c : cases) {
        TestName n;
        std::string expected;
        for (int length : c.appends) {
            std::string piece;
            for (int i = 0; i < length; ++i)
                piece += static_cast<char>('a' + (expected.size() + piece.size()) % 26);
            // The letter follows from the position in the whole text, so a second piece carries on
            // the pattern: after 20 characters it starts with 'u'. A piece copied to the wrong
            // offset would then show.
            ASSERT_TRUE(append_string_to_name(&n.name, piece.c_str()));
            expected += piece;
        }
        SCOPED_TRACE(expected.size());
        EXPECT_EQ(n.text(), expected);
        // text() stops at the stored length, so the terminator behind it needs its own check.
        EXPECT_EQ(get_buffer_of_name(&n.name)[expected.size()], '\0');
        EXPECT_EQ(n.name.capacity, c.capacity);
        EXPECT_EQ(n.name.dyn_buffer != nullptr, c.capacity > 40);
    }
    // Growing by itself moves the text, terminated, to the heap.
    TestName n;
    ASSERT_TRUE(append_string_to_name(&n.name, "abc"));
    ASSERT_TRUE(expand_name(&n.name, 100));
    EXPECT_STREQ(get_buffer_of_name(&n.name), "abc");
    // 256 fits a request counted on top of the capacity (40 + 100 = 140); on top of the length, 3
    // + 100 would fit in 128.
    EXPECT_EQ(n.name.capacity, 256);
}

TEST(NameTest, AppendsRangesNamesAndSubnames)
{
    TestName src, dest;
    ASSERT_TRUE(append_string_to_name(&src.name, "abcdefg"));
    // The end index is exclusive: 2 to 5 takes "cde".
    ASSERT_TRUE(append_subname_to_name(&dest.name, &src.name, 2, 5));
    EXPECT_EQ(dest.text(), "cde");
    ASSERT_TRUE(append_name_to_name(&dest.name, &src.name));
    EXPECT_EQ(dest.text(), "cdeabcdefg");
    // An empty range at the very end, begin and end both equal to the length, is accepted and adds
    // nothing.
    ASSERT_TRUE(append_subname_to_name(&dest.name, &src.name, 7, 7));
    EXPECT_EQ(dest.text(), "cdeabcdefg");

    // A terminator inside the range ends the copy; the rest is terminators.
    const char with_nul[] = "ab\0cd";
    TestName n;
    ASSERT_TRUE(append_range_to_name(&n.name, with_nul, with_nul + 5));
    EXPECT_EQ(n.text(), std::string("ab\0\0\0", 5));
}

TEST(NameTest, TruncateKeepsStorageResetGivesItBack)
{
    TestName n;
    // 50 characters overflow the inline 40, so there is a heap block for truncation to keep and
    // for reset to free.
    ASSERT_TRUE(append_string_to_name(&n.name, std::string(50, 'x').c_str()));
    truncate_name(&n.name, 3);
    EXPECT_EQ(n.text(), "xxx");
    EXPECT_STREQ(get_buffer_of_name(&n.name), "xxx");
    truncate_name(&n.name, 0);
    EXPECT_EQ(n.text(), "");
    EXPECT_EQ(n.name.capacity, 128);
    EXPECT_NE(n.name.dyn_buffer, nullptr);

    long before = blocks_outstanding();
    reset_name(&n.name);
    EXPECT_EQ(blocks_outstanding(), before - 1);
    EXPECT_EQ(n.name.dyn_buffer, nullptr);
    EXPECT_EQ(n.name.capacity, 40);
    EXPECT_EQ(n.text(), "");
}

TEST(NameTest, ReleaseIsIdempotent)
{
    // A bare Name, because TestName's destructor would add a release of its own.
    Name name;
    init_name(&name);
    ASSERT_TRUE(append_string_to_name(&name, std::string(200, 'x').c_str()));
    // Counted while the name owns its heap block: three releases may lower the count by one only.
    long before = blocks_outstanding();
    release_name(&name);
    release_name(&name);
    release_name(nullptr);
    EXPECT_EQ(blocks_outstanding(), before - 1);
}

TEST(NameTest, FailedGrowthKeepsTextAndStorage)
{
    // Both starts must outgrow their storage with 200 more: 10 exceeds the inline 40, and 100,
    // held in 256, reaches 300.
    for (int start : {10, 100}) {  // growing from inline storage, and from the heap
        TestName n;
        std::string text(static_cast<size_t>(start), 'k');
        ASSERT_TRUE(append_string_to_name(&n.name, text.c_str()));
        // A member copy kept only to compare pointer and capacity; n still owns the block, so this
        // copy must not be released.
        Name before = n.name;
        // Emptied first because the message is compared as a whole, and again at the end of each
        // pass.
        clear_error_messages();
        fail_allocation_at(1);
        EXPECT_FALSE(append_string_to_name(&n.name, std::string(200, 'z').c_str()));
        fail_allocation_at(0);
        EXPECT_STREQ(get_error_messages(), "Failed to malloc in expand_name.\n");
        EXPECT_EQ(n.text(), text);
        EXPECT_EQ(n.name.dyn_buffer, before.dyn_buffer);
        EXPECT_EQ(n.name.capacity, before.capacity);
        clear_error_messages();
    }
}

TEST(NameDeathTest, ChecksItsArguments)
{
    TestName n;
    ASSERT_TRUE(append_string_to_name(&n.name, "abc"));
    // One past the length of 3; a new length equal to the old one would satisfy the check.
    EXPECT_CHECK_FAILURE(truncate_name(&n.name, 4),
                         HasSubstr("Assertion failed: 0 <= new_len && new_len <= dest->length, file names, line "));
    // The source starts at the 'b' of the name's own text, which growth could move during the
    // append.
    EXPECT_CHECK_FAILURE(append_string_to_name(&n.name, get_buffer_of_name(&n.name) + 1),
                         HasSubstr("Assertion failed: !(get_buffer_of_name(name) <= content && content < "
                                   "get_buffer_of_name(name) + name->length), file names, line "));
    const char* text = "ab";
    EXPECT_CHECK_FAILURE(append_range_to_name(&n.name, text + 1, text),
                         HasSubstr("Assertion failed: begin <= end, file names, line "));
    EXPECT_CHECK_FAILURE(append_name_to_name(&n.name, &n.name),
                         HasSubstr("Assertion failed: dest != src, file names, line "));
    TestName other;
    // Only the upper bound is broken here: end 4 exceeds the source's length of 3.
    EXPECT_CHECK_FAILURE(
        append_subname_to_name(&other.name, &n.name, 2, 4),
        HasSubstr("Assertion failed: begin <= end && begin >= 0 && end <= src->length, file names, line "));
}

}  // namespace
