/*
 * Measures blocks with malloc_usable_size, which can exceed the bytes asked for.
 */
#include <malloc.h>

#include "failing_alloc_platform.h"

size_t usable_size(void* block)
{
    return malloc_usable_size(block);
}
