// listing: the list command's picture of a tree, written sideways to
// standard output through the output module, smallest value first: one line
// per node, indented by a tab per level of depth, and a "$" line one level
// deeper for every empty subtree. Every node is checked as it is listed, its
// links, stored height and balance, after its own line and before its right
// subtree; a failed check's report (check.h, module "avltree") follows every
// line listed before it.
#pragma once

struct TreeNode;

/// Lists the tree below header. Allocates nothing.
void print_avltree(TreeNode* header);

/// Lists the subtree at node (null: an empty one), whose root stands at
/// depth; print_avltree's stage, declared for its tests.
void print_tnode(TreeNode* node, int depth);
