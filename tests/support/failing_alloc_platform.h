// The allocator seam's platform part.
#pragma once

#include <cstddef>

// The linker's --wrap names: __real_X is the C library's X, __wrap_X
// replaces X in the code linked with the seam.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier)

/// The bytes the C library reserved for a block it allocated.
size_t usable_size(void* block);
