#include "diff_platform.h"

// WebAssembly runs no program of its own: the libraries that read, compare
// and report link there, and avltree-diff itself starts nothing.
namespace {

constexpr char no_programs[] = "WebAssembly starts no programs";

}  // namespace

bool find_avltree_beside_this_program(std::string*, std::string* why)
{
    *why = no_programs;
    return false;
}

void run_programs(std::vector<ProgramRun>& runs, ProgramOutputSink&, double)
{
    for (ProgramRun& run : runs)
        run.end = {ProgramEnd::Kind::not_started, 0, no_programs};
}
