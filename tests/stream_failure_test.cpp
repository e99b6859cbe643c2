// Output that can't be written and input that can't be read, end to end:
// each ends the run with status 1 and names the failure on standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "run_program.h"

namespace {

// A file that refuses every write: EPERM.
int write_sealed_file()
{
    int fd = memfd_create("sealed", MFD_ALLOW_SEALING);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE), 0);
    return fd;
}

TEST(StreamFailureTest, EndsTheRunWithStatusOneAndTheReason)
{
    const std::string listing_1 = "\t$\n1\n\t$\n";
    const std::string report = "Error!\naccept_command: read failed.\n\n";
    const std::vector<FailureCase> cases = {
        {"output to a full device",
         "insert 1\nlist\n",
         {.output_fd = open_or_die("/dev/full", O_WRONLY)},
         "",
         "avltree: write error: No space left on device\n"},
        // The commands after the failed write are not run, so the input is
        // not read to its failing end.
        {"a full device while commands run",
         large_listing_script(),
         {.output_fd = open_or_die("/dev/full", O_WRONLY), .read_fails_after_input = true},
         "",
         "avltree: write error: No space left on device\n"},
        {"a file sealed against writing",
         "insert 1\nlist\n",
         {.output_fd = write_sealed_file()},
         "",
         "avltree: write error: Operation not permitted\n"},
        // Output that a file system takes in and rejects only when it is
        // closed, below and above EBADF's number.
        {"closing standard output fails with EIO",
         "insert 1\nlist\n",
         {.close_output_error = EIO},
         listing_1,
         "avltree: write error: Input/output error\n"},
        {"closing standard output fails with ENOSPC",
         "insert 1\nlist\n",
         {.close_output_error = ENOSPC},
         listing_1,
         "avltree: write error: No space left on device\n"},
        {"no standard output",
         "insert 1\nlist\n",
         {.output_fd = StreamSetup::closed},
         "",
         "avltree: write error: Bad file descriptor\n"},
        {"a pipe whose reader has gone, SIGPIPE ignored",
         "insert 1\nlist\n",
         {.output_fd = pipe_without_reader(), .ignore_sigpipe = true},
         "",
         "avltree: write error: Broken pipe\n"},
        {"standard input a directory",
         "",
         {.input_fd = open_or_die("/", O_RDONLY)},
         report,
         "avltree: read error: Is a directory\n"},
        {"a read error after two commands",
         "insert 1\nlist\n",
         {.read_fails_after_input = true},
         listing_1 + report,
         "avltree: read error: Connection reset by peer\n"},
    };
    expect_failures(cases);
}

// A script whose output is several megabytes, written while it runs.
std::string large_output_script()
{
    std::string script;
    for (int i = 0; i < 100000; ++i)
        script += "insert " + std::to_string(i * 7919 % 100003) + "\n";
    for (int i = 0; i < 5; ++i)
        script += "list\nbogus\n";
    return script;
}

// What arrived must be the output up to the first failed write and nothing
// after it: a write that succeeds after a failed one would leave a hole.
void expect_prefix_of(const std::string& got, const std::string& whole)
{
    EXPECT_LT(got.size(), whole.size());
    EXPECT_TRUE(whole.compare(0, got.size(), got) == 0)
        << "the output is not a prefix of the whole, " << got.size() << " bytes arrived";
}

