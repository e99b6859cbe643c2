// avltree-diff's modules: how two trees differ, what a script's lines are
// foreseen to do and where a run lists, and a program's output cut into
// segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "diff_script.h"
#include "listing_reader.h"
#include "program_answers.h"
#include "tree_diff.h"

namespace {

// The listing of a tree written as "4(2(1,3),5(,6))": a value, then its
// left and right subtrees in parentheses when it has any.
void list_tree(std::string_view* text, int depth, std::string* listing)
{
    std::string tabs(static_cast<size_t>(depth), '\t');
    size_t end = text->find_first_of("(,)");
    std::string_view value = text->substr(0, end);
    text->remove_prefix(value.size());
    if (value.empty()) {
        *listing += tabs + "$\n";
        return;
    }
    std::string left, right;
    if (text->starts_with('(')) {
        text->remove_prefix(1);
        list_tree(text, depth + 1, &left);
        text->remove_prefix(1);  // ','
        list_tree(text, depth + 1, &right);
        text->remove_prefix(1);  // ')'
    } else {
        left = right = tabs + "\t$\n";
    }
    *listing += left + tabs + std::string(value) + "\n" + right;
}

ListedTree tree(std::string_view text)
{
    std::string listing;
    list_tree(&text, 0, &listing);
    ListingReader reader;
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        if (reader.read_line(std::string_view(listing).substr(at, end - at)) == ListingReader::Event::tree)
            return reader.tree();
        at = end + 1;
    }
    ADD_FAILURE() << "no tree: " << listing;
    return {};
}

TEST(TreeDiffTest, FindsWhereTheTreesPartAndWhatKindOfDifferenceItIs)
{
    using Kind = DifferenceKind;
    struct Case {
        const char* here;
        const char* there;
        Kind kind;
        TreePath path;
        std::vector<int32_t> only_here;
        std::vector<int32_t> only_there;
    };
    const Case cases[] = {
        {"2(1,3)", "2(1,3)", Kind::none, {}, {}, {}},
        {"", "", Kind::none, {}, {}, {}},
        {"2(1,3)", "2(1,)", Kind::subtree_missing, {true}, {3}, {}},
        {"2(1,)", "2(1,3)", Kind::subtree_extra, {true}, {}, {3}},
        {"", "1", Kind::subtree_extra, {}, {}, {1}},
        {"2(1,3)", "2(1,4)", Kind::value_elsewhere, {true}, {3}, {4}},
        {"2(1,3)", "2(3,1)", Kind::value_elsewhere, {false}, {}, {}},
        {"1(,3)", "3(1,)", Kind::value_elsewhere, {}, {}, {}},
        {"4(2(1,3),5(,6))", "2(1,4(3,5(,6)))", Kind::balance_broken, {}, {}, {}},
        {"5(5,)", "5(,5)", Kind::equal_values_other_side, {false}, {}, {}},
        {"4(2(1,3),5(,5))", "4(2(1,3),5(5,))", Kind::equal_values_other_side, {true, false}, {}, {}},
        // An equal value is the one before in in-order, or the one after.
        {"0(0,0(,1))", "0(0,1(0,))", Kind::equal_values_other_side, {true}, {}, {}},
        {"0(0,1(,2))", "1(0(,0),2)", Kind::equal_values_other_side, {}, {}, {}},
        // A smaller value in theirs before a larger one in ours.
        {"3(1,)", "3(2,)", Kind::value_elsewhere, {false}, {1}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.here) + " and " + c.there);
        ListedTree here = tree(c.here);
        ListedTree there = tree(c.there);
        TreeDifference d = compare_trees(here, there);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.only_here, c.only_here);
        EXPECT_EQ(d.only_there, c.only_there);
        if (c.kind != Kind::none) {
            EXPECT_EQ(d.here, node_at(here, c.path));
            EXPECT_EQ(d.there, node_at(there, c.path));
        }
    }
}

