// avltree-dot with its standard streams made to fail, and under memory
// limits: each failure is one line and a status, never an abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_file.h"

namespace {

// In-order, with one tab per level: 1 and 3 stand at depth 1 and their null children at depth 2,
// so three values take seven lines.
const std::string listing_213 = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";

// A descriptor put in streams.output_fd is opened while the table is built and belongs to the case
// until the loop closes it. err must match standard error in full, so an empty err demands
// silence.
struct StreamCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    StreamSetup streams;
    std::string err;
    int exit_status;
};

TEST(DotStreamTest, FailedStreamsEndWithTheReason)
{
    // Only the case with -o writes under this prefix, and it leaves prefix-1.dot behind for the
    // end of the test to remove.
    std::string prefix = scratch_path("dot-stream");
    // The initializers run before the first case does, so all the descriptors are open at once and
    // each case needs its own. Where a pipe has no reader, SIGPIPE is ignored so that the write
    // fails with EPIPE and can be reported; by default the signal would end the program first.
    const StreamCase cases[] = {
        {"the help into a full device",
         {"--help"},
         "",
         {.output_fd = open_or_die("/dev/full", O_WRONLY)},
         "avltree-dot: write error: No space left on device\n",
         1},
        {"the version into a full device",
         {"--version"},
         "",
         {.output_fd = open_or_die("/dev/full", O_WRONLY)},
         "avltree-dot: write error: No space left on device\n",
         1},
        {"the help into a pipe whose reader has gone, SIGPIPE ignored",
         {"--help"},
         "",
         {.output_fd = pipe_without_reader(), .ignore_sigpipe = true},
         "avltree-dot: write error: Broken pipe\n",
         1},
        {"graphs into a pipe whose reader has gone, SIGPIPE ignored",
         {},
         listing_213,
         {.output_fd = pipe_without_reader(), .ignore_sigpipe = true},
         "avltree-dot: write error: Broken pipe\n",
         1},
        {"graphs and no standard output",
         {},
         listing_213,
         {.output_fd = StreamSetup::closed},
         "avltree-dot: write error: Bad file descriptor\n",
         1},
        {"the help and no standard output",
         {"--help"},
         "",
         {.output_fd = StreamSetup::closed},
         "avltree-dot: write error: Bad file descriptor\n",
         1},
        {"no standard output, and nothing to write to it",
         {"-o", prefix},
         listing_213,
         {.output_fd = StreamSetup::closed},
         "",
         0},
        {"no standard output, and no listing",
         {},
         "x: not a command.\n",
         {.output_fd = StreamSetup::closed},
         "avltree-dot: standard input: no listing\n",
         1},
        {"closing standard output fails with EIO",
         {},
         listing_213,
         {.close_output_error = EIO},
         "avltree-dot: write error: Input/output error\n",
         1},
        {"a read error after a listing",
         {},
         listing_213,
         {.read_fails_after_input = true},
         "avltree-dot: standard input: Connection reset by peer\n",
         1},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {AVLTREE_DOT_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult result = run_program_with_streams(command, c.input, c.streams);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exit_status, c.exit_status);
        // Zero here means that the program exited by itself, so a crash can't pass for a reported
        // failure.
        EXPECT_EQ(result.signal, 0);
        // A negative output_fd stands for no descriptor of this process, so there is nothing to
        // close.
        if (c.streams.output_fd >= 0)
            close(c.streams.output_fd);
    }
    std::remove((prefix + "-1.dot").c_str());
}

TEST(DotStreamTest, ADirectoryAmongFilesIsNamedAndTheOthersDrawn)
{
    ScratchFile good("good.lst", listing_213);
    ProgramResult result = run_program({AVLTREE_DOT_PROGRAM, good.path, "/", good.path}, "");
    EXPECT_EQ(result.err, "avltree-dot: /: Is a directory\n");
    EXPECT_EQ(result.exit_status, 1);
    // Graphs are numbered by listing, not by argument: "/" yields none, so tree_2 comes from the
    // third argument and shows that reading went on after the error.
    EXPECT_NE(result.out.find("digraph tree_2 {"), std::string::npos);
}

