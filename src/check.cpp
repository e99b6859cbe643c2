#include "check.h"

#include <cstdio>
#include <cstdlib>

#include "compiler.h"
#include "output.h"

// abort skips the coverage runtime's dump at exit, so the report path writes
// the counts itself where that runtime is linked in.
extern "C" AVLTREE_WEAK void __gcov_dump();  // NOLINT(bugprone-reserved-identifier)

void report_failed_check(const char* expression, const char* module, int line)
{
    flush_output_before_abort();
    fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, module, line);
    if (__gcov_dump != nullptr)
        __gcov_dump();
    abort();
}
