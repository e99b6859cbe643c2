/*
 * Words a signalled end with the signal's number and strsignal's text, any other kind as an exit
 * status.
 */
#include "program_end.h"

#include <cstring>

std::string describe_own_end(const ProgramEnd& end)
{
    if (end.kind == ProgramEnd::Kind::signalled)
        return "was ended by signal " + std::to_string(end.status) + " (" + strsignal(static_cast<int>(end.status)) +
            ")";
    return "exited with status " + std::to_string(end.status);
}
