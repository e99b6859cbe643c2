#include "failing_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "failing_alloc_platform.h"

// NOLINTBEGIN(bugprone-reserved-identifier)

namespace {

long seen;
long fail_at;
bool fail_from_on;
long outstanding;
long bytes;
long peak;
// The bytes asked for by the first allocations, for the report.
size_t sizes[4096];
long sizes_kept;

void count_block(void* block, int sign)
{
    if (block == nullptr)
        return;
    outstanding += sign;
    bytes += sign * static_cast<long>(usable_size(block));
    if (bytes > peak)
        peak = bytes;
}

bool next_allocation_fails(size_t size)
{
    ++seen;
    if (sizes_kept < static_cast<long>(std::size(sizes)))
        sizes[sizes_kept++] = size;
    return fail_at != 0 && (seen == fail_at || (fail_from_on && seen > fail_at));
}

// The counts start here: blocks the C runtime allocated while starting up
// (on Windows, the copy of the arguments) are not the program's.
__attribute__((constructor)) void arm_from_environment()
{
    outstanding = 0;
    bytes = 0;
    peak = 0;
    if (const char* n = getenv("AVLTREE_FAIL_AT"))
        fail_allocation_at(atol(n), getenv("AVLTREE_FAIL_FROM_ON") != nullptr);
}

// Runs once main has returned. Whatever allocates after it (the coverage
// runtime's own dump, say) is not the program's and never fails.
__attribute__((destructor)) void report_allocations()
{
    if (getenv("AVLTREE_FAIL_AT") != nullptr) {
        fprintf(stderr, "allocations %ld outstanding %ld peak %ld", seen, outstanding, peak);
        if (getenv("AVLTREE_ALLOCATION_SIZES") != nullptr) {
            fprintf(stderr, " sizes");
            for (long i = 0; i < sizes_kept; ++i)
                fprintf(stderr, " %zu", sizes[i]);
        }
        fprintf(stderr, "\n");
    }
    fail_at = 0;
}

}  // namespace

void fail_allocation_at(long n, bool from_on)
{
    seen = 0;
    sizes_kept = 0;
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

// Memory the allocator hands out is filled with this byte first, so that
// code reading bytes it never wrote fails the same way on every run instead
// of passing where fresh memory happens to be zero.
constexpr unsigned char fresh_memory = 0xa5;

extern "C" {

void* __wrap_malloc(size_t size)
{
    if (next_allocation_fails(size))
        return nullptr;
    void* block = __real_malloc(size);
    if (block != nullptr)
        memset(block, fresh_memory, size);
    count_block(block, 1);
    return block;
}

void* __wrap_realloc(void* block, size_t size)
{
    if (next_allocation_fails(size))
        return nullptr;
    // The old block's size must be read before realloc may free it.
    long old_size = block != nullptr ? static_cast<long>(usable_size(block)) : 0;
    void* moved = __real_realloc(block, size);
    if (moved == nullptr)
        return nullptr;
    if (block != nullptr) {
        bytes -= old_size;
        --outstanding;
    }
    if (size > static_cast<size_t>(old_size))
        memset(static_cast<unsigned char*>(moved) + old_size, fresh_memory, size - static_cast<size_t>(old_size));
    count_block(moved, 1);
    return moved;
}

void __wrap_free(void* block)
{
    count_block(block, -1);
    __real_free(block);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
