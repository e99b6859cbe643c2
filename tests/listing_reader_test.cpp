// The listing reader: what avltree writes, back into trees, a line at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing_reader.h"
#include "tree_check.h"
#include "tree_shapes.h"

namespace {

using Event = ListingReader::Event;

// Everything a text brought, line by line and at its end.
struct Reading {
    // Trees stand in the order their listings were completed, and each is stored at its own event,
    // before the reader is given another line.
    std::vector<ListedTree> trees;
    // The first of each pair is the line that holds "Error!" itself, not the line of a message
    // below it.
    std::vector<std::pair<uint64_t, std::string>> reports;  // line of "Error!", messages
    std::string error;                                      // "LINE: why", or ""
    // Tells text that is no listing (error) from a complete listing that breaks an AVL rule
    // (not_an_avl); it stays none when the whole text was accepted.
    Event error_event = Event::none;
};

// Feeds the text to one reader, a line at a time without its newline, stores what each event
// brings and stops at the first failure. check_avl makes a broken AVL rule a failure too; without
// it any well-formed tree is accepted.
Reading read_text(std::string_view text, bool check_avl = false)
{
    // One reader takes the whole text, so its line numbers run on from one listing to the next.
    ListingReader reader(check_avl);
    Reading reading;
    // Stores what the event brought and returns true only for the two failing events, which is
    // what ends the loop below. Event::none falls through all the branches and stores nothing.
    auto take = [&](Event event) {
        if (event == Event::tree)
            reading.trees.push_back(reader.tree());
        else if (event == Event::report)
            reading.reports.emplace_back(reader.report_line(), reader.report());
        else if (event == Event::error || event == Event::not_an_avl)
            reading.error_event = event;
        return event == Event::error || event == Event::not_an_avl;
    };
    bool failed = false;
    while (!text.empty() && !failed) {
        size_t end = text.find('\n');
        // Without a newline, end is npos and substr gives the rest of the text, so a last line
        // that lacks its newline is read like the others.
        failed = take(reader.read_line(text.substr(0, end)));
        // npos needs its own case: npos + 1 wraps round to 0, which would remove nothing and leave
        // the loop reading the same last line for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    // The end of the text is itself an event: it is where a listing or a failure report that was
    // cut short shows. After a failure it is not asked for, so the first error is the one kept.
    if (!failed)
        take(reader.finish());
    // The line and the reason are joined as "LINE: why", the form that the tables of expected
    // errors below are written in.
    if (reading.error_event != Event::none)
        reading.error = std::to_string(reader.error_line()) + ": " + reader.error();
    return reading;
}

// A binary tree for the tests to list and read back: a shape, nodes in
// in-order as the reader numbers them, and their values.
struct ModelTree : Shape {
    // values[i] belongs to node i, the same index that children and root use, with -1 for no node.
    // The two vectors must have the same length.
    std::vector<int32_t> values;
};

// The lines of the listing avltree would write for the tree, each as its
// depth and its text.
std::vector<std::pair<size_t, std::string>> listing_lines(const ModelTree& tree)
{
    std::vector<std::pair<size_t, std::string>> lines;
    // The leading :: picks the global function, which knows only the shape; this one of the same
    // name turns its node numbers into text. A negative node is an empty subtree and becomes "$".
    for (ListingLine line : ::listing_lines(tree.children, tree.root))
        lines.emplace_back(line.depth,
                           line.node < 0 ? "$" : std::to_string(tree.values[static_cast<size_t>(line.node)]));
    return lines;
}

// Writes out every tab, so the text of a path grows with the square of its length. Use it for
// small trees, and hand the reader counted depths for deep ones.
std::string listing_of(const ModelTree& tree)
{
    std::string text;
    for (const auto& [depth, line] : listing_lines(tree))
        text += std::string(depth, '\t') + line + "\n";
    return text;
}

// Checks every field the reader gave against the model: children as they
// are, heights and depths computed here, and the line of each value.
void expect_tree_read(const ModelTree& model, const ListedTree& tree)
{
    // Must be fatal: the loops below index the reader's nodes by the model's size. It leaves only
    // this function, so the caller carries on with its next tree.
    ASSERT_EQ(tree.nodes.size(), model.values.size());
    EXPECT_EQ(tree.root, model.root);
    size_t n = model.values.size();
    std::vector<int32_t> depth(n, 0);
    std::vector<int32_t> height(n, 0);
    std::vector<int32_t> order;  // pre-order
    if (model.root >= 0)
        order.push_back(model.root);
    // The vector grows while it is read: each node appends its children, so a parent stands before
    // its children and its depth is known when theirs is set. Working from a list instead of
    // recursing keeps the paths of 100,000 nodes off the call stack.
    for (size_t i = 0; i < order.size(); ++i) {
        auto [left, right] = model.children[static_cast<size_t>(order[i])];
        for (int32_t child : {left, right}) {
            if (child >= 0) {
                depth[static_cast<size_t>(child)] = depth[static_cast<size_t>(order[i])] + 1;
                order.push_back(child);
            }
        }
    }
    // Backwards, children come before their parents, so both heights below a node are ready when
    // it is reached. The test comes before the decrement: the body sees size - 1 down to 0, and an
    // empty tree skips the loop without the unsigned index wrapping.
    for (size_t i = order.size(); i-- > 0;) {
        auto node = static_cast<size_t>(order[i]);
        auto [left, right] = model.children[node];
        int32_t left_height = left < 0 ? 0 : height[static_cast<size_t>(left)];
        int32_t right_height = right < 0 ? 0 : height[static_cast<size_t>(right)];
        // An empty subtree counts as 0, so a leaf has height 1.
        height[node] = 1 + std::max(left_height, right_height);
    }
    // In-order, node i's value line comes after the "$" lines of the i + 1
    // empty subtrees to its left and the i values before it.
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const ListedNode& node = tree.nodes[i];
        EXPECT_EQ(node.value, model.values[i]);
        EXPECT_EQ(node.left, model.children[i].first);
        EXPECT_EQ(node.right, model.children[i].second);
        EXPECT_EQ(node.height, height[i]);
        EXPECT_EQ(node.depth, depth[i]);
        EXPECT_EQ(node.line, tree.first_line + 2 * i + 1);
    }
    EXPECT_EQ(tree.last_line, tree.first_line + 2 * n);
}

// Every shape of binary tree with n nodes, with the values 0, 10, 20, ...
std::vector<ModelTree> every_model_shape(int n)
{
    std::vector<ModelTree> trees;
    for (const Shape& shape : every_shape(n)) {
        trees.push_back({shape, {}});
        // Values rise with the node number, so each shape is in search order however unbalanced it
        // is. The steps of 10 also keep a value from passing for its node's index, except at node
        // 0.
        for (int i = 0; i < n; ++i)
            trees.back().values.push_back(i * 10);
    }
    return trees;
}

// 2 over 1 and 3, in seven lines. In-order, the values 1, 2 and 3 are nodes 0, 1 and 2, and the
// root is therefore node 1.
const std::string listing_213 = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";

TEST(ListingReaderTest, GivesEachNodeItsChildrenHeightDepthAndLine)
{
    Reading reading = read_text(listing_213);
    ASSERT_EQ(reading.error, "");
    ASSERT_EQ(reading.trees.size(), 1U);
    const ListedTree& tree = reading.trees[0];
    EXPECT_EQ(tree.root, 1);
    EXPECT_EQ(tree.first_line, 1U);
    EXPECT_EQ(tree.last_line, 7U);
    ASSERT_EQ(tree.nodes.size(), 3U);
    const ListedNode expected[] = {{1, -1, -1, 1, 1, 2}, {2, 0, 2, 2, 0, 4}, {3, -1, -1, 1, 1, 6}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tree.nodes[i].value, expected[i].value);
        EXPECT_EQ(tree.nodes[i].left, expected[i].left);
        EXPECT_EQ(tree.nodes[i].right, expected[i].right);
        EXPECT_EQ(tree.nodes[i].height, expected[i].height);
        EXPECT_EQ(tree.nodes[i].depth, expected[i].depth);
        EXPECT_EQ(tree.nodes[i].line, expected[i].line);
    }
}

