/*
 * Words a status from 0xc0000000 up, negative in Windows' 32-bit long until cast, as an exception,
 * a lower one as an exit status.
 */
#include "program_end.h"

#include <cstdio>

std::string describe_own_end(const ProgramEnd& end)
{
    auto status = static_cast<unsigned long>(end.status);
    if (status < 0xc0000000)
        return "exited with status " + std::to_string(status);
    char code[16];
    snprintf(code, sizeof code, "0x%08lX", status);
    return std::string("ended by exception ") + code;
}
