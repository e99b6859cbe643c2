// What a tree watcher is told: each new leaf, each value about to be
// deleted, the value a predecessor gives, each node unlinked, each node out
// of balance, and each rotation with the nodes it moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_file.h"
#include "shell.h"
#include "tree_check.h"

namespace {

std::string* told;

#define EVENT_NAME(name) #name,
const char* const event_names[] = {AVLTREE_TREE_EVENTS(EVENT_NAME)};
#undef EVENT_NAME

void record(const TreeChange& change)
{
    *told += event_names[static_cast<int>(change.event)];
    for (const TreeNode* named : {change.node, change.child, change.gchild})
        if (named != nullptr)
            told->append(" ").append(std::to_string(named->value));
    if (change.event == TreeEvent::unbalanced)
        told->append(change.balance > 0 ? " +" : " ").append(std::to_string(change.balance));
    *told += "; ";
}

// Watches while it lives, so that a failed assertion leaves no watcher set
// for the tests after it.
class WatcherTest : public testing::Test {
protected:
    WatcherTest()
    {
        told = &events;
        tree_watcher = record;
    }
    ~WatcherTest() override
    {
        tree_watcher = nullptr;
        told = nullptr;
    }
    std::string events;
};

struct WatchCase {
    const char* name;
    std::vector<int> inserts;
    std::vector<int> deletes;
    const char* events;  // those of the deletes, or of the inserts when there are none
};

TEST_F(WatcherTest, IsToldEachStepOfEachChange)
{
    const WatchCase cases[] = {
        {"no rotation", {2, 1}, {}, "linked 2; linked 1; "},
        {"single rotation at the root",
         {1, 2, 3},
         {},
         "linked 1; linked 2; linked 3; unbalanced 1 +2; rotated_single 1 2; "},
        {"double rotation at the root",
         {3, 1, 2},
         {},
         "linked 3; linked 1; linked 2; unbalanced 3 -2; rotated_double 3 1 2; "},
        {"an absent value", {2}, {5}, ""},
        {"a leaf", {2, 1}, {1}, "removing 1; unlinked 1; "},
        {"a node with one child", {2, 1}, {2}, "removing 2; unlinked 2 1; "},
        {"a deletion that rotates once",
         {2, 1, 3, 4},
         {1},
         "removing 1; unlinked 1; unbalanced 2 +2; rotated_single 2 3; "},
        {"a double rotation after a deletion",
         {2, 1, 4, 3},
         {1},
         "removing 1; unlinked 1; unbalanced 2 +2; rotated_double 2 4 3; "},
        // The predecessor's value moves into the node, and the predecessor's
        // node, now holding the value deleted, goes. The values are told as
        // they stand when the watcher hears.
        {"a node with two children", {2, 1, 3}, {2}, "removing 2; moved_value 1 2; unlinked 2; "},
        {"two rotations on the way up",
         {5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12},
         {4},
         "removing 4; unlinked 4; unbalanced 3 -2; rotated_single 3 2; unbalanced 5 +2; rotated_single 5 8; "},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr tree = make_tree();
        for (int value : c.inserts)
            ASSERT_TRUE(insert_value_totree(tree.get(), value));
        if (!c.deletes.empty())
            events.clear();
        for (int value : c.deletes)
            delete_value_fromtree(tree.get(), value);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(verify_tree(tree.get()), "");
        events.clear();
    }
}

// The shell gives a watcher the tree its commands run on, for as long as
// they run: at each command's first event the tree holds the node told.
TEST_F(WatcherTest, IsGivenTheTreeTheShellsCommandsRunOn)
{
    static std::vector<bool> holds;  // per event: the tree named holds its node
    holds.clear();
    tree_watcher = [](const TreeChange& change) {
        const TreeNode* node = change.node;
        while (node != nullptr && node != watched_header)
            node = node->parent;
        holds.push_back(watched_header != nullptr && node == watched_header);
    };
    StandardInputFrom input("insert 1\ninsert 2\ndelete 1\n");
    ASSERT_TRUE(input.ok);
    EXPECT_EQ(watched_header, nullptr);
    EXPECT_TRUE(do_things());
    EXPECT_EQ(watched_header, nullptr);
    EXPECT_EQ(holds, std::vector<bool>(4, true));  // linked, linked, removing, unlinked
}

}  // namespace
