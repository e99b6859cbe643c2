// tree_check: building, verifying and listing trees in tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "avltree.h"

struct TreeDeleter {
    void operator()(TreeNode* header) const;
};
/// A header and its tree, freed together.
using TreePtr = std::unique_ptr<TreeNode, TreeDeleter>;

/// An empty tree.
TreePtr make_tree();

/// A tree made by inserting values in order.
TreePtr build_tree(std::initializer_list<int> values);

/// A node for hand-built trees, with the given value and stored height and
/// children linked both ways; height 0 asks for the height the children imply.
TreeNode* make_tnode(int value, TreeNode* lchild = nullptr, TreeNode* rchild = nullptr, int height = 0);

/// A tree whose root is root.
TreePtr adopt_tree(TreeNode* root);

/// Height of the subtree at node, or -1 with *why set, e.g. "node 7: stored
/// height 3, children imply 2". Checks parent links, stored heights, balance
/// and lo <= value <= hi (inclusive: equal values may sit on either side).
int check_subtree(const TreeNode* node, long lo, long hi, std::string* why);

/// "" for a well-formed tree, else what broke first. Also checks the root's
/// link to the header and the header's own fields.
std::string verify_tree(const TreeNode* header);

std::vector<int> inorder_values(const TreeNode* header);

/// What print_avltree writes for this tree.
std::string list_tree(TreeNode* header);

/// The values of a listing's node lines, in order (the "$" lines left out).
std::vector<int> values_in_listing(const std::string& listing);
