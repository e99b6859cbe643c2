// listing_dot: turns the listings that avltree's `list` writes back into
// trees and writes each as a Graphviz DOT graph.
//
// A listing is an in-order walk drawn sideways: the subtree at depth d is
// either the line of d tabs and "$", or its left subtree at depth d + 1, the
// line of d tabs and its value, and its right subtree at depth d + 1. So the
// lines, with their depths, give back the tree exactly. Several listings in a
// row give several graphs, digraph tree_1, tree_2 and so on, in order.
#pragma once

#include <iosfwd>
#include <string>

/// Reads listings from in until its end and, when every line belongs to a
/// well-formed listing, writes their graphs to out and returns true. Otherwise
/// writes nothing, sets *error to "line N: what is wrong" and returns false.
bool convert_listings_to_dot(std::istream& in, std::ostream& out, std::string* error);
