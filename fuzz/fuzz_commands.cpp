// Fuzz target: the input as command lines, run one by one on one tree. After
// every command the tree must be well-formed and hold what a std::multiset
// given the same commands holds.
#include "fuzz_support.h"
#include "shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TreeNode header;
    init_tnode(&header);
    std::multiset<int> model;
    for (const std::string& text : cut_into_command_lines(data, size)) {
        require(execute_command(&header, text.c_str()), "a command failed, yet memory did not run out");
        apply_to_model(text, &model);
        require_tree_matches(&header, model);
    }
    destroy_avltree(&header);
    return 0;
}
