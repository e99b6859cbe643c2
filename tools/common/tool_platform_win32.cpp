/*
 * Puts the stream's descriptor in binary mode and matches "/?" exactly.
 */
#include "tool_platform.h"

#include <fcntl.h>
#include <io.h>

void read_stream_as_bytes(FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

bool is_platform_help_switch(std::string_view argument)
{
    return argument == "/?";
}
