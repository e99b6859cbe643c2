#include "failing_alloc.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace {

long seen;
long fail_at;
bool fail_from_on;
long outstanding;

bool next_allocation_fails()
{
    ++seen;
    return fail_at != 0 && (seen == fail_at || (fail_from_on && seen > fail_at));
}

__attribute__((constructor)) void arm_from_environment()
{
    if (const char* n = getenv("AVLTREE_FAIL_AT"))
        fail_allocation_at(atol(n), getenv("AVLTREE_FAIL_FROM_ON") != nullptr);
}

__attribute__((destructor)) void report_allocations()
{
    if (getenv("AVLTREE_FAIL_AT") != nullptr)
        fprintf(stderr, "allocations %ld outstanding %ld\n", seen, outstanding);
}

}  // namespace

void fail_allocation_at(long n, bool from_on)
{
    seen = 0;
    fail_at = n;
    fail_from_on = from_on;
}

long allocations_seen()
{
    return seen;
}

long blocks_outstanding()
{
    return outstanding;
}

extern "C" {

void* __wrap_malloc(size_t size)
{
    if (next_allocation_fails())
        return nullptr;
    void* block = __real_malloc(size);
    if (block != nullptr)
        ++outstanding;
    return block;
}

void* __wrap_realloc(void* block, size_t size)
{
    if (next_allocation_fails())
        return nullptr;
    void* moved = __real_realloc(block, size);
    if (moved != nullptr && block == nullptr)
        ++outstanding;
    return moved;
}

void __wrap_free(void* block)
{
    if (block != nullptr)
        --outstanding;
    __real_free(block);
}

}  // extern "C"
