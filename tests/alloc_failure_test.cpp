// Running out of memory at every allocation the program makes, end to end.
//
// The program is linked with the failing allocator (support/failing_alloc.h)
// and run once for every allocation of a script, failing that one (and, in a
// second sweep, every later one too). Each run must print exactly the output
// of the commands before the failing one, then the failure report naming the
// function that failed, exit 1, and leave no block allocated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_model.h"
#include "run_program.h"

namespace {

using testing::EndsWith;
using testing::StartsWith;

void sweep_allocations(const std::string& input)
{
    std::vector<Allocation> allocations = allocations_of_run(input);
    for (bool from_on : {false, true}) {
        for (size_t k = 1; k <= allocations.size() + 1; ++k) {
            SCOPED_TRACE("allocation " + std::to_string(k) + (from_on ? " and after" : " alone"));
            std::vector<std::pair<std::string, std::string>> env = {{"AVLTREE_FAIL_AT", std::to_string(k)}};
            if (from_on)
                env.emplace_back("AVLTREE_FAIL_FROM_ON", "1");
            ProgramResult result = run_program({AVLTREE_FAILING_PROGRAM}, input, env);
            if (k > allocations.size()) {
                // Past the last allocation: a normal run, which asks for
                // the sizes the model gives.
                env.emplace_back("AVLTREE_ALLOCATION_SIZES", "1");
                result = run_program({AVLTREE_FAILING_PROGRAM}, input, env);
                EXPECT_EQ(result.exit_status, 0);
                EXPECT_EQ(result.out, run_avltree(input).out);
                EXPECT_THAT(result.err,
                            StartsWith("allocations " + std::to_string(allocations.size()) + " outstanding 0 "));
                std::string sizes = " sizes";
                for (const Allocation& allocation : allocations)
                    sizes.append(" ").append(std::to_string(allocation.size));
                EXPECT_THAT(result.err, EndsWith(sizes + "\n"));
                continue;
            }
            const Allocation& failing = allocations[k - 1];
            std::string before = run_avltree(input.substr(0, failing.input_done)).out;
            EXPECT_EQ(result.out, before + "Error!\n" + failing.message + "\n");
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_THAT(result.err, StartsWith("allocations " + std::to_string(k) + " outstanding 0 "));
        }
    }
}

TEST(AllocationFailureTest, EmptyInput)
{
    sweep_allocations("");
}

TEST(AllocationFailureTest, EveryCommandKind)
{
    // The line of 39 characters stays in the line string's own buffer, the
    // one of 51 grows it.
    sweep_allocations("insert 5\nlist\ninsert 3\ninsert 8   " + std::string(40, ' ') + "\ninsert 9" +
                      std::string(31, ' ') + "\nbogus\n\ndelete 5\nlist\ninsert 1");
}

TEST(AllocationFailureTest, LongLineInPieces)
{
    sweep_allocations("insert 2\n" + std::string(1500, 'x') + "\nlist\n");
}

}  // namespace
