// The tidy layout: every promise of tree_layout.h, on every small shape, on
// the program's own trees and on large and degenerate ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "listing_reader.h"
#include "tree_check.h"
#include "tree_layout.h"
#include "tree_shapes.h"

namespace {

// A tree with the given children (in in-order numbering) and root; the
// values, heights, depths and lines filled in as the reader would.
ListedTree make_listed_tree(const std::vector<std::pair<int32_t, int32_t>>& children, int32_t root)
{
    // The numbering is taken on trust: index i becomes the node's value and stands for its
    // in-order rank, so callers must number their nodes that way. A child or root of -1 means
    // there is none.
    ListedTree tree;
    tree.root = root;
    for (size_t i = 0; i < children.size(); ++i)
        tree.nodes.push_back({static_cast<int32_t>(i), children[i].first, children[i].second, 0, 0, 0});
    // A breadth-first walk in which order is both the queue and the record of it. A parent's depth
    // is set before its children are queued, and a root of -1 leaves the walk empty.
    std::vector<int32_t> order;
    if (root >= 0)
        order.push_back(root);
    for (size_t next = 0; next < order.size(); ++next) {
        ListedNode& node = tree.nodes[static_cast<size_t>(order[next])];
        for (int32_t child : {node.left, node.right}) {
            if (child >= 0) {
                tree.nodes[static_cast<size_t>(child)].depth = node.depth + 1;
                order.push_back(child);
            }
        }
    }
    // The same order backwards meets children before their parent, so both heights are final when
    // they are read. A missing child counts 0, which gives a leaf height 1. Walking a list instead
    // of recursing keeps paths of 100,000 nodes off the call stack.
    for (size_t next = order.size(); next-- > 0;) {
        ListedNode& node = tree.nodes[static_cast<size_t>(order[next])];
        int32_t left = node.left < 0 ? 0 : tree.nodes[static_cast<size_t>(node.left)].height;
        int32_t right = node.right < 0 ? 0 : tree.nodes[static_cast<size_t>(node.right)].height;
        node.height = 1 + std::max(left, right);
    }
    return tree;
}

// "" when the layout keeps every promise of tree_layout.h, else the first
// one it breaks.
std::string check_layout(const ListedTree& tree, const TreeLayout& layout, bool null_leaves)
{
    size_t n = tree.nodes.size();
    // The sizes are checked first because everything below indexes both vectors by rank. A tree of
    // n nodes has n + 1 free child places, so 3 nodes need 4 null leaves, and the empty tree needs
    // one.
    if (layout.nodes.size() != n)
        return "positions for " + std::to_string(layout.nodes.size()) + " of " + std::to_string(n) + " nodes";
    if (layout.null_leaves.size() != (null_leaves ? n + 1 : 0))
        return std::to_string(layout.null_leaves.size()) + " null leaves";
    // Every item in in-order: null leaf k, if drawn, before node k.
    struct Item {
        LayoutPoint at;
        double width;
        std::string name;
    };
    std::vector<Item> items;
    // The loop includes k = n for the null leaf after the last node. Two nodes with null leaves
    // give leaf 0, node 0, leaf 1, node 1, leaf 2.
    for (size_t k = 0; k <= n; ++k) {
        if (null_leaves)
            items.push_back({layout.null_leaves[k].at, null_leaf_width, "null leaf " + std::to_string(k)});
        if (k < n)
            items.push_back({layout.nodes[k], 1, "node " + std::to_string(k)});
    }
    // Only the empty tree drawn without null leaves gets here with no items; its extent must then
    // be zero both ways.
    if (items.empty())
        return layout.levels == 0 && layout.width == 0 ? "" : "an extent for nothing";
    double leftmost = INFINITY, rightmost = -INFINITY, lowest = 0;
    for (const Item& item : items) {
        leftmost = std::min(leftmost, item.at.x);
        rightmost = std::max(rightmost, item.at.x);
        lowest = std::max(lowest, item.at.y);
        // Quarters are exact in binary floating point, so this test and the equality tests below
        // need no tolerance. An x of 0.25 gives 1 and passes; 0.3 gives about 1.2 and fails.
        if (item.at.x * 4 != std::floor(item.at.x * 4))
            return item.name + " at x " + std::to_string(item.at.x) + ", not a whole quarter";
        if (item.at.y < 0 || item.at.y != std::floor(item.at.y))
            return item.name + " at y " + std::to_string(item.at.y) + ", not a level";
    }
    // The extent runs between the centres of the outermost items, starting at 0. Levels count from
    // 0, so a lowest y of 1 means 2 levels. This also keeps each y within last_on_level further
    // down, which has one slot a level.
    if (leftmost != 0 || rightmost != layout.width || lowest + 1 != layout.levels)
        return "the extent is wrong";
    // Depths, sides, and the parent midway between two children.
    for (size_t i = 0; i < n; ++i) {
        const ListedNode& node = tree.nodes[i];
        LayoutPoint at = layout.nodes[i];
        std::string name = "node " + std::to_string(i);
        if (at.y != node.depth)
            return name + " at y " + std::to_string(at.y) + ", depth " + std::to_string(node.depth);
        // Null leaf i lies just before node i and leaf i + 1 just after it, so they are its
        // children where it has none of its own. Without null leaves, a missing child is replaced
        // by the point where a lone child would belong, which passes the tests below by
        // construction, so that only real children are judged.
        LayoutPoint left = node.left >= 0 ? layout.nodes[static_cast<size_t>(node.left)]
            : null_leaves                 ? layout.null_leaves[i].at
                                          : LayoutPoint{at.x - 0.5, at.y + 1};
        LayoutPoint right = node.right >= 0 ? layout.nodes[static_cast<size_t>(node.right)]
            : null_leaves                   ? layout.null_leaves[i + 1].at
                                            : LayoutPoint{at.x + 0.5, at.y + 1};
        if (left.y != at.y + 1 || right.y != at.y + 1)
            return name + ": a child not one level below";
        if (!(left.x < at.x) || !(right.x > at.x))
            return name + ": a child on the wrong side";
        // With null leaves drawn, each node has something on both sides, so the midway rule holds
        // for all nodes and the lone-child rule for none.
        bool two = null_leaves || (node.left >= 0 && node.right >= 0);
        if (two && at.x != (left.x + right.x) / 2)
            return name + " not midway between its children";
        if (!two && (left.x != at.x - 0.5 || right.x != at.x + 0.5))
            return name + ": a lone child not half a node width to its side";
    }
    if (null_leaves) {
        for (size_t k = 0; k <= n; ++k) {
            const NullLeaf& leaf = layout.null_leaves[k];
            // Null leaf k hangs to the left of node k if that node has no left child, else to the
            // right of node k - 1. With root 1 over 0 and 2, leaf 1 is the right one of node 0,
            // because node 1 has a left child, and leaf 2 is the left one of node 2. In the empty
            // tree the single leaf has parent -1 and stands at y 0.
            bool below_next = k < n && tree.nodes[k].left < 0;
            int32_t parent = below_next ? static_cast<int32_t>(k) : k > 0 ? static_cast<int32_t>(k - 1) : -1;
            if (leaf.parent != parent || leaf.right != (parent >= 0 && !below_next) || (parent < 0 && leaf.at.y != 0))
                return "null leaf " + std::to_string(k) + " below the wrong node";
        }
    }
    // On each level, in in-order, each item clear of the one before it.
    std::vector<const Item*> last_on_level(static_cast<size_t>(layout.levels), nullptr);
    for (const Item& item : items) {
        // A reference to the level's slot, so that the assignment at the end of the loop updates
        // the vector. The stored pointers stay valid because items no longer grows.
        const Item*& last = last_on_level[static_cast<size_t>(item.at.y)];
        // Positions are centres, so neighbours need half the sum of their widths between them: 1
        // for two nodes. Touching is allowed. Comparing with the last item alone is enough, since
        // x must rise along the level.
        if (last != nullptr && item.at.x - last->at.x < (item.width + last->width) / 2)
            return item.name + " overlaps " + last->name;
        last = &item;
    }
    return "";
}

void expect_layout_sound(const ListedTree& tree)
{
    // The check is an EXPECT, so a failure without null leaves doesn't keep the variant with them
    // from being tried.
    for (bool null_leaves : {false, true}) {
        SCOPED_TRACE(null_leaves ? "with null leaves" : "without null leaves");
        EXPECT_EQ(check_layout(tree, lay_out_tree(tree, null_leaves), null_leaves), "");
    }
}

// The mirror image: in-order reversed, children swapped.
ListedTree mirror(const ListedTree& tree)
{
    auto n = static_cast<int32_t>(tree.nodes.size());
    // Of 5 nodes, rank 0 becomes 4 and rank 1 becomes 3. The -1 for no child must stay as it is,
    // or it would turn into n, a rank outside the tree.
    auto flip = [n](int32_t i) { return i < 0 ? -1 : n - 1 - i; };
    std::vector<std::pair<int32_t, int32_t>> children(tree.nodes.size());
    for (int32_t i = 0; i < n; ++i) {
        const ListedNode& node = tree.nodes[static_cast<size_t>(i)];
        children[static_cast<size_t>(flip(i))] = {flip(node.right), flip(node.left)};
    }
    return make_listed_tree(children, flip(tree.root));
}

// A random binary search tree of n nodes, not balanced.
ListedTree random_tree(std::mt19937& random, int32_t n)
{
    // The keys are 0 to n - 1, each once, so a key is also its node's in-order rank and can index
    // children directly.
    std::vector<int32_t> keys(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] = i;
    std::shuffle(keys.begin(), keys.end(), random);
    std::vector<std::pair<int32_t, int32_t>> children(static_cast<size_t>(n), {-1, -1});
    for (size_t k = 1; k < keys.size(); ++k) {
        // Each key after the first descends from the root, keys[0], to a free place. No key occurs
        // twice, so one comparison settles the side.
        int32_t at = keys[0];
        for (;;) {
            auto& [left, right] = children[static_cast<size_t>(at)];
            // next refers to the child slot itself, so that storing the key there links the new
            // node to its parent.
            int32_t& next = keys[k] < at ? left : right;
            if (next < 0) {
                next = keys[k];
                break;
            }
            at = next;
        }
    }
    // With n = 0 there is no keys[0] to read; the mirror test's first round asks for such a tree.
    return make_listed_tree(children, n > 0 ? keys[0] : -1);
}

ListedTree read_tree(const std::string& listing)
{
    ListingReader reader;
    ListingReader::Event event = ListingReader::Event::none;
    // The reader gets each line without its newline. The listing must end in a newline, since the
    // loop moves on from the one it finds.
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        event = reader.read_line(std::string_view(listing).substr(at, end - at));
        at = end + 1;
    }
    // Only the event of the last line counts: that line must complete a tree. An empty listing
    // leaves the event at none and fails here too.
    EXPECT_EQ(event, ListingReader::Event::tree) << reader.error();
    return reader.tree();
}

