// avltree: keeps an AVL tree of 32-bit integers, driven by commands on
// standard input. Exit status 0 at the end of input; 1 after running out of
// memory or failing to read input (with the failure report on standard
// output), or when standard output could not be written (with a line on
// standard error); abnormal termination after a failed consistency check.
#include <cstdio>

#include "errors.h"
#include "shell.h"
#include "terminal.h"

namespace {
char input_buffer[1 << 16];
char output_buffer[1 << 16];
}  // namespace

int main()
{
    // At a terminal standard output stays line-buffered, so that each listing
    // shows as soon as its command is entered; into a file or a pipe it goes
    // in large blocks.
    if (!is_terminal(stdout))
        setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    if (!is_terminal(stdin))
        setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
    bool ok = do_things();
    // A report on an output that failed would be lost too.
    if (!ok && output_intact()) {
        fputs("Error!\n", stdout);
        print_error_messages();
    }
    bool written = close_output();
    return ok && written ? 0 : 1;
}
