// avltree: keeps an AVL tree of 32-bit integers, driven by commands on
// standard input. Exit status 0 at the end of input; 1 after running out of
// memory or failing to read input (with the failure report on standard
// output), or when standard output could not be written (with a line on
// standard error); abnormal termination after a failed consistency check.
#include "errors.h"
#include "input.h"
#include "output.h"
#include "shell.h"

int main()
{
    open_input();
    open_output();
    bool ok = do_things();
    // A report on an output that failed would be lost too.
    if (!ok && output_intact()) {
        write_output_string("Error!\n");
        print_error_messages();
    }
    bool written = close_output();
    return ok && written ? 0 : 1;
}
