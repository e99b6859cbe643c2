// stand_in_platform: how the stand-in starts another program beside itself,
// one source file per platform.
#pragma once

#include <string>
#include <vector>

/// Starts command (a program's path, then its arguments) with this
/// program's standard streams, without waiting for it; false when it can't.
bool start_beside(const std::vector<std::string>& command);