TEST(ListingReaderTest, ReadsEveryShapeOfUpToSevenNodesBack)
{
    // The number of shapes for 0 to 7 nodes is 1, 1, 2, 5, 14, 42, 132 and 429, so 626 trees are
    // read back. Many are not balanced, which is why the AVL check stays off here.
    for (int n = 0; n <= 7; ++n) {
        for (const ModelTree& shape : every_model_shape(n)) {
            std::string text = listing_of(shape);
            SCOPED_TRACE(text);
            Reading reading = read_text(text);
            ASSERT_EQ(reading.error, "");
            ASSERT_EQ(reading.trees.size(), 1U);
            expect_tree_read(shape, reading.trees[0]);
        }
    }
}

TEST(ListingReaderTest, EveryLineButTheLastLeavesTheListingIncomplete)
{
    for (int n = 0; n <= 5; ++n) {
        for (const ModelTree& shape : every_model_shape(n)) {
            std::string text = listing_of(shape);
            size_t lines = 2 * static_cast<size_t>(n) + 1;
            ListingReader reader;
            for (size_t i = 1; i <= lines; ++i) {
                size_t end = text.find('\n');
                // The line is a view into text, so it has to be read before the erase below moves
                // the characters under it.
                Event event = reader.read_line(std::string_view(text).substr(0, end));
                text.erase(0, end + 1);
                // The tree event must come with the very line that completes the tree, not with
                // the next line or at the end of the input.
                EXPECT_EQ(event, i == lines ? Event::tree : Event::none) << "line " << i;
                EXPECT_EQ(reader.between_listings(), i == lines);
            }
            // The listing is complete by now, so the end of the input has nothing left to report.
            EXPECT_EQ(reader.finish(), Event::none);
        }
    }
}

