/*
 * Turns names and usage errors into strings a tool can print, and writes a finished message to
 * standard error in pieces, without building a string.
 */
#include "tool_messages.h"

#include <cstdio>

std::string shown_name(std::string_view name)
{
    if (name == "-")
        return "standard input";
    constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    for (char c : name) {
        // Where char is signed, a byte such as 0xc3 is negative and would be taken for a control
        // byte; unsigned, UTF-8 passes through unchanged.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xf];
        }
    }
    return shown;
}

void write_tool_message(std::string_view tool, std::string_view message)
{
    fwrite(tool.data(), 1, tool.size(), stderr);
    fputs(": ", stderr);
    fwrite(message.data(), 1, message.size(), stderr);
    if (!message.ends_with('\n'))
        fputc('\n', stderr);
}

std::string usage_error_message(std::string_view tool, std::string_view what)
{
    return std::string(what) + "; try " + std::string(tool) + " --help";
}
