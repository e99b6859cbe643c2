/*
 * Asks isatty about the descriptor that lies beneath the stream.
 */
#include "terminal.h"

#include <unistd.h>

bool is_terminal(FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}
