// variant_static_lines: avltree without the allocations of each line. A
// benchmark variant, never shipped: the time it saves against avltree is
// what the line's allocations and the copies around them cost.
//
// What it takes away: accept_command's 1024-byte buffer from malloc, the
// line's Name (reset, appended to) and execute_command's private copy (its
// strlen, malloc, memcpy and free); each line is read into one static buffer
// and run in place. Its header is a variable of its own, which takes the
// header's malloc and free away too.
// What stays: everything else, the shell's own: the program around the loop
// (run_program), the loop (run_command_loop), the reading of each line
// (accept_command's read_command_line), its running (execute_command's
// run_command_line), the tree's code and its teardown.
#include "avltree.h"
#include "shell.h"

namespace {

char line[1024];

bool run_with_static_lines()
{
    TreeNode header;
    init_tnode(&header);
    bool ok = run_command_loop([](bool* at_end) { return read_command_line(line, at_end); },
                               [&] { return run_command_line(&header, line); });
    destroy_avltree(&header);
    return ok;
}

}  // namespace

int main()
{
    return run_program(run_with_static_lines);
}
