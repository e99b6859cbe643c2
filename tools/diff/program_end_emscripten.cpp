/*
 * Words every end as an exit status, without looking at its kind.
 */
#include "program_end.h"

std::string describe_own_end(const ProgramEnd& end)
{
    return "exited with status " + std::to_string(end.status);
}
