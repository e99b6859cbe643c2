// What the tools share: names and usage errors in their messages, and the
// numbers they read and write, which give what the C++ library's
// floating-point std::from_chars and std::to_chars give, for every input.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tool_messages.h"
#include "tool_numbers.h"

namespace {

// Bytes from 0x80 up, even the invalid UTF-8 byte 0xff, pass through unchanged, and "--" stays as
// it is: the exact name "-" alone becomes "standard input".
TEST(ToolMessagesTest, ShowsNamesOnOneLineWithTheirControlBytesEscaped)
{
    const struct {
        // A std::string, because one case starts with a zero byte, where a C string would end; its
        // length of 9 is given for the same reason.
        std::string name;
        std::string shown;
    } cases[] = {
        {"-", "standard input"},
        {"", ""},
        {"tests.txt", "tests.txt"},
        {"./my tree", "./my tree"},
        {"a\nb", "a\\nb"},
        {"a\tb", "a\\tb"},
        {std::string("\0\x01\r\x1b[2J\x1f\x7f", 9), "\\x00\\x01\\x0d\\x1b[2J\\x1f\\x7f"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
        {"--", "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shown_name(c.name), c.shown);
    }
    EXPECT_EQ(usage_error_message("avltree-dot", "-o needs a PREFIX"), "-o needs a PREFIX; try avltree-dot --help");
}

// The pair 999 and 1000 stands on both sides of the first comma; the 20 digits of UINT64_MAX, the
// widest input, get six.
TEST(ToolNumbersTest, WritesCommasBetweenGroupsOfThreeDigits)
{
    const struct {
        uint64_t number;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {33554432, "33,554,432"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_commas(c.number), c.text);
}

// The C++ library's reading of the whole text, where it has one.
bool library_reads(std::string_view text, double* value)
{
    // from_chars stops at the first character it can't use and still reports success, so 12abc
    // gives 12 with end at the a. Comparing end with the end of the text turns that into a
    // refusal.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

// Both readers must agree first on whether the text is a number, then on the double to the last
// bit, which also tells -0 from 0.
void expect_read_as_the_library_reads(const std::string& text)
{
    double expected = 0;
    double value = 0;
    bool read = library_reads(text, &expected);
    ASSERT_EQ(parse_decimal(text, &value), read) << text;
    if (!read)
        return;
    // NaN equals nothing, itself included, and its payload bits are left out: being NaN and the
    // sign are what count.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(value) && std::signbit(value) == std::signbit(expected)) << text;
    else
        EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << text << " read as " << value;
}

TEST(ToolNumbersTest, ReadsDecimalsAsTheLibraryDoes)
{
    const char* const texts[] = {
        // The forms, and what is not one.
        "1",
        "10",
        "-3",
        "+3",
        " 3",
        "3 ",
        "1.5",
        ".5",
        "5.",
        ".",
        "-.5",
        "-",
        "",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1e",
        "1e+",
        "1e-",
        "e5",
        ".e5",
        "1.e5",
        "1.5.2",
        "1e5.5",
        "1e5e5",
        "0x10",
        "0X1p3",
        "1_000",
        "1,5",
        "00012",
        "0.000",
        "-0",
        "-0.0e99",
        "0e-999999999999999",
        "12abc",
        "1\n",
        "\xef\xbc\x91",
        "inf",
        "INF",
        "Infinity",
        "-infinity",
        "infinit",
        "infinityy",
        "nan",
        "NaN",
        "-nan",
        "nan()",
        "nan(abc_1)",
        "nan(",
        "nan(a b)",
        "nan)",
        "nanx",
        "in",
        "i",
        // The range: overflow, subnormals, and what rounds to 0.
        "1e308",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "1e309",
        "-1e309",
        "1e99999999999999999999",
        "2.2250738585072014e-308",
        "2.2250738585072011e-308",
        "1e-310",
        "4.9406564584124654e-324",
        "4e-324",
        "2.4703282292062328e-324",
        "2.4703282292062327e-324",
        "2e-324",
        "1e-400",
        "1e-99999999999999999999",
        "0.0000000000000000000000000000000000000000000000001e48",
        // The time limits avltree-diff takes or refuses, at their edges.
        "0",
        "10",
        "0.3",
        "604800",
        "604800.00000000001",
        "604800.0000000001",
        "604800.0001",
        "1e-9",
        "0.000000001",
        "123456789012345678901234567890e-25",
        // Halfway between two doubles, and just beside: ties go to the even.
        "9007199254740993",
        "9007199254740993.0000000000000000000001",
        "9007199254740995",
        "0.1",
        "0.3",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "1.000000000000000111022302462515654042363166809082031250000000000000000000000000000000000000001",
    };
    for (const char* text : texts)
        expect_read_as_the_library_reads(text);
    // A numeral of 2,000 digits, a long run of zeros before a digit, and one
    // of zeros alone.
    expect_read_as_the_library_reads("0." + std::string(1000, '0') + "1e1000");
    // parse_decimal keeps 799 digits and puts a single 1 for the rest; the exponent makes up for
    // the 1,201 dropped, so this is still about 77777.78.
    expect_read_as_the_library_reads(std::string(2000, '7') + "e-1995");
    expect_read_as_the_library_reads(std::string(2000, '0'));
    expect_read_as_the_library_reads("1." + std::string(2000, '0') + "1");
}

// Every decimal of a double d's exact value (long double holds d, and the
// midpoint between it and the next, exactly).
std::string exact_digits(long double x)
{
    char text[2048];
    // A midpoint has at most 767 significant digits, so 1,100 decimals lose none, and the text
    // with its exponent fits in 2,048 bytes.
    snprintf(text, sizeof text, "%.1100Le", x);
    return text;
}

TEST(ToolNumbersTest, ReadsRandomDecimalsAndTheMidpointsBetweenDoublesAsTheLibraryDoes)
{
    std::mt19937_64 random(37);
    std::uniform_int_distribution<int> digits(1, 25);
    // These run past both ends of a double's range, so texts that overflow or round to 0 come up
    // too.
    std::uniform_int_distribution<int> exponents(-340, 320);
    for (int i = 0; i < 20000; ++i) {
        std::string text = std::to_string(random() % 1000000000000000000) + "." + std::to_string(random());
        // The cut may fall in either part or just after the point: 123456.78 cut to 7 characters
        // is 123456., and the point then goes too.
        text.resize(static_cast<size_t>(digits(random)));
        if (text.back() == '.')
            text.pop_back();
        expect_read_as_the_library_reads(text + "e" + std::to_string(exponents(random)));
    }
    for (int i = 0; i < 3000; ++i) {
        double d;
        // Random bits make every exponent equally likely, so tiny and huge doubles come up as
        // often as those near 1; infinities and NaNs are drawn again.
        do
            d = std::bit_cast<double>(random());
        while (!std::isfinite(d) || d == std::numeric_limits<double>::max());
        d = std::fabs(d);
        // The widening comes before the sum, since a double can't hold the midpoint. nextafter
        // takes d as a double and so gives the next double, not the next long double.
        long double midpoint = (static_cast<long double>(d) + std::nextafter(d, INFINITY)) / 2;
        std::string exact = exact_digits(midpoint);
        size_t e = exact.find('e');
        std::string mantissa = exact.substr(0, e);
        while (mantissa.back() == '0')
            mantissa.pop_back();
        std::string exponent = exact.substr(e);
        expect_read_as_the_library_reads(mantissa + exponent);
        // The 1 far behind puts the number just above the midpoint, so it is no longer a tie and
        // has to round up.
        expect_read_as_the_library_reads(mantissa + "000000000000001" + exponent);
        // Just below: the last digit one less.
        std::string below = mantissa;
        // With its padding zeros gone, the mantissa's last digit can be lowered without a borrow:
        // 1.25 becomes 1.24 and then 1.249999, just under the midpoint, so it has to round down.
        --below.back();
        expect_read_as_the_library_reads(below + "9999" + exponent);
    }
}

// How the DOT writer wrote a number with the library's std::to_chars.
std::string library_writes(double number)
{
    char digits[400];
    auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, std::round(number * 100) / 100, std::chars_format::fixed, 2);
    EXPECT_EQ(error, std::errc());
    // A finite number has its point here, so the loop stops there at the latest: 100.00 becomes
    // 100. and then 100, with its own zeros kept.
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    return std::string(digits, end);
}

void expect_written_as_the_library_writes(double number)
{
    // After what the text holds already.
    std::string text = "x";
    append_two_decimals(&text, number);
    EXPECT_EQ(text.substr(0, 1), "x");
    EXPECT_EQ(text.substr(1), library_writes(number)) << std::bit_cast<uint64_t>(number);
}

TEST(ToolNumbersTest, WritesTwoDecimalsAsTheLibraryDoes)
{
    // Among these, -0.001 rounds to a negative zero and is written -0, and the largest double
    // overflows to infinity when multiplied by 100, so it is written inf.
    const double numbers[] = {
        0,
        -0.0,
        1,
        10,
        100,
        0.5,
        0.05,
        0.005,
        0.004999,
        0.015,
        0.125,
        0.135,
        12.5,
        36.8,
        28.8 / 72,
        37.0 / 72,
        -0.001,
        -1.25,
        1e-300,
        5e-324,
        1e15,
        1e16 + 0.125,
        70368744177664.125,
        4.5e13,
        1e22,
        1e300,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        INFINITY,
        -INFINITY,
        NAN,
        -NAN,
    };
    for (double number : numbers)
        expect_written_as_the_library_writes(number);
    std::mt19937_64 random(38);
    for (int i = 0; i < 20000; ++i) {
        expect_written_as_the_library_writes(std::bit_cast<double>(random()));
        // Coordinates: quarters of a node width, in points.
        double pitch = 36.8 + static_cast<double>(random() % 40);
        expect_written_as_the_library_writes((static_cast<double>(random() % 4000000) / 4 + 0.5) * pitch);
        // Hundredths and the halves between them, at every size.
        double hundredths = std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 60));
        expect_written_as_the_library_writes(hundredths / 100);
        // For 12 hundredths this is 0.125, which std::round takes away from zero to 0.13. The
        // largest sizes pass 2^52, where append_two_decimals turns from 64-bit arithmetic to
        // Natural.
        expect_written_as_the_library_writes((hundredths + 0.5) / 100);
    }
}

}  // namespace
