// variant_no_teardown: avltree without freeing the tree at exit. A benchmark
// variant, never shipped: the time it saves against avltree is what the
// teardown costs.
//
// What it takes away: destroy_avltree and the header's free at the end of
// the run, and the header's malloc (its header is a variable of its own);
// the process's exit hands the memory back instead.
// What stays: everything else, the shell's own: the program around the
// loop (run_program) and the loop (run_commands).
#include "avltree.h"
#include "shell.h"

namespace {

// do_things without its teardown.
bool run_without_teardown()
{
    TreeNode header;
    init_tnode(&header);
    // The tree below the header is left to the process's exit.
    return run_commands(&header);
}

}  // namespace

int main()
{
    return run_program(run_without_teardown);
}
