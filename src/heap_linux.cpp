#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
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
// How far malloc moves the break beyond what it hands out, once the heap is
// tuned. A huge page is made as soon as the break passes its end: of its
// memory only the part handed out by then is copied, the rest the kernel
// fills with zeroes at once instead of a page at a time on first touch, and
// that rest, less than the lead, is all the memory tuning can add.
constexpr int break_lead = 1 << 20;
// Between two looks the part of the heap in use grows by a few tens of
// kilobytes at most.
constexpr unsigned commands_between_looks = 1024;

unsigned commands_since_look;
uintptr_t heap_start;
// The heap below this address is in huge pages.
uintptr_t tuned_end;
// Set once the kernel has refused a collapse: it would refuse every one.
bool refused;
bool break_leads;

// Makes huge pages of the heap's full ones that are not yet; false when the
// kernel refuses (one without MADV_COLLAPSE, or with huge pages off).
bool collapse_heap(uintptr_t top)
{
    if (heap_start == 0) {
        heap_start = top;
        tuned_end = (top + huge_page - 1) & ~(huge_page - 1);
    }
    if (top - heap_start < smallest_tuned_heap)
        return true;
    // malloc hands out the heap from the bottom up, so every huge page below
    // the break is in use up to the last break_lead bytes at most.
    uintptr_t end = top & ~(huge_page - 1);
    if (end <= tuned_end)
        return true;
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (madvise(reinterpret_cast<void*>(tuned_end), end - tuned_end, MADV_COLLAPSE) != 0)
        return false;
    // Memory above the break's old place is not touched until it is handed
    // out, so the lead adds nothing to a heap left in small pages.
    if (!break_leads)
        break_leads = mallopt(M_TOP_PAD, break_lead) != 0;
    tuned_end = end;
    return true;
}

}  // namespace

void tune_heap()
{
    if (refused || ++commands_since_look < commands_between_looks)
        return;
    commands_since_look = 0;
    // errno stays as the command before left it, for whoever reads it next.
    int saved_errno = errno;
    refused = !collapse_heap(reinterpret_cast<uintptr_t>(sbrk(0)));
    errno = saved_errno;
}
