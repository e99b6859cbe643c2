// terminal: whether a standard stream is connected to a terminal (on
// Windows, a console) rather than to a file, a pipe or a device.
#pragma once

#include <cstdio>

bool is_terminal(FILE* stream);
