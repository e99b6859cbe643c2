// Output that can't be written and input that can't be read on Windows, end
// to end: each ends the run with status 1 and gives the system's reason, not
// the C runtime's catch-all EINVAL.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <fcntl.h>

#include <cstdio>
#include <string>

#include "run_program.h"

namespace {

int descriptor_of(HANDLE handle, int flags)
{
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    EXPECT_GE(fd, 0);
    return fd;
}

// The write end of a pipe whose reader has gone.
int pipe_without_reader()
{
    HANDLE read_end, write_end;
    EXPECT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    CloseHandle(read_end);
    return descriptor_of(write_end, _O_WRONLY);
}

// A directory opened for reading, or writing, as a Windows program can open
// one.
int open_directory(const std::string& path, DWORD access = GENERIC_READ)
{
    return descriptor_of(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                         access == GENERIC_READ ? _O_RDONLY : _O_WRONLY);
}

// A mailslot that holds no message, which a read does not wait for.
int empty_mailslot()
{
    std::string name = "\\\\.\\mailslot\\avltree-test-" + std::to_string(GetCurrentProcessId());
    return descriptor_of(CreateMailslotA(name.c_str(), 0, 0, nullptr), _O_RDONLY);
}

bool under_wine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// The system's own wording of a reason, which Wine's differs from.
const char* system_wording(const char* windows, const char* wine)
{
    return under_wine() ? wine : windows;
}

TEST(StreamFailureTest, EndsTheRunWithStatusOneAndTheReason)
{
    const std::vector<FailureCase> cases = {
        {"a pipe whose reader has gone",
         "insert 1\nlist\n",
         {.output_fd = pipe_without_reader()},
         "",
         "avltree: write error: Broken pipe\n"},
        {"a pipe whose reader has gone, while commands run",
         large_listing_script(),
         {.output_fd = pipe_without_reader()},
         "",
         "avltree: write error: Broken pipe\n"},
        {"no standard output",
         "insert 1\nlist\n",
         {.output_fd = StreamSetup::closed},
         "",
         "avltree: write error: Bad file descriptor\n"},
        // Its read fails with a system error that the C runtime has no
        // errno for: the reason is the system's own text.
        {"standard input a mailslot with no message",
         "",
         {.input_fd = empty_mailslot()},
         "Error!\naccept_command: read failed.\n\n",
         std::string("avltree: read error: ") +
             system_wording("The semaphore timeout period has expired", "Semaphore timeout") + "\n"},
        {"standard input a directory",
         "",
         {.input_fd = open_directory(AVLTREE_SOURCE_DIR)},
         "Error!\naccept_command: read failed.\n\n",
         "avltree: read error: Is a directory\n"},
    };
    expect_failures(cases);
}

// Wine's way to a full disk: Linux's /dev/full. The C runtime has an errno
// for the system's error, so the reason is the C runtime's.
TEST(StreamFailureTest, AFullDiskUnderWine)
{
    if (!under_wine())
        GTEST_SKIP() << "only Wine has /dev/full";
    HANDLE full = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    expect_failures({{"a full disk",
                      "insert 1\nlist\n",
                      {.output_fd = descriptor_of(full, _O_WRONLY)},
                      "",
                      "avltree: write error: No space left on device\n"}});
}

// Commands whose input is all at hand, from a file or a pipe that holds
// them all, are answered in the output buffer's full blocks: the program
// writes only when the buffer fills, never before a read.
TEST(OutputBlocksTest, CommandsAtHandAreAnsweredInFullBlocks)
{
    std::string script = unknown_words_script();
    std::string path = write_scratch_file("blocks.txt", script);
    HANDLE read_end, write_end;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, static_cast<DWORD>(2 * script.size())));
    DWORD written;
    ASSERT_TRUE(WriteFile(write_end, script.data(), static_cast<DWORD>(script.size()), &written, nullptr));
    CloseHandle(write_end);
    int from_file = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    int from_pipe = descriptor_of(read_end, _O_RDONLY);
    ProgramResult by_file =
        run_program_with_streams({AVLTREE_PROGRAM}, "", {.input_fd = from_file, .count_output_writes = true});
    ProgramResult by_pipe =
        run_program_with_streams({AVLTREE_PROGRAM}, "", {.input_fd = from_pipe, .count_output_writes = true});
    _close(from_file);
    _close(from_pipe);
    remove(path.c_str());
    EXPECT_EQ(by_file.exit_status, 0);
    ASSERT_EQ(by_file.out.size(), 40000 * std::string("bogus: not a command.\n").size());
    EXPECT_EQ(by_pipe.out, by_file.out);
    // The C runtime hands a block on in pieces of a few kilobytes; a write
    // before each read would be one for every command.
    EXPECT_LT(by_file.output_writes, 40000 / 50);
    EXPECT_EQ(by_pipe.output_writes, by_file.output_writes);
}

}  // namespace
