// tool_messages: what avltree-dot and avltree-diff write on standard error. A
// message is a line, or a report of several, headed by the tool's name; a name
// from the command line shows in it with its control bytes escaped, so that it
// can neither break the message's lines nor steer a terminal.
#pragma once

#include <string>
#include <string_view>

/// How a name (a file's, a program's) shows in a message: "standard input"
/// for "-", and each control byte as a C escape: \n, \t, or \x and two hex
/// digits.
std::string shown_name(std::string_view name);

/// Writes message on standard error, headed by the tool's name and ": ", with
/// a newline after it unless it ends in one. It allocates nothing, so that it
/// can say that memory ran out.
void write_tool_message(std::string_view tool, std::string_view message);

/// The message of a usage error: what is wrong, and where the help is.
std::string usage_error_message(std::string_view tool, std::string_view what);

/// The exit status of a usage error.
inline constexpr int usage_error_status = 2;
