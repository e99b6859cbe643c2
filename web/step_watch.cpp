#include "step_watch.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Room for a deletion that rotates at every level of the tallest tree memory
// can hold, several times over.
constexpr int32_t max_events = 512;
constexpr int32_t max_states = 8192;

// Where the last event left the tree: the nodes whose ways up the next event
// records too, since a walk up goes on from there.
constexpr int max_anchors = 3;

RecordedEvent events[max_events];
RecordedNode states[max_states];
int32_t event_count;
int32_t state_count;
bool complete = true;
bool recording;
const TreeNode* anchors[max_anchors];
int anchor_count;

bool is_header(const TreeNode* node)
{
    return node->parent == nullptr;
}

bool recorded_in_event(const RecordedEvent& event, const TreeNode* node)
{
    for (int32_t i = event.first_state; i < state_count; ++i)
        if (states[i].node == node)
            return true;
    return false;
}

// Records node and the nodes above it up to the root, as they stand now,
// unless the event has them already. False when the states are full.
bool record_way_up(RecordedEvent& event, const TreeNode* node)
{
    for (; node != nullptr && !is_header(node); node = node->parent) {
        if (recorded_in_event(event, node))
            return true;
        if (state_count == max_states)
            return false;
        states[state_count++] = {node, node->lchild, node->rchild, node->value, node->height};
    }
    return true;
}

// Records an event: its states are the ways up from the last event's anchors
// (but a node just unlinked, which is off the tree) and from its own, which
// become the anchors. A record that runs out of room is cut before it.
void record_event(StepEvent kind, const TreeChange& change, const TreeNode* const* named, int named_count)
{
    if (!complete)
        return;
    if (event_count == max_events) {
        complete = false;
        return;
    }
    RecordedEvent& event = events[event_count];
    event = {kind, change.node, change.child, change.gchild, change.balance, 0, nullptr, state_count, 0};
    if (change.node != nullptr)
        event.value = change.node->value;
    bool fits = true;
    for (int i = 0; i < anchor_count; ++i)
        if (!(kind == StepEvent::unlinked && anchors[i] == change.node))
            fits = fits && record_way_up(event, anchors[i]);
    for (int i = 0; i < named_count; ++i)
        fits = fits && record_way_up(event, named[i]);
    if (!fits) {
        state_count = event.first_state;
        complete = false;
        return;
    }
    event.state_count = state_count - event.first_state;
    event.root = watched_header != nullptr ? watched_header->lchild : nullptr;
    ++event_count;
    std::copy(named, named + named_count, anchors);
    anchor_count = named_count;
}

void watch_tree(const TreeChange& change)
{
    const TreeNode* named[max_anchors] = {change.node, change.child, change.gchild};
    int named_count = 3;
    switch (change.event) {
    case TreeEvent::linked:
    case TreeEvent::removing:
    case TreeEvent::unbalanced:
        named_count = 1;
        break;
    case TreeEvent::moved_value:
    case TreeEvent::rotated_single:
        named_count = 2;
        break;
    case TreeEvent::unlinked:
        // The walk up starts at the parent; the child, if any, took the
        // node's place.
        named[0] = change.node->parent;
        named_count = 2;
        break;
    case TreeEvent::rotated_double:
        break;
    }
    // The tree's events keep their numbers in the record.
    record_event(static_cast<StepEvent>(change.event), change, named, named_count);
}

}  // namespace

void begin_step_record()
{
    event_count = 0;
    state_count = 0;
    complete = true;
    anchor_count = 0;
    recording = true;
    tree_watcher = watch_tree;
}

void end_step_record()
{
    if (!recording)
        return;
    // A step without events changed nothing.
    if (event_count > 0)
        record_event(StepEvent::ended, {}, nullptr, 0);
    recording = false;
    tree_watcher = nullptr;
}

StepRecord step_record()
{
    return {events, event_count, states, state_count, complete};
}

void watch_for_tree()
{
}

void forget_step_record()
{
    recording = false;
    tree_watcher = nullptr;
}

TreeLister::TreeLister(const TreeNode* header) : next_(header != nullptr ? header->lchild : nullptr)
{
}

size_t TreeLister::list_chunk(TreeChunkEntry* chunk, size_t capacity)
{
    size_t count = 0;
    while (ok_ && count < capacity) {
        for (; next_ != nullptr; next_ = next_->lchild) {
            if (depth_ == max_depth) {
                ok_ = false;
                return 0;
            }
            path_[depth_++] = next_;
        }
        if (depth_ == 0)
            break;
        const TreeNode* node = path_[--depth_];
        chunk[count++] = {node, node->value, node->height};
        next_ = node->rchild;
    }
    return count;
}

