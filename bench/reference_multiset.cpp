// reference_multiset: the avltree command loop as one would write it over
// std::multiset<int32_t> (see reference_loop.h). `list` draws the red-black
// tree's own shape in the same sideways format, so that its output is as
// large as avltree's. A yardstick of the whole-process benchmark, not a
// product.
#include <set>

#include "multiset_shape.h"
#include "reference_loop.h"

int main()
{
    std::multiset<int> tree;
    run_reference_loop(
        [&](int value) {
            tree.insert(value);
            return true;
        },
        [&](int value) {
            if (auto it = tree.find(value); it != tree.end())
                tree.erase(it);
        },
        [&] { print_multiset_shape(tree); });
    return 0;
}
