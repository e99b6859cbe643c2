#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "heap.h"

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // since Linux 6.1
#endif

namespace {

constexpr uintptr_t huge_page = uintptr_t{2} << 20;
// A heap this small fits the translation caches in small pages, and a tree
// that never outgrows it is not worth the copying.
constexpr uintptr_t smallest_tuned_heap = 4 * huge_page;
// The break moves by a few hundred kilobytes at most between two looks.
constexpr unsigned commands_between_looks = 4096;

unsigned commands_since_look;
uintptr_t heap_start;
// The heap below this address is in huge pages, or was refused them.
uintptr_t tuned_end;

}  // namespace

void tune_heap()
{
    if (++commands_since_look < commands_between_looks)
        return;
    commands_since_look = 0;
    auto top = reinterpret_cast<uintptr_t>(sbrk(0));
    if (heap_start == 0) {
        heap_start = top;
        tuned_end = (top + huge_page - 1) & ~(huge_page - 1);
    }
    // malloc hands out the heap from the bottom up, so everything more than
    // a huge page below the break is in use: moving it to huge pages, which
    // copies it, adds no memory. A kernel without MADV_COLLAPSE refuses,
    // and the heap stays as it is.
    if (top - heap_start < smallest_tuned_heap || top < tuned_end + 2 * huge_page)
        return;
    uintptr_t end = (top - huge_page) & ~(huge_page - 1);
    madvise(reinterpret_cast<void*>(tuned_end), end - tuned_end, MADV_COLLAPSE);  // NOLINT(performance-no-int-to-ptr)
    tuned_end = end;
}
