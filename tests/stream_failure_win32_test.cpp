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

struct FailureCase {
    const char* name;
    std::string input;
    StreamSetup streams;
    std::string out;
    std::string err;
};

// More than the program's 64 KiB output buffer, so that a write fails while
// commands are still running.
std::string large_listing_script()
{
    std::string script;
    for (int i = 0; i < 10000; ++i)
        script += "insert " + std::to_string(i) + "\n";
    return script + "list\ninsert 1\nlist\n";
}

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
    const FailureCase cases[] = {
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
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_program_with_streams({AVLTREE_PROGRAM}, c.input, c.streams);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exit_status, 1);
        // The program with the allocator seam also says that every block
        // was freed.
        ProgramResult counted =
            run_program_with_streams({AVLTREE_FAILING_PROGRAM}, c.input, c.streams, {{"AVLTREE_FAIL_AT", "0"}});
        EXPECT_EQ(counted.out, c.out);
        EXPECT_EQ(counted.err.substr(0, c.err.size()), c.err);
        EXPECT_NE(counted.err.find(" outstanding 0 "), std::string::npos) << counted.err;
        for (int fd : {c.streams.input_fd, c.streams.output_fd}) {
            if (fd >= 0)
                _close(fd);
        }
    }
}

}  // namespace
