// signal_guard: the signals that the code under test sends. On Linux the
// test program is linked with kill wrapped: every call is recorded, and one
// that could reach a process the test process did not start is refused,
// never made: 0 (its own group), -1 (every process), 1 (init), and any pid
// or group that is not a child of its own, not yet reaped (for a group, one
// that leads it).
#pragma once

#include <sys/types.h>

#include <vector>

struct SentSignal {
    pid_t target;  // as kill takes it: a process, or minus a group
    int signal;
    bool refused;
};

/// Whether signals are seen at all: not on Windows, where programs are
/// ended by handles of their own, never by a number.
bool signals_are_seen();

/// The signals sent since the last call, in order.
std::vector<SentSignal> take_sent_signals();
