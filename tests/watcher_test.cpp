// What a tree watcher is told: each new leaf, each value about to be
// deleted, and each rotation with the nodes it moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_check.h"

namespace {

std::string* told;

void record(TreeEvent event, const TreeNode* node, const TreeNode* child, const TreeNode* gchild)
{
    const char* names[] = {"linked", "removing", "single", "double"};
    *told += names[static_cast<int>(event)];
    for (const TreeNode* named : {node, child, gchild})
        if (named != nullptr)
            told->append(" ").append(std::to_string(named->value));
    *told += "; ";
}

struct WatchCase {
    const char* name;
    std::vector<int> inserts;
    std::vector<int> deletes;
    const char* events;  // those of the deletes, or of the inserts when there are none
};

TEST(WatcherTest, IsToldEachLeafDeletionAndRotation)
{
    const WatchCase cases[] = {
        {"no rotation", {2, 1}, {}, "linked 2; linked 1; "},
        {"single rotation at the root", {1, 2, 3}, {}, "linked 1; linked 2; linked 3; single 1 2; "},
        {"double rotation at the root", {3, 1, 2}, {}, "linked 3; linked 1; linked 2; double 3 1 2; "},
        {"an absent value", {2}, {5}, ""},
        {"a deletion that rotates once", {2, 1, 3, 4}, {1}, "removing 1; single 2 3; "},
        {"a double rotation after a deletion", {2, 1, 4, 3}, {1}, "removing 1; double 2 4 3; "},
        // The predecessor's value moves into the node; the watcher hears of
        // the value that goes, while the tree still holds it.
        {"a node with two children", {2, 1, 3}, {2}, "removing 2; "},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string events;
        TreePtr tree = make_tree();
        told = &events;
        tree_watcher = record;
        for (int value : c.inserts)
            ASSERT_TRUE(insert_value_totree(tree.get(), value));
        if (!c.deletes.empty())
            events.clear();
        for (int value : c.deletes)
            delete_value_fromtree(tree.get(), value);
        tree_watcher = nullptr;
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(verify_tree(tree.get()), "");
    }
}

}  // namespace
