// Insertion: the rotation cases, exhaustive small trees, and a random run
// against std::multiset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "check_death.h"
#include "errors.h"
#include "failing_alloc.h"
#include "tree_check.h"

namespace {

using testing::HasSubstr;

struct ListingCase {
    const char* name;
    std::vector<int> inserts;
    const char* listing;
    int height;  // the root's
};

const char balanced_213[] = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";
// What the rotations below the root give: 5 over 2 (1, 3) and 6, and 2 over
// 1 and 4 (3, 5).
const char rotated_left_below[] = "\t\t\t$\n\t\t1\n\t\t\t$\n\t2\n\t\t\t$\n\t\t3\n\t\t\t$\n5\n\t\t$\n\t6\n\t\t$\n";
const char rotated_right_below[] = "\t\t$\n\t1\n\t\t$\n2\n\t\t\t$\n\t\t3\n\t\t\t$\n\t4\n\t\t\t$\n\t\t5\n\t\t\t$\n";

TEST(InsertTest, RotatesIntoBalance)
{
    const ListingCase cases[] = {
        {"into the empty tree", {7}, "\t$\n7\n\t$\n", 1},
        {"right-right at the root", {1, 2, 3}, balanced_213, 2},
        {"left-left at the root", {3, 2, 1}, balanced_213, 2},
        {"left-right at the root", {3, 1, 2}, balanced_213, 2},
        {"right-left at the root", {1, 3, 2}, balanced_213, 2},
        {"left-left below the root", {5, 3, 6, 2, 1}, rotated_left_below, 3},
        {"right-right below the root", {2, 1, 3, 4, 5}, rotated_right_below, 3},
        {"left-right below the root", {5, 3, 6, 1, 2}, rotated_left_below, 3},
        {"right-left below the root", {2, 1, 3, 5, 4}, rotated_right_below, 3},
        {"ascending 1 to 7 gives the perfect tree",
         {1, 2, 3, 4, 5, 6, 7},
         "\t\t\t$\n\t\t1\n\t\t\t$\n\t2\n\t\t\t$\n\t\t3\n\t\t\t$\n4\n"
         "\t\t\t$\n\t\t5\n\t\t\t$\n\t6\n\t\t\t$\n\t\t7\n\t\t\t$\n",
         3},
        {"an equal value goes left", {5, 5}, "\t\t$\n\t5\n\t\t$\n5\n\t$\n", 2},
        {"a value equal to the largest goes left",
         {1, 2, 3, 3},
         "\t\t$\n\t1\n\t\t$\n2\n\t\t\t$\n\t\t3\n\t\t\t$\n\t3\n\t\t$\n",
         3},
        {"three 5s rotate to a 5 on each side", {5, 5, 5}, "\t\t$\n\t5\n\t\t$\n5\n\t\t$\n\t5\n\t\t$\n", 2},
        {"the ends of the int range",
         {INT_MAX, 0, INT_MIN},
         "\t\t$\n\t-2147483648\n\t\t$\n0\n\t\t$\n\t2147483647\n\t\t$\n",
         2},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr tree = build_tree(c.inserts);
        EXPECT_EQ(verify_tree(tree.get()), "");
        EXPECT_EQ(list_tree(tree.get()), c.listing);
        EXPECT_EQ(tree->lchild->height, c.height);
    }
}

// The two primitives on their own; any side but 0 is the right one.
TEST(RotationTest, LiftsTheChildOnEitherSide)
{
    for (int side : {0, 1, -1, 2}) {
        SCOPED_TRACE(side);
        bool right = side != 0;
        // 1, 2, 3 leaning right, or 3, 2, 1 leaning left.
        TreePtr chain = right ? adopt_tree(make_tnode(1, nullptr, make_tnode(2, nullptr, make_tnode(3))))
                              : adopt_tree(make_tnode(3, make_tnode(2, make_tnode(1))));
        TreeNode* node = chain->lchild;
        rotate_single(node, right ? node->rchild : node->lchild, side);
        EXPECT_EQ(verify_tree(chain.get()), "");
        EXPECT_EQ(list_tree(chain.get()), balanced_213);
        // 1 with 3 on its right and 2 inside, or the mirror image.
        TreePtr zigzag = right ? adopt_tree(make_tnode(1, nullptr, make_tnode(3, make_tnode(2))))
                               : adopt_tree(make_tnode(3, make_tnode(1, nullptr, make_tnode(2))));
        node = zigzag->lchild;
        TreeNode* child = right ? node->rchild : node->lchild;
        rotate_double(node, child, right ? child->lchild : child->rchild, side);
        EXPECT_EQ(verify_tree(zigzag.get()), "");
        EXPECT_EQ(list_tree(zigzag.get()), balanced_213);
    }
}

// Inserts values in order, verifying the tree and its contents after each one.
void insert_and_verify(const std::vector<int>& values)
{
    TreePtr tree = make_tree();
    std::vector<int> model;
    for (int value : values) {
        ASSERT_TRUE(insert_value_totree(tree.get(), value));
        model.insert(std::upper_bound(model.begin(), model.end(), value), value);
        ASSERT_EQ(verify_tree(tree.get()), "") << testing::PrintToString(values);
        ASSERT_EQ(inorder_values(tree.get()), model) << testing::PrintToString(values);
    }
}

TEST(InsertTest, EveryOrderOfOneToEight)
{
    std::vector<int> values = {1, 2, 3, 4, 5, 6, 7, 8};
    do
        insert_and_verify(values);
    while (std::next_permutation(values.begin(), values.end()) && !HasFatalFailure());
}

TEST(InsertTest, EverySequenceOverThreeValues)
{
    std::vector<int> values;
    std::function<void()> extend = [&] {
        insert_and_verify(values);
        if (values.size() == 8 || HasFatalFailure())
            return;
        for (int value : {1, 2, 3}) {
            values.push_back(value);
            extend();
            values.pop_back();
        }
    };
    extend();
}

TEST(InsertTest, ListingOfEveryOrderOfOneToSix)
{
    // The shipped checks run on every listing; the value lines come out sorted.
    std::vector<int> values = {1, 2, 3, 4, 5, 6};
    do {
        TreePtr tree = build_tree(values);
        std::string listing = list_tree(tree.get());
        ASSERT_EQ(values_in_listing(listing), std::vector<int>({1, 2, 3, 4, 5, 6}));
        ASSERT_EQ(std::count(listing.begin(), listing.end(), '$'), 7);
    } while (std::next_permutation(values.begin(), values.end()));
}

TEST(InsertTest, RandomAgainstMultiset)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Wide values, and a narrow range that makes duplicates common.
        std::uniform_int_distribution<int> wide(INT_MIN, INT_MAX);
        std::uniform_int_distribution<int> narrow(-20, 20);
        TreePtr tree = make_tree();
        std::multiset<int> model;
        for (int i = 1; i <= 100000; ++i) {
            int value = i % 2 == 0 ? wide(random) : narrow(random);
            ASSERT_TRUE(insert_value_totree(tree.get(), value));
            model.insert(value);
            if (i % 5000 == 0) {
                ASSERT_EQ(verify_tree(tree.get()), "");
                ASSERT_EQ(inorder_values(tree.get()), std::vector<int>(model.begin(), model.end()));
            }
        }
        EXPECT_LE(tree->lchild->height, 25);  // 1.44 log2(100001)
    }
}

