// step_watch: the web page's record of what the tree did during one step,
// event by event, so that the page can show every moment of every command
// with its own tree; and the page's way to copy the tree out of the program
// and into a fresh one, a chunk at a time. Linked only into the page's build
// of the program and into its tests: the console program sets no watcher.
//
// While a step is recorded, the tree watcher hears of each event (see
// TreeChange) and records, with it, the state of every node the tree may
// have changed since the event before: each node on the way up to the root
// from the nodes the event names and from those the event before named. Links,
// values and heights change only there between two events (a walk up
// refreshes heights above where the last event happened, and a rotation
// relinks the nodes it names and their parent), so the tree before the step
// with each event's states applied in turn is the tree at that event. Ending
// the step records the same once more, for the heights a walk up refreshed
// after its last event.
//
// A node is named by its address. A command frees at most one node and
// allocates none after it, so within a command an address names one node;
// a line of several commands may free a node and link a new one at its
// address, and the reader tells the two apart by the events: unlinked, then
// linked. Each command starts with a linked or a removing event; a linked
// event's states show the leaf already linked.
//
// The record lives in fixed arrays, not on the program's heap, so that the
// program runs out of memory where it would without the page. A step that
// outgrows them keeps the events that fitted and is marked incomplete.
//
// The tree watched is the one the program's shell names (watched_header,
// avltree.h): the root after each event, and listing and restoring the
// tree, are that tree's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avltree.h"

/// How the record numbers its events: the tree's own (TreeEvent), by the
/// same numbers, then the step's end, whose node, child and gchild are null.
/// The page's scripts read these numbers, by a table of their names that
/// the page's build makes from step_event_names (make_event_kinds.cpp).
#define AVLTREE_STEP_EVENT(name) name,
enum class StepEvent : int32_t { AVLTREE_TREE_EVENTS(AVLTREE_STEP_EVENT) ended };
#undef AVLTREE_STEP_EVENT

/// Each StepEvent's name, by its number.
#define AVLTREE_STEP_EVENT_NAME(name) #name,
inline constexpr const char* step_event_names[] = {AVLTREE_TREE_EVENTS(AVLTREE_STEP_EVENT_NAME) "ended"};
#undef AVLTREE_STEP_EVENT_NAME

struct RecordedEvent {
    StepEvent kind;
    const TreeNode* node;  // as TreeChange tells them
    const TreeNode* child;
    const TreeNode* gchild;
    int32_t balance;       // unbalanced only: the right height minus the left
    int32_t value;         // node's value at the event (0 for ended)
    const TreeNode* root;  // the root after the event, null for none
    int32_t first_state;   // the event's states are [first_state, first_state + state_count)
    int32_t state_count;
};

/// One node as it stood at an event.
struct RecordedNode {
    const TreeNode* node;
    const TreeNode* lchild;
    const TreeNode* rchild;
    int32_t value;
    int32_t height;
    bool operator==(const RecordedNode&) const = default;
};

struct StepRecord {
    const RecordedEvent* events;
    int32_t event_count;
    const RecordedNode* states;
    int32_t state_count;
    bool complete;  // false when the arrays were full: later events are missing
};

/// A node of the tree in in-order, as listing gives it and restoring takes
/// it: restoring reads value and height and sets node to the new node.
struct TreeChunkEntry {
    const TreeNode* node;
    int32_t value;
    int32_t height;
    bool operator==(const TreeChunkEntry&) const = default;
};

extern "C" {

/// Starts recording: sets the watcher and forgets the last record.
void begin_step_record();
/// Records the final states, stops recording and removes the watcher. Call
/// only while the tree is whole (not after the program has freed it).
void end_step_record();
/// Does nothing: the watcher is given the tree, and no longer looks for it.
/// Kept while the page's scripts still call it.
void watch_for_tree();

}  // extern "C"

/// The record since begin_step_record; valid until the next begin.
StepRecord step_record();
/// Stops any recording and removes the watcher (for tests, whose trees come
/// and go).
void forget_step_record();

/// Walks header's tree in in-order, capacity nodes at a time: each call
/// fills chunk with the next nodes and returns how many (0 at the end).
/// The tree must not change until the walk has ended. ok() turns false, and
/// the walk ends, at a tree deeper than an AVL tree in memory can be.
class TreeLister {
public:
    explicit TreeLister(const TreeNode* header);
    size_t list_chunk(TreeChunkEntry* chunk, size_t capacity);
    bool ok() const { return ok_; }

private:
    static constexpr int max_depth = 64;
    const TreeNode* path_[max_depth] = {};  // nodes whose left subtree is being listed
    int depth_ = 0;
    const TreeNode* next_;  // the subtree to list next, before the path's nodes
    bool ok_ = true;
};

/// Builds a tree below header, which must be empty, from its nodes in
/// in-order with their heights: the heights alone give the shape, since each
/// subtree's root is the one node taller than all others in its stretch of
/// the in-order. Each node is allocated as insertion allocates one.
class TreeRestorer {
public:
    explicit TreeRestorer(TreeNode* header);
    ~TreeRestorer();
    /// Adds the next nodes and sets each entry's node. False, with nothing
    /// kept, when allocating fails, when heights cannot be those of an AVL
    /// tree, or once an earlier call has failed.
    bool restore_chunk(TreeChunkEntry* chunk, size_t count);
    /// Links the tree below the header. False, with nothing kept, when the
    /// nodes added are not one whole AVL tree.
    bool finish();

private:
    static constexpr int max_depth = 64;
    /// node's stored height is what its children's imply, and theirs differ
    /// by one at most.
    static bool is_sound(const TreeNode* node);
    void discard();
    TreeNode* header_;
    TreeNode* spine_[max_depth] = {};  // the right spine of the tree so far, root first
    int depth_ = 0;
    bool ok_ = true;
};

// What else the page's scripts call. In the page's 32-bit memory every field
// of the records is four bytes: a RecordedEvent is nine 32-bit words, a
// RecordedNode five and a TreeChunkEntry three, in the order declared.
extern "C" {

/// The last record, as step_record gives it.
const RecordedEvent* step_record_events();
int32_t step_record_event_count();
const RecordedNode* step_record_states();
int32_t step_record_state_count();
bool step_record_complete();

/// The entries through which the tree is listed and restored, and how many
/// there are.
TreeChunkEntry* tree_chunk();
int32_t tree_chunk_size();

/// Starts listing the tree watched (an empty tree while there is none).
void begin_tree_listing();
/// Fills tree_chunk with the listing's next nodes: how many, 0 at the end,
/// -1 when the tree is too deep to list.
int32_t list_tree_chunk();

/// Starts restoring into the tree watched, which must be empty. False when
/// it is not, or when there is none.
bool begin_tree_restore();
/// Restores the first count entries of tree_chunk (see TreeRestorer).
bool restore_tree_chunk(int32_t count);
/// Ends the restoring (see TreeRestorer::finish).
bool finish_tree_restore();

}  // extern "C"
