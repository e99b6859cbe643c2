// Input no user means to send, end to end: each must end normally with the
// expected output, and memory must not grow with a line's length or the
// number of lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_program.h"

namespace {

using namespace std::string_literals;

// Each 1023-byte piece of a long line is a command line of its own.
std::string not_a_command_per_piece(const std::string& line)
{
    std::string out;
    for (size_t begin = 0; begin < line.size(); begin += 1023)
        out += line.substr(begin, 1023) + ": not a command.\n";
    return out;
}

std::string high_bytes()
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0xff; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

const std::string mib_line(1 << 20, 'x');

TEST(HostileInputTest, EndsNormallyWithTheExpectedOutput)
{
    expect_scripts({
        {"NUL bytes inside lines", "insert 4\0 9\n\0insert 5\nlist\0 more\n"s, "\t$\n4\n\t$\n"},
        {"every byte from 0x80 to 0xFF", high_bytes() + "\ninsert " + high_bytes() + "\nlist\n",
         high_bytes() + ": not a command.\n\t$\n0\n\t$\n"},
        {"invalid and truncated multibyte sequences", "\xe2\x82\n\xc3\n\xf0\x9f\x98\n\xc0\xaf\ninsert \xc3\xa9\nlist\n",
         "\xe2\x82: not a command.\n\xc3: not a command.\n\xf0\x9f\x98: not a command.\n\xc0\xaf: not a command.\n"
         "\t$\n0\n\t$\n"},
        {"CR-only line endings make one line", "insert 1\rinsert 2\rlist\r\nlist\n", "\t$\n1\n\t$\n"},
        {"a 1 MiB line", mib_line + "\n", not_a_command_per_piece(mib_line)},
        {"a 1 MiB line of blanks", std::string(1 << 20, ' ') + "\nlist\n", "$\n"},
        {"30-digit numerals and signs alone",
         "insert 123456789012345678901234567890\ninsert -000000000000000000000000000005\ninsert -\ninsert +\nlist\n",
         "\t\t$\n\t-5\n\t\t\t$\n\t\t0\n\t\t\t$\n0\n\t\t$\n\t2147483647\n\t\t$\n"},
        {"a million blank lines", std::string(1000000, '\n') + "list\n", "$\n"},
    });
}

// The most heap bytes the program held at once, as its allocator seam counts
// them.
long peak_heap_bytes(const std::string& input)
{
    ProgramResult result = run_program({AVLTREE_FAILING_PROGRAM}, input, {{"AVLTREE_FAIL_AT", "0"}});
    EXPECT_EQ(result.exit_status, 0);
    size_t at = result.err.find(" peak ");
    return at == std::string::npos ? -1 : atol(result.err.c_str() + at + 6);
}

TEST(HostileInputTest, MemoryDoesNotGrowWithInput)
{
    // Each read takes 1023 bytes at most, and the line string starts afresh.
    EXPECT_EQ(peak_heap_bytes(std::string(8 << 20, ' ') + "\n"), peak_heap_bytes(std::string(1000, ' ') + "\n"));
    EXPECT_EQ(peak_heap_bytes(std::string(1000000, '\n')), peak_heap_bytes("\n"));
}

}  // namespace
