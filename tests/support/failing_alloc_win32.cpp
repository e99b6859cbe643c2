#include <malloc.h>

#include <new>

#include "failing_alloc_platform.h"

size_t usable_size(void* block)
{
    return _msize(block);
}

// The C++ runtime is linked statically here, so its operator new would go
// through the seam too, and an armed failure would hit the test framework's
// own strings. The C++ allocations bypass it.
void* operator new(size_t size)
{
    if (void* block = __real_malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    __real_free(block);
}

void operator delete[](void* block) noexcept
{
    __real_free(block);
}

void operator delete(void* block, size_t) noexcept
{
    __real_free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    __real_free(block);
}
