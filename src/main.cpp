// avltree: keeps an AVL tree of 32-bit integers, driven by commands on
// standard input. Exit status 0 at the end of input; 1 after running out of
// memory or failing to read input (with the failure report on standard
// output), or when standard output could not be written (with a line on
// standard error); abnormal termination after a failed consistency check.
#include "shell.h"

int main()
{
    return run_program(do_things);
}