TEST(TreeLayoutTest, PlacesSmallTreesExactly)
{
    // Node 1 is the root over 0 and 2. The two leaves stand one node width apart, at 0 and 1, and
    // the root midway at 0.5.
    ListedTree tree_213 = make_listed_tree({{-1, -1}, {0, 2}, {-1, -1}}, 1);
    TreeLayout layout = lay_out_tree(tree_213, false);
    ASSERT_EQ(layout.nodes.size(), 3U);
    EXPECT_EQ(layout.nodes[0].x, 0);
    EXPECT_EQ(layout.nodes[0].y, 1);
    EXPECT_EQ(layout.nodes[1].x, 0.5);
    EXPECT_EQ(layout.nodes[1].y, 0);
    EXPECT_EQ(layout.nodes[2].x, 1);
    EXPECT_EQ(layout.width, 1);
    EXPECT_EQ(layout.levels, 2);

    // A lone right child, half a node width to the right.
    TreeLayout lone = lay_out_tree(make_listed_tree({{-1, 1}, {-1, -1}}, 0), false);
    EXPECT_EQ(lone.nodes[0].x, 0);
    EXPECT_EQ(lone.nodes[1].x, 0.5);
    EXPECT_EQ(lone.nodes[1].y, 1);

    // One node and its two null leaves, half a node width apart.
    TreeLayout leaves = lay_out_tree(make_listed_tree({{-1, -1}}, 0), true);
    ASSERT_EQ(leaves.null_leaves.size(), 2U);
    EXPECT_EQ(leaves.null_leaves[0].at.x, 0);
    // Midway between null leaves at 0 and 0.5, which is why check_layout accepts quarters and not
    // just halves.
    EXPECT_EQ(leaves.nodes[0].x, 0.25);
    EXPECT_EQ(leaves.null_leaves[1].at.x, 0.5);
    EXPECT_EQ(leaves.null_leaves[1].at.y, 1);
    EXPECT_EQ(leaves.null_leaves[0].parent, 0);
    EXPECT_FALSE(leaves.null_leaves[0].right);
    EXPECT_TRUE(leaves.null_leaves[1].right);

    // The empty tree: nothing, or one null leaf at the origin.
    TreeLayout empty = lay_out_tree(ListedTree{}, false);
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_EQ(empty.levels, 0);
    TreeLayout empty_leaf = lay_out_tree(ListedTree{}, true);
    ASSERT_EQ(empty_leaf.null_leaves.size(), 1U);
    EXPECT_EQ(empty_leaf.null_leaves[0].parent, -1);
    EXPECT_EQ(empty_leaf.null_leaves[0].at.x, 0);
    EXPECT_EQ(empty_leaf.null_leaves[0].at.y, 0);
    EXPECT_EQ(empty_leaf.levels, 1);
}

