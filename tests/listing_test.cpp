// The sideways listing of hand-built trees, and the checks it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "check_death.h"
#include "listing.h"
#include "tree_check.h"

namespace {

using testing::HasSubstr;

// root 2 with children 1 and 3
TreePtr tree_213()
{
    return adopt_tree(make_tnode(2, make_tnode(1), make_tnode(3)));
}

const char listing_213[] = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";

TEST(ListingTest, DrawsTheTreeSideways)
{
    EXPECT_EQ(list_tree(make_tree().get()), "$\n");
    EXPECT_EQ(list_tree(adopt_tree(make_tnode(5)).get()), "\t$\n5\n\t$\n");
    EXPECT_EQ(list_tree(tree_213().get()), listing_213);
    EXPECT_EQ(list_tree(adopt_tree(make_tnode(-1, make_tnode(INT32_MIN), make_tnode(-1))).get()),
              "\t\t$\n\t-2147483648\n\t\t$\n-1\n\t\t$\n\t-1\n\t\t$\n");
}

// The listing of the subtree at node as printf would write it.
std::string printf_listing(const TreeNode* node, int depth)
{
    char line[64];
    if (node == nullptr) {
        snprintf(line, sizeof line, "%s$\n", std::string(static_cast<size_t>(depth), '\t').c_str());
        return line;
    }
    snprintf(line, sizeof line, "%s%d\n", std::string(static_cast<size_t>(depth), '\t').c_str(), node->value);
    return printf_listing(node->lchild, depth + 1) + line + printf_listing(node->rchild, depth + 1);
}

TEST(ListingTest, WritesEveryLineAsPrintfWould)
{
    // Values on both sides of each change in the number of digits, and more
    // lines than the listing's own buffer holds.
    std::vector<int> values = {0,        9,         10,        99,         100,        101,        999,     1000,
                               9999,     10000,     99999,     100000,     999999,     1000000,    9999999, 10000000,
                               99999999, 100000000, 999999999, 1000000000, INT32_MAX,  INT32_MIN,  -1,      -9,
                               -10,      -99,       -100,      -101,       -999999999, -1000000000};
    for (int i = 0; i < 20000; ++i)
        values.push_back(i * 7919 % 100003 - 50000);
    TreePtr tree = build_tree(values);
    std::string listing = list_tree(tree.get());
    EXPECT_GT(listing.size(), size_t{1} << 17);
    EXPECT_EQ(listing, printf_listing(tree->lchild, 0));
}

// The node's own line is out before its checks run; the report must not lose
// it, so the death statement sends standard output to standard error.
void list_into_stderr(TreeNode* header)
{
    dup2(2, 1);
    print_avltree(header);
}

TEST(ListingDeathTest, WrongParent)
{
    TreePtr tree = tree_213();
    tree->lchild->rchild->parent = tree->lchild->lchild;
    EXPECT_CHECK_FAILURE(list_into_stderr(tree.get()),
                         HasSubstr("\n2\nAssertion failed: node->rchild->parent == node, file avltree, line "));
    tree->lchild->rchild->parent = tree->lchild;
    tree->lchild->lchild->parent = nullptr;
    EXPECT_CHECK_FAILURE(list_into_stderr(tree.get()),
                         HasSubstr("\n2\nAssertion failed: node->lchild->parent == node, file avltree, line "));
    tree->lchild->lchild->parent = tree->lchild;
}

TEST(ListingDeathTest, StaleHeight)
{
    TreePtr tree = tree_213();
    tree->lchild->height = 3;
    EXPECT_CHECK_FAILURE(list_into_stderr(tree.get()),
                         HasSubstr("\t\t$\n\t1\n\t\t$\n2\nAssertion failed: "
                                   "node->height == calc_chlnbased_tnheight(node), file avltree, line "));
}

TEST(ListingDeathTest, LinesDeeperThanAnyBalancedTree)
{
    // A left chain of 130 nodes above a balanced tree of 1,000 values: the
    // balanced tree's lines, each with more than two pieces of tabs and
    // together far more than the listing buffer holds, all come out before
    // the first imbalance is found.
    std::vector<int> ascending(1000);
    std::iota(ascending.begin(), ascending.end(), 0);
    TreePtr bottom = build_tree(ascending);
    std::string bottom_listing;
    std::istringstream lines(list_tree(bottom.get()));
    for (std::string line; std::getline(lines, line);)
        bottom_listing += std::string(130, '\t') + line + "\n";
    TreeNode* chain = bottom->lchild;
    bottom->lchild = nullptr;
    for (int value = 1000; value < 1130; ++value)
        chain = make_tnode(value, chain);
    TreePtr tree = adopt_tree(chain);
    EXPECT_CHECK_FAILURE(list_into_stderr(tree.get()),
                         HasSubstr(bottom_listing + std::string(129, '\t') + "1000\nAssertion failed: abs("));
}

TEST(ListingDeathTest, Imbalance)
{
    // 3 with a left chain 2, 1: correct heights, subtree heights 2 and 0.
    TreePtr tree = adopt_tree(make_tnode(3, make_tnode(2, make_tnode(1))));
    EXPECT_CHECK_FAILURE(list_into_stderr(tree.get()),
                         HasSubstr("\n3\nAssertion failed: abs(auto_get_tnheight(node->lchild) - "
                                   "auto_get_tnheight( node->rchild)) <= 1, file avltree, line "));
}

}  // namespace
