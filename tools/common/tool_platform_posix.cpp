/*
 * Streams need no switching here, and no argument counts as special.
 */
#include "tool_platform.h"

void read_stream_as_bytes(FILE*)
{
}

bool is_platform_help_switch(std::string_view)
{
    return false;
}