// A value above the largest joins the largest node, which the header keeps:
// every step must give the tree that the walk from the root gives. A header
// whose rchild is cleared before each step never keeps it, and walks.
TEST(InsertTest, TheLargestValueGoesWhereTheWalkFromTheRootTakesIt)
{
    struct Step {
        bool insert;
        int value;
    };
    std::vector<Step> steps;
    for (int value = 1; value <= 40; ++value)
        steps.push_back({true, value});
    // The largest deleted, then larger values again; equal values at the
    // top, which go left; the largest's parent deleted; the largest with a
    // left child deleted.
    for (Step step : std::vector<Step>{{false, 40},
                                       {true, 41},
                                       {true, 41},
                                       {true, 42},
                                       {false, 39},
                                       {false, 42},
                                       {true, 43},
                                       {false, 38},
                                       {true, 44},
                                       {false, 41},
                                       {false, 43},
                                       {true, 45},
                                       {true, 30},
                                       {true, 46},
                                       {true, 45},
                                       {false, 46},
                                       {true, 47}})
        steps.push_back(step);
    auto listings_of = [&](bool kept) {
        std::vector<std::string> listings;
        TreePtr tree = make_tree();
        for (Step step : steps) {
            if (!kept)
                set_cached_largest(tree.get(), nullptr);
            if (step.insert)
                EXPECT_TRUE(insert_value_totree(tree.get(), step.value));
            else
                delete_value_fromtree(tree.get(), step.value);
            EXPECT_EQ(verify_tree(tree.get()), "");
            listings.push_back(list_tree(tree.get()));
        }
        return listings;
    };
    std::vector<std::string> kept = listings_of(true);
    std::vector<std::string> walked = listings_of(false);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(kept[i], walked[i]) << "step " << i;
}

