// avltree: keeps an AVL tree of 32-bit integers, driven by commands on
// standard input. Exit status 0 at the end of input; 1 after running out of
// memory or failing to read input (with the failure report on standard
// output), or when standard output could not be written (with a line on
// standard error); abnormal termination after a failed consistency check.
#include <cstdio>

#include "errors.h"
#include "output.h"
#include "output_format.h"
#include "shell.h"
#include "terminal.h"

namespace {
char input_buffer[1 << 16];
}  // namespace

int main()
{
    open_output();
    // A read from a terminal returns a line at most; from a file or a pipe
    // the commands come in large blocks.
    if (!is_terminal(stdin))
        setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
    bool ok = do_things();
    // A report on an output that failed would be lost too.
    if (!ok && output_intact()) {
        write_output_string(failure_report_start);
        write_output("\n", 1);
        print_error_messages();
    }
    bool written = close_output();
    return ok && written ? 0 : 1;
}
