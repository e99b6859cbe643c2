#include "heap.h"

// Elsewhere the heap stays as the C library keeps it.
void tune_heap()
{
}
