// avltree-diff's platform layer on Windows: each program runs in a job of its
// own, and whatever it started ends with it. A file that a process holds
// open can't be deleted, so the file that a program's helper holds tells
// whether the helper is still there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "diff_platform.h"
#include "scratch_file.h"

namespace {

struct DiscardingSink : ProgramOutputSink {
    Wish take_output(size_t, bool, std::string_view) override { return Wish::more; }
};

TEST(RunProgramsJobTest, EndsWhatAProgramStartedWithIt)
{
    ScratchFile held("platform-held.txt", "");
    std::vector<ProgramRun> runs = {{{AVLTREE_STAND_IN, "leaving", held.path}, "", {}}};
    DiscardingSink sink;
    run_programs(runs, sink, 10);
    EXPECT_EQ(runs[0].end.kind, ProgramEnd::Kind::exited);
    EXPECT_EQ(runs[0].end.status, 0);
    EXPECT_EQ(held.contents(), "s");
    // The helper may still be on its way out; one left running holds the
    // file for far longer than this.
    bool deleted = false;
    for (int tries = 0; tries < 500 && !deleted; ++tries) {
        deleted = std::remove(held.path.c_str()) == 0;
        if (!deleted)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(deleted);
}

}  // namespace
