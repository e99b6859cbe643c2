// util: small integer and array helpers.
#pragma once

int max_int(int a, int b);

/// The smallest power of two not below n; 1 for every n up to 1. Defined for
/// n up to 2^30.
int ceil_pow2(int n);

// These complete the module's offer; no part of the program calls them, only
// their tests.

int min_int(int a, int b);

/// Whether x lies in the half-open interval [begin, end) on a ring of modulus
/// values; the interval wraps past the ring's end when begin > end, and is
/// empty when begin == end. Computed in 64 bits, so no sum can overflow.
bool in_circular_range(int x, int begin, int end, int modulus);

/// base holds count elements of size bytes whose first count - 1 are sorted by
/// compare (negative, zero, positive); moves the last one back into place.
/// Stable: it ends after every element equal to it. Allocates nothing.
void insert_last_sorted(void* base, int count, int size, int (*compare)(const void*, const void*));
