/*
 * Compares two listed trees and fills one TreeDifference in stages. A paired walk finds where they
 * part and marks differing nodes; if it finds nothing, the later stages are skipped. Otherwise a
 * merge of sorted values, a scan for decreasing order and a search for an unbalanced node each add
 * their fields, and the kind is judged last because it reads them all. Nodes are indices into a
 * tree's node array, with a negative index for no node.
 */
#include "tree_diff.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// An absent subtree has height 0, so a node with one child of height 2 shows heights 2 and 0 and
// counts as unbalanced.
int32_t height_of(const ListedTree& tree, int32_t node)
{
    return node < 0 ? 0 : tree.nodes[static_cast<size_t>(node)].height;
}

// The index must not be negative: the cast would turn -1 into a huge one.
const ListedNode& node_of(const ListedTree& tree, int32_t node)
{
    return tree.nodes[static_cast<size_t>(node)];
}

// Marks every node of the subtree at node as differing.
void mark_subtree(const ListedTree& tree, int32_t node, std::vector<bool>* differs)
{
    // An explicit stack keeps a very deep tree from exhausting the call stack. A negative node
    // leaves it empty, so nothing is marked.
    std::vector<int32_t> pending;
    if (node >= 0)
        pending.push_back(node);
    while (!pending.empty()) {
        int32_t next = pending.back();
        pending.pop_back();
        (*differs)[static_cast<size_t>(next)] = true;
        for (int32_t child : {node_of(tree, next).left, node_of(tree, next).right}) {
            if (child >= 0)
                pending.push_back(child);
        }
    }
}

// Walks both trees together in pre-order: marks the nodes that differ and
// finds the first position that does.
void walk_together(const ListedTree& here, const ListedTree& there, TreeDifference* difference)
{
    struct Pair {
        int32_t here;
        int32_t there;
        size_t depth;  // of the position; its last step is right
        bool right;
    };
    std::vector<Pair> pending = {{here.root, there.root, 0, false}};
    TreePath path;
    bool found = false;
    while (!pending.empty()) {
        Pair pair = pending.back();
        pending.pop_back();
        if (pair.here < 0 && pair.there < 0)
            continue;
        // One path serves the whole walk. Cutting it to the popped depth drops the steps of the
        // subtree just finished, and the steps above still lead to the parent. After left, left
        // (depth 2), popping the root's right child (depth 1) leaves one step, which is then set
        // to right.
        if (!found) {
            path.resize(pair.depth);
            if (pair.depth > 0)
                path.back() = pair.right;
        }
        bool both = pair.here >= 0 && pair.there >= 0;
        if (both && node_of(here, pair.here).value == node_of(there, pair.there).value) {
            // Right first on the stack, so that the left subtree comes first.
            pending.push_back({node_of(here, pair.here).right, node_of(there, pair.there).right, pair.depth + 1, true});
            pending.push_back({node_of(here, pair.here).left, node_of(there, pair.there).left, pair.depth + 1, false});
            continue;
        }
        // Only the first differing position is recorded. At least one of the two indices is a node
        // here, so both staying -1 means that the trees are the same.
        if (!found) {
            found = true;
            difference->path = path;
            difference->here = pair.here;
            difference->there = pair.there;
        }
        // Two nodes with unlike values mark only themselves; the walk goes on below, so equal
        // nodes under them stay unmarked.
        if (both) {
            difference->here_differs[static_cast<size_t>(pair.here)] = true;
            difference->there_differs[static_cast<size_t>(pair.there)] = true;
            pending.push_back({node_of(here, pair.here).right, node_of(there, pair.there).right, pair.depth + 1, true});
            pending.push_back({node_of(here, pair.here).left, node_of(there, pair.there).left, pair.depth + 1, false});
        } else {
            // One side has no node, so there is nothing to pair below: the other side's whole
            // subtree differs, and the call for the missing side does nothing.
            mark_subtree(here, pair.here, &difference->here_differs);
            mark_subtree(there, pair.there, &difference->there_differs);
        }
    }
}

std::vector<int32_t> sorted_values(const ListedTree& tree)
{
    std::vector<int32_t> values;
    values.reserve(tree.nodes.size());
    for (const ListedNode& node : tree.nodes)
        values.push_back(node.value);
    std::sort(values.begin(), values.end());
    return values;
}

// Keeps the values that one tree holds more often than the other.
void find_values_only_in_one(const ListedTree& here, const ListedTree& there, TreeDifference* difference)
{
    std::vector<int32_t> here_values = sorted_values(here);
    std::vector<int32_t> there_values = sorted_values(there);
    auto keep = [](int32_t value, std::vector<int32_t>* kept, uint64_t* count) {
        if (kept->size() < TreeDifference::kept_values)
            kept->push_back(value);
        // The count goes on after the list of kept values is full.
        ++*count;
    };
    auto a = here_values.begin();
    auto b = there_values.begin();
    // A merge that pairs equal values one for one, so repeats count. With 1, 2, 2 here and 2, 3
    // there, 1 and the second 2 are only here and 3 is only there: counts 2 and 1.
    while (a != here_values.end() || b != there_values.end()) {
        if (b == there_values.end() || (a != here_values.end() && *a < *b))
            keep(*a++, &difference->only_here, &difference->only_here_count);
        else if (a == here_values.end() || *b < *a)
            keep(*b++, &difference->only_there, &difference->only_there_count);
        else
            ++a, ++b;
    }
}

