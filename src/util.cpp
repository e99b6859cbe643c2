/*
 * Offers integer helpers, and a sort step that swaps an array's last element down past its greater
 * neighbours.
 */
#include "util.h"

#include <cstdint>
#include <cstring>

int max_int(int a, int b)
{
    return a < b ? b : a;
}

int min_int(int a, int b)
{
    return b > a ? a : b;
}

int ceil_pow2(int n)
{
    int result = 1;
    // For n = 5 the result goes 1, 2, 4, 8.
    while (result < n)
        result *= 2;
    return result;
}

bool in_circular_range(int x, int begin, int end, int modulus)
{
    int64_t wide_x = x;
    int64_t wide_end = end;
    // A wrapping interval is unrolled past the ring's end, and x with it: with begin 6, end 2 and
    // modulus 8, the end becomes 10 and x = 1 becomes 9, which lies inside.
    if (begin > end)
        wide_end += modulus;
    if (begin > x)
        wide_x += modulus;
    return begin <= wide_x && wide_x < wide_end;
}

namespace {

// Exchanges two non-overlapping areas of size bytes through a stack buffer,
// one buffer's worth at a time.
void swap_bytes(unsigned char* a, unsigned char* b, int size)
{
    unsigned char temporary[256];
    while (size > 0) {
        size_t piece = size < static_cast<int>(sizeof temporary) ? static_cast<size_t>(size) : sizeof temporary;
        memcpy(temporary, b, piece);
        memcpy(b, a, piece);
        memcpy(a, temporary, piece);
        a += piece;
        b += piece;
        size -= static_cast<int>(piece);
    }
}

}  // namespace

void insert_last_sorted(void* base, int count, int size, int (*compare)(const void*, const void*))
{
    auto* bytes = static_cast<unsigned char*>(base);
    for (int i = count - 1; i > 0; --i) {
        unsigned char* previous = bytes + static_cast<size_t>(i - 1) * static_cast<size_t>(size);
        unsigned char* current = previous + size;
        // A tie stops the walk too, so the element stays behind its equals.
        if (compare(previous, current) <= 0)
            break;
        swap_bytes(current, previous, size);
    }
}