TEST(StreamFailureTest, NothingIsWrittenAfterAFailedWrite)
{
    std::string script = large_output_script();
    std::string whole = run_avltree(script).out;
    // A disk that fills up and is freed again: its second write fails.
    ProgramResult full =
        run_program_with_streams({AVLTREE_PROGRAM}, script, {.failing_write = 2, .failing_write_error = ENOSPC});
    EXPECT_EQ(full.err, "avltree: write error: No space left on device\n");
    EXPECT_EQ(full.exit_status, 1);
    EXPECT_EQ(full.out, whole.substr(0, 1 << 16));
    // A pipe that takes no more while its reader is slow: the writes fail
    // with EAGAIN, and succeed again once the reader has caught up.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    std::string slow;
    std::thread reader([&] {
        char chunk[4096];
        for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
            slow.append(chunk, static_cast<size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ProgramResult behind = run_program_with_streams({AVLTREE_PROGRAM}, script, {.output_fd = ends[1]});
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(behind.err, "avltree: write error: Resource temporarily unavailable\n");
    EXPECT_EQ(behind.exit_status, 1);
    expect_prefix_of(slow, whole);
}

// Whether a byte comes to fd within a minute, which only bounds the wait
// for a program that never writes; takes it.
bool byte_arrives(int fd)
{
    pollfd ready = {fd, POLLIN, 0};
    char byte;
    return poll(&ready, 1, 60000) == 1 && read(fd, &byte, 1) == 1;
}

TEST(StreamFailureTest, AFailedWriteBeforeWaitingEndsTheRun)
{
    // The answer to the first part fails to go out as the program is about
    // to wait for the second: the run ends there, with no wait for more.
    int ends[2];
    int notices[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(notices, O_CLOEXEC), 0);
    std::promise<void> ended;
    std::thread writer([&] {
        EXPECT_EQ(write(ends[1], "list\n", 5), 5);
        EXPECT_TRUE(byte_arrives(notices[0])) << "the answer did not go out before the program waited";
        EXPECT_EQ(ended.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready)
            << "the program waited for more input";
        close(ends[1]);
    });
    ProgramResult result = run_program_with_streams(
        {AVLTREE_PROGRAM}, "",
        {.input_fd = ends[0], .failing_write = 1, .failing_write_error = ENOSPC, .write_notice_fd = notices[1]});
    ended.set_value();
    writer.join();
    for (int fd : {ends[0], notices[0], notices[1]})
        close(fd);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "avltree: write error: No space left on device\n");
    EXPECT_EQ(result.exit_status, 1);
}

TEST(OutputBlocksTest, AnswersGoOutBeforeWaitingWhenPollFails)
{
    // A poll that fails can't say the read would not wait.
    int ends[2];
    int notices[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(notices, O_CLOEXEC), 0);
    std::thread writer([&] {
        EXPECT_EQ(write(ends[1], "list\n", 5), 5);
        EXPECT_TRUE(byte_arrives(notices[0])) << "the answer did not go out before the program waited";
        close(ends[1]);
    });
    ProgramResult result = run_program_with_streams(
        {AVLTREE_PROGRAM}, "", {.input_fd = ends[0], .write_notice_fd = notices[1], .poll_error = EINVAL});
    writer.join();
    for (int fd : {ends[0], notices[0], notices[1]})
        close(fd);
    EXPECT_EQ(result.out, "$\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST(OutputBlocksTest, ARunFromAFileWritesOnlyFullBlocks)
{
    // The program's input buffer is empty between two commands now and
    // then; a file never makes the program wait, so that ends in no flush.
    std::string path = write_scratch_file("blocks.txt", unknown_words_script());
    int input = open_or_die(path.c_str(), O_RDONLY);
    ProgramResult result =
        run_program_with_streams({AVLTREE_PROGRAM}, "", {.input_fd = input, .count_output_writes = true});
    close(input);
    remove(path.c_str());
    EXPECT_EQ(result.exit_status, 0);
    ASSERT_EQ(result.out.size(), 40000 * std::string("bogus: not a command.\n").size());
    EXPECT_EQ(result.output_writes, static_cast<int>((result.out.size() + 65535) / 65536));
}

TEST(OutputBlocksTest, CommandsAtHandAreAnsweredInOneWrite)
{
    // The commands arrive together and the writer stays: only when they
    // have all run does the program wait, and write. A read takes a whole
    // 1023-byte piece of a longer line without waiting, but the rest of
    // that line comes only as the writer ends.
    const std::string piece(1023, 'a');
    const std::string answer = piece + ": not a command.\n";
    const struct {
        std::string commands;
        std::string out;
        int writes;
    } cases[] = {
        {"list\nlist\nlist\n", "$\n$\n$\n", 1},
        {"list\n" + piece, "$\n" + answer, 1},
        {"list\n" + piece + "bbb", "$\n" + answer + "bbb: not a command.\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands.substr(0, 20));
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(write(ends[1], c.commands.data(), c.commands.size()), static_cast<ssize_t>(c.commands.size()));
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            close(ends[1]);
        });
        ProgramResult result =
            run_program_with_streams({AVLTREE_PROGRAM}, "", {.input_fd = ends[0], .count_output_writes = true});
        writer.join();
        close(ends[0]);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.output_writes, c.writes);
    }
}

// Commands, then blank lines up to length bytes in all.
std::string padded_to(const std::string& commands, size_t length)
{
    return commands + std::string(length - commands.size(), '\n');
}

TEST(OutputBlocksTest, AnswersGoOutBeforeTheRestOfALineAcrossTheInputBuffersEdgeIsWaitedFor)
{
    // The pipe holds the commands, and the writer stays until the answers
    // that must come before the program waits have come. The program's
    // input buffer takes 64 KiB, and its edge falls inside a line whose rest
    // is in the pipe: the read of that line waits unless the rest holds its
    // newline, which the system does not tell, only how many bytes it holds,
    // or the rest of a whole 1023-byte piece. A line that crosses the edge
    // of a smaller buffer crosses no edge here, and the answers go out in
    // one write.
    const std::string listed_5 = "\t$\n5\n\t$\n";
    const std::string listed_213 = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";
    const std::string word(196, 'w');
    const std::string unknown_word = word + ": not a command.\n";
    const std::string piece(1023, 'p');
    const std::string unknown_piece = piece + ": not a command.\n";
    std::string lists;
    std::string listings;
    for (int i = 0; i < 13105; ++i) {
        lists += "list\n";
        listings += listed_5;
    }
    const std::string inserts = "insert 2\ninsert 1\ninsert 3\n";
    const struct {
        const char* name;
        std::string held;
        int writes_before_wait;
        std::string rest;  // sent once those have come
        std::string out;
        int writes;
    } cases[] = {
        {"listings up to the edge, then the start of one more", padded_to("insert 5\n" + lists, (1 << 16) - 1) + "lis",
         2,  // the output buffer fills once before
         "t\n", listings + listed_5, 3},
        {"a listing 96 bytes before the edge, then a word with no newline yet",
         padded_to(inserts + "delete 9\n", (1 << 16) - 96 - 5) + "list\n" + word, 1, "", listed_213 + unknown_word, 2},
        // The rest of a whole piece is at hand in the pipe, or more: the
        // read will not wait, and the answers wait for the ones after it.
        {"a whole piece across the edge, its rest in the pipe",
         padded_to(inserts + "delete 9\n", (1 << 16) - 96 - 5) + "list\n" + piece, 1, "", listed_213 + unknown_piece,
         1},
        {"a longer line across the edge, its rest in the pipe",
         padded_to(inserts + "delete 9\n", (1 << 16) - 96 - 5) + "list\n" + piece + word + "\n", 1, "",
         listed_213 + unknown_piece + unknown_word, 1},
        {"a line across the edge of a 4 KiB buffer", padded_to(inserts, 4096 - 96 - 5) + "list\n" + word + "\n", 1, "",
         listed_213 + unknown_word, 1},
        {"a line across the edge of a 32 KiB buffer", padded_to(inserts, 32768 - 96 - 5) + "list\n" + word + "\n", 1,
         "", listed_213 + unknown_word, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        int notices[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(notices, O_CLOEXEC), 0);
        ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), 1 << 20);
        ASSERT_EQ(write(ends[1], c.held.data(), c.held.size()), static_cast<ssize_t>(c.held.size()));
        std::thread writer([&] {
            for (int i = 0; i < c.writes_before_wait; ++i)
                EXPECT_TRUE(byte_arrives(notices[0]))
                    << "write " << i + 1 << " did not go out before the program waited";
            EXPECT_EQ(write(ends[1], c.rest.data(), c.rest.size()), static_cast<ssize_t>(c.rest.size()));
            close(ends[1]);
        });
        ProgramResult result = run_program_with_streams(
            {AVLTREE_PROGRAM}, "", {.input_fd = ends[0], .count_output_writes = true, .write_notice_fd = notices[1]});
        writer.join();
        for (int fd : {ends[0], notices[0], notices[1]})
            close(fd);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output_writes, c.writes);
    }
}

