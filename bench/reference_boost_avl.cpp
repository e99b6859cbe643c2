// reference_boost_avl: the avltree command loop as one would write it over
// boost::intrusive::avl_multiset, with one node from malloc per value:
// fgets, a split at whitespace, atol, and a printf per listing line. `list`
// draws the AVL tree's own shape in the same sideways format. It is a
// yardstick of the whole-process benchmark, not a product.
#include <boost/intrusive/avl_set.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "multiset_shape.h"

namespace {

struct Node : boost::intrusive::avl_set_base_hook<> {
    int value;
    explicit Node(int v) : value(v) { }
    friend bool operator<(const Node& a, const Node& b) { return a.value < b.value; }
};

using Tree = boost::intrusive::avl_multiset<Node>;
using Traits = Tree::node_traits;

void free_node(Node* node)
{
    node->~Node();
    free(node);
}

void print_node(Traits::const_node_ptr node, int depth)
{
    if (node == nullptr) {
        printf("%.*s$\n", depth, multiset_shape::tabs);
        return;
    }
    print_node(Traits::get_left(node), depth + 1);
    printf("%.*s%d\n", depth, multiset_shape::tabs, Tree::value_traits::to_value_ptr(node)->value);
    print_node(Traits::get_right(node), depth + 1);
}

}  // namespace

int main()
{
    Tree tree;
    char line[1024];
    const char* spaces = " \t\n\v\f\r";
    while (fgets(line, sizeof line, stdin) != nullptr) {
        char* command = strtok(line, spaces);
        if (command == nullptr)
            continue;
        char* argument = strtok(nullptr, spaces);
        int value = argument != nullptr ? static_cast<int>(atol(argument)) : 0;
        if (strcmp(command, "list") == 0) {
            print_node(tree.empty() ? nullptr : tree.root().pointed_node(), 0);
        } else if (strcmp(command, "insert") == 0) {
            void* block = malloc(sizeof(Node));
            if (block == nullptr)
                return 1;
            tree.insert(*new (block) Node(value));
        } else if (strcmp(command, "delete") == 0) {
            if (auto it = tree.find(Node(value)); it != tree.end())
                tree.erase_and_dispose(it, free_node);
        } else {
            printf("%s: not a command.\n", command);
        }
    }
    tree.clear_and_dispose(free_node);
    return 0;
}
