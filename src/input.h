// input: whether reading standard input now would wait.
#pragma once

/// True when the next read of standard input would wait for its writer:
/// the C library holds none of it, and the system has none ready. False
/// for a file, which never waits, and at the end of the input.
bool input_would_wait();
