// The heap tuning, refused by the kernel: it changes nothing the program
// does, and leaves the reason of a later failed write as the write left it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "heap.h"
#include "run_program.h"

namespace {

TEST(HeapTuningTest, ARefusedTuningChangesNothing)
{
    // A quarter of a million nodes take the heap well past the size from
    // which the tuning asks for huge pages.
    std::string script;
    for (int i = 0; i < 250000; ++i)
        script += "insert " + std::to_string(i * 7919 % 250007) + "\n";
    script += "list\n";
    ProgramResult tuned = run_avltree(script);
    ProgramResult refused = run_program_with_streams({AVLTREE_PROGRAM}, script, {.madvise_error = EINVAL});
    EXPECT_EQ(refused.exit_status, 0);
    EXPECT_EQ(refused.err, "");
    EXPECT_TRUE(refused.out == tuned.out) << "the listing differs";
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ProgramResult lost =
        run_program_with_streams({AVLTREE_PROGRAM}, script, {.output_fd = full, .madvise_error = EINVAL});
    close(full);
    EXPECT_EQ(lost.err, "avltree: write error: No space left on device\n");
    EXPECT_EQ(lost.exit_status, 1);
}

TEST(HeapTuningDeathTest, KeepsErrnoAsItFoundIt)
{
    EXPECT_EXIT(
        {
            make_system_calls_fail({.madvise_error = EINVAL});
            // The first look notes where the heap starts; small blocks, which
            // come from the break, then take it past the size from which the
            // next look asks for huge pages.
            for (int i = 0; i < 1024; ++i)
                tune_heap();
            [[maybe_unused]] void* volatile block;
            for (int i = 0; i < 1 << 18; ++i)
                block = malloc(64);
            errno = ENOSPC;
            for (int i = 0; i < 1024; ++i)
                tune_heap();
            _exit(errno == ENOSPC ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
