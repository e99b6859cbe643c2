// boost_avl_shape: lists a boost::intrusive::avl_multiset's own tree in
// avltree's sideways format, with a printf per line.
#pragma once

#include <boost/intrusive/avl_set.hpp>

#include <cstdio>

#include "multiset_shape.h"

/// Node is the set's value type, with an int value.
template <class Set> void print_avl_shape(typename Set::node_traits::const_node_ptr node, int depth)
{
    using Traits = typename Set::node_traits;
    if (node == nullptr) {
        printf("%.*s$\n", depth, multiset_shape::tabs);
        return;
    }
    print_avl_shape<Set>(Traits::get_left(node), depth + 1);
    printf("%.*s%d\n", depth, multiset_shape::tabs, Set::value_traits::to_value_ptr(node)->value);
    print_avl_shape<Set>(Traits::get_right(node), depth + 1);
}

template <class Set> void print_avl_shape(const Set& set)
{
    print_avl_shape<Set>(set.empty() ? nullptr : set.root().pointed_node(), 0);
}