TEST(TreeLayoutTest, SpreadsACompleteTreesLeavesOneNodeWidthApart)
{
    // 31 nodes: the 16 leaves at x 0 to 15, each parent midway.
    std::vector<std::pair<int32_t, int32_t>> children(31, {-1, -1});
    // step is the distance in rank from a parent to its children. Step 1 links parents 1, 5, 9 up
    // to 29 to the leaves beside them; step 8 links only the root, 15, to 7 and 23. Even ranks are
    // never parents and stay leaves.
    for (int32_t step = 1; step < 16; step *= 2) {
        for (int32_t i = 2 * step - 1; i < 31; i += 4 * step) {
            children[static_cast<size_t>(i)] = {i - step, i + step};
        }
    }
    TreeLayout layout = lay_out_tree(make_listed_tree(children, 15), false);
    for (int32_t i = 0; i < 31; i += 2)
        EXPECT_EQ(layout.nodes[static_cast<size_t>(i)].x, i / 2) << i;
    EXPECT_EQ(layout.nodes[15].x, 7.5);
    EXPECT_EQ(layout.width, 15);
    EXPECT_EQ(layout.levels, 5);
}

TEST(TreeLayoutTest, KeepsEveryPromiseOnEveryShapeOfUpToNineNodes)
{
    for (int n = 0; n <= 9; ++n) {
        for (const Shape& shape : every_shape(n)) {
            ListedTree tree = make_listed_tree(shape.children, shape.root);
            for (bool null_leaves : {false, true}) {
                std::string broken = check_layout(tree, lay_out_tree(tree, null_leaves), null_leaves);
                // The first broken promise ends the test, so that one fault doesn't flood the
                // output. Sizes go up, so the shape reported is among the smallest that fail.
                if (!broken.empty()) {
                    ADD_FAILURE() << broken << ", " << n << " nodes, root " << shape.root
                                  << (null_leaves ? ", with null leaves" : "");
                    return;
                }
            }
        }
    }
}

