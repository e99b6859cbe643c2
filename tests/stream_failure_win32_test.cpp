// Output that can't be written and input that can't be read on Windows, end
// to end: each ends the run with status 1 and gives the system's reason, not
// the C runtime's catch-all EINVAL.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <fcntl.h>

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

// A directory opened for reading, as a Windows program can open one.
int open_directory(const std::string& path)
{
    return descriptor_of(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                         _O_RDONLY);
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
        {"standard input a directory",
         "",
         {.input_fd = open_directory(AVLTREE_SOURCE_DIR)},
         "Error!\naccept_command: read failed.\n\n",
         "avltree: read error: Is a directory\n"},
    };
    expect_failures(cases);
}

}  // namespace
