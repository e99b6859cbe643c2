/*
 * Starts a program by posix_spawn, with no PATH search.
 */
#include <spawn.h>
#include <unistd.h>

#include "stand_in_platform.h"

bool start_beside(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    // posix_spawn finds the end of argv by this null.
    argv.push_back(nullptr);
    pid_t pid;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}
