// The tree's operations besides insertion and deletion: search, and the
// teardown that frees every node.
#include <gtest/gtest.h>

#include "failing_alloc.h"
#include "tree_check.h"

namespace {

// The header is the caller's and survives: destroy_avltree frees what hangs below it and leaves an
// empty tree, so listing it afterwards is still allowed. A null header is accepted.
TEST(DestroyTest, FreesEveryNodeAndLeavesAnEmptyTree)
{
    long before = blocks_outstanding();
    destroy_avltree(nullptr);
    TreePtr empty = make_tree();
    destroy_avltree(empty.get());
    EXPECT_EQ(empty->lchild, nullptr);
    EXPECT_EQ(blocks_outstanding(), before + 1);  // the header
    TreePtr tree = build_tree({4, 2, 6, 1, 3, 5, 7});
    destroy_avltree(tree.get());
    // Two headers are still held, empty's and tree's, so before + 2 means all seven nodes went.
    EXPECT_EQ(blocks_outstanding(), before + 2);
    EXPECT_EQ(list_tree(tree.get()), "$\n");
}

TEST(FindValueTest, ReturnsTheMatchNearestTheRoot)
{
    EXPECT_EQ(find_value_intree(nullptr, 1), nullptr);
    // Built by hand to put equal values on both sides of the root; a search that went on past its
    // first match would return a child.
    TreePtr tree = adopt_tree(make_tnode(5, make_tnode(5), make_tnode(5)));
    EXPECT_EQ(find_value_intree(tree->lchild, 5), tree->lchild);
    TreePtr small = adopt_tree(make_tnode(2, make_tnode(1), make_tnode(3)));
    EXPECT_EQ(find_value_intree(small->lchild, 3), small->lchild->rchild);
    EXPECT_EQ(find_value_intree(small->lchild, 4), nullptr);
}

}  // namespace
