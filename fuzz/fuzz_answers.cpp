// Fuzz target: the input as another program's answers to a script, read as
// avltree-diff reads them. The first byte chooses the script (a few lines of
// inserts, deletes, lists and an unknown word), and the rest is what the
// program wrote. The answers are read whole, and again in pieces whose sizes
// the input gives: both readings must come to the same segments, tail, trees
// and end. Each pair of the trees that the listing reader gives back is
// compared, each tree with itself too, and what the comparison says must
// hold of the two trees.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "diff_script.h"
#include "fuzz_support.h"
#include "listing_reader.h"
#include "program_answers.h"
#include "tree_diff.h"

namespace {

// Every ordered pair is compared, so the work grows with the square of this count: six trees
// already make 36 comparisons per input.
constexpr size_t most_trees = 6;

// One to eight lines, the last one without its newline when the top bit is
// set.
std::string make_script(uint8_t choice)
{
    static const char* const lines[] = {"insert 2\n", "insert 1\n", "insert 3\n", "delete 2\n",
                                        "list\n",     "insert 2\n", "foo\n"};
    std::string script;
    // The low three bits give the line count less one, the next four the first line, and the table
    // wraps round. Choice 0x8b gives four lines from index 1: insert 1, insert 3, delete 2 and
    // list, the last without its newline.
    for (size_t i = 0; i <= choice % 8; ++i)
        script += lines[(i + (choice & 0x7f) / 8) % 7];
    if ((choice & 0x80) != 0)
        script.pop_back();
    return script;
}

// Children are compared as indices, so both trees must hold their nodes in the same order. Where a
// listing stood in the input is left out: two listings of one tree count as the same.
bool same_tree(const ListedTree& a, const ListedTree& b)
{
    if (a.root != b.root || a.nodes.size() != b.nodes.size())
        return false;
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const ListedNode& x = a.nodes[i];
        const ListedNode& y = b.nodes[i];
        if (x.value != y.value || x.left != y.left || x.right != y.right)
            return false;
    }
    return true;
}

void require_same_reading(const ProgramAnswers& whole, const ProgramAnswers& pieces)
{
    require(whole.segments() == pieces.segments(), "the segments depend on how the output came");
    require(whole.tail() == pieces.tail(), "the tail depends on how the output came");
    require(whole.broken() == pieces.broken() && whole.cut_short() == pieces.cut_short(),
            "the end depends on how the output came");
    require(whole.broken_why() == pieces.broken_why() && whole.broken_line() == pieces.broken_line(),
            "the line refused depends on how the output came");
    require(same_tree(whole.last_tree(), pieces.last_tree()), "the last tree depends on how the output came");
    require(whole.current_other_output().lines == pieces.current_other_output().lines &&
                whole.current_other_output().line_count == pieces.current_other_output().line_count,
            "the other output depends on how the output came");
}

void require_difference_holds(const ListedTree& here, const ListedTree& there)
{
    TreeDifference d = compare_trees(here, there);
    // This holds both ways: a difference missed and a difference made up both fail.
    require((d.kind == DifferenceKind::none) == same_tree(here, there), "none for trees that differ, or not none");
    require(d.here_differs.size() == here.nodes.size() && d.there_differs.size() == there.nodes.size(),
            "a mark for each node");
    if (d.kind == DifferenceKind::none)
        return;
    require(d.here == node_at(here, d.path) && d.there == node_at(there, d.path), "the nodes are not at the path");
    // A negative index means that the path ends at no node on that side, so it is tested before
    // either index is used.
    bool parts = d.here < 0 || d.there < 0 ||
        here.nodes[static_cast<size_t>(d.here)].value != there.nodes[static_cast<size_t>(d.there)].value;
    require(parts, "the trees do not part where it says");
    // Each shorter start of the path, from the empty one at the root, must lead to equal values in
    // both trees. For a path of two steps, that is the root and the node one step down.
    for (size_t depth = 0; depth < d.path.size(); ++depth) {
        TreePath above(d.path.begin(), d.path.begin() + static_cast<ptrdiff_t>(depth));
        int32_t a = node_at(here, above);
        int32_t b = node_at(there, above);
        require(a >= 0 && b >= 0 &&
                    here.nodes[static_cast<size_t>(a)].value == there.nodes[static_cast<size_t>(b)].value,
                "the trees part above the path");
    }
    require(d.here < 0 || d.here_differs[static_cast<size_t>(d.here)], "the parting node is not marked");
    require(d.there < 0 || d.there_differs[static_cast<size_t>(d.there)], "the parting node is not marked");
    // The counts are complete, while the lists stop at kept_values.
    require(d.only_here.size() == std::min<uint64_t>(d.only_here_count, TreeDifference::kept_values) &&
                d.only_there.size() == std::min<uint64_t>(d.only_there_count, TreeDifference::kept_values),
            "values kept beyond their count");
    require(std::is_sorted(d.only_here.begin(), d.only_here.end()) &&
                std::is_sorted(d.only_there.begin(), d.only_there.end()),
            "values kept out of order");
    require((d.kind == DifferenceKind::subtree_missing) == (there.nodes.size() < here.nodes.size()),
            "a subtree missing where it is not");
    // Negative means none was found. The test is strict, so equal neighbours such as 2, 2 are in
    // order, while 3, 2 is not.
    if (d.out_of_order >= 0) {
        auto i = static_cast<size_t>(d.out_of_order);
        require(i > 0 && i < there.nodes.size() && there.nodes[i].value < there.nodes[i - 1].value,
                "a value out of order that is not");
    }
    if (d.unbalanced >= 0) {
        require(node_at(there, d.unbalanced_path) == d.unbalanced, "the node out of balance is not at its path");
        require(std::abs(d.unbalanced_left_height - d.unbalanced_right_height) > 1, "a node in balance named");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Script script(make_script(data[0]));
    // With a single input byte this is empty, and the loop over pieces, which divides by its size,
    // doesn't run.
    std::string_view answers(reinterpret_cast<const char*>(data) + 1, size - 1);
    ListingPoints points = plan_listing_points(script);
    ProgramAnswers whole(script, script.lines(), points);
    whole.take(answers);
    whole.finish();
    ProgramAnswers pieces(script, script.lines(), points);
    for (size_t at = 0, k = 0; at < answers.size(); ++k) {
        // Sizes run from 1 to 61, so each turn moves on; a newline, byte 10, gives 11. The cast
        // keeps bytes above 127 from turning negative where char is signed.
        size_t piece = 1 + static_cast<uint8_t>(answers[k % answers.size()]) % 61;
        pieces.take(answers.substr(at, piece));
        // The last piece may ask for more than is left, so the step is held to the remainder and
        // ends exactly at the size.
        at += std::min(piece, answers.size() - at);
    }
    pieces.finish();
    require_same_reading(whole, pieces);

    std::vector<ListedTree> trees;
    ListingReader reader;
    for (std::string_view text = answers; !text.empty() && trees.size() < most_trees;) {
        size_t end = std::min(text.find('\n'), text.size());
        // A longer line is read only up to 4096 bytes; the next step still drops all of it, so its
        // rest isn't taken for another line.
        ListingReader::Event event = reader.read_line(text.substr(0, std::min<size_t>(end, 4096)));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (event == ListingReader::Event::tree)
            trees.push_back(reader.tree());
        else if (event == ListingReader::Event::error)
            break;
    }
    // Both orders are needed, since a missing subtree and the order and balance checks concern the
    // second tree only.
    for (const ListedTree& here : trees) {
        for (const ListedTree& there : trees)
            require_difference_holds(here, there);
    }
    return 0;
}