// What is wrong in their tree: the deepest node out of balance (the
// leftmost of those), where it is and its subtrees' heights; the first
// value out of order.
TEST(TreeDiffTest, NamesTheDeepestNodeOutOfBalanceAndTheFirstOutOfOrder)
{
    struct Case {
        const char* there;
        TreePath unbalanced_path;  // empty with no node out of balance
        int32_t left_height;
        int32_t right_height;
        int32_t out_of_order;  // its value, with -1 for none
    };
    const Case cases[] = {
        {"80(40(20,60(,70(,75))),120(100,140))", {false, true}, 0, 2, -1},
        {"4(2(1(0,),),6)", {false}, 2, 0, -1},
        {"10(1(,5(,7)),20)", {false}, 0, 2, -1},
        {"4(2(1(0,),),6(,7(,8)))", {false}, 2, 0, -1},
        {"1(2,3)", {}, 0, 0, 1},
        {"1(2,3(4,))", {}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.there);
        ListedTree there = tree(c.there);
        TreeDifference d = compare_trees(tree("1"), there);
        if (c.unbalanced_path.empty() && c.left_height == 0) {
            EXPECT_EQ(d.unbalanced, -1);
        } else {
            ASSERT_GE(d.unbalanced, 0);
            EXPECT_EQ(d.unbalanced, node_at(there, c.unbalanced_path));
            EXPECT_EQ(d.unbalanced_path, c.unbalanced_path);
            EXPECT_EQ(d.unbalanced_left_height, c.left_height);
            EXPECT_EQ(d.unbalanced_right_height, c.right_height);
        }
        if (c.out_of_order < 0) {
            EXPECT_EQ(d.out_of_order, -1);
        } else {
            ASSERT_GE(d.out_of_order, 0);
            EXPECT_EQ(there.nodes[static_cast<size_t>(d.out_of_order)].value, c.out_of_order);
        }
    }
}

