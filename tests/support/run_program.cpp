#include "run_program.h"

#include <gtest/gtest.h>

ProgramResult run_avltree(const std::string& input)
{
    return run_program({AVLTREE_PROGRAM}, input);
}

void expect_scripts(const std::vector<ScriptCase>& cases)
{
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_avltree(c.input);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_status, 0);
    }
}