TEST(TreeLayoutTest, DrawsAMirrorImageMirrored)
{
    std::mt19937 random(11);
    for (int round = 0; round < 100; ++round) {
        // Sizes run from 0 to 495 in steps of 5, so the empty tree is covered. The fixed seed
        // repeats the same trees from run to run.
        ListedTree tree = random_tree(random, round * 5);
        ListedTree mirrored = mirror(tree);
        for (bool null_leaves : {false, true}) {
            TreeLayout layout = lay_out_tree(tree, null_leaves);
            TreeLayout image = lay_out_tree(mirrored, null_leaves);
            // The widths must agree first, because the mirrored x is measured back from the right
            // edge. With 5 nodes, node 0 is compared with node 4, but null leaf 0 with null leaf
            // 5, as there is one leaf more than nodes.
            ASSERT_EQ(layout.width, image.width);
            size_t n = tree.nodes.size();
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(image.nodes[n - 1 - i].x, layout.width - layout.nodes[i].x) << round << " node " << i;
            for (size_t k = 0; k < layout.null_leaves.size(); ++k)
                ASSERT_EQ(image.null_leaves[n - k].at.x, layout.width - layout.null_leaves[k].at.x) << round;
        }
    }
}

TEST(TreeLayoutTest, DrawsASubtreeAlikeWhereverItStands)
{
    std::mt19937 random(12);
    for (int round = 0; round < 40; ++round) {
        ListedTree tree = random_tree(random, 200);
        TreeLayout layout = lay_out_tree(tree, false);
        // The subtree of a random node, numbered on its own.
        std::uniform_int_distribution<int32_t> pick(0, 199);
        int32_t top = pick(random);
        std::vector<int32_t> members;
        std::vector<int32_t> stack = {top};
        while (!stack.empty()) {
            int32_t i = stack.back();
            stack.pop_back();
            members.push_back(i);
            for (int32_t child : {tree.nodes[static_cast<size_t>(i)].left, tree.nodes[static_cast<size_t>(i)].right})
                if (child >= 0)
                    stack.push_back(child);
        }
        // The stack yields the members in no useful order. Once sorted, member k has rank first +
        // k, which is the numbering that make_listed_tree needs.
        std::sort(members.begin(), members.end());
        int32_t first = members.front();  // in-order, the subtree is a run of ranks
        std::vector<std::pair<int32_t, int32_t>> children;
        for (int32_t i : members) {
            const ListedNode& node = tree.nodes[static_cast<size_t>(i)];
            // Children of a member are members too, so subtracting first keeps them in range: in a
            // subtree of ranks 40 to 46, a child 43 becomes 3.
            children.emplace_back(node.left < 0 ? -1 : node.left - first, node.right < 0 ? -1 : node.right - first);
        }
        TreeLayout alone = lay_out_tree(make_listed_tree(children, top - first), false);
        // The subtree may stand anywhere in the whole drawing, so its top fixes the offset, and
        // each other member must then be off by exactly the same amount.
        double shift = layout.nodes[static_cast<size_t>(top)].x - alone.nodes[static_cast<size_t>(top - first)].x;
        for (size_t k = 0; k < members.size(); ++k)
            ASSERT_EQ(layout.nodes[static_cast<size_t>(members[k])].x, alone.nodes[k].x + shift) << round;
    }
}

