// multiset_shape: lists a std::multiset<int>'s own red-black tree in
// avltree's sideways format, with a printf per line, the way a user of the
// standard container would write it. libstdc++ only.
#pragma once

#include <cstdio>
#include <set>

namespace multiset_shape {

inline const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
                           "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

inline void print_node(const std::_Rb_tree_node_base* node, int depth)
{
    if (node == nullptr) {
        printf("%.*s$\n", depth, tabs);
        return;
    }
    print_node(node->_M_left, depth + 1);
    printf("%.*s%d\n", depth, tabs, *static_cast<const std::_Rb_tree_node<int>*>(node)->_M_valptr());
    print_node(node->_M_right, depth + 1);
}

}  // namespace multiset_shape

/// libstdc++ keeps the root as the parent of the header node, end().
inline void print_multiset_shape(const std::multiset<int>& set)
{
    multiset_shape::print_node(set.end()._M_node->_M_parent, 0);
}
