// step_watch: what the tree's own operations did during one step of the web
// page (the commands it sent since it last called begin_watched_step), for
// the picture to mark. Linked only into the page's build of the program.
//
// The tree watcher hears of each event as it happens and only records
// pointers and values, so a step of many commands costs no more than the
// commands themselves. Nodes are named to the page by in-order rank (0 for
// the smallest value), which tells equal values apart and which no rotation
// changes; ranks cost a walk over the tree, made once, when the page asks.
//
// Only the last change of a step (a new leaf, or a deletion and its
// rotations) is described: every node it recorded is still in the tree when
// the step ends, since a deletion frees one node, and it does so before its
// rotations. The page asks only while the program waits for input, never
// after it has ended and freed the tree.
#include <algorithm>
#include <cstdio>

#include "avltree.h"

namespace {

// A deletion that rotates at every level of the tallest tree memory can hold
// rotates fewer times than this; more are counted, not recorded.
constexpr int max_rotations = 64;

struct Rotation {
    bool is_double;
    int32_t value;  // node's value: where the tree was out of balance
    const TreeNode* nodes[3];
};

struct Change {
    bool is_insert;
    int32_t value;
    // The new leaf; or, for a deletion, the node whose rank after it, plus
    // rank_offset, is the removed value's rank before it (null: the tree
    // held only that value).
    const TreeNode* anchor;
    int rank_offset;
    int rotation_count;
    Rotation rotations[max_rotations];
};

int change_count;
Change last;

void start_change(bool is_insert, const TreeNode* node)
{
    ++change_count;
    last.is_insert = is_insert;
    last.value = node->value;
    last.anchor = node;
    last.rank_offset = 0;
    last.rotation_count = 0;
}

// Deleting node, while the tree is still whole: finds a node that stays, next
// to the value that goes in in-order. A node with one child has a leaf
// below it, and a leaf is its parent's only child on that side.
void anchor_deletion(const TreeNode* node)
{
    const TreeNode* parent = node->parent;
    if (node->lchild != nullptr && node->rchild != nullptr) {
        // Its predecessor's value moves into it, and the predecessor goes.
        last.anchor = node;
        last.rank_offset = 1;
    } else if (node->lchild != nullptr) {
        last.anchor = node->lchild;  // its predecessor
        last.rank_offset = 1;
    } else if (node->rchild != nullptr) {
        last.anchor = node->rchild;  // its successor
    } else if (parent->parent == nullptr) {
        last.anchor = nullptr;  // parent is the header: the only node goes
    } else {
        last.anchor = parent;  // its successor, or its predecessor
        last.rank_offset = parent->lchild == node ? 0 : 1;
    }
}

void watch_tree(const TreeChange& change)
{
    const TreeNode* node = change.node;
    switch (change.event) {
    case TreeEvent::linked:
        start_change(true, node);
        return;
    case TreeEvent::removing:
        start_change(false, node);
        anchor_deletion(node);
        return;
    case TreeEvent::moved_value:
    case TreeEvent::unlinked:
    case TreeEvent::unbalanced:
        return;
    case TreeEvent::rotated_single:
    case TreeEvent::rotated_double:
        if (last.rotation_count < max_rotations) {
            Rotation& r = last.rotations[last.rotation_count];
            r.is_double = change.event == TreeEvent::rotated_double;
            r.value = node->value;
            r.nodes[0] = node;
            r.nodes[1] = change.child;
            r.nodes[2] = change.gchild;
        }
        ++last.rotation_count;
        return;
    }
}

const bool watching = (tree_watcher = watch_tree, true);

const TreeNode* leftmost(const TreeNode* node)
{
    while (node->lchild != nullptr)
        node = node->lchild;
    return node;
}

const TreeNode* next_in_order(const TreeNode* node)
{
    if (node->rchild != nullptr)
        return leftmost(node->rchild);
    while (node->parent->parent != nullptr && node->parent->rchild == node)
        node = node->parent;
    return node->parent->parent != nullptr ? node->parent : nullptr;
}

// The nodes whose ranks the description needs, sorted by address, and their
// ranks, found in one walk.
constexpr int max_wanted = 1 + 3 * max_rotations;
const TreeNode* wanted[max_wanted];
int wanted_rank[max_wanted];
int wanted_count;

void want(const TreeNode* node)
{
    if (node != nullptr)
        wanted[wanted_count++] = node;
}

void rank_wanted()
{
    std::sort(wanted, wanted + wanted_count);
    wanted_count = static_cast<int>(std::unique(wanted, wanted + wanted_count) - wanted);
    if (wanted_count == 0)
        return;
    const TreeNode* root = wanted[0];
    while (root->parent->parent != nullptr)
        root = root->parent;
    int rank = 0;
    for (const TreeNode* node = leftmost(root); node != nullptr; node = next_in_order(node), ++rank) {
        const TreeNode** at = std::lower_bound(wanted, wanted + wanted_count, node);
        if (at != wanted + wanted_count && *at == node)
            wanted_rank[at - wanted] = rank;
    }
}

int rank_of(const TreeNode* node)
{
    return wanted_rank[std::lower_bound(wanted, wanted + wanted_count, node) - wanted];
}

char description[16384];

}  // namespace

extern "C" {

/// Forgets what earlier steps did.
void begin_watched_step()
{
    change_count = 0;
}

/// What the step did, as JSON:
///   {"changes": N, "last": null}, or with "last":
///   {"kind": "insert", "value": V, "added": RANK, "rotations": [...]}
///   {"kind": "delete", "value": V, "removed": RANK, "rotations": [...]}
/// where "added" is the new node's rank in the tree now, "removed" the
/// removed value's rank in the tree before the deletion, and each rotation
/// {"kind": "single"|"double", "at": VALUE, "ranks": [node, child(, gchild)]}
/// names the nodes it moved by their ranks now; "unrecorded" counts
/// rotations past those listed. Call only while the program waits for input.
const char* describe_watched_step()
{
    int used = std::snprintf(description, sizeof description, "{\"changes\": %d, \"last\": ", change_count);
    if (change_count == 0) {
        std::snprintf(description + used, sizeof description - used, "null}");
        return description;
    }
    wanted_count = 0;
    want(last.anchor);
    int recorded = std::min(last.rotation_count, max_rotations);
    for (int i = 0; i < recorded; ++i)
        for (const TreeNode* node : last.rotations[i].nodes)
            want(node);
    rank_wanted();
    int anchor_rank = last.anchor != nullptr ? rank_of(last.anchor) + last.rank_offset : 0;
    auto append = [&](const char* format, auto... values) {
        used += std::snprintf(description + used, sizeof description - used, format, values...);
    };
    append("{\"kind\": \"%s\", \"value\": %d, \"%s\": %d, \"rotations\": [", last.is_insert ? "insert" : "delete",
           static_cast<int>(last.value), last.is_insert ? "added" : "removed", anchor_rank);
    for (int i = 0; i < recorded; ++i) {
        const Rotation& r = last.rotations[i];
        append("%s{\"kind\": \"%s\", \"at\": %d, \"ranks\": [%d, %d", i > 0 ? ", " : "",
               r.is_double ? "double" : "single", static_cast<int>(r.value), rank_of(r.nodes[0]), rank_of(r.nodes[1]));
        if (r.is_double)
            append(", %d", rank_of(r.nodes[2]));
        append("%s", "]}");
    }
    append("], \"unrecorded\": %d}}", last.rotation_count - recorded);
    return description;
}

}  // extern "C"
