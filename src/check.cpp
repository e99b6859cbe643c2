#include "check.h"

#include <cstdio>
#include <cstdlib>

#ifdef AVLTREE_COVERAGE
// abort skips the coverage runtime's dump at exit, so the report path
// writes the counts itself.
extern "C" void __gcov_dump();
#endif

void report_failed_check(const char* expression, const char* module, int line)
{
    fflush(stdout);
    fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, module, line);
#ifdef AVLTREE_COVERAGE
    __gcov_dump();
#endif
    abort();
}
