// Fuzz target: the input's first two bytes choose an allocation to fail, the
// rest are command lines, each read into a line Name and run as the shell
// does. The failure must record the message of the function that allocates,
// leave the tree exactly as it was before that command, and, once the tree
// and the Name are freed, leave no block behind.
#include "allocation_model.h"
#include "errors.h"
#include "failing_alloc.h"
#include "fuzz_support.h"
#include "shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    long fail_at = 1 + (data[0] | data[1] << 8) % 512;
    std::vector<std::string> lines = cut_into_command_lines(data + 2, size - 2);

    long baseline = blocks_outstanding();
    clear_error_messages();
    TreeNode header;
    init_tnode(&header);
    std::multiset<int> model;
    Name line;
    init_name(&line);
    fail_allocation_at(fail_at);
    bool failed = false;
    for (const std::string& text : lines) {
        std::string before = snapshot_tree(&header);
        long seen_before = allocations_seen();
        reset_name(&line);
        bool ok = append_string_to_name(&line, text.c_str()) && execute_command(&header, get_buffer_of_name(&line));
        if (!ok) {
            require(allocations_seen() == fail_at, "a command failed without the armed allocation");
            require(snapshot_tree(&header) == before, "a failed command changed the tree");
            std::vector<Allocation> allocations = allocations_of_line(text);
            auto failed_one = static_cast<size_t>(fail_at - seen_before - 1);
            require(failed_one < allocations.size() && get_error_messages() == allocations[failed_one].message,
                    "wrong failure message");
            failed = true;
            break;
        }
        apply_to_model(text, &model);
        require_tree_matches(&header, model);
    }
    require(failed == (allocations_seen() >= fail_at), "the armed allocation failed silently");
    fail_allocation_at(0);
    release_name(&line);
    destroy_avltree(&header);
    require(blocks_outstanding() == baseline, "blocks left after cleanup");
    clear_error_messages();
    return 0;
}
