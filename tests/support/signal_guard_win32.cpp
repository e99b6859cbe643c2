/*
 * Keeps no record: signals count as unseen, and the list is empty.
 */
#include "signal_guard.h"

bool signals_are_seen()
{
    return false;
}

std::vector<SentSignal> take_sent_signals()
{
    return {};
}
