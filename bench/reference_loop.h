// reference_loop: the avltree command loop as one would write it over a
// standard container: fgets, a split at whitespace with strtok, atol, and
// strcmp on the command word. The reference programs of the whole-process
// benchmark run it with their own tree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

/// Reads commands from standard input until its end; insert and erase take
/// the value, list writes the tree. False when insert fails.
template <class Insert, class Erase, class List> bool run_reference_loop(Insert insert, Erase erase, List list)
{
    char line[1024];
    const char* spaces = " \t\n\v\f\r";
    while (fgets(line, sizeof line, stdin) != nullptr) {
        char* command = strtok(line, spaces);
        if (command == nullptr)
            continue;
        char* argument = strtok(nullptr, spaces);
        int value = argument != nullptr ? static_cast<int>(atol(argument)) : 0;
        if (strcmp(command, "list") == 0) {
            list();
        } else if (strcmp(command, "insert") == 0) {
            if (!insert(value))
                return false;
        } else if (strcmp(command, "delete") == 0) {
            erase(value);
        } else {
            printf("%s: not a command.\n", command);
        }
    }
    return true;
}