TEST(ListingReaderTest, ReadsRandomAndDegenerateTreesBack)
{
    // A fixed seed, so that a failing tree comes back on the next run.
    std::mt19937 random(20);
    std::vector<ModelTree> trees;
    for (int round = 0; round < 200; ++round) {
        // A random binary search tree of up to 300 nodes, not balanced.
        std::uniform_int_distribution<int> size(1, 300);
        int n = size(random);
        std::vector<int32_t> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            keys[static_cast<size_t>(i)] = i;
        // A key is also its node's in-order number, since the keys are 0 to n - 1 without gaps.
        // The insertion below can therefore use keys directly as indexes into children.
        std::shuffle(keys.begin(), keys.end(), random);
        ModelTree tree;
        tree.children.assign(static_cast<size_t>(n), {-1, -1});
        // Starting at -100 puts negative values, and in the larger trees 0 and positive ones,
        // through the reader.
        for (int i = 0; i < n; ++i)
            tree.values.push_back(i - 100);
        tree.root = keys[0];
        // Plain insertion without rotations. For the keys 2, 0, 1, the root is 2, 0 becomes its
        // left child, and 1 goes left at 2 and then right at 0.
        for (size_t k = 1; k < keys.size(); ++k) {
            int32_t at = tree.root;
            for (;;) {
                auto& [left, right] = tree.children[static_cast<size_t>(at)];
                // A reference to the child slot itself, so that the assignment below links the new
                // node into the tree.
                int32_t& next = keys[k] < at ? left : right;
                if (next < 0) {
                    next = keys[k];
                    break;
                }
                at = next;
            }
        }
        trees.push_back(tree);
    }
    // Paths of 100,000 nodes, all to the left and zig-zag.
    for (bool zigzag : {false, true}) {
        ModelTree path;
        const int n = 100000;
        path.children.assign(n, {-1, -1});
        for (int i = 0; i < n; ++i)
            path.values.push_back(i);
        if (!zigzag) {
            // Each node has the one before it as its left child, so node 0 lies deepest, n - 1
            // levels below the root.
            path.root = n - 1;
            for (int i = 1; i < n; ++i)
                path.children[static_cast<size_t>(i)].first = i - 1;
        } else {
            // The root is 0, its right child n - 1, whose left child is 1, ...
            int32_t low = 0, high = n - 1;
            path.root = 0;
            // The nodes from low to high are the last one linked, at one end, and those still to
            // place. With n = 4, 0 gets 3 on its right, 3 gets 1 on its left, 1 gets 2 on its
            // right, and low meets high at 2.
            for (bool right = true; low < high; right = !right) {
                if (right) {
                    path.children[static_cast<size_t>(low)].second = high;
                    ++low;
                } else {
                    path.children[static_cast<size_t>(high)].first = low;
                    --high;
                }
            }
        }
        trees.push_back(path);
    }
    for (const ModelTree& tree : trees) {
        SCOPED_TRACE(tree.values.size());
        // The paths' listings would be billions of tabs: their lines come
        // with the tabs counted.
        ListingReader reader;
        Event last = Event::none;
        for (const auto& [depth, line] : listing_lines(tree)) {
            // Checks the event of the line before, so the loop stops at the first event that comes
            // too early. The last line's event is left for the check after the loop.
            ASSERT_EQ(last, Event::none);
            last = reader.read_line(depth, line);
        }
        ASSERT_EQ(last, Event::tree) << reader.error();
        expect_tree_read(tree, reader.tree());
    }
}

