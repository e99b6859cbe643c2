// failing_alloc: a test-only allocator seam. Binaries linked with
// -Wl,--wrap=malloc,--wrap=realloc,--wrap=free route the program's own calls
// (not the C library's, nor the test framework's shared libraries') through
// it, so a test can make the n-th of them fail and count the blocks left.
//
// A program linked with it reads AVLTREE_FAIL_AT=n (and AVLTREE_FAIL_FROM_ON=1
// to fail every allocation from the n-th on; 0 fails none) at start-up, and
// writes "allocations <a> outstanding <b> peak <c>\n" to standard error when
// it exits: allocations attempted, blocks left, and the most bytes held at
// once. With AVLTREE_ALLOCATION_SIZES set too, the line ends instead in
// " sizes" and the bytes each allocation asked for, in their order (of the
// first 4096 allocations).
#pragma once

/// Makes the n-th allocation from now fail (counting from 1), or, with
/// from_on, that one and every later one. n = 0 disarms.
void fail_allocation_at(long n, bool from_on = false);

/// Allocations attempted since the last fail_allocation_at.
long allocations_seen();

/// Blocks allocated through the seam and not yet freed through it.
long blocks_outstanding();