// The largest node that the header keeps goes with its tree, whichever way
// the tree is freed: a new tree in the same header starts without it.
TEST(InsertTest, ANewTreeInTheSameHeaderStartsAfresh)
{
    struct Path {
        const char* name;
        void (*free_tree)(TreeNode* header);
    };
    const Path paths[] = {
        {"destroy_avltree", [](TreeNode* header) { destroy_avltree(header); }},
        {"free_subtree, then init_tnode",
         [](TreeNode* header) {
             free_subtree(header->lchild);
             init_tnode(header);
         }},
        {"deleting the largest first",
         [](TreeNode* header) {
             for (int value : {3, 1, 2})
                 delete_value_fromtree(header, value);
         }},
        {"deleting the largest last",
         [](TreeNode* header) {
             for (int value : {1, 2, 3})
                 delete_value_fromtree(header, value);
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        TreePtr tree = build_tree({1, 2, 3});
        path.free_tree(tree.get());
        EXPECT_EQ(verify_tree(tree.get()), "");
        for (int value : {5, 4, 6})
            ASSERT_TRUE(insert_value_totree(tree.get(), value));
        EXPECT_EQ(verify_tree(tree.get()), "");
        EXPECT_EQ(inorder_values(tree.get()), std::vector<int>({4, 5, 6}));
    }
}

TEST(InsertTest, FailedAllocationLeavesTreeUnchanged)
{
    TreePtr tree = build_tree({2, 1, 3});
    std::string before = list_tree(tree.get());
    long blocks = blocks_outstanding();
    clear_error_messages();
    fail_allocation_at(1);
    EXPECT_FALSE(insert_value_totree(tree.get(), 4));
    fail_allocation_at(0);
    EXPECT_STREQ(get_error_messages(), "insert_value_totree_1: malloc failed.\n");
    EXPECT_EQ(list_tree(tree.get()), before);
    EXPECT_EQ(blocks_outstanding(), blocks);
    clear_error_messages();

    TreeNode* leaf = tree.get();
    fail_allocation_at(1);
    EXPECT_FALSE(insert_value_totree_1(tree.get(), 4, &leaf));
    fail_allocation_at(0);
    EXPECT_EQ(leaf, nullptr);
    clear_error_messages();
}

const char ggchild_report[] = "Assertion failed: false, file avltree, line ";

TEST(InsertDeathTest, RotationNeedsTheWalkBelowIt)
{
    TreePtr tree = build_tree({2, 1, 3});
    TreeNode* root = tree->lchild;
    EXPECT_CHECK_FAILURE(rotate_after_insert(root, root->lchild, nullptr, nullptr),
                         HasSubstr("Assertion failed: child != NULL && gchild != NULL, file avltree, line "));
    // 3 <- 2 <- 1 as a left chain; ggchild (the root's other child) is not below gchild.
    TreePtr chain = adopt_tree(make_tnode(3, make_tnode(1, nullptr, make_tnode(2))));
    TreeNode* node = chain->lchild;
    EXPECT_CHECK_FAILURE(rotate_after_insert(node, node->lchild, node->lchild->rchild, root),
                         HasSubstr(ggchild_report));
    // The mirror: 1 -> 3 -> 2 as a right chain.
    TreePtr mirror = adopt_tree(make_tnode(1, nullptr, make_tnode(3, make_tnode(2))));
    node = mirror->lchild;
    EXPECT_CHECK_FAILURE(rotate_after_insert(node, node->rchild, node->rchild->lchild, root),
                         HasSubstr(ggchild_report));
}

// The node that is not below gchild lies below both of gchild's children in
// memory, so that it is refused for not being either of them, not for where
// it lies.
TEST(InsertDeathTest, RotationRefusesANodeBesideGchildsChildren)
{
    TreeNode* nodes[3] = {make_tnode(0), make_tnode(0), make_tnode(0)};
    std::sort(std::begin(nodes), std::end(nodes), std::less<TreeNode*>());
    TreeNode* stray = nodes[0];
    nodes[1]->value = 15;
    nodes[2]->value = 25;
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        // 30 <- 10 -> 20 (15, 25), or its mirror 10 -> 30 <- 20 (15, 25).
        TreeNode* gchild = make_tnode(20, nodes[1], nodes[2]);
        TreePtr tree = side == 0 ? adopt_tree(make_tnode(30, make_tnode(10, nullptr, gchild)))
                                 : adopt_tree(make_tnode(10, nullptr, make_tnode(30, gchild)));
        TreeNode* node = tree->lchild;
        TreeNode* child = side == 0 ? node->lchild : node->rchild;
        EXPECT_CHECK_FAILURE(rotate_after_insert(node, child, gchild, stray), HasSubstr(ggchild_report));
        // Detached again, for the next side.
        gchild->lchild = gchild->rchild = nullptr;
    }
    free(stray);
    free(nodes[1]);
    free(nodes[2]);
}

// A stale height lets the walk past a node whose subtrees differ by three
// levels, which no rotation repairs.
TEST(InsertDeathTest, WalkStopsAtASubtreeTooFarOutOfBalance)
{
    TreeNode* leaf = make_tnode(6);
    TreePtr tree = adopt_tree(make_tnode(5, make_tnode(4, make_tnode(3, make_tnode(2, make_tnode(1)))), leaf));
    tree->lchild->height = 1;
    EXPECT_CHECK_FAILURE(rebalance_after_insert(tree.get(), leaf),
                         HasSubstr("Assertion failed: ahdiff <= 1, file avltree, line "));
}

}  // namespace
