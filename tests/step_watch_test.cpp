// The web page's record of a step: applied event by event to the tree before
// it, it gives the tree at each event and, at the end, the tree as it is,
// node for node; and the tree listed a chunk at a time and restored from its
// listing is the same tree.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "failing_alloc.h"
#include "step_watch.h"
#include "tree_check.h"

namespace {

// A tree as the page rebuilds it from a record: each node's state by its
// address, and the root.
struct Mirror {
    std::map<const TreeNode*, RecordedNode> nodes;
    const TreeNode* root = nullptr;
};

void add_subtree(Mirror& mirror, const TreeNode* node)
{
    if (node == nullptr)
        return;
    mirror.nodes[node] = {node, node->lchild, node->rchild, node->value, node->height};
    add_subtree(mirror, node->lchild);
    add_subtree(mirror, node->rchild);
}

Mirror mirror_of(const TreeNode* header)
{
    Mirror mirror;
    mirror.root = header->lchild;
    add_subtree(mirror, mirror.root);
    return mirror;
}

// Nodes are named by letters: those of the tree before the step in in-order,
// then each new leaf as it is linked, so that equal values are told apart
// and a leaf linked where a node was freed is a node of its own.
class Names {
public:
    explicit Names(const Mirror& before) { name_subtree(before, before.root); }
    void name_new(const TreeNode* node) { names_[node] = next_++; }
    char operator[](const TreeNode* node) const { return names_.at(node); }

private:
    void name_subtree(const Mirror& mirror, const TreeNode* node)
    {
        if (node == nullptr)
            return;
        name_subtree(mirror, mirror.nodes.at(node).lchild);
        name_new(node);
        name_subtree(mirror, mirror.nodes.at(node).rchild);
    }
    std::map<const TreeNode*, char> names_;
    char next_ = 'a';
};

// A subtree as value, name, ":" and height, then its children in
// parentheses when it has any, "." for none: "20b:2(10a:1,30c:1)".
std::string show_subtree(const Mirror& mirror, const Names& names, const TreeNode* node)
{
    if (node == nullptr)
        return ".";
    const RecordedNode& state = mirror.nodes.at(node);
    std::string text = std::to_string(state.value);
    text.append(1, names[node]).append(":").append(std::to_string(state.height));
    if (state.lchild != nullptr || state.rchild != nullptr) {
        text.append("(").append(show_subtree(mirror, names, state.lchild));
        text.append(",").append(show_subtree(mirror, names, state.rchild)).append(")");
    }
    return text;
}

// The nodes below the root: what the page would draw.
std::map<const TreeNode*, RecordedNode> reachable(const Mirror& mirror)
{
    Mirror kept;
    std::vector<const TreeNode*> pending = {mirror.root};
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        if (node == nullptr)
            continue;
        const RecordedNode& state = mirror.nodes.at(node);
        kept.nodes[node] = state;
        pending.push_back(state.lchild);
        pending.push_back(state.rchild);
    }
    return kept.nodes;
}

// Applies one event's states to mirror, and names its new node.
void apply_event(const RecordedEvent& event, const StepRecord& record, Mirror& mirror, Names& names)
{
    if (event.kind == StepEvent::linked)
        names.name_new(event.node);
    for (int32_t i = event.first_state; i < event.first_state + event.state_count; ++i)
        mirror.nodes[record.states[i].node] = record.states[i];
    if (event.kind == StepEvent::unlinked)
        mirror.nodes.erase(event.node);
    mirror.root = event.root;
}

// Each event of the step, as "rotated_single 3 2: <the tree then>", the nodes the
// watcher named by their values then.
std::vector<std::string> show_events(const Mirror& before, const StepRecord& record)
{
    Mirror mirror = before;
    Names names(before);
    std::vector<std::string> shown;
    for (int32_t e = 0; e < record.event_count; ++e) {
        const RecordedEvent& event = record.events[e];
        apply_event(event, record, mirror, names);
        std::string text = step_event_names[static_cast<int>(event.kind)];
        if (event.node != nullptr)
            text.append(" ").append(std::to_string(event.value));
        for (const TreeNode* named : {event.child, event.gchild})
            if (named != nullptr && mirror.nodes.count(named) > 0)
                text.append(" ").append(std::to_string(mirror.nodes.at(named).value));
        if (event.kind == StepEvent::unbalanced)
            text.append(event.balance > 0 ? " +2" : " -2");
        shown.push_back(text.append(": ").append(show_subtree(mirror, names, mirror.root)));
    }
    return shown;
}

