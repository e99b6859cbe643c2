// arena_nodes: the allocator seam of variant_arena_nodes, a benchmark
// variant that is never shipped. Linked with -Wl,--wrap=malloc,--wrap=free,
// --wrap=realloc, it stands between the program and the C library's
// allocator: requests of exactly a node's size come from an arena of 32-byte
// slots, everything else goes on to the C library as it came.
//
// What it takes away: malloc's code per node and its 16 bytes of chunk
// overhead (a node takes a 48-byte chunk from malloc, a 32-byte slot here),
// so that more nodes share each cache line and page. The private copy of a
// line of 16 to 31 bytes is a request of that size too, and comes from the
// arena as well: on such lines malloc's code for the copy goes with it.
// What stays: the program itself (avltree's own main and modules), its
// allocations in their order, and huge pages under the nodes: the heap
// tuning only looks at malloc's heap, which the nodes have left, so the
// arena is 2 MiB-aligned and asks for them itself with MADV_HUGEPAGE. They
// come a little sooner than the tuning makes them (at the first fault of
// each 2 MiB, where the tuning waits for 8 MiB of heap and looks every 1,024
// commands), and are made at a fault instead of by collapse.
//
// A slot has no header. Freed slots go on a list of their own and are
// handed out again, newest first, before the arena grows, so a churning
// tree stays within the slots it has used. When the arena is full or can't
// be mapped, node requests go to malloc too; free tells the two apart by
// address.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avltree.h"

// The names the linker's --wrap gives the C library's functions and their
// stand-ins.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __real_malloc(size_t size);
void __real_free(void* block);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size);
void __wrap_free(void* block);
void* __wrap_realloc(void* block, size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr size_t slot_size = sizeof(TreeNode);
static_assert(slot_size == 32, "a node fills a 32-byte slot");
constexpr uintptr_t huge_page = uintptr_t{2} << 20;
// Address space only: pages are touched as slots are handed out. 2^25
// slots, more than the largest benchmark's 10^7 values.
constexpr uintptr_t arena_size = uintptr_t{1} << 30;

struct FreeSlot {
    FreeSlot* next;
};

bool opened;
uintptr_t arena_begin;
uintptr_t arena_next;
uintptr_t arena_end;
FreeSlot* free_slots;

void open_arena()
{
    opened = true;
    void* mapped = mmap(nullptr, arena_size + huge_page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(mapped) + huge_page - 1) & ~(huge_page - 1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    madvise(reinterpret_cast<void*>(begin), arena_size, MADV_HUGEPAGE);
    arena_begin = begin;
    arena_next = begin;
    arena_end = begin + arena_size;
}

bool in_arena(const void* block)
{
    auto address = reinterpret_cast<uintptr_t>(block);
    return address >= arena_begin && address < arena_end;
}

void* take_slot()
{
    if (free_slots != nullptr) {
        FreeSlot* slot = free_slots;
        free_slots = slot->next;
        return slot;
    }
    if (!opened)
        open_arena();
    if (arena_next == arena_end)
        return nullptr;
    uintptr_t slot = arena_next;
    arena_next += slot_size;
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<void*>(slot);
}

}  // namespace

void* __wrap_malloc(size_t size)
{
    if (size == slot_size) {
        if (void* slot = take_slot())
            return slot;
    }
    return __real_malloc(size);
}

void __wrap_free(void* block)
{
    if (!in_arena(block)) {
        __real_free(block);
        return;
    }
    auto* slot = static_cast<FreeSlot*>(block);
    slot->next = free_slots;
    free_slots = slot;
}

void* __wrap_realloc(void* block, size_t size)
{
    if (!in_arena(block))
        return __real_realloc(block, size);
    void* moved = __wrap_malloc(size);
    if (moved != nullptr) {
        memcpy(moved, block, size < slot_size ? size : slot_size);
        __wrap_free(block);
    }
    return moved;
}
