// The integer and array helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "util.h"

namespace {

TEST(UtilTest, MinAndMaxInt)
{
    struct Case {
        int a, b, min, max;
    };
    // The extremes are here because a comparison by subtraction would overflow on them.
    const Case cases[] = {
        {-1, 2, -1, 2},
        {2, -1, -1, 2},
        {7, 7, 7, 7},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(min_int(c.a, c.b), c.min) << "min_int(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(max_int(c.a, c.b), c.max) << "max_int(" << c.a << ", " << c.b << ")";
    }
}

TEST(UtilTest, CeilPow2)
{
    // Anything up to 1 gives 1, a power of two gives itself, and 2^30 is the largest power of two
    // an int holds, so no larger argument has an answer.
    const std::pair<int, int> cases[] = {
        {INT_MIN, 1},       {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {81, 128}, {128, 128}, {129, 256}, {1024, 1024},
        {1 << 30, 1 << 30},
    };
    for (auto [n, pow2] : cases)
        EXPECT_EQ(ceil_pow2(n), pow2) << "n = " << n;
}

TEST(UtilTest, InCircularRange)
{
    struct Case {
        int x, begin, end, modulus;
        bool inside;
    };
    // begin is inside and end is not. Counted round the ring from begin, 1 in [6, 2) mod 8 is 3
    // steps on and the interval is 4 long, so it is inside; 2 is 4 steps on, so it is not.
    const Case cases[] = {
        {3, 2, 5, 8, true},
        {2, 2, 5, 8, true},
        {5, 2, 5, 8, false},
        {1, 6, 2, 8, true},  // wraps: 6, 7, 0, 1
        {7, 6, 2, 8, true},
        {2, 6, 2, 8, false},
        {4, 6, 2, 8, false},
        {2, 2, 2, 8, false},  // empty
        // Sums beyond 32 bits: the interval [INT_MAX - 1, 1) on a ring of INT_MAX values.
        {0, INT_MAX - 1, 1, INT_MAX, true},
        {INT_MAX - 1, INT_MAX - 1, 1, INT_MAX, true},
        {1, INT_MAX - 1, 1, INT_MAX, false},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(in_circular_range(c.x, c.begin, c.end, c.modulus), c.inside)
            << c.x << " in [" << c.begin << ", " << c.end << ") mod " << c.modulus;
}

int compare_ints(const void* a, const void* b)
{
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    // Gives 1, 0 or -1. A plain x - y would overflow for INT_MAX and INT_MIN, a pair the tests
    // use.
    return (x > y) - (x < y);
}

TEST(UtilTest, InsertLastSorted)
{
    struct Case {
        std::vector<int> before, after;
    };
    // In each case the elements before the last are sorted already; the last may belong at the
    // front, between two others or where it stands.
    const Case cases[] = {
        {{}, {}},
        {{4}, {4}},
        {{1, 3, 5, 4}, {1, 3, 4, 5}},
        {{1, 3, 5, 0}, {0, 1, 3, 5}},
        {{1, 3, 5, 5}, {1, 3, 5, 5}},
        {{1, 3, 5, 9}, {1, 3, 5, 9}},
        {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}},
    };
    for (const Case& c : cases) {
        std::vector<int> values = c.before;
        insert_last_sorted(values.data(), static_cast<int>(values.size()), sizeof(int), compare_ints);
        EXPECT_EQ(values, c.after);
    }
    // One-byte elements, the smallest exchange.
    std::string bytes = "acdb";
    insert_last_sorted(bytes.data(), 4, 1, [](const void* a, const void* b) {
        return *static_cast<const char*>(a) - *static_cast<const char*>(b);
    });
    EXPECT_EQ(bytes, "abcd");
}

// Elements larger than the exchange buffer, compared by their first int; the
// rest of each element is a tag that must travel with it.
struct Big {
    int key;
    unsigned char tag[1000];
};

// key is the first member, so a pointer to a Big also points to its key and compare_ints can read
// it.
int compare_big(const void* a, const void* b)
{
    return compare_ints(a, b);
}

TEST(UtilTest, InsertLastSortedIsStableForLargeElements)
{
    std::vector<Big> items(4);
    const int keys[] = {1, 2, 2, 2};  // the last 2 is the new one
    for (int i = 0; i < 4; ++i) {
        items[i].key = keys[i];
        memset(items[i].tag, 'a' + i, sizeof items[i].tag);
    }
    // The new 2 has to stay behind its equals, so the tags still read a, b, c, d, and the second
    // insertion starts from that order.
    insert_last_sorted(items.data(), 4, sizeof(Big), compare_big);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items[i].tag[999], 'a' + i) << "equal keys are not passed";

    items[3].key = 0;
    insert_last_sorted(items.data(), 4, sizeof(Big), compare_big);
    const int order[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // The first and the last byte are both checked, so an element moved only in part shows.
        EXPECT_EQ(items[i].tag[0], 'a' + order[i]);
        EXPECT_EQ(items[i].tag[999], 'a' + order[i]);
    }
}

}  // namespace
