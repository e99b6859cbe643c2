#include "check.h"

#include <cstdio>
#include <cstdlib>

void report_failed_check(const char* expression, const char* module, int line)
{
    fflush(stdout);
    fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, module, line);
    abort();
}
