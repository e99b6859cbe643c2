// avltree-dot on POSIX systems: "/?" is a file name like any other.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

TEST(DotPlatformTest, SlashQuestionMarkIsAFileName)
{
    ProgramResult result = run_program({AVLTREE_DOT_PROGRAM, "/?"}, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "avltree-dot: /?: No such file or directory\n");
    EXPECT_EQ(result.exit_status, 1);
}

}  // namespace
