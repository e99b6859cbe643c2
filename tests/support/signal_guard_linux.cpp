// The test program's kill, wrapped (the link's --wrap=kill): each call is
// recorded, and one that would reach a process that is not a child of this
// one is refused, never made.
#include "signal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

extern "C" int __real_kill(pid_t pid, int signal);

namespace {

std::vector<SentSignal>& sent()
{
    static std::vector<SentSignal> signals;
    return signals;
}

// Whether process pid is a child of this process, not yet reaped, and when
// group is true whether it also leads its process group.
bool is_own_child(pid_t pid, bool group)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid pgrp ...", where the name may hold anything.
    size_t name_end = text.rfind(')');
    if (name_end == std::string::npos)
        return false;
    std::istringstream fields(text.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0, process_group = 0;
    fields >> state >> parent >> process_group;
    return fields && parent == getpid() && (!group || process_group == pid);
}

}  // namespace

extern "C" int __wrap_kill(pid_t pid, int signal)
{
    bool own = pid < -1 ? is_own_child(-pid, true) : pid > 1 && is_own_child(pid, false);
    sent().push_back({pid, signal, !own});
    if (!own) {
        errno = EPERM;
        return -1;
    }
    return __real_kill(pid, signal);
}

bool signals_are_seen()
{
    return true;
}

std::vector<SentSignal> take_sent_signals()
{
    std::vector<SentSignal> signals;
    signals.swap(sent());
    return signals;
}
