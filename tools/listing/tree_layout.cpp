#include "tree_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The layout works in whole quarters of a node width, so that every sum is
// exact: a node is 4 wide, a null leaf 2, a lone child stands 2 to its side,
// and the distance between the two children of a node is made even, so that
// the node midway between them stands on a whole quarter too.
constexpr int64_t node_width = 4;
constexpr int64_t leaf_width = 2;
constexpr int64_t lone_child_offset = 2;
constexpr double quarters = 4;

// The nodes of the tree and, when they are drawn, its null leaves, as one
// tree of items: the nodes first, with the tree's numbering, then the null
// leaves in in-order.
struct Items {
    size_t nodes;
    std::vector<int32_t> left;  // -1 for none
    std::vector<int32_t> right;

    int64_t width(int32_t item) const { return static_cast<size_t>(item) < nodes ? node_width : leaf_width; }
};

Items make_items(const ListedTree& tree, bool draw_null_leaves)
{
    Items items{tree.nodes.size(), {}, {}};
    size_t count = items.nodes + (draw_null_leaves ? items.nodes + 1 : 0);
    items.left.assign(count, -1);
    items.right.assign(count, -1);
    // Null leaf k stands between nodes k - 1 and k in in-order: it is the
    // left subtree of node k or the right subtree of node k - 1.
    auto leaf = [&](size_t k) { return static_cast<int32_t>(items.nodes + k); };
    for (size_t i = 0; i < items.nodes; ++i) {
        const ListedNode& node = tree.nodes[i];
        items.left[i] = node.left >= 0 || !draw_null_leaves ? node.left : leaf(i);
        items.right[i] = node.right >= 0 || !draw_null_leaves ? node.right : leaf(i + 1);
    }
    return items;
}

// Per item, while its subtree is laid out: where it stands from its parent,
// and the contours of its subtree. The left contour is the leftmost item of
// each level, the right contour the rightmost. Below an item on a contour,
// the contour goes on at its child on that side or else its other child, or,
// when it has none but the subtree goes deeper, along its thread, set when
// its subtree was put beside a deeper one.
struct Contours {
    std::vector<int64_t> offset;  // x from the parent's x, until place_items makes it x itself
    std::vector<int32_t> left_thread, right_thread;
    std::vector<int64_t> left_thread_dx, right_thread_dx;
    // The subtree's lowest level: its leftmost and rightmost items, their x
    // from the subtree's root, and the number of levels.
    std::vector<int32_t> lowest_left, lowest_right;
    std::vector<int64_t> lowest_left_x, lowest_right_x;
    std::vector<int32_t> levels;
};

// One step down a contour: the next item and how far right of this one it
// stands, or -1 at the contour's end.
struct Step {
    int32_t item;
    int64_t dx;
};

Step step_left(const Items& items, const Contours& c, int32_t item)
{
    auto i = static_cast<size_t>(item);
    if (items.left[i] >= 0)
        return {items.left[i], c.offset[static_cast<size_t>(items.left[i])]};
    if (items.right[i] >= 0)
        return {items.right[i], c.offset[static_cast<size_t>(items.right[i])]};
    return {c.left_thread[i], c.left_thread_dx[i]};
}

Step step_right(const Items& items, const Contours& c, int32_t item)
{
    auto i = static_cast<size_t>(item);
    if (items.right[i] >= 0)
        return {items.right[i], c.offset[static_cast<size_t>(items.right[i])]};
    if (items.left[i] >= 0)
        return {items.left[i], c.offset[static_cast<size_t>(items.left[i])]};
    return {c.right_thread[i], c.right_thread_dx[i]};
}

// Puts the laid-out subtrees of left and right below parent: as close as
// they may be at the level where they come closest, parent midway above
// them. The walk down the facing contours stops at the shallower subtree's
// lowest level, so over the whole tree it takes linear time.
void join_subtrees(const Items& items, Contours& c, int32_t parent, int32_t left, int32_t right)
{
    // inner: left's right contour; outer: right's left contour; each x from
    // its own subtree's root.
    int32_t inner = left, outer = right;
    int64_t inner_x = 0, outer_x = 0;
    int64_t distance = 0;
    Step inner_next, outer_next;
    for (;;) {
        distance = std::max(distance, inner_x - outer_x + (items.width(inner) + items.width(outer)) / 2);
        inner_next = step_right(items, c, inner);
        outer_next = step_left(items, c, outer);
        if (inner_next.item < 0 || outer_next.item < 0)
            break;
        inner = inner_next.item;
        inner_x += inner_next.dx;
        outer = outer_next.item;
        outer_x += outer_next.dx;
    }
    distance += distance % 2;
    auto p = static_cast<size_t>(parent), l = static_cast<size_t>(left), r = static_cast<size_t>(right);
    int64_t half = distance / 2;
    c.offset[l] = -half;
    c.offset[r] = half;
    // Below the shallower subtree, the contour on its side goes on in the
    // deeper one: a thread from its lowest item on that side to the deeper
    // subtree's contour one level down. Both ends now keep their distance.
    if (c.levels[l] < c.levels[r]) {
        auto from = static_cast<size_t>(c.lowest_left[l]);
        c.left_thread[from] = outer_next.item;
        c.left_thread_dx[from] = (half + outer_x + outer_next.dx) - (-half + c.lowest_left_x[l]);
    } else if (c.levels[l] > c.levels[r]) {
        auto from = static_cast<size_t>(c.lowest_right[r]);
        c.right_thread[from] = inner_next.item;
        c.right_thread_dx[from] = (-half + inner_x + inner_next.dx) - (half + c.lowest_right_x[r]);
    }
    size_t lowest_left = c.levels[l] >= c.levels[r] ? l : r;
    size_t lowest_right = c.levels[r] >= c.levels[l] ? r : l;
    c.lowest_left[p] = c.lowest_left[lowest_left];
    c.lowest_left_x[p] = c.offset[lowest_left] + c.lowest_left_x[lowest_left];
    c.lowest_right[p] = c.lowest_right[lowest_right];
    c.lowest_right_x[p] = c.offset[lowest_right] + c.lowest_right_x[lowest_right];
    c.levels[p] = 1 + std::max(c.levels[l], c.levels[r]);
}