TEST(TreeLayoutTest, KeepsEveryPromiseOnLargeAndDegenerateTrees)
{
    std::mt19937 random(13);
    {
        SCOPED_TRACE("random search trees");
        for (int32_t n : {10, 100, 1000, 10000})
            expect_layout_sound(random_tree(random, n));
    }
    {
        // The program's own trees, through their listing: ascending inserts
        // and random ones, up to 100,000 values.
        SCOPED_TRACE("AVL trees");
        TreePtr ascending = make_tree();
        for (int i = 0; i < 100000; ++i)
            insert_value_totree(ascending.get(), i);
        expect_layout_sound(read_tree(list_tree(ascending.get())));
        TreePtr shuffled = make_tree();
        std::uniform_int_distribution<int> value(0, 1000000);
        // Draws can repeat, so the results of the inserts aren't checked and the tree may end up
        // with fewer nodes than draws.
        for (int i = 0; i < 100000; ++i)
            insert_value_totree(shuffled.get(), value(random));
        expect_layout_sound(read_tree(list_tree(shuffled.get())));
    }
    {
        // Paths of 100,000 nodes: straight, and zig-zag.
        SCOPED_TRACE("paths");
        const int32_t n = 100000;
        std::vector<std::pair<int32_t, int32_t>> straight(n, {-1, -1});
        // Each node's left child is the rank below it, which makes n - 1 the root and puts every
        // node on a level of its own. A layout that recursed once a level would go 100,000 calls
        // deep here.
        for (int32_t i = 1; i < n; ++i)
            straight[static_cast<size_t>(i)].first = i - 1;
        expect_layout_sound(make_listed_tree(straight, n - 1));
        std::vector<std::pair<int32_t, int32_t>> zigzag(n, {-1, -1});
        int32_t low = 0, high = n - 1;
        // The path closes in on the middle from both ends, each node taking the farthest rank left
        // as its child. With 5 nodes it would run 0, 4, 1, 3, 2, turning right and left by turns,
        // until low and high meet at the last node.
        for (bool right = true; low < high; right = !right) {
            if (right)
                zigzag[static_cast<size_t>(low++)].second = high;
            else
                zigzag[static_cast<size_t>(high--)].first = low;
        }
        expect_layout_sound(make_listed_tree(zigzag, 0));
    }
}

}  // namespace
