// tool_platform: what avltree-dot and avltree-diff do differently on each
// platform: how a file is read as bytes, and the platform's own help switch.
#pragma once

#include <cstdio>
#include <string_view>

/// Makes stream give its bytes as they are. On Windows that is binary mode,
/// in which neither a CRLF ending nor a 0x1A byte is changed or taken as the
/// end of the input; elsewhere streams always do.
void read_stream_as_bytes(FILE* stream);

/// True for an argument that asks for the help in the platform's own way:
/// "/?" on Windows. Elsewhere there is none, and "/?" is a file name.
bool is_platform_help_switch(std::string_view argument);