TEST(ListingReaderTest, ReadsTheProgramsOwnTreesAsAvlTrees)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-50, 50);
    // Round 0 lists the empty tree, and the last round makes 980 steps. With only 101 different
    // values, equal values are common and many deletions find their value.
    for (int round = 0; round < 50; ++round) {
        TreePtr tree = make_tree();
        for (int i = 0; i < 20 * round; ++i) {
            if (i % 3 == 2)
                delete_value_fromtree(tree.get(), value(random));
            else
                insert_value_totree(tree.get(), value(random));
        }
        // With checking on, so the reader must also accept the balance and the order of trees that
        // the program's own rotations made.
        Reading reading = read_text(list_tree(tree.get()), true);
        ASSERT_EQ(reading.error, "");
        ASSERT_EQ(reading.trees.size(), 1U);
        // The reader's nodes are the tree's, in in-order, with their stored
        // heights and their depths.
        const ListedTree& listed = reading.trees[0];
        std::vector<std::pair<const TreeNode*, int32_t>> stack;
        size_t index = 0;
        const TreeNode* node = tree->lchild;
        int32_t depth = 0;
        while (node != nullptr || !stack.empty()) {
            // Goes down the left side, stacking each node with its own depth. The increment comes
            // after the store, so depth is already that of the next child.
            for (; node != nullptr; node = node->lchild)
                stack.emplace_back(node, depth++);
            // A copy, not a reference: the entry is popped on the next line but its node and depth
            // are still needed below.
            auto [top, top_depth] = stack.back();
            stack.pop_back();
            // Stops before reading past the end when the listing has fewer nodes than the tree;
            // the count after the loop catches one with more.
            ASSERT_LT(index, listed.nodes.size());
            EXPECT_EQ(listed.nodes[index].value, top->value);
            EXPECT_EQ(listed.nodes[index].height, top->height);
            EXPECT_EQ(listed.nodes[index].depth, top_depth);
            ++index;
            node = top->rchild;
            depth = top_depth + 1;
        }
        EXPECT_EQ(index, listed.nodes.size());
    }
}

TEST(ListingReaderTest, CountsTreesAndLinesOnAcrossListings)
{
    Reading reading = read_text("$\n" + listing_213 + "\t$\n5\n\t$\n");
    ASSERT_EQ(reading.error, "");
    ASSERT_EQ(reading.trees.size(), 3U);
    EXPECT_TRUE(reading.trees[0].nodes.empty());
    EXPECT_EQ(reading.trees[0].root, -1);
    EXPECT_EQ(reading.trees[0].first_line, 1U);
    EXPECT_EQ(reading.trees[1].first_line, 2U);
    EXPECT_EQ(reading.trees[1].nodes[2].line, 7U);
    EXPECT_EQ(reading.trees[2].first_line, 9U);
    EXPECT_EQ(reading.trees[2].nodes[0].value, 5);
    EXPECT_EQ(reading.trees[2].nodes[0].line, 10U);
}

