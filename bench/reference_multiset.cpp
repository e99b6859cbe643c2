// reference_multiset: the avltree command loop as one would write it over
// std::multiset<int32_t>: fgets, a split at whitespace, atol, and a printf
// per listing line. `list` draws the red-black tree's own shape in the same
// sideways format, so that its output is as large as avltree's. It is the
// yardstick of the whole-process benchmark, not a product.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "multiset_shape.h"

int main()
{
    std::multiset<int> tree;
    char line[1024];
    const char* spaces = " \t\n\v\f\r";
    while (fgets(line, sizeof line, stdin) != nullptr) {
        char* command = strtok(line, spaces);
        if (command == nullptr)
            continue;
        char* argument = strtok(nullptr, spaces);
        int value = argument != nullptr ? static_cast<int>(atol(argument)) : 0;
        if (strcmp(command, "list") == 0) {
            print_multiset_shape(tree);
        } else if (strcmp(command, "insert") == 0) {
            tree.insert(value);
        } else if (strcmp(command, "delete") == 0) {
            if (auto it = tree.find(value); it != tree.end())
                tree.erase(it);
        } else {
            printf("%s: not a command.\n", command);
        }
    }
    return 0;
}