TEST(OutputBlocksTest, InputThatNeverWaitsIsAnsweredAtItsEnd)
{
    // A file, and a pipe whose writer has gone, each ending in the start of
    // a line: the read of its rest takes the end at once, and the answers go
    // out together.
    const std::string commands = "list\nlis";
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(write(ends[1], commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
    close(ends[1]);
    std::string path = write_scratch_file("ends_in_a_part.txt", commands);
    for (int input : {open_or_die(path.c_str(), O_RDONLY), ends[0]}) {
        ProgramResult result =
            run_program_with_streams({AVLTREE_PROGRAM}, "", {.input_fd = input, .count_output_writes = true});
        close(input);
        EXPECT_EQ(result.out, "$\nlis: not a command.\n");
        EXPECT_EQ(result.output_writes, 1) << (input == ends[0] ? "a pipe" : "a file");
    }
    remove(path.c_str());
}

// Standard input that has no more for now: a read fails with EAGAIN, and
// glibc's fgets hands back the part of the line it got.
TEST(StreamFailureTest, ALineTornByAFailedReadIsNotRun)
{
    const std::string report = "Error!\naccept_command: read failed.\n\n";
    const std::pair<std::string, std::string> cases[] = {
        {"insert 1\nlist\nlis", "\t$\n1\n\t$\n"},
        {"insert 5678\nli", ""},
    };
    for (const auto& [available, out] : cases) {
        SCOPED_TRACE(available);
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(write(ends[1], available.data(), available.size()), static_cast<ssize_t>(available.size()));
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        // The writer stays, so the input has not ended.
        ProgramResult result = run_program_with_streams({AVLTREE_PROGRAM}, "", {.input_fd = ends[0]});
        close(ends[0]);
        close(ends[1]);
        EXPECT_EQ(result.out, out + report);
        EXPECT_EQ(result.err, "avltree: read error: Resource temporarily unavailable\n");
        EXPECT_EQ(result.exit_status, 1);
    }
}

TEST(StreamFailureTest, NothingLostIsNoFailure)
{
    // With no standard output but nothing to write, nothing is lost.
    ProgramResult quiet =
        run_program_with_streams({AVLTREE_PROGRAM}, "insert 1\ndelete 1\n", {.output_fd = StreamSetup::closed});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.exit_status, 0);
}

TEST(StreamFailureTest, ReaderGoneEndsTheProgramBySigpipe)
{
    int output = pipe_without_reader();
    ProgramResult result = run_program_with_streams({AVLTREE_PROGRAM}, "list\n", {.output_fd = output});
    close(output);
    EXPECT_EQ(result.signal, SIGPIPE);
    EXPECT_EQ(result.err, "");
}

TEST(StreamFailureTest, DotReportsReadAndWriteErrors)
{
    ProgramResult directory = run_program({AVLTREE_DOT_PROGRAM, "/"}, "");
    EXPECT_EQ(directory.err, "avltree-dot: /: Is a directory\n");
    EXPECT_EQ(directory.exit_status, 1);
    int full = open_or_die("/dev/full", O_WRONLY);
    ProgramResult written = run_program_with_streams({AVLTREE_DOT_PROGRAM}, "$\n", {.output_fd = full});
    close(full);
    EXPECT_EQ(written.err, "avltree-dot: write error: No space left on device\n");
    EXPECT_EQ(written.exit_status, 1);
}

}  // namespace
