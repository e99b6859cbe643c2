// avltree-diff's platform layer: programs run side by side, one that stops
// answering ended at the time limit, and nothing signalled but what it
// started.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "diff_platform.h"
#include "scratch_file.h"
#include "signal_guard.h"

namespace {

struct DiscardingSink : ProgramOutputSink {
    Wish take_output(size_t, bool, std::string_view) override { return Wish::more; }
};

// A program that can't be started beside one that stops answering, in
// either order: the one is not started, the other is ended at the time
// limit, and the one signal sent ends the group of the one started.
TEST(RunProgramsTest, EndsWhatItStartedBesideWhatItCouldNotStart)
{
    ScratchFile starts("platform-starts.txt", "");
    const std::vector<std::string> silent = {AVLTREE_STAND_IN, "silent", starts.path};
    const std::vector<std::string> missing = {scratch_path("platform-no-such-program")};
    for (bool missing_first : {true, false}) {
        SCOPED_TRACE(missing_first ? "the one that can't be started first" : "the one that can't be started last");
        std::vector<ProgramRun> runs = {{missing_first ? missing : silent, "insert 1\n", {}},
                                        {missing_first ? silent : missing, "insert 1\n", {}}};
        take_sent_signals();
        DiscardingSink sink;
        run_programs(runs, sink, 0.3);
        EXPECT_EQ(runs[missing_first ? 0 : 1].end.kind, ProgramEnd::Kind::not_started);
        EXPECT_EQ(runs[missing_first ? 1 : 0].end.kind, ProgramEnd::Kind::timed_out);
        std::vector<SentSignal> signals = take_sent_signals();
        if (signals_are_seen()) {
            ASSERT_EQ(signals.size(), 1u);
            EXPECT_LT(signals[0].target, -1);
            EXPECT_EQ(signals[0].signal, 9);  // SIGKILL
            EXPECT_FALSE(signals[0].refused);
        }
    }
    EXPECT_EQ(starts.contents(), "ss");
}

}  // namespace
