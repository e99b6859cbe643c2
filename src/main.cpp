// avltree: keeps an AVL tree of 32-bit integers, driven by commands on
// standard input. Exit status 0 at the end of input, 1 after running out of
// memory (with the failure report on standard output), abnormal termination
// after a failed consistency check.
#include <cstdio>

#include "errors.h"
#include "shell.h"

int main()
{
    if (do_things())
        return 0;
    fputs("Error!\n", stdout);
    print_error_messages();
    return 1;
}
