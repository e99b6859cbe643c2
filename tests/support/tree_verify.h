// tree_verify: checks a tree more thoroughly than the listing does, and says
// what broke. Free of the test framework, so that the fuzzers use it too.
#pragma once

#include <string>
#include <vector>

#include "avltree.h"

/// Height of the subtree at node, or -1 with *why set, e.g. "node 7: stored
/// height 3, children imply 2". Checks parent links, stored heights, balance
/// and lo <= value <= hi (inclusive: equal values may sit on either side).
int check_subtree(const TreeNode* node, long lo, long hi, std::string* why);

/// "" for a well-formed tree, else what broke first. Also checks the root's
/// link to the header and the header's own fields, its rchild null or the
/// last node in order.
std::string verify_tree(const TreeNode* header);

std::vector<int> inorder_values(const TreeNode* header);
