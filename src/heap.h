// heap: fits the heap to the way the tree uses it. The tree's nodes, touched
// at random, fill the heap from its bottom up; where the platform can, the
// filled part is moved to huge pages, so that far fewer address translations
// miss. Nothing the program does depends on it.
#pragma once

/// Called between commands; cheap when there is nothing to do.
void tune_heap();