TEST(ListingReaderTest, PassesOverTheProgramsOtherOutput)
{
    const std::pair<const char*, std::string> cases[] = {
        {"answers to unknown words", "frobnicate: not a command.\n" + listing_213 + "x$y: not a command.\n"},
        {"a failure report", listing_213 + "Error!\ninsert_value_totree_1: malloc failed.\n\n"},
        {"CRLF line endings", "\t\t$\r\n\t1\r\n\t\t$\r\n2\r\n\t\t$\r\n\t3\r\n\t\t$\r\n"},
        {"empty lines between listings", "\n" + listing_213 + "\n\n"},
        {"a last line without its newline", "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$"},
        {"words of bytes above 0x7F, control bytes and 0x1A",
         "\xe4\xb8\x80\xff: not a command.\n\x01\x1a\x7f: not a command.\n^[[A: not a command.\n" + listing_213},
        {"a word of 2046 bytes", std::string(2046, 'w') + ": not a command.\n" + listing_213},
        {"a failure report before a listing, as when outputs are joined",
         "Error!\nFailed to malloc in expand_name.\n\n" + listing_213},
        {"a failure report without messages", listing_213 + "Error!\n\n"},
    };
    // Each text holds the same one tree among other output, so the same checks fit them all. The
    // word of 2046 bytes is at the limit: the rejections below include one of 2047.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Reading reading = read_text(text);
        EXPECT_EQ(reading.error, "");
        ASSERT_EQ(reading.trees.size(), 1U);
        EXPECT_EQ(reading.trees[0].nodes.size(), 3U);
        EXPECT_EQ(reading.trees[0].nodes[1].value, 2);
    }
}

TEST(ListingReaderTest, GivesTheFailureReportsMessages)
{
    Reading reading = read_text("Error!\ninsert_value_totree_1: malloc failed.\naccept_command: read failed.\n\n" +
                                listing_213 + "Error!\n\n");
    EXPECT_EQ(reading.error, "");
    ASSERT_EQ(reading.reports.size(), 2U);
    EXPECT_EQ(reading.reports[0].first, 1U);
    // The messages keep their newlines, and the empty line that closes the report is not part of
    // them.
    EXPECT_EQ(reading.reports[0].second, "insert_value_totree_1: malloc failed.\naccept_command: read failed.\n");
    EXPECT_EQ(reading.reports[1].first, 12U);
    EXPECT_EQ(reading.reports[1].second, "");
    // The longest report the program can write: 1023 bytes of messages.
    std::string longest = std::string("m") + std::string(1020, 'x') + ".\n";
    // The 1023 bytes are "m", 1020 times "x", the full stop and the newline, so the limit counts
    // the newline too.
    Reading full = read_text("Error!\n" + longest + "\n");
    EXPECT_EQ(full.error, "");
    ASSERT_EQ(full.reports.size(), 1U);
    EXPECT_EQ(full.reports[0].second, longest);
}

