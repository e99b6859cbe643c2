// avltree-dot.exe on Windows: "/?" shows the help, as Windows programs do,
// unless it comes after "--".
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

TEST(DotPlatformTest, SlashQuestionMarkShowsTheHelp)
{
    ProgramResult help = run_program({AVLTREE_DOT_PROGRAM, "--help"}, "");
    ProgramResult result = run_program({AVLTREE_DOT_PROGRAM, "/?"}, "");
    EXPECT_EQ(result.out, help.out);
    EXPECT_EQ(result.out.substr(0, 41), "Usage: avltree-dot [OPTION]... [FILE]...\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
    ProgramResult file = run_program({AVLTREE_DOT_PROGRAM, "--", "/?"}, "");
    EXPECT_EQ(file.out, "");
    EXPECT_NE(file.err.find("avltree-dot: /?: "), std::string::npos) << file.err;
    EXPECT_EQ(file.exit_status, 1);
}

}  // namespace