// avltree-dot with its virtual memory limited to limit_kib, through the
// shell's ulimit.
ProgramResult run_dot_limited(int limit_kib, const std::string& input)
{
    // The word after the -c string becomes $0, which keeps the program's path out of the shell's
    // parsing. exec replaces the shell, so the status and signal are the program's own; if ulimit
    // fails, && skips the program and the shell's failing status comes back.
    return run_program(
        {"/bin/sh", "-c", "ulimit -v " + std::to_string(limit_kib) + " && exec \"$0\"", AVLTREE_DOT_PROGRAM}, input);
}

// Some builds (AddressSanitizer's, say) can't start under a small limit.
constexpr int small_limit = 12000;  // KiB: the program and little more

// "$" alone is the listing of an empty tree, the least input that can succeed.
bool starts_under_small_limit()
{
    return run_dot_limited(small_limit, "$\n").exit_status == 0;
}

TEST(DotMemoryTest, ALongLineTakesNoMoreMemoryThanAShortOne)
{
    if (!starts_under_small_limit())
        GTEST_SKIP() << "avltree-dot does not start with its memory limited to " << small_limit << " KiB";
    // Ten million tabs are more than the limit leaves: the line is never
    // held, and neither are the ten million nodes above its "$".
    const std::string tabs(10'000'000, '\t');
    const struct {
        const char* name;
        std::string input;
        std::string err;
    } cases[] = {
        {"a listing's first line", tabs + "$\n",
         "avltree-dot: standard input:1: the listing ends before its tree is complete\n"},
        {"and a value at the wrong depth", tabs + "$\n\t5\n",
         "avltree-dot: standard input:2: expected the value of a node at depth 9999999\n"},
        {"tabs before text", tabs + "x\n", "avltree-dot: standard input:1: neither \"$\" nor a value\n"},
        {"tabs before a long text", tabs + std::string(10'000'000, 'x') + "\n",
         "avltree-dot: standard input:1: longer than any line avltree writes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_dot_limited(small_limit, c.input);
        EXPECT_EQ(result.err, c.err);
        // Malformed input gives 2, whereas failed streams and exhausted memory give 1.
        EXPECT_EQ(result.exit_status, 2);
    }
}

TEST(DotMemoryTest, RunningOutOfMemoryIsAMessageAndStatusOne)
{
    if (!starts_under_small_limit())
        GTEST_SKIP() << "avltree-dot does not start with its memory limited to " << small_limit << " KiB";
    // The listing of a complete tree of 2^19 - 1 values: 1,048,575 lines.
    const int levels = 19;
    std::string listing;
    // Odd i are the null leaves at depth 19; even i is the value i / 2, one level higher for each
    // trailing zero bit. So i = 2 gives 1 behind 18 tabs, i = 4 gives 2 behind 17, and i = 524288
    // gives the root, 262144, with none.
    for (unsigned i = 1; i < 2U << levels; ++i) {
        listing.append(static_cast<size_t>(levels - std::countr_zero(i)), '\t');
        listing += i % 2 == 1 ? "$" : std::to_string(i / 2);
        listing += '\n';
    }
    // This limit lies above small_limit, under which the program has just been seen to start, so
    // the failure comes from the tree's size.
    ProgramResult starved = run_dot_limited(20000, listing);
    EXPECT_EQ(starved.err, "avltree-dot: out of memory\n");
    EXPECT_EQ(starved.exit_status, 1);
    EXPECT_EQ(starved.signal, 0);
    // 100 MB hold it: memory grows with the tree alone.
    ProgramResult fed = run_dot_limited(100000, listing);
    EXPECT_EQ(fed.err, "");
    EXPECT_EQ(fed.exit_status, 0);
    // The closing brace shows that the graph was written to its end.
    EXPECT_EQ(fed.out.substr(fed.out.size() - 2), "}\n");
}

}  // namespace