TEST(ListingReaderTest, RejectsWhatIsNotTheProgramsOutput)
{
    // The texts are std::string so that those with NUL bytes keep their full length. The number in
    // a message is the line that does not fit, or the last line read when the input simply ends
    // too soon.
    const std::pair<std::string, std::string> cases[] = {
        {"x\n", "1: neither \"$\" nor a value"},
        {"\t\n", "1: no text after the tabs"},
        {"+5\n", "1: neither \"$\" nor a value"},
        {"\t$\n05\n", "2: neither \"$\" nor a value"},
        {"\t$\n-0\n", "2: neither \"$\" nor a value"},
        {"\t$\n-\n", "2: neither \"$\" nor a value"},
        {"\t$\n2147483648\n", "2: neither \"$\" nor a value"},
        {"\t$\n-2147483649\n", "2: neither \"$\" nor a value"},
        {"\t$\n5 \n", "2: neither \"$\" nor a value"},
        {"$ \n", "1: neither \"$\" nor a value"},
        {"\t$\r\r\n", "1: neither \"$\" nor a value"},
        {"\t$\r\n5\r\r\n", "2: neither \"$\" nor a value"},
        {std::string("$\0\n", 3), "1: neither \"$\" nor a value"},
        {": not a command.\n", "1: neither \"$\" nor a value"},
        // Words that the program splits at a blank, or runs as commands.
        {"\t$: not a command.\n", "1: neither \"$\" nor a value"},
        {"a b: not a command.\n", "1: neither \"$\" nor a value"},
        {"a\rb: not a command.\n", "1: neither \"$\" nor a value"},
        {"list: not a command.\n", "1: neither \"$\" nor a value"},
        {"insert: not a command.\n", "1: neither \"$\" nor a value"},
        {"delete: not a command.\n", "1: neither \"$\" nor a value"},
        {std::string("a\0b: not a command.\n", 20), "1: neither \"$\" nor a value"},
        {std::string(2047, 'w') + ": not a command.\n", "1: neither \"$\" nor a value"},
        {"    $\n", "1: indented with blanks; a listing line is one tab per level of depth, then \"$\" or a value"},
        {"\t $\n", "1: indented with blanks; a listing line is one tab per level of depth, then \"$\" or a value"},
        {std::string(ListingReader::longest_line + 1, 'x') + "\n", "1: longer than any line avltree writes"},
        {"5\n", "1: expected a subtree at depth 0"},
        {"\t$\n\t5\n", "2: expected the value of a node at depth 0"},
        {"\t\t$\n\t$\n", "2: expected the value of a node at depth 1"},
        {"\t\t$\n\t1\n\t$\n", "3: expected a subtree at depth 2"},
        {"\t$\n5\n\t\t$\n", "3: the listing ends before its tree is complete"},
        {"\t\t$\n\t1\n\t\t$\n2\n", "4: the listing ends before its tree is complete"},
        {"\t$\n5\n\n\t$\n", "3: the listing ends before its tree is complete"},
        {"\t$\n5\nfoo: not a command.\n\t$\n", "3: the listing ends before its tree is complete"},
        {"\t$\n5\nError!\n", "3: the listing ends before its tree is complete"},
        // The failure report is the program's last output, and it ends with
        // an empty line; a listing after "Error!" is not a message.
        {"Error!\n", "1: the failure report ends before its empty line"},
        {"Error!\ndo_things: malloc failed.\n", "2: the failure report ends before its empty line"},
        {"Error!\n\t$\n5\n\t$\n", "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\n$\n\n", "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\n5\n\n", "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\nError!\n\n", "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\n\tdo_things: malloc failed.\n\n",
         "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\ndo_things: malloc failed\n\n",
         "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\ndo_things: \x01 failed.\n\n",
         "2: expected a message of the failure report, or the empty line that ends it"},
        {"Error!\n" + std::string(600, 'm') + ".\n" + std::string(600, 'm') + ".\n\n",
         "3: the failure report is longer than any avltree writes"},
    };
    for (const auto& [text, message] : cases) {
        // Cut to 80 bytes because some of the texts are thousands of bytes long; PrintToString
        // makes their control bytes visible.
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 80)));
        Reading reading = read_text(text);
        EXPECT_TRUE(reading.trees.empty());
        EXPECT_EQ(reading.error, message);
        // Malformed text must give error and not not_an_avl, which is kept for complete trees that
        // break a rule.
        EXPECT_EQ(reading.error_event, message.empty() ? Event::none : Event::error);
    }
}

