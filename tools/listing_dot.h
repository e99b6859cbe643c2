// listing_dot: turns what avltree writes back into trees and writes each
// listed tree as a Graphviz DOT graph.
//
// A listing is an in-order walk drawn sideways: the subtree at depth d is
// either the line of d tabs and "$", or its left subtree at depth d + 1, the
// line of d tabs and its value, and its right subtree at depth d + 1. So the
// lines, with their depths, give back the tree exactly. Between listings the
// program's other output is passed over: its answers to unknown words
// ("<word>: not a command."), its failure report ("Error!", the messages and
// an empty line), and empty lines. A CR before a line's end is ignored.
//
// In each graph a node's left child stands left of it and its right child
// right of it: an invisible node under every parent keeps the two sides
// apart, so a lone child shows its side. Empty subtrees are not drawn.
#pragma once

#include <iosfwd>
#include <string>

/// Reads in until its end and appends a graph for every listing in it to
/// out, named digraph tree_N, where N counts on from *graph_count, which is
/// updated. False, with *error set to "LINE: what is wrong" and nothing
/// appended, when a line is neither a listing's nor any other the program
/// writes, or a listing stops before its tree is complete.
bool convert_listings_to_dot(std::istream& in, std::string* out, int* graph_count, std::string* error);
