// reference_boost_avl: the avltree command loop as one would write it over
// boost::intrusive::avl_multiset (see reference_loop.h), with one node from
// malloc per value. `list` draws the AVL tree's own shape in the same
// sideways format. A yardstick of the whole-process benchmark, not a product.
#include <boost/intrusive/avl_set.hpp>

#include <cstdlib>
#include <new>

#include "boost_avl_shape.h"
#include "reference_loop.h"

namespace {

struct Node : boost::intrusive::avl_set_base_hook<> {
    int value;
    explicit Node(int v) : value(v) { }
    friend bool operator<(const Node& a, const Node& b) { return a.value < b.value; }
};

using Tree = boost::intrusive::avl_multiset<Node>;

void free_node(Node* node)
{
    node->~Node();
    free(node);
}

}  // namespace

int main()
{
    Tree tree;
    bool ok = run_reference_loop(
        [&](int value) {
            void* block = malloc(sizeof(Node));
            if (block != nullptr)
                tree.insert(*new (block) Node(value));
            return block != nullptr;
        },
        [&](int value) {
            if (auto it = tree.find(Node(value)); it != tree.end())
                tree.erase_and_dispose(it, free_node);
        },
        [&] { print_avl_shape(tree); });
    tree.clear_and_dispose(free_node);
    return ok ? 0 : 1;
}