TEST(TreeDiffTest, KeepsTheFirstFewValuesOfOneTreeOnlyAndCountsThemAll)
{
    TreeDifference d = compare_trees(tree("4(2(1,3),8(6(5,7),9(,10)))"), tree(""));
    EXPECT_EQ(d.only_here, std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(d.only_here_count, 10u);
    EXPECT_EQ(d.only_there_count, 0u);
}

TEST(TreeDiffTest, MarksTheNodesThatDifferAndTheDeepestOutOfBalance)
{
    TreeDifference d = compare_trees(tree("2(1,3(,4))"), tree("1(,2(,3(,4)))"));
    EXPECT_EQ(d.kind, DifferenceKind::balance_broken);
    // Every position differs: the roots already hold other values.
    EXPECT_EQ(d.here_differs, std::vector<bool>(4, true));
    EXPECT_EQ(d.there_differs, std::vector<bool>(4, true));
    // 1 and 2 are both out of balance; 2 is the deeper.
    EXPECT_EQ(d.unbalanced, 1);
    EXPECT_EQ(d.unbalanced_path, TreePath{true});
    EXPECT_EQ(d.unbalanced_left_height, 0);
    EXPECT_EQ(d.unbalanced_right_height, 2);
    // Below where they part, only what differs.
    d = compare_trees(tree("4(2(1,3),6(5,7))"), tree("4(2(1,3),6(,7))"));
    EXPECT_EQ(d.here_differs, std::vector<bool>({false, false, false, false, true, false, false}));
    EXPECT_EQ(d.there_differs, std::vector<bool>(6, false));
    EXPECT_EQ(d.path, TreePath({true, false}));
    // A subtree missing: each of its nodes differs.
    d = compare_trees(tree("4(2(1,3),6(5,7))"), tree("4(,6(5,7))"));
    EXPECT_EQ(d.here_differs, std::vector<bool>({true, true, true, false, false, false, false}));
    EXPECT_EQ(d.there_differs, std::vector<bool>(4, false));
}

TEST(DiffScriptTest, CutsLinesAndForeseesWhatTheyDo)
{
    // A line of 2047 bytes and its newline is read in three pieces, the
    // last one "x\n"; its second piece is a list.
    std::string long_line = "insert 1" + std::string(1015, ' ') + "list " + std::string(1019, 'x') + "\n";
    Script script("insert 1\ninsert 1\r\ndelete 1\ndelete 9\n  list 5\n" + long_line +
                  std::string("insert 2\0 list\n", 15) + "lists\nlist");
    ASSERT_EQ(script.lines(), 9u);
    EXPECT_EQ(script.line(2), "insert 1\r\n");
    EXPECT_EQ(script.line(9), "list");
    EXPECT_TRUE(script.line_ends(8));
    EXPECT_FALSE(script.line_ends(9));
    const uint64_t pieces[] = {1, 2, 3, 4, 5, 8, 9, 10, 11};
    const uint64_t lists[] = {0, 0, 0, 0, 1, 2, 2, 2, 3};
    const uint64_t sizes[] = {1, 2, 1, 1, 1, 2, 3, 3, 3};
    for (size_t line = 1; line <= script.lines(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(script.pieces_through(line), pieces[line - 1]);
        EXPECT_EQ(script.lists_through(line), lists[line - 1]);
        EXPECT_EQ(script.foreseen_size(line), sizes[line - 1]);
    }
    // A list after every line but the last, which has no newline.
    EXPECT_EQ(plan_listing_points(script), ListingPoints({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(make_run_input(script, 3, {1, 3}), "insert 1\nlist\ninsert 1\r\ndelete 1\nlist\n");
    // The input taken reaches into a line, or into the list after it.
    const size_t taken[] = {0, 1, 9, 10, 14, 15, 16};
    const size_t lines[] = {1, 1, 1, 1, 1, 2, 2};
    for (size_t i = 0; i < std::size(taken); ++i)
        EXPECT_EQ(last_line_taken(script, 3, {1, 3}, taken[i]), lines[i]) << taken[i];
}

std::string inserts_and_blank_lines(size_t values, size_t blank_lines)
{
    std::string text;
    for (size_t i = 0; i < values; ++i)
        text += "insert " + std::to_string(i) + "\n";
    return text + std::string(blank_lines, '\n');
}

TEST(DiffScriptTest, ListsAtCheckpointsOnceTheTreeIsLarge)
{
    Script script(inserts_and_blank_lines(3000, 0) + "delete 5\n");
    ListingPoints points = plan_listing_points(script);
    // Every line while the tree holds up to small_tree values, then after
    // gaps of an eighth of its size, and after the last line.
    ASSERT_GT(points.size(), small_tree);
    for (size_t i = 0; i < small_tree; ++i)
        ASSERT_EQ(points[i], i + 1);
    for (size_t i = small_tree; i + 1 < points.size(); ++i) {
        size_t gap = points[i] - points[i - 1];
        EXPECT_EQ(gap, (script.foreseen_size(points[i]) + checkpoint_share - 1) / checkpoint_share) << points[i];
    }
    EXPECT_EQ(points.back(), script.lines());
    // Once the listings after every line have used their allowance, a
    // tree of small_tree values is listed after every tenth line.
    Script hovering(inserts_and_blank_lines(small_tree, 3000));
    points = plan_listing_points(hovering);
    auto late = std::find_if(points.begin(), points.end(), [](size_t point) { return point > 3000; });
    auto every_tenth = static_cast<ptrdiff_t>((hovering.lines() - 3000) / (small_tree / listed_values_per_line));
    EXPECT_GE(points.end() - late, every_tenth);
    EXPECT_LE(points.end() - late, every_tenth + 1);
}

// The output of lines that the program answers, in one piece or byte by
// byte.
std::vector<ProgramAnswers> read_answers(const Script& script, const ListingPoints& points, const std::string& output)
{
    std::vector<ProgramAnswers> answers(2, ProgramAnswers(script, script.lines(), points));
    answers[0].take(output);
    for (char c : output)
        answers[1].take(std::string_view(&c, 1));
    for (ProgramAnswers& a : answers)
        a.finish();
    return answers;
}

TEST(ProgramAnswersTest, CutsTheOutputIntoSegmentsAtTheRunsListings)
{
    // Lines 1 to 3, listed after 1 and 3; line 3 is a list of its own.
    Script script("insert 2\nfoo\nlist\n");
    const std::string output = "\t$\n2\n\t$\nfoo: not a command.\n\t$\n2\n\t$\n\t$\n2\r\n\t$\n";
    std::vector<ProgramAnswers> answers = read_answers(script, {1, 3}, output);
    for (const ProgramAnswers& a : answers) {
        EXPECT_FALSE(a.broken()) << a.broken_why();
        ASSERT_EQ(a.segments().size(), 2u);
        EXPECT_EQ(a.last_tree().nodes.size(), 1u);
        EXPECT_EQ(a.last_other_output().lines, std::vector<std::string>{"foo: not a command."});
    }
    EXPECT_EQ(answers[0].segments(), answers[1].segments());
    // The same trees without the answer: the second segment differs in its
    // other output alone.
    std::vector<ProgramAnswers> other = read_answers(script, {1, 3}, "\t$\n2\n\t$\n\t$\n2\n\t$\n\t$\n2\n\t$\n");
    ASSERT_EQ(other[0].segments().size(), 2u);
    EXPECT_EQ(other[0].segments()[0], answers[0].segments()[0]);
    EXPECT_NE(other[0].segments()[1].other, answers[0].segments()[1].other);
    EXPECT_EQ(other[0].segments()[1].listings, answers[0].segments()[1].listings);
}

TEST(ProgramAnswersTest, StopsAtOutputThatAvltreeNeverWrites)
{
    // Listed after line 3, when the tree can hold 3 values at most, 3 levels
    // deep, and after line 4.
    Script script("insert 2\ninsert 3\ninsert 4\nfoo\n");
    const std::string listing = "\t\t$\n\t2\n\t\t$\n3\n\t\t$\n\t4\n\t\t$\n";
    const std::string long_answer = std::string(1500, 'w') + ": not a command.\n";
    struct Case {
        const char* name;
        std::string output;
        size_t segment;
        std::string why;
    };
    const Case cases[] = {
        {"a listing deeper than 3 values make", "\t\t\t\t$\n", 0, "deeper than any tree"},
        {"a deeper line, and more on it", "\t\t\t\t$ and more\n", 0, "deeper than any tree"},
        {"tabs without end", std::string(100000, '\t'), 0, "deeper than any tree"},
        {"a listing of 4 values", "\t\t$\n\t2\n\t\t$\n3\n\t\t$\n\t4\n\t\t\t$\n\t\t5\n\t\t\t$\n", 0,
         "longer than any listing"},
        {"three long answers for one line", listing + long_answer + long_answer + long_answer + listing, 1,
         "more output than the commands since the last listing can bring"},
        {"a line too long", std::string(ListingReader::longest_line + 1, 'x'), 0,
         "longer than any line avltree writes"},
        {"a listing that no list asked for", listing + listing + listing, 2, "a listing that no list asked for"},
        {"no newline at the end", listing + listing.substr(0, listing.size() - 1), 1,
         "the output's last line has no newline"},
        {"a listing cut short", listing + "\t$\n2\n", 1, "the listing ends before its tree is complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ProgramAnswers> answers = read_answers(script, {3, 4}, c.output);
        for (const ProgramAnswers& a : answers) {
            EXPECT_TRUE(a.broken());
            EXPECT_EQ(a.broken_segment(), c.segment);
            EXPECT_EQ(a.broken_why().substr(0, c.why.size()), c.why);
        }
        // The line refused is the same however the output came.
        EXPECT_EQ(answers[0].broken_line(), answers[1].broken_line());
    }
}

}  // namespace
