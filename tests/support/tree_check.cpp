/*
 * Builds trees for tests, by insertion or by hand, and turns printed listings back into text and
 * values. Every tree hangs from a header node as its lchild, and the TreePtr that holds the header
 * frees both.
 */
#include "tree_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "listing.h"

void TreeDeleter::operator()(TreeNode* header) const
{
    destroy_avltree(header);
    free(header);
}

TreePtr make_tree()
{
    auto* header = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    init_tnode(header);
    return TreePtr(header);
}

TreePtr build_tree(std::span<const int> values)
{
    TreePtr tree = make_tree();
    // A refused insertion fails the test but does not stop the building.
    for (int value : values)
        EXPECT_TRUE(insert_value_totree(tree.get(), value));
    return tree;
}

TreePtr build_tree(std::initializer_list<int> values)
{
    return build_tree(std::span<const int>(values.begin(), values.size()));
}

TreeNode* make_tnode(int value, TreeNode* lchild, TreeNode* rchild)
{
    auto* node = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    init_tnode(node);
    node->value = value;
    node->lchild = lchild;
    node->rchild = rchild;
    // The links come before the height, which is calculated from the node and its children; so
    // build from the leaves up.
    for (TreeNode* child : {lchild, rchild})
        if (child != nullptr)
            child->parent = node;
    node->height = calc_chlnbased_tnheight(node);
    return node;
}

TreePtr adopt_tree(TreeNode* root)
{
    TreePtr tree = make_tree();
    tree->lchild = root;
    if (root != nullptr)
        root->parent = tree.get();
    return tree;
}

std::string list_tree(TreeNode* header)
{
    testing::internal::CaptureStdout();
    print_avltree(header);
    // Moves buffered output into the capture before it is read.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::vector<int> values_in_listing(const std::string& listing)
{
    std::vector<int> values;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // For "\t$\n5\n\t$\n" the tabs go, both "$" lines are skipped, and the result is {5}.
        line.erase(0, line.find_first_not_of('\t'));
        if (line != "$")
            values.push_back(std::stoi(line));
    }
    return values;
}