// The path from the root to node, given each node's parent.
TreePath path_to(const ListedTree& tree, const std::vector<int32_t>& parents, int32_t node)
{
    TreePath path;
    // Climbs until the root, whose parent is -1. The steps come out last first, hence the
    // reversal.
    for (int32_t child = node; parents[static_cast<size_t>(child)] >= 0; child = parents[static_cast<size_t>(child)])
        path.push_back(node_of(tree, parents[static_cast<size_t>(child)]).right == child);
    std::reverse(path.begin(), path.end());
    return path;
}

void find_unbalanced_node(const ListedTree& tree, TreeDifference* difference)
{
    std::vector<int32_t> parents(tree.nodes.size(), -1);
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        for (int32_t child : {tree.nodes[i].left, tree.nodes[i].right}) {
            if (child >= 0)
                parents[static_cast<size_t>(child)] = static_cast<int32_t>(i);
        }
    }
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const ListedNode& node = tree.nodes[i];
        int32_t left = height_of(tree, node.left);
        int32_t right = height_of(tree, node.right);
        // The strict comparison keeps the lowest index among equally deep nodes. The test for a
        // negative index must come first, as there is no node to look up until one is found.
        bool deeper = difference->unbalanced < 0 || node.depth > node_of(tree, difference->unbalanced).depth;
        if (std::abs(left - right) > 1 && deeper) {
            difference->unbalanced = static_cast<int32_t>(i);
            difference->unbalanced_left_height = left;
            difference->unbalanced_right_height = right;
        }
    }
    if (difference->unbalanced >= 0)
        difference->unbalanced_path = path_to(tree, parents, difference->unbalanced);
}

// Whether the value of node is held by another node of tree too; tree's
// in-order values never decrease, so an equal value is a neighbour in
// in-order.
bool held_more_than_once(const ListedTree& tree, int32_t node)
{
    if (node < 0)
        return false;
    auto i = static_cast<size_t>(node);
    int32_t value = tree.nodes[i].value;
    return (i > 0 && tree.nodes[i - 1].value == value) ||
        (i + 1 < tree.nodes.size() && tree.nodes[i + 1].value == value);
}

DifferenceKind judge(const ListedTree& here, const ListedTree& there, const TreeDifference& difference)
{
    if (difference.here < 0 && difference.there < 0)
        return DifferenceKind::none;
    // Size decides before the values do: 5 nodes here and 4 there is subtree_missing, even if some
    // values differ too.
    if (there.nodes.size() != here.nodes.size())
        return there.nodes.size() < here.nodes.size() ? DifferenceKind::subtree_missing : DifferenceKind::subtree_extra;
    // The sizes are equal by now, so as many values are only there as only here, and one count is
    // enough. Ruling out a decrease also lets held_more_than_once look just at neighbours in
    // there.
    if (difference.only_here_count != 0 || difference.out_of_order >= 0)
        return DifferenceKind::value_elsewhere;
    if (difference.unbalanced >= 0)
        return DifferenceKind::balance_broken;
    if (held_more_than_once(here, difference.here) || held_more_than_once(there, difference.there))
        return DifferenceKind::equal_values_other_side;
    return DifferenceKind::value_elsewhere;
}

}  // namespace

TreeDifference compare_trees(const ListedTree& here, const ListedTree& there)
{
    TreeDifference difference;
    // Sized before the walk, which writes to them by node index.
    difference.here_differs.assign(here.nodes.size(), false);
    difference.there_differs.assign(there.nodes.size(), false);
    walk_together(here, there, &difference);
    // The same trees return early with kind none, so their balance and order are not examined.
    if (difference.here < 0 && difference.there < 0)
        return difference;
    find_values_only_in_one(here, there, &difference);
    // Stops at the first decrease; equal neighbours are allowed.
    for (size_t i = 1; i < there.nodes.size() && difference.out_of_order < 0; ++i) {
        if (there.nodes[i].value < there.nodes[i - 1].value)
            difference.out_of_order = static_cast<int32_t>(i);
    }
    find_unbalanced_node(there, &difference);
    difference.kind = judge(here, there, difference);
    return difference;
}

// An empty path gives the root, and a step into an absent subtree ends the descent with -1.
int32_t node_at(const ListedTree& tree, const TreePath& path)
{
    int32_t node = tree.root;
    for (size_t step = 0; step < path.size() && node >= 0; ++step)
        node = path[step] ? node_of(tree, node).right : node_of(tree, node).left;
    return node;
}
