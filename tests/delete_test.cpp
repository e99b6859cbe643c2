// Deletion: the worked cases, exhaustive small trees, and random mixed runs
// against std::multiset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check_death.h"
#include "tree_check.h"

namespace {

using testing::HasSubstr;

// One row of the table below: inserts go into an empty tree in order, then deletes are applied in
// order, and listing is the exact text that must result. A listing runs from the smallest value to
// the largest, with one tab per level of depth and $ for each missing child.
struct DeleteCase {
    const char* name;
    std::vector<int> inserts;
    std::vector<int> deletes;
    const char* listing;
};

TEST(DeleteTest, RemovesOneOccurrenceAndRebalances)
{
    // The shapes follow from the insertion order. For example, 2, 1, 4, 3 puts 3 to the left of 4;
    // deleting 1 then leaves 2 with nothing on its left and two levels on its right, leaning
    // inward, and the double rotation lifts 3 above 2 and 4.
    const DeleteCase cases[] = {
        {"from the empty tree", {}, {3}, "$\n"},
        {"an absent value", {2, 1, 3}, {4}, "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n"},
        {"the only node", {5}, {5}, "$\n"},
        {"a leaf", {2, 1, 3}, {3}, "\t\t$\n\t1\n\t\t$\n2\n\t$\n"},
        {"a node with one child", {2, 1, 3, 4}, {3}, "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t4\n\t\t$\n"},
        {"the root takes its predecessor's value", {2, 1, 3}, {2}, "\t$\n1\n\t\t$\n\t3\n\t\t$\n"},
        {"one of three 5s", {5, 5, 5}, {5}, "\t$\n5\n\t\t$\n\t5\n\t\t$\n"},
        {"outward-leaning child: single rotation", {2, 1, 3, 4}, {1}, "\t\t$\n\t2\n\t\t$\n3\n\t\t$\n\t4\n\t\t$\n"},
        {"inward-leaning child: double rotation", {2, 1, 4, 3}, {1}, "\t\t$\n\t2\n\t\t$\n3\n\t\t$\n\t4\n\t\t$\n"},
        {"balanced child: single rotation",
         {2, 1, 4, 3, 5},
         {1},
         "\t\t$\n\t2\n\t\t\t$\n\t\t3\n\t\t\t$\n4\n\t\t$\n\t5\n\t\t$\n"},
        {"mirror, balanced child", {4, 5, 2, 3, 1}, {5}, "\t\t$\n\t1\n\t\t$\n2\n\t\t\t$\n\t\t3\n\t\t\t$\n\t4\n\t\t$\n"},
        {"mirror, inward-leaning child", {3, 4, 1, 2}, {4}, "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n"},
        {"delete 0 without argument", {0, 1}, {0}, "\t$\n1\n\t$\n"},
        // Deleting 4 rotates at 3, which leaves that subtree a level lower,
        // and the walk goes on to rotate again at the root.
        {"rotations at two levels",
         {5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12},
         {4},
         "\t\t\t\t$\n\t\t\t1\n\t\t\t\t$\n\t\t2\n\t\t\t\t$\n\t\t\t3\n\t\t\t\t$\n\t5\n"
         "\t\t\t\t$\n\t\t\t6\n\t\t\t\t$\n\t\t7\n\t\t\t$\n8\n"
         "\t\t\t$\n\t\t9\n\t\t\t$\n\t10\n\t\t\t$\n\t\t11\n\t\t\t\t$\n\t\t\t12\n\t\t\t\t$\n"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr tree = build_tree(c.inserts);
        for (int value : c.deletes)
            delete_value_fromtree(tree.get(), value);
        EXPECT_EQ(list_tree(tree.get()), c.listing);
    }
}

// A node with two children is not unlinked itself: it takes over its predecessor's value, and the
// predecessor's node is the one that goes. Comparing pointers shows this, which a listing could
// not.
TEST(DeleteTest, TwoChildNodeKeepsItsPlaceAndLosesThePredecessorsNode)
{
    TreePtr tree = build_tree({2, 1, 3});
    TreeNode* root = tree->lchild;
    delete_value_fromtree(tree.get(), 2);
    EXPECT_EQ(tree->lchild, root);
    EXPECT_EQ(root->value, 1);
    // The node that held 1 was the root's left child, so that side is now empty.
    EXPECT_EQ(root->lchild, nullptr);
}

// Builds a tree from inserts, deletes in order, verifying after each step.
void insert_then_delete(const std::vector<int>& inserts, const std::vector<int>& deletes)
{
    // The multiset is the reference: it keeps duplicates, as the tree does, and iterates in sorted
    // order. deletes must hold the same values as inserts, since each one is looked up in the
    // model without a check and the tree has to end empty.
    TreePtr tree = make_tree();
    std::multiset<int> model;
    for (int value : inserts) {
        ASSERT_TRUE(insert_value_totree(tree.get(), value));
        model.insert(value);
    }
    for (int value : deletes) {
        delete_value_fromtree(tree.get(), value);
        // Erasing through the iterator removes a single occurrence; erasing by value would remove
        // every equal one.
        model.erase(model.find(value));
        ASSERT_EQ(verify_tree(tree.get()), "")
            << "inserts " << testing::PrintToString(inserts) << ", deletes " << testing::PrintToString(deletes);
        ASSERT_EQ(inorder_values(tree.get()), std::vector<int>(model.begin(), model.end()));
    }
    ASSERT_EQ(tree->lchild, nullptr);
}

// Every insertion order of values, each followed by every deletion order.
void every_insertion_and_deletion_order(std::vector<int> values)
{
    // next_permutation returns false after the highest order, so only a sorted start reaches all
    // of them. Equal values yield no repeated orders: five 5s have just one.
    std::sort(values.begin(), values.end());
    std::vector<int> inserts = values;
    do {
        // A failed ASSERT only leaves insert_then_delete, so both loops ask for a fatal failure
        // themselves and stop at the first one.
        std::vector<int> deletes = values;
        do
            insert_then_delete(inserts, deletes);
        while (std::next_permutation(deletes.begin(), deletes.end()) && !testing::Test::HasFatalFailure());
    } while (std::next_permutation(inserts.begin(), inserts.end()) && !testing::Test::HasFatalFailure());
}

TEST(DeleteTest, EveryOrderOfUpToSixDistinctValues)
{
    // The cost grows with the square of n!: six values already take 720 * 720 = 518400 runs.
    for (int n = 1; n <= 6; ++n) {
        std::vector<int> values;
        for (int i = 1; i <= n; ++i)
            values.push_back(i);
        every_insertion_and_deletion_order(values);
    }
}

TEST(DeleteTest, EveryOrderOfSmallMultisets)
{
    // Duplicates cut the number of orders: 1, 1, 2, 2, 3 has 5! / (2! * 2!) = 30, hence 900 runs.
    for (const std::vector<int>& values :
         {std::vector<int>{1, 1, 2, 2, 3}, {5, 5, 5, 5, 5}, {1, 2, 2, 2, 3, 3}, {1, 1, 1, 2, 3, 4}})
        every_insertion_and_deletion_order(values);
}

TEST(DeleteTest, RandomMixedAgainstMultiset)
{
    struct Run {
        unsigned seed;
        int lo, hi;
    };
    // The 101 values of the first range force many duplicates, while the second reaches across all
    // of int, where comparing by subtraction would overflow.
    for (const Run& run : {Run{11, -50, 50}, Run{12, INT_MIN, INT_MAX}, Run{13, 0, 2000}}) {
        SCOPED_TRACE(run.seed);
        std::mt19937 random(run.seed);
        std::uniform_int_distribution<int> value_of(run.lo, run.hi);
        TreePtr tree = make_tree();
        std::multiset<int> model;
        for (int i = 1; i <= 100000; ++i) {
            // Mostly present values on deletion, so that deletions find work.
            bool insert = random() % 2 == 0;
            int value = value_of(random);
            if (insert) {
                ASSERT_TRUE(insert_value_totree(tree.get(), value));
                model.insert(value);
            } else {
                // Three deletions in four, while the model has values, move to the first present
                // value not below the drawn one, or wrap to the smallest. The rest keep the drawn
                // value, which may be absent.
                if (!model.empty() && random() % 4 != 0) {
                    auto it = model.lower_bound(value);
                    value = it == model.end() ? *model.begin() : *it;
                }
                delete_value_fromtree(tree.get(), value);
                // An absent value must leave the tree alone, so the model skips it too.
                if (auto it = model.find(value); it != model.end())
                    model.erase(it);
            }
            // These checks walk the whole tree, so they run only 50 times in the 100000
            // operations.
            if (i % 2000 == 0) {
                ASSERT_EQ(verify_tree(tree.get()), "") << "after operation " << i;
                ASSERT_EQ(inorder_values(tree.get()), std::vector<int>(model.begin(), model.end()));
                // Kept from the first insertion on, the insertion cache is
                // never empty while the tree is not.
                const TreeNode* last = tree->lchild;
                // The largest value sits at the end of the right spine; in an empty tree last
                // stays null, and the cache must then give null as well.
                while (last != nullptr && last->rchild != nullptr)
                    last = last->rchild;
                ASSERT_EQ(get_cached_largest(tree.get()), last) << "after operation " << i;
            }
        }
        std::string listing = list_tree(tree.get());
        EXPECT_EQ(values_in_listing(listing), std::vector<int>(model.begin(), model.end()));
        // A binary tree of n nodes has n + 1 missing children, each listed as one $.
        EXPECT_EQ(static_cast<size_t>(std::count(listing.begin(), listing.end(), '$')), model.size() + 1);
    }
}

// Unlinking can put only one child in the node's place, so a node with two, like the root 2 here,
// must stop at the check.
TEST(DeleteDeathTest, UnlinkNeedsAFreeSide)
{
    TreePtr tree = build_tree({2, 1, 3});
    EXPECT_CHECK_FAILURE(
        unlink_tnode(tree->lchild),
        HasSubstr("Assertion failed: node->lchild == NULL || node->rchild == NULL, file avltree, line "));
}

// Subtrees further out of balance than a deletion can leave them, on either
// side: each stops at its own check instead of being rotated.
TEST(DeleteDeathTest, RebalancingRefusesWhatNoRotationRepairs)
{
    struct Case {
        const char* name;
        TreeNode* root;
        bool rotate_only;  // rotate_after_delete on the root, not the walk from it
        const char* check;
    };
    // In the first two rows one side is three levels high and the other empty, a difference of 3.
    // In the last two the root differs by a repairable 2, but its higher child differs by 2 as
    // well, where 1 is the most allowed: under 3, the chain 4, 5 faces nothing.
    const Case cases[] = {
        {"three levels apart", make_tnode(4, make_tnode(3, make_tnode(2, make_tnode(1)))), false, "ahdiff <= 1"},
        {"three levels apart, rotated",
         make_tnode(1, nullptr, make_tnode(2, nullptr, make_tnode(3, nullptr, make_tnode(4)))), true, "l0diff == 2"},
        {"right child leaning out by two",
         make_tnode(2, make_tnode(1), make_tnode(3, nullptr, make_tnode(4, nullptr, make_tnode(5)))), true,
         "l1diff == 1"},
        {"left child leaning out by two", make_tnode(5, make_tnode(4, make_tnode(3, make_tnode(2))), make_tnode(6)),
         true, "l1diff == 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr tree = adopt_tree(c.root);
        // The expected text ends before the line number, so moving a check within its source does
        // not break the test.
        std::string report = std::string("Assertion failed: ") + c.check + ", file avltree, line ";
        if (c.rotate_only)
            EXPECT_CHECK_FAILURE(rotate_after_delete(tree->lchild), HasSubstr(report));
        else
            EXPECT_CHECK_FAILURE(rebalance_after_delete(tree.get(), tree->lchild), HasSubstr(report));
    }
}

}  // namespace