// Every test's tree is its own, which it gives the watcher as the shell
// gives it the program's; no recording outlives a test.
class StepWatchTest : public testing::Test {
protected:
    StepWatchTest() { forget_step_record(); }
    ~StepWatchTest() override
    {
        forget_step_record();
        watched_header = nullptr;
    }
};

struct StepCase {
    const char* name;
    std::vector<int> inserts;  // the tree before
    std::vector<int> step;     // the values the step inserts, or deletes
    bool deleting;
    std::vector<std::string> events;
};

TEST_F(StepWatchTest, EachEventHasItsTree)
{
    const StepCase cases[] = {
        {"right-right",
         {10, 20},
         {30},
         false,
         {"linked 30: 10a:2(.,20b:1(.,30c:0))", "unbalanced 10 +2: 10a:3(.,20b:2(.,30c:1))",
          "rotated_single 10 20: 20b:2(10a:1,30c:1)", "ended: 20b:2(10a:1,30c:1)"}},
        {"left-left",
         {30, 20},
         {10},
         false,
         {"linked 10: 30b:2(20a:1(10c:0,.),.)", "unbalanced 30 -2: 30b:3(20a:2(10c:1,.),.)",
          "rotated_single 30 20: 20a:2(10c:1,30b:1)", "ended: 20a:2(10c:1,30b:1)"}},
        {"left-right",
         {30, 10},
         {20},
         false,
         {"linked 20: 30b:2(10a:1(.,20c:0),.)", "unbalanced 30 -2: 30b:3(10a:2(.,20c:1),.)",
          "rotated_double 30 10 20: 20c:2(10a:1,30b:1)", "ended: 20c:2(10a:1,30b:1)"}},
        {"right-left",
         {10, 30},
         {20},
         false,
         {"linked 20: 10a:2(.,30b:1(20c:0,.))", "unbalanced 10 +2: 10a:3(.,30b:2(20c:1,.))",
          "rotated_double 10 30 20: 20c:2(10a:1,30b:1)", "ended: 20c:2(10a:1,30b:1)"}},
        {"no rotation: heights refreshed up to the root",
         {20, 10, 30},
         {5},
         false,
         {"linked 5: 20b:2(10a:1(5d:0,.),30c:1)", "ended: 20b:3(10a:2(5d:1,.),30c:1)"}},
        {"a deletion that rotates twice on the way up",
         {5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12},
         {4},
         true,
         {"removing 4: 5e:5(3c:3(2b:2(1a:1,.),4d:1),8h:4(7g:2(6f:1,.),10j:3(9i:1,11k:2(.,12l:1))))",
          "unlinked 4: 5e:5(3c:3(2b:2(1a:1,.),.),8h:4(7g:2(6f:1,.),10j:3(9i:1,11k:2(.,12l:1))))",
          "unbalanced 3 -2: 5e:5(3c:3(2b:2(1a:1,.),.),8h:4(7g:2(6f:1,.),10j:3(9i:1,11k:2(.,12l:1))))",
          "rotated_single 3 2: 5e:5(2b:2(1a:1,3c:1),8h:4(7g:2(6f:1,.),10j:3(9i:1,11k:2(.,12l:1))))",
          "unbalanced 5 +2: 5e:5(2b:2(1a:1,3c:1),8h:4(7g:2(6f:1,.),10j:3(9i:1,11k:2(.,12l:1))))",
          "rotated_single 5 8: 8h:4(5e:3(2b:2(1a:1,3c:1),7g:2(6f:1,.)),10j:3(9i:1,11k:2(.,12l:1)))",
          "ended: 8h:4(5e:3(2b:2(1a:1,3c:1),7g:2(6f:1,.)),10j:3(9i:1,11k:2(.,12l:1)))"}},
        // The predecessor's value moves into the node found, and the
        // predecessor's node, holding the value deleted, goes.
        {"a node with two children",
         {2, 1, 3},
         {2},
         true,
         {"removing 2: 2b:2(1a:1,3c:1)", "moved_value 1 2: 1b:2(2a:1,3c:1)", "unlinked 2: 1b:2(.,3c:1)",
          "ended: 1b:2(.,3c:1)"}},
        // The second 5 went left of the first; the third goes left of both
        // and lifts the second into the root.
        {"equal values inserted",
         {5, 5},
         {5},
         false,
         {"linked 5: 5b:2(5a:1(5c:0,.),.)", "unbalanced 5 -2: 5b:3(5a:2(5c:1,.),.)",
          "rotated_single 5 5: 5a:2(5c:1,5b:1)", "ended: 5a:2(5c:1,5b:1)"}},
        // The root holds the first 5 on the search path; its predecessor,
        // the left 5, is the node that goes.
        {"equal values deleted",
         {5, 5, 5},
         {5},
         true,
         {"removing 5: 5b:2(5a:1,5c:1)", "moved_value 5 5: 5b:2(5a:1,5c:1)", "unlinked 5: 5b:2(.,5c:1)",
          "ended: 5b:2(.,5c:1)"}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr tree = build_tree(std::span<const int>(c.inserts));
        watched_header = tree.get();
        Mirror before = mirror_of(tree.get());
        begin_step_record();
        for (int value : c.step) {
            if (c.deleting)
                delete_value_fromtree(tree.get(), value);
            else
                ASSERT_TRUE(insert_value_totree(tree.get(), value));
        }
        end_step_record();
        StepRecord record = step_record();
        EXPECT_TRUE(record.complete);
        EXPECT_EQ(show_events(before, record), c.events);
        // The end names no node and no value.
        const RecordedEvent& ended = record.events[record.event_count - 1];
        EXPECT_EQ(ended.node, nullptr);
        EXPECT_EQ(ended.value, 0);
        EXPECT_EQ(tree_watcher, nullptr);
    }
}

// A line of several commands: the node a deletion frees may come back as the
// next insertion's leaf, and is a node of its own there.
TEST_F(StepWatchTest, CommandsOfOneStepFollowEachOther)
{
    TreePtr tree = build_tree({1, 2});
    watched_header = tree.get();
    Mirror before = mirror_of(tree.get());
    begin_step_record();
    delete_value_fromtree(tree.get(), 2);
    delete_value_fromtree(tree.get(), 7);
    ASSERT_TRUE(insert_value_totree(tree.get(), 3));
    end_step_record();
    EXPECT_EQ(show_events(before, step_record()),
              (std::vector<std::string>{"removing 2: 1a:2(.,2b:1)", "unlinked 2: 1a:2", "linked 3: 1a:1(.,3c:0)",
                                        "ended: 1a:2(.,3c:1)"}));
}

// Whatever the commands, the record gives back the tree node for node: the
// mirror of the tree before, with the record applied, is the tree after.
TEST_F(StepWatchTest, RecordGivesTheTreeAfterEachStep)
{
    for (unsigned seed : {1U, 2U, 3U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        TreePtr tree = make_tree();
        watched_header = tree.get();
        int rotating_steps = 0;
        for (int step = 0; step < 1500; ++step) {
            Mirror mirror = mirror_of(tree.get());
            Names names(mirror);
            begin_step_record();
            // Small values, so that equal values and hits are common; now
            // and then several commands in one step.
            for (int command = random() % 8 == 0 ? 3 : 1; command > 0; --command) {
                int value = static_cast<int>(random() % 40);
                if (random() % 5 < 3)
                    ASSERT_TRUE(insert_value_totree(tree.get(), value));
                else
                    delete_value_fromtree(tree.get(), value);
            }
            end_step_record();
            StepRecord record = step_record();
            ASSERT_TRUE(record.complete);
            for (int32_t e = 0; e < record.event_count; ++e) {
                apply_event(record.events[e], record, mirror, names);
                rotating_steps += record.events[e].kind == StepEvent::rotated_double ? 1 : 0;
            }
            ASSERT_EQ(reachable(mirror), mirror_of(tree.get()).nodes) << "step " << step;
            ASSERT_EQ(mirror.root, tree->lchild) << "step " << step;
        }
        EXPECT_GT(rotating_steps, 20);
    }
}

TEST_F(StepWatchTest, AStepThatChangesNothingRecordsNothing)
{
    TreePtr tree = build_tree({1});
    watched_header = tree.get();
    begin_step_record();
    delete_value_fromtree(tree.get(), 5);
    end_step_record();
    EXPECT_EQ(step_record().event_count, 0);
    EXPECT_TRUE(step_record().complete);
    EXPECT_EQ(tree_watcher, nullptr);
}

// The tree's nodes in in-order, listed chunk by chunk.
std::vector<TreeChunkEntry> list_in_chunks(const TreeNode* header, size_t chunk_size)
{
    TreeLister lister(header);
    std::vector<TreeChunkEntry> listed;
    std::vector<TreeChunkEntry> chunk(chunk_size);
    while (size_t count = lister.list_chunk(chunk.data(), chunk.size()))
        listed.insert(listed.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(count));
    EXPECT_TRUE(lister.ok());
    return listed;
}

bool restore_in_chunks(TreeNode* header, std::vector<TreeChunkEntry>& entries, size_t chunk_size)
{
    TreeRestorer restorer(header);
    for (size_t at = 0; at < entries.size(); at += chunk_size)
        if (!restorer.restore_chunk(entries.data() + at, std::min(chunk_size, entries.size() - at)))
            return false;
    return restorer.finish();
}

TEST_F(StepWatchTest, RestoredTreeIsTheTreeListed)
{
    std::mt19937 random(7);
    for (int size : {0, 1, 2, 3, 10, 100, 3000}) {
        SCOPED_TRACE("size " + std::to_string(size));
        TreePtr tree = make_tree();
        // Equal values, and deletions, so that equal values stand on both
        // sides.
        for (int i = 0; i < size * 3 / 2; ++i)
            ASSERT_TRUE(insert_value_totree(tree.get(), static_cast<int>(random() % (size + 1))));
        for (int i = 0; i < size / 2; ++i)
            delete_value_fromtree(tree.get(), static_cast<int>(random() % (size + 1)));
        std::vector<TreeChunkEntry> listed = list_in_chunks(tree.get(), 7);
        ASSERT_EQ(listed.size(), inorder_values(tree.get()).size());
        TreePtr copy = make_tree();
        ASSERT_TRUE(restore_in_chunks(copy.get(), listed, 5));
        EXPECT_EQ(verify_tree(copy.get()), "");
        EXPECT_EQ(list_tree(copy.get()), list_tree(tree.get()));
        // Each entry now names its node in the copy.
        EXPECT_EQ(list_in_chunks(copy.get(), 64), listed);
    }
}

TEST_F(StepWatchTest, RefusesHeightsThatAreNoAvlTreeAndKeepsNothing)
{
    struct Heights {
        const char* name;
        std::vector<int32_t> heights;  // of the nodes in in-order
    };
    const Heights cases[] = {
        {"two roots", {1, 1}},       {"a root too tall", {1, 3, 1}}, {"out of balance", {1, 2, 3}},
        {"a leaf of height 2", {2}}, {"a leaf of height 0", {0}},
    };
    for (const Heights& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TreeChunkEntry> entries;
        for (int32_t height : c.heights)
            entries.push_back({nullptr, 0, height});
        long blocks = blocks_outstanding();
        TreePtr copy = make_tree();
        EXPECT_FALSE(restore_in_chunks(copy.get(), entries, 2));
        EXPECT_EQ(copy->lchild, nullptr);
        copy.reset();
        EXPECT_EQ(blocks_outstanding(), blocks);
    }
    // Nor into a tree that has nodes.
    TreePtr full = build_tree({1});
    std::vector<TreeChunkEntry> one = {{nullptr, 2, 1}};
    EXPECT_FALSE(restore_in_chunks(full.get(), one, 1));
    EXPECT_EQ(list_tree(full.get()), "\t$\n1\n\t$\n");
}

TEST_F(StepWatchTest, RestoreThatRunsOutOfMemoryKeepsNothing)
{
    TreePtr tree = build_tree({4, 2, 6, 1, 3, 5, 7, 8});
    std::vector<TreeChunkEntry> listed = list_in_chunks(tree.get(), 3);
    for (long n = 1; n <= static_cast<long>(listed.size()); ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        TreePtr copy = make_tree();
        long blocks = blocks_outstanding();
        fail_allocation_at(n);
        EXPECT_FALSE(restore_in_chunks(copy.get(), listed, 3));
        fail_allocation_at(0);
        EXPECT_EQ(copy->lchild, nullptr);
        EXPECT_EQ(blocks_outstanding(), blocks);
    }
}

// A subtree as value, ":" and height, then its children in parentheses: the
// shape alone, which trees built alike share.
std::string show_shape(const Mirror& mirror, const TreeNode* node)
{
    if (node == nullptr)
        return ".";
    const RecordedNode& state = mirror.nodes.at(node);
    return std::to_string(state.value) + ":" + std::to_string(state.height) + "(" + show_shape(mirror, state.lchild) +
        "," + show_shape(mirror, state.rchild) + ")";
}

// The record's states are its events' states, in turn, and no more; and no
// event records a node twice, which would fill the record twice as soon.
void expect_states_of_events(const StepRecord& record)
{
    int32_t next = 0;
    for (int32_t e = 0; e < record.event_count; ++e) {
        const RecordedEvent& event = record.events[e];
        ASSERT_EQ(event.first_state, next) << "event " << e;
        next += event.state_count;
        std::set<const TreeNode*> nodes;
        for (int32_t i = event.first_state; i < next; ++i)
            ASSERT_TRUE(nodes.insert(record.states[i].node).second) << "event " << e << " records a node twice";
    }
    EXPECT_EQ(record.state_count, next);
}

void run_command(TreeNode* tree, int value, bool deleting)
{
    if (deleting)
        delete_value_fromtree(tree, value);
    else
        ASSERT_TRUE(insert_value_totree(tree, value));
}

struct FullCase {
    const char* name;
    std::vector<int> inserts;  // the tree before
    std::vector<int> step;
    bool deleting;
};

// A step too long for the record keeps the events that fitted, each with its
// tree, and says it is cut: they are the first events of the same commands
// recorded one step each, and the tree after the last of them is the same.
TEST_F(StepWatchTest, AStepThatFillsTheRecordKeepsTheEventsThatFitted)
{
    std::vector<int> ascending(200);
    std::vector<int> large(65536);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::iota(large.begin(), large.end(), 0);
    auto every = [&](int stride) {
        std::vector<int> values;
        for (int value = 0; value < static_cast<int>(large.size()); value += stride)
            values.push_back(value);
        return values;
    };
    const FullCase cases[] = {
        {"more events than there is room for", {}, ascending, false},
        // The states run out just as one event ends, and in the middle of one.
        {"states full after an event", large, every(251), true},
        {"states full inside an event", large, every(253), true},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr tree = build_tree(std::span<const int>(c.inserts));
        watched_header = tree.get();
        Mirror mirror = mirror_of(tree.get());
        Names names(mirror);
        begin_step_record();
        for (int value : c.step)
            run_command(tree.get(), value, c.deleting);
        end_step_record();
        StepRecord record = step_record();
        EXPECT_FALSE(record.complete);
        expect_states_of_events(record);
        std::vector<std::pair<StepEvent, int32_t>> kept;
        for (int32_t e = 0; e < record.event_count; ++e) {
            apply_event(record.events[e], record, mirror, names);
            kept.emplace_back(record.events[e].kind, record.events[e].value);
        }
        ASSERT_FALSE(kept.empty());

        TreePtr again = build_tree(std::span<const int>(c.inserts));
        watched_header = again.get();
        Mirror one_by_one = mirror_of(again.get());
        Names names_again(one_by_one);
        std::vector<std::pair<StepEvent, int32_t>> seen;
        std::string shape_at_cut;
        for (size_t command = 0; command < c.step.size() && shape_at_cut.empty(); ++command) {
            begin_step_record();
            run_command(again.get(), c.step[command], c.deleting);
            end_step_record();
            StepRecord step = step_record();
            ASSERT_TRUE(step.complete);
            for (int32_t e = 0; e < step.event_count && shape_at_cut.empty(); ++e) {
                apply_event(step.events[e], step, one_by_one, names_again);
                if (step.events[e].kind == StepEvent::ended)
                    continue;
                seen.emplace_back(step.events[e].kind, step.events[e].value);
                if (seen.size() == kept.size())
                    shape_at_cut = show_shape(one_by_one, one_by_one.root);
            }
        }
        EXPECT_EQ(kept, seen);
        EXPECT_EQ(show_shape(mirror, mirror.root), shape_at_cut);
    }
}

// A step that was cut leaves nothing behind: the next one, in another tree,
// is recorded whole.
TEST_F(StepWatchTest, AfterACutStepTheNextIsWhole)
{
    {
        TreePtr tree = make_tree();
        watched_header = tree.get();
        begin_step_record();
        for (int value = 0; value < 200; ++value)
            ASSERT_TRUE(insert_value_totree(tree.get(), value));
        end_step_record();
        ASSERT_FALSE(step_record().complete);
    }
    TreePtr tree = build_tree({10, 20});
    watched_header = tree.get();
    Mirror before = mirror_of(tree.get());
    begin_step_record();
    ASSERT_TRUE(insert_value_totree(tree.get(), 30));
    end_step_record();
    EXPECT_TRUE(step_record().complete);
    EXPECT_EQ(
        show_events(before, step_record()),
        (std::vector<std::string>{"linked 30: 10a:2(.,20b:1(.,30c:0))", "unbalanced 10 +2: 10a:3(.,20b:2(.,30c:1))",
                                  "rotated_single 10 20: 20b:2(10a:1,30c:1)", "ended: 20b:2(10a:1,30c:1)"}));
}

// Ending a step that is not being recorded, again or after it was forgotten
// (when the program has ended in the middle of a line and freed its tree),
// adds nothing to the record.
TEST_F(StepWatchTest, EndingNoStepRecordsNothing)
{
    TreePtr tree = build_tree({1});
    watched_header = tree.get();
    begin_step_record();
    ASSERT_TRUE(insert_value_totree(tree.get(), 2));
    end_step_record();
    int32_t events = step_record().event_count;
    end_step_record();
    EXPECT_EQ(step_record().event_count, events);

    begin_step_record();
    ASSERT_TRUE(insert_value_totree(tree.get(), 0));
    forget_step_record();
    tree.reset();
    watched_header = nullptr;
    end_step_record();
    EXPECT_EQ(step_record().event_count, 1);
}

// Deeper than any AVL tree in memory: a corrupted tree, which the lister
// refuses (the page's call says -1) rather than list a part as the whole.
TEST_F(StepWatchTest, ListerRefusesATreeTooDeep)
{
    TreeNode* chain = nullptr;
    for (int value = 1; value <= 100; ++value)
        chain = make_tnode(value, chain);
    TreePtr deep = adopt_tree(chain);
    TreeLister lister(deep.get());
    std::vector<TreeChunkEntry> chunk(16);
    size_t listed = 0;
    while (size_t count = lister.list_chunk(chunk.data(), chunk.size()))
        listed += count;
    EXPECT_FALSE(lister.ok());
    EXPECT_LT(listed, 100U);
    watched_header = deep.get();
    begin_tree_listing();
    EXPECT_EQ(list_tree_chunk(), -1);
}

TEST_F(StepWatchTest, AnAbandonedRestoreKeepsNothing)
{
    TreePtr tree = build_tree({2, 1, 3});
    std::vector<TreeChunkEntry> listed = list_in_chunks(tree.get(), 8);
    TreePtr copy = make_tree();
    long blocks = blocks_outstanding();
    {
        TreeRestorer restorer(copy.get());
        ASSERT_TRUE(restorer.restore_chunk(listed.data(), listed.size()));
    }
    EXPECT_EQ(blocks_outstanding(), blocks);
    EXPECT_EQ(copy->lchild, nullptr);
}

// The page's own calls: the tree watched listed through the shared chunk, and
// restored from it into another, which must be empty; heights that are no AVL
// tree fail the restore.
TEST_F(StepWatchTest, PageCallsListAndRestoreTheWatchedTree)
{
    TreePtr tree = build_tree({4, 2, 6, 1, 3, 5, 7, 8});
    watched_header = tree.get();
    begin_tree_listing();
    std::vector<TreeChunkEntry> listed;
    for (int32_t count = 0; (count = list_tree_chunk()) > 0;)
        listed.insert(listed.end(), tree_chunk(), tree_chunk() + count);
    EXPECT_EQ(listed, list_in_chunks(tree.get(), 64));
    EXPECT_FALSE(begin_tree_restore());
    EXPECT_FALSE(finish_tree_restore());

    TreePtr copy = make_tree();
    watched_header = copy.get();
    ASSERT_TRUE(begin_tree_restore());
    std::copy(listed.begin(), listed.end(), tree_chunk());
    EXPECT_TRUE(restore_tree_chunk(static_cast<int32_t>(listed.size())));
    EXPECT_TRUE(finish_tree_restore());
    EXPECT_EQ(list_tree(copy.get()), list_tree(tree.get()));

    TreePtr refused = make_tree();
    watched_header = refused.get();
    ASSERT_TRUE(begin_tree_restore());
    tree_chunk()[0] = {nullptr, 1, 2};
    restore_tree_chunk(1);
    EXPECT_FALSE(finish_tree_restore());
    EXPECT_EQ(refused->lchild, nullptr);
}

}  // namespace
