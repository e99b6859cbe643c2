// command_line_win32: the command line that CreateProcess is given, made from
// a program's words so that the C runtime's parser in the program reads the
// same words back. Used by avltree-diff's platform layer and by the tests'
// program runner.
#pragma once

#include <string>
#include <vector>

/// The words joined by blanks, each quoted when it must be (it is empty, or
/// holds a blank or a quote), with the backslashes before a quote doubled.
std::string windows_command_line(const std::vector<std::string>& words);
