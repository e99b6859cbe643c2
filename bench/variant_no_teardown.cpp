// variant_no_teardown: avltree without freeing the tree at exit. A benchmark
// variant, never shipped: the time it saves against avltree is what the
// teardown costs.
//
// What it takes away: destroy_avltree and the header's free at the end of
// the run; the process's exit hands the memory back instead.
// What stays: everything else, built from the shell's own functions. The
// loop below is do_things's, line for line, and main is avltree's own
// (src/main.cpp, built here with do_things named run_commands): the same
// input buffer, the output module, accept_command, execute_command,
// tune_heap and the failure report.
//
// Built with KEEP_TEARDOWN set it frees the tree as do_things does: that
// control, control_own_loop, differs from avltree only in where its loop is
// compiled, so that its time less avltree's is what building the loop here
// instead of in the shell moves by itself.
#include <cstdlib>

#include "avltree.h"
#include "errors.h"
#include "heap.h"
#include "names.h"
#include "output.h"
#include "shell.h"

// avltree's main calls this in place of do_things (see CMakeLists.txt).
bool run_commands()
{
    Name line;
    init_name(&line);
    bool ok = true;
    auto* header = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    if (header == nullptr) {
        add_error_message("do_things: malloc failed.\n");
        ok = false;
    } else {
        init_tnode(header);
        bool at_end = false;
        while (ok) {
            flush_output_before_waiting();
            ok = accept_command(&line, &at_end);
            if (!ok || at_end)
                break;
            ok = execute_command(header, get_buffer_of_name(&line));
            tune_heap();
            ok = ok && output_intact();
        }
    }
    release_name(&line);
#if KEEP_TEARDOWN
    if (header != nullptr) {
        destroy_avltree(header);
        free(header);
    }
#else
    // The header and the tree below it are left to the process's exit.
#endif
    return ok;
}