// Lays out the subtree of item, whose children's subtrees are laid out.
void lay_out_subtree(const Items& items, Contours& c, int32_t item)
{
    auto i = static_cast<size_t>(item);
    int32_t left = items.left[i], right = items.right[i];
    if (left >= 0 && right >= 0) {
        join_subtrees(items, c, item, left, right);
        return;
    }
    if (left < 0 && right < 0) {
        c.lowest_left[i] = c.lowest_right[i] = item;
        c.lowest_left_x[i] = c.lowest_right_x[i] = 0;
        c.levels[i] = 1;
        return;
    }
    int32_t child = left >= 0 ? left : right;
    auto k = static_cast<size_t>(child);
    c.offset[k] = left >= 0 ? -lone_child_offset : lone_child_offset;
    c.lowest_left[i] = c.lowest_left[k];
    c.lowest_left_x[i] = c.offset[k] + c.lowest_left_x[k];
    c.lowest_right[i] = c.lowest_right[k];
    c.lowest_right_x[i] = c.offset[k] + c.lowest_right_x[k];
    c.levels[i] = c.levels[k] + 1;
}

// The items below root in pre-order, so that each comes after its parent,
// and backwards after its children; and each item's depth.
std::vector<int32_t> order_items(const Items& items, int32_t root, std::vector<int32_t>& depth)
{
    std::vector<int32_t> order;
    order.reserve(items.left.size());
    depth.assign(items.left.size(), 0);
    order.push_back(root);
    for (size_t next = 0; next < order.size(); ++next) {
        auto i = static_cast<size_t>(order[next]);
        for (int32_t child : {items.left[i], items.right[i]}) {
            if (child >= 0) {
                depth[static_cast<size_t>(child)] = depth[i] + 1;
                order.push_back(child);
            }
        }
    }
    return order;
}

// Lays out every subtree, children before parents. Gives each item's x from
// its parent's, and sets *levels to the number of levels of the tree.
std::vector<int64_t> lay_out_subtrees(const Items& items, const std::vector<int32_t>& order, int32_t* levels)
{
    size_t count = items.left.size();
    Contours c;
    c.offset.assign(count, 0);
    c.left_thread.assign(count, -1);
    c.right_thread.assign(count, -1);
    c.left_thread_dx.assign(count, 0);
    c.right_thread_dx.assign(count, 0);
    c.lowest_left.assign(count, -1);
    c.lowest_right.assign(count, -1);
    c.lowest_left_x.assign(count, 0);
    c.lowest_right_x.assign(count, 0);
    c.levels.assign(count, 0);
    for (size_t next = order.size(); next-- > 0;)
        lay_out_subtree(items, c, order[next]);
    *levels = c.levels[static_cast<size_t>(order.front())];
    return std::move(c.offset);
}

// Turns each item's x from its parent's into its x, parents first, with the
// leftmost at 0. Returns the largest.
int64_t place_items(const Items& items, const std::vector<int32_t>& order, std::vector<int64_t>& x)
{
    x[static_cast<size_t>(order.front())] = 0;
    int64_t leftmost = 0, rightmost = 0;
    for (int32_t item : order) {
        auto i = static_cast<size_t>(item);
        for (int32_t child : {items.left[i], items.right[i]}) {
            if (child >= 0)
                x[static_cast<size_t>(child)] += x[i];
        }
        leftmost = std::min(leftmost, x[i]);
        rightmost = std::max(rightmost, x[i]);
    }
    for (int64_t& at : x)
        at -= leftmost;
    return rightmost - leftmost;
}

}  // namespace

TreeLayout lay_out_tree(const ListedTree& tree, bool draw_null_leaves)
{
    TreeLayout layout;
    Items items = make_items(tree, draw_null_leaves);
    int32_t root = tree.root >= 0 || !draw_null_leaves ? tree.root : 0;
    if (root < 0)
        return layout;
    std::vector<int32_t> depth;
    std::vector<int32_t> order = order_items(items, root, depth);
    std::vector<int64_t> x = lay_out_subtrees(items, order, &layout.levels);
    layout.width = static_cast<double>(place_items(items, order, x)) / quarters;

    auto point = [&](size_t i) {
        return LayoutPoint{static_cast<double>(x[i]) / quarters, static_cast<double>(depth[i])};
    };
    layout.nodes.resize(items.nodes);
    for (size_t i = 0; i < items.nodes; ++i)
        layout.nodes[i] = point(i);
    if (draw_null_leaves) {
        layout.null_leaves.resize(items.left.size() - items.nodes);
        for (size_t i = 0; i < items.nodes; ++i) {
            if (tree.nodes[i].left < 0)
                layout.null_leaves[i] = {static_cast<int32_t>(i), false, point(items.nodes + i)};
            if (tree.nodes[i].right < 0)
                layout.null_leaves[i + 1] = {static_cast<int32_t>(i), true, point(items.nodes + i + 1)};
        }
        if (items.nodes == 0)
            layout.null_leaves[0] = {-1, false, point(0)};
    }
    return layout;
}