TreeRestorer::TreeRestorer(TreeNode* header) : header_(header), ok_(header != nullptr && header->lchild == nullptr)
{
}

TreeRestorer::~TreeRestorer()
{
    discard();
}

bool TreeRestorer::restore_chunk(TreeChunkEntry* chunk, size_t count)
{
    for (size_t i = 0; i < count && ok_; ++i) {
        auto* node = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
        if (node == nullptr) {
            ok_ = false;
            break;
        }
        init_tnode(node);
        node->value = chunk[i].value;
        node->height = chunk[i].height;
        chunk[i].node = node;
        // The nodes on the spine lower than node are its left subtree, whole
        // now; the lowest one left above it has node as its right child.
        // Each node is linked at once, so that discarding reaches it.
        TreeNode* left = nullptr;
        while (depth_ > 0 && spine_[depth_ - 1]->height < node->height) {
            left = spine_[--depth_];
            ok_ = ok_ && is_sound(left);
        }
        node->lchild = left;
        if (left != nullptr)
            left->parent = node;
        if (depth_ > 0) {
            // Two nodes of one height are never in-order neighbours on the
            // spine: a taller one stands between them.
            ok_ = ok_ && spine_[depth_ - 1]->height > node->height;
            spine_[depth_ - 1]->rchild = node;
            node->parent = spine_[depth_ - 1];
        }
        if (depth_ == max_depth)
            ok_ = false;
        else
            spine_[depth_++] = node;
    }
    if (!ok_)
        discard();
    return ok_;
}

bool TreeRestorer::is_sound(const TreeNode* node)
{
    return node->height == calc_chlnbased_tnheight(node) &&
        abs(auto_get_tnheight(node->lchild) - auto_get_tnheight(node->rchild)) <= 1;
}

bool TreeRestorer::finish()
{
    while (ok_ && depth_ > 1)
        ok_ = is_sound(spine_[--depth_]);
    ok_ = ok_ && (depth_ == 0 || is_sound(spine_[0]));
    if (!ok_) {
        discard();
        return false;
    }
    if (depth_ == 1) {
        header_->lchild = spine_[0];
        spine_[0]->parent = header_;
    }
    depth_ = 0;
    return true;
}

void TreeRestorer::discard()
{
    // Every node added hangs below the spine's first.
    if (depth_ > 0)
        free_subtree(spine_[0]);
    depth_ = 0;
    ok_ = false;
}

namespace {

// The page reads and writes the tree through this, a chunk at a time.
constexpr size_t tree_chunk_capacity = 4096;
TreeChunkEntry tree_chunk_entries[tree_chunk_capacity];
TreeLister lister(nullptr);
std::optional<TreeRestorer> restorer;

}  // namespace

static_assert(sizeof(void*) != 4 ||
              (sizeof(RecordedEvent) == 36 && sizeof(RecordedNode) == 20 && sizeof(TreeChunkEntry) == 12));

extern "C" {

const RecordedEvent* step_record_events()
{
    return events;
}

int32_t step_record_event_count()
{
    return event_count;
}

const RecordedNode* step_record_states()
{
    return states;
}

int32_t step_record_state_count()
{
    return state_count;
}

bool step_record_complete()
{
    return complete;
}

TreeChunkEntry* tree_chunk()
{
    return tree_chunk_entries;
}

int32_t tree_chunk_size()
{
    return tree_chunk_capacity;
}

void begin_tree_listing()
{
    lister = TreeLister(watched_header);
}

int32_t list_tree_chunk()
{
    size_t count = lister.list_chunk(tree_chunk_entries, tree_chunk_capacity);
    return lister.ok() ? static_cast<int32_t>(count) : -1;
}

bool begin_tree_restore()
{
    restorer.emplace(watched_header);
    return watched_header != nullptr && watched_header->lchild == nullptr;
}

bool restore_tree_chunk(int32_t count)
{
    return restorer.has_value() && restorer->restore_chunk(tree_chunk_entries, static_cast<size_t>(count));
}

bool finish_tree_restore()
{
    bool ok = restorer.has_value() && restorer->finish();
    restorer.reset();
    return ok;
}

}  // extern "C"
