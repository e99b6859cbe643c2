// tree_check: building, verifying and listing trees in tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "avltree.h"
#include "tree_verify.h"

struct TreeDeleter {
    void operator()(TreeNode* header) const;
};
/// A header and its tree, freed together.
using TreePtr = std::unique_ptr<TreeNode, TreeDeleter>;

/// An empty tree.
TreePtr make_tree();

/// A tree made by inserting values in order.
TreePtr build_tree(std::span<const int> values);
TreePtr build_tree(std::initializer_list<int> values);

/// A node for hand-built trees, with children linked both ways and the
/// height they imply.
TreeNode* make_tnode(int value, TreeNode* lchild = nullptr, TreeNode* rchild = nullptr);

/// A tree whose root is root.
TreePtr adopt_tree(TreeNode* root);

/// What print_avltree writes for this tree.
std::string list_tree(TreeNode* header);

/// The values of a listing's node lines, in order (the "$" lines left out).
std::vector<int> values_in_listing(const std::string& listing);