TEST(ListingReaderTest, DeepLinesCostNothingUntilTheirNodesCome)
{
    // A trillion tabs before a "$", and a value one level up: held as one
    // entry, not a trillion.
    const uint64_t deep = 1'000'000'000'000;
    ListingReader reader;
    EXPECT_EQ(reader.read_line(deep, "$"), Event::error);
    EXPECT_EQ(reader.error(), "deeper than 2147483646 levels");
    // In a fresh reader a "$" at depth 0 is a whole listing, the empty tree, so an error here
    // shows that the reader does not start again after a failure.
    EXPECT_EQ(reader.read_line(0, "$"), Event::error);  // the error stays
    ListingReader deepest;
    // The deepest "$" accepted, one level below the deepest possible node. The 7 above it is a
    // leaf, and the 8 one level higher takes that leaf as its left child.
    EXPECT_EQ(deepest.read_line(2147483646, "$"), Event::none);
    EXPECT_EQ(deepest.read_line(2147483645, "7"), Event::none);
    EXPECT_EQ(deepest.read_line(2147483646, "$"), Event::none);
    EXPECT_EQ(deepest.read_line(2147483644, "8"), Event::none);
    EXPECT_EQ(deepest.read_line(2147483645, "$"), Event::none);
    // The nodes can be looked at before the listing is complete: the subtree of 8 is finished
    // here, but none of its ancestors up to depth 0 has come.
    EXPECT_EQ(deepest.tree().nodes.size(), 2U);
    EXPECT_EQ(deepest.tree().nodes[0].depth, 2147483645);
    EXPECT_EQ(deepest.tree().nodes[0].height, 1);
    EXPECT_EQ(deepest.tree().nodes[1].left, 0);
    EXPECT_EQ(deepest.finish(), Event::error);
    EXPECT_EQ(deepest.error(), "the listing ends before its tree is complete");
    // The input ended after five lines, and the error names the last of them.
    EXPECT_EQ(deepest.error_line(), 5U);
    // The two forms of a line read alike.
    ListingReader counted;
    // Tabs in the text and a counted depth may be mixed within one listing: the "$" at depth 3 is
    // the left subtree of the 4 at depth 2.
    EXPECT_EQ(counted.read_line(std::string(3, '\t') + "$"), Event::none);
    EXPECT_EQ(counted.read_line(2, "4"), Event::none);
    EXPECT_EQ(counted.tree().nodes[0].depth, 2);
}

// Listings of trees that break an AVL rule, and what --check says of each.
TEST(ListingReaderTest, CheckingFindsTheFirstBrokenAvlRule)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"values decrease at the root", "\t\t$\n\t5\n\t\t$\n2\n\t\t$\n\t7\n\t\t$\n",
         "4: not an AVL tree: 2 comes after 5, but in-order values never decrease"},
        {"values decrease at a leaf", "\t\t$\n\t1\n\t\t$\n5\n\t\t$\n\t4\n\t\t$\n",
         "6: not an AVL tree: 4 comes after 5, but in-order values never decrease"},
        {"a chain to the left", "\t\t\t$\n\t\t1\n\t\t\t$\n\t2\n\t\t$\n3\n\t$\n",
         "6: not an AVL tree: the subtrees of 3 have heights 2 and 0, which differ by more than one"},
        {"a chain to the right", "\t$\n1\n\t\t$\n\t2\n\t\t\t$\n\t\t3\n\t\t\t$\n",
         "2: not an AVL tree: the subtrees of 1 have heights 0 and 2, which differ by more than one"},
        {"a right subtree two taller", "\t$\n1\n\t\t\t$\n\t\t2\n\t\t\t$\n\t3\n\t\t$\n",
         "2: not an AVL tree: the subtrees of 1 have heights 0 and 2, which differ by more than one"},
        // The order is broken on line 6, before the root's subtree is
        // complete on line 7.
        {"both rules, the order found first", "\t$\n1\n\t\t\t$\n\t\t3\n\t\t\t$\n\t2\n\t\t$\n",
         "6: not an AVL tree: 2 comes after 3, but in-order values never decrease"},
        {"a second listing broken", "$\n\t$\n2\n\t\t$\n\t1\n\t\t$\n",
         "5: not an AVL tree: 1 comes after 2, but in-order values never decrease"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading checked = read_text(c.text, true);
        EXPECT_EQ(checked.error, c.error);
        EXPECT_EQ(checked.error_event, Event::not_an_avl);
        // Without checking, each is a tree to draw.
        Reading unchecked = read_text(c.text);
        // The same text is well-formed as a listing, so only the check turns it down.
        EXPECT_EQ(unchecked.error, "");
        EXPECT_FALSE(unchecked.trees.empty());
    }
    // Equal values may stand on either side, and heights may differ by one.
    const std::string well_formed[] = {"\t\t$\n\t2\n\t\t$\n2\n\t\t$\n\t2\n\t\t$\n", "\t\t$\n\t1\n\t\t$\n2\n\t$\n",
                                       "\t$\n-5\n\t\t$\n\t-5\n\t\t$\n", "$\n"};
    for (const std::string& text : well_formed) {
        SCOPED_TRACE(text);
        // The texts cover equal values on both sides, a left subtree one taller, a right one
        // taller with equal negative values, and the empty tree.
        EXPECT_EQ(read_text(text, true).error, "");
    }
}

}  // namespace
