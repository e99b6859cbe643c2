// avltree-dot: what avltree writes, back into trees drawn as Graphviz graphs:
// the graph writer, the line input, and the program end to end.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "line_input.h"
#include "listing_dot.h"
#include "listing_reader.h"
#include "run_program.h"
#include "scratch_file.h"

namespace {

// The tree of a text's first listing.
ListedTree read_listing(std::string_view text)
{
    // Lines go to the reader one at a time, without their newline, until one completes a tree;
    // whatever follows that tree in the text is never read.
    ListingReader reader;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (reader.read_line(text.substr(0, end)) == ListingReader::Event::tree)
            return reader.tree();
        // On a last line without a newline, end is npos and end + 1 would wrap to 0: nothing would
        // be taken off and the loop would not end. So the whole rest is dropped instead.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    // ADD_FAILURE records the failure and lets the function return an empty tree; the fatal FAIL()
    // can't be used in a function that returns a value.
    ADD_FAILURE() << "no listing";
    return {};
}

// Keeps everything write_dot_graph sends, in order, along with how many writes it took and how
// long the longest was. The text serves the comparisons; the two figures let a test see that a
// large graph isn't gathered into one string first.
struct StringSink : TextSink {
    void write(std::string_view piece) override
    {
        text += piece;
        ++pieces;
        largest_piece = std::max(largest_piece, piece.size());
    }
    std::string text;
    int pieces = 0;
    size_t largest_piece = 0;
};

// Draws the first listing of the text, straight through the reader and the writer without running
// the program. The number ends up in the graph's name: 7 gives "digraph tree_7".
std::string dot_of(const std::string& listing, const DotOptions& options = {}, int64_t number = 1)
{
    StringSink sink;
    write_dot_graph(read_listing(listing), number, options, sink);
    return sink.text;
}

// Counts by the opening words of a graph, so the result doesn't depend on how many nodes each
// holds or on whether the graphs come from one run or from joined files.
int count_graphs(const std::string& dot)
{
    int count = 0;
    for (size_t at = dot.find("digraph tree_"); at != std::string::npos; at = dot.find("digraph tree_", at + 1))
        ++count;
    return count;
}

// The lines after a graph's opening brace when no option is set. Heights and captions change them,
// so tests that set those spell out their own expected text or look for parts of it.
const char graph_header[] = "    graph [ordering=out, nodesep=0.1, ranksep=0.3];\n"
                            "    node [shape=circle, fixedsize=true, width=0.4, fontname=\"Helvetica\", fontsize=11];\n"
                            "    edge [arrowhead=none];\n";

const std::string listing_213 = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";
// The number in n<k> is the in-order rank counted from 0, and x grows by 18.4 points a rank: 18.4,
// 36.8, 55.2. Two nodes on one level are at least two ranks apart, hence 36.8 points, more than
// the 28.8 points (0.4 inch) of a circle. Levels are 46.8 points apart. The invisible m1 stands
// straight below its parent, and its edge comes between those to the children, because
// ordering=out makes dot place children in the order of their edges.
const std::string graph_213 = std::string("digraph tree_1 {\n") + graph_header +
    "    n0 [label=\"1\", pos=\"18.4,23.4!\", tooltip=\"1: height 1, balance 0, in-order rank 1 of 3\"];\n"
    "    n1 [label=\"2\", pos=\"36.8,70.2!\", tooltip=\"2: height 2, balance 0, in-order rank 2 of 3\"];\n"
    "    n2 [label=\"3\", pos=\"55.2,23.4!\", tooltip=\"3: height 1, balance 0, in-order rank 3 of 3\"];\n"
    "    n1 -> n0;\n"
    "    m1 [label=\"\", width=0, style=invis, pos=\"36.8,23.4!\"];\n"
    "    n1 -> m1 [style=invis, weight=10];\n"
    "    n1 -> n2;\n"
    "}\n";

TEST(ListingDotTest, DrawsEachTreeWithPinnedPositions)
{
    EXPECT_EQ(dot_of(listing_213), graph_213);
    // The empty tree is still a graph with something to see: one point, placed where the leftmost
    // node of the lowest level would be.
    EXPECT_EQ(dot_of("$\n", {}, 7),
              std::string("digraph tree_7 {\n") + graph_header +
                  "    empty [shape=point, width=0.06, tooltip=\"the empty tree\", "
                  "pos=\"18.4,23.4!\"];\n}\n");
    // A lone right child comes after its parent's invisible middle node, half
    // a node width to the right.
    EXPECT_EQ(
        dot_of("\t$\n5\n\t\t$\n\t7\n\t\t$\n"),
        std::string("digraph tree_1 {\n") + graph_header +
            "    n0 [label=\"5\", pos=\"18.4,70.2!\", tooltip=\"5: height 2, balance +1, in-order rank 1 of 2\"];\n"
            "    n1 [label=\"7\", pos=\"36.8,23.4!\", tooltip=\"7: height 1, balance 0, in-order rank 2 of 2\"];\n"
            "    m0 [label=\"\", width=0, style=invis, pos=\"18.4,23.4!\"];\n"
            "    n0 -> m0 [style=invis, weight=10];\n"
            "    n0 -> n1;\n"
            "}\n");
}

TEST(ListingDotTest, DrawsHeightsNullLeavesAndCaptions)
{
    // Heights widen the circles from 0.4 to 0.57 inch, and the spacing grows with them: 24.5
    // points a rank and 59 a level. Null leaves take part in the levels, so 7, the lowest value,
    // stands at 88.5 and its two leaves at 29.5 below it. The leaves are numbered in-order too: e0
    // is left of 5, e1 and e2 are on either side of 7.
    DotOptions options;
    options.heights = true;
    options.null_leaves = true;
    // With heights on, a legend explaining h and b follows the caption after DOT's own line break,
    // the two characters \n, so both share one label.
    options.caption = "trees.lst, listing 2";
    EXPECT_EQ(
        dot_of("\t$\n5\n\t\t$\n\t7\n\t\t$\n", options),
        "digraph tree_1 {\n"
        "    graph [ordering=out, nodesep=0.1, ranksep=0.3, label=\"trees.lst, listing 2\\nh: height, b: balance "
        "factor, the right subtree's height minus the left's\", labelloc=t, fontname=\"Helvetica\", fontsize=14];\n"
        "    node [shape=circle, fixedsize=true, width=0.57, fontname=\"Helvetica\", fontsize=11, style=filled];\n"
        "    edge [arrowhead=none];\n"
        "    n0 [label=<5<BR/><FONT POINT-SIZE=\"8\">h2 b+1</FONT>>, fillcolor=\"#fde0c5\", pos=\"49,147.5!\", "
        "tooltip=\"5: height 2, balance +1, in-order rank 1 of 2\"];\n"
        "    n1 [label=<7<BR/><FONT POINT-SIZE=\"8\">h1 b0</FONT>>, fillcolor=\"#ffffff\", pos=\"73.5,88.5!\", "
        "tooltip=\"7: height 1, balance 0, in-order rank 2 of 2\"];\n"
        "    e0 [shape=point, width=0.06, tooltip=\"the empty left subtree of 5\", pos=\"24.5,88.5!\"];\n"
        "    e1 [shape=point, width=0.06, tooltip=\"the empty left subtree of 7\", pos=\"61.25,29.5!\"];\n"
        "    e2 [shape=point, width=0.06, tooltip=\"the empty right subtree of 7\", pos=\"85.75,29.5!\"];\n"
        "    n0 -> e0;\n"
        "    m0 [label=\"\", width=0, style=invis, pos=\"49,88.5!\"];\n"
        "    n0 -> m0 [style=invis, weight=10];\n"
        "    n0 -> n1;\n"
        "    n1 -> e1;\n"
        "    m1 [label=\"\", width=0, style=invis, pos=\"73.5,29.5!\"];\n"
        "    n1 -> m1 [style=invis, weight=10];\n"
        "    n1 -> e2;\n"
        "}\n");
    // The circles grow to hold the widest value; a node out of balance by
    // more than one, which only --check would refuse, is marked.
    DotOptions heights;
    heights.heights = true;
    // A chain to the right of the smallest and the largest 32-bit int with 0 between them. The
    // eleven characters of -2147483648 widen the circles to 1.13 inches, and the root has an empty
    // left subtree and a right one of height 2, hence "h3 b+2" and the marking colour.
    std::string chain = dot_of("\t$\n-2147483648\n\t\t$\n\t0\n\t\t\t$\n\t\t2147483647\n\t\t\t$\n", heights);
    EXPECT_NE(chain.find("width=1.13,"), std::string::npos) << chain;
    EXPECT_NE(chain.find("h3 b+2</FONT>>, fillcolor=\"#f28b82\""), std::string::npos) << chain;
}

// A caption as the DOT text holds it: quotes and backslashes escaped, & as
// an entity, and each byte of what XML does not allow as an escape of its
// own, which the picture shows.
TEST(ListingDotTest, WritesACaptionAsItWasGivenAndWhatXmlRefusesEscaped)
{
    // The label is what must stand between the quotes of the graph's label attribute, exactly as
    // in the DOT text, before Graphviz undoes any escape.
    struct Case {
        const char* name;
        std::string caption;
        std::string label;
    };
    // Four backslashes here are two in the DOT text and one in the picture, so a NUL byte shows as
    // \x00. Several cases sit on both sides of a limit: ED 9F BF (U+D7FF) is kept but ED A0 80,
    // the first surrogate, is escaped; F4 8F BF BF (U+10FFFF) is kept but F4 90 80 80 is not. A
    // sequence cut short has each byte it does have escaped, and the space after it stays. The
    // control bytes need an explicit length of 7 because a NUL is among them.
    const Case cases[] = {
        {"quotes, backslashes and entities", "a \"b\"\\c&lt;&", "a \\\"b\\\"\\\\c&amp;lt;&amp;"},
        {"UTF-8 of every length", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd \xc2\x85",
         "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd \xc2\x85"},
        {"control bytes", std::string("a\0\t\n\r\x1f\x7f", 7), "a\\\\x00\\\\x09\\\\x0a\\\\x0d\\\\x1f\\\\x7f"},
        {"U+FFFE and U+FFFF",
         "a\xef\xbf\xbe\xef\xbf\xbf"
         "b",
         "a\\\\xef\\\\xbf\\\\xbe\\\\xef\\\\xbf\\\\xbfb"},
        {"a surrogate", "\xed\xa0\x80\xed\x9f\xbf", "\\\\xed\\\\xa0\\\\x80\xed\x9f\xbf"},
        {"overlong forms", "\xc0\xaf\xc1\xbf\xe0\x9f\xbf\xf0\x8f\xbf\xbf",
         "\\\\xc0\\\\xaf\\\\xc1\\\\xbf\\\\xe0\\\\x9f\\\\xbf\\\\xf0\\\\x8f\\\\xbf\\\\xbf"},
        {"past U+10FFFF", "\xf4\x8f\xbf\xbf\xf4\x90\x80\x80\xf5",
         "\xf4\x8f\xbf\xbf\\\\xf4\\\\x90\\\\x80\\\\x80\\\\xf5"},
        {"cut short", "\xe2\x82 \xf0\x9f\x98", "\\\\xe2\\\\x82 \\\\xf0\\\\x9f\\\\x98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotOptions options;
        options.caption = c.caption;
        std::string dot = dot_of("$\n", options);
        // The graph's attributes come before any node, so the first label in the text is the
        // caption.
        size_t start = dot.find("label=\"");
        // Fatal, since npos + 7 would wrap to a small offset and the comparison below would look
        // at unrelated text.
        ASSERT_NE(start, std::string::npos) << dot;
        start += 7;
        // The end is sought as the closing quote together with the attribute after it: a caption
        // may hold quotes of its own, written \", at which a search for a bare quote would stop
        // too early.
        EXPECT_EQ(dot.substr(start, dot.find("\", labelloc", start) - start), c.label);
    }
}

TEST(ListingDotTest, WritesALargeTreeInPieces)
{
    std::string listing;
    // A complete tree of 2^15 - 1 nodes, listed.
    const int levels = 15;
    for (int i = 1; i < 2 << levels; ++i) {
        int depth = levels - std::countr_zero(static_cast<unsigned>(i));
        listing += std::string(static_cast<size_t>(depth), '\t') + (i % 2 == 1 ? "$" : std::to_string(i / 2)) + "\n";
    }
    StringSink sink;
    DotOptions captioned;
    captioned.caption = "listing 1";
    write_dot_graph(read_listing(listing), 1, captioned, sink);
    // The caption keeps its size however wide the picture grows.
    EXPECT_NE(sink.text.find("labelloc=t, fontname=\"Helvetica\", fontsize=14]"), std::string::npos);
    // Both bounds are needed: many small writes could still be followed by one huge one, and a
    // bound on the size alone wouldn't show that the output was split. The graph as a whole is far
    // longer than 70000 bytes.
    EXPECT_GT(sink.pieces, 10);
    EXPECT_LT(sink.largest_piece, size_t{70000});
    // The closing brace and the last node show that what was still held back at the end was
    // written as well. Ranks count from 0, so value 32767 is n32766.
    EXPECT_EQ(sink.text.substr(sink.text.size() - 2), "}\n");
    EXPECT_NE(sink.text.find("n32766 [label=\"32767\""), std::string::npos);
}

// The lines of a file, as LineInput reads them: tabs, then the rest.
std::vector<std::string> read_lines(const std::string& bytes, LineInput::Result* last)
{
    // tmpfile opens its file in binary mode, so CRs, NULs and other control bytes reach LineInput
    // as given on every platform.
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    // C requires a file to be repositioned between writing and reading, and the reading must start
    // at the first byte anyway.
    rewind(file);
    LineInput input(file);
    std::vector<std::string> lines;
    // The result that ends the loop stays in *last, so the caller can tell a plain end of input
    // from UTF-16 text. Each line is copied out as "<tabs>:<rest>", such as "2:$", before the next
    // one is asked for.
    while ((*last = input.next()) == LineInput::Result::line)
        lines.push_back(std::to_string(input.tabs()) + ":" + std::string(input.rest()));
    fclose(file);
    return lines;
}

TEST(LineInputTest, CountsTabsAndKeepsABoundedRest)
{
    // One character more than the reader's longest line: a line cut to this length is still too
    // long for the reader, so cutting can't turn a bad line into a good one.
    const std::string longest(ListingReader::longest_line + 1, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        // How the input must end once the lines above have been read: end, or utf16 for text that
        // is refused.
        LineInput::Result last;
    };
    // Only tabs at the start of a line are counted, and a cut line loses its surplus but not the
    // line after it: "yyy" goes, "z" is read. The first bytes decide the encoding. One NUL among
    // the first two means UTF-16, but two NULs do not, nor does a NUL further on. A mark at the
    // start is ambiguous, since avltree repeats an unknown word in its answer: if the first line
    // reads as such an answer, the mark's bytes belong to the word and are kept. Otherwise a UTF-8
    // mark is dropped and a UTF-16 one ends the reading.
    const Case cases[] = {
        {"nothing", "", {}, LineInput::Result::end},
        {"lines with their tabs", "\t\t$\n\t1\n\n$", {"2:$", "1:1", "0:", "0:$"}, LineInput::Result::end},
        {"tabs after the text stay", "a\tb\t\n", {"0:a\tb\t"}, LineInput::Result::end},
        {"CRs stay", "\t$\r\n\r\n", {"1:$\r", "0:\r"}, LineInput::Result::end},
        {"a line of ten million tabs",
         std::string(10'000'000, '\t') + "$\n5\n",
         {"10000000:$", "0:5"},
         LineInput::Result::end},
        {"a long line cut",
         std::string(3, '\t') + longest + "yyy\nz\n",
         {"3:" + longest, "0:z"},
         LineInput::Result::end},
        {"lines across chunks",
         std::string(70000, 'a') + "\n" + std::string(65535, '\t') + "\t$\n",
         {"0:" + std::string(ListingReader::longest_line + 1, 'a'), "65536:$"},
         LineInput::Result::end},
        {"a UTF-8 byte-order mark", "\xef\xbb\xbf\t$\n", {"1:$"}, LineInput::Result::end},
        {"a byte-order mark alone", "\xef\xbb\xbf", {}, LineInput::Result::end},
        {"a mark that is not at the start", "$\n\xef\xbb\xbf\n", {"0:$", "0:\xef\xbb\xbf"}, LineInput::Result::end},
        {"a NUL later on", std::string("$\n\0\n", 4), {"0:$", std::string("0:\0", 3)}, LineInput::Result::end},
        {"UTF-16 little-endian", std::string("\t\0$\0\n\0", 6), {}, LineInput::Result::utf16},
        {"UTF-16 big-endian", std::string("\0\t\0$\0\n", 6), {}, LineInput::Result::utf16},
        {"UTF-16 with its mark", std::string("\xff\xfe\t\0", 4), {}, LineInput::Result::utf16},
        {"UTF-16 with its big-endian mark", std::string("\xfe\xff\0\t", 4), {}, LineInput::Result::utf16},
        {"UTF-16 with its mark, not ASCII first", std::string("\xff\xfe\x42\x30:\0", 6), {}, LineInput::Result::utf16},
        // The program's answers to words that begin with the bytes of a mark.
        {"an answer to a UTF-16 mark",
         "\xff\xfe: not a command.\n",
         {"0:\xff\xfe: not a command."},
         LineInput::Result::end},
        {"an answer to a big-endian UTF-16 mark",
         "\xfe\xffx: not a command.\n",
         {"0:\xfe\xffx: not a command."},
         LineInput::Result::end},
        {"an answer to a UTF-8 mark",
         "\xef\xbb\xbf: not a command.\r\n$\n",
         {"0:\xef\xbb\xbf: not a command.\r", "0:$"},
         LineInput::Result::end},
        {"an answer to a word that begins with a UTF-8 mark",
         "\xef\xbb\xbflist: not a command.\n",
         {"0:\xef\xbb\xbflist: not a command."},
         LineInput::Result::end},
        {"a UTF-8 mark before a line that is not an answer",
         "\xef\xbb\xbf\t\tx: not a command.\n",
         {"2:x: not a command."},
         LineInput::Result::end},
        {"two NULs", std::string("\0\0\n", 3), {std::string("0:\0\0", 4)}, LineInput::Result::end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineInput::Result last;
        std::vector<std::string> lines = read_lines(c.bytes, &last);
        EXPECT_EQ(last, c.last);
        // Fatal, because the loop below indexes both lists by the same position.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], c.lines[i]) << "line " << i + 1;
    }
}

// Commands for avltree whose output holds three listings, the count that the tests using this
// session expect.
const std::string session_path = AVLTREE_SOURCE_DIR "/examples/session.txt";

std::string read_file(const std::string& path)
{
    // Text mode: on Windows the CRLF endings of the files avltree-dot writes
    // read as LF.
    std::ifstream in(path);
    // A file that can't be opened gives an empty string and no error, so a missing graph file
    // shows up in the tests as a count of 0 graphs.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DotProgramTest, DrawsTheProgramsWholeOutput)
{
    std::string session = read_file(session_path);
    ProgramResult listing = run_avltree(session);
    ASSERT_EQ(listing.exit_status, 0);
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM}, listing.out);
    EXPECT_EQ(dot.err, "");
    EXPECT_EQ(dot.exit_status, 0);
    // One graph for each listing of the session; any other line of the output must pass without a
    // message.
    EXPECT_EQ(count_graphs(dot.out), 3);
    // --check passes the program's own trees.
    ProgramResult checked = run_program({AVLTREE_DOT_PROGRAM, "--check"}, listing.out);
    EXPECT_EQ(checked.err, "");
    // --check only refuses trees, so for good ones the drawing must be the same to the byte.
    EXPECT_EQ(checked.out, dot.out);
    EXPECT_EQ(checked.exit_status, 0);
}

// The program's output on random sessions whose words are made of the bytes
// of byte-order marks, their parts, the command words and other bytes, with
// a word first more often than not: avltree-dot draws it, file by file,
// exactly as it draws the listings alone.
TEST(DotProgramTest, DrawsTheProgramsOutputOnRandomSessionsAsItsListingsAlone)
{
    // Besides whole marks there are parts of them, which can join into a mark or stop just short
    // of one, and command words, so that some words turn out to be real commands or begin like
    // one.
    const std::vector<std::string> pieces = {"\xef\xbb\xbf", "\xef\xbb", "\xff\xfe", "\xfe\xff", "\xff", "\xc3\xa9",
                                             "list",         "insert",   "delete",   "x",        ":",    "$",
                                             "Error!"};
    // The seed is fixed, and the numbers are reduced with % rather than through a distribution,
    // whose results the standard leaves to each library: the same sessions run on every platform.
    std::mt19937 random(31);
    // A number from 0 to n - 1; n must not be 0.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // One or two pieces joined, for example "\xef\xbb\xbf" and "list", which the program answers
    // as one unknown word.
    auto word = [&] {
        std::string text;
        for (size_t n = 1 + pick(2); n > 0; --n)
            text += pieces[pick(pieces.size())];
        return text;
    };
    // The files must exist until both runs of avltree-dot below are over, so their owners live as
    // long as the test. A deque adds elements at its end without moving those it holds.
    std::deque<ScratchFile> outputs, listings;
    std::vector<std::string> output_paths, listing_paths;
    for (int session = 0; session < 40; ++session) {
        // Three sessions in four start with a word, since a mark matters only in the first bytes
        // of a file.
        std::string script = pick(4) == 0 ? "" : word() + "\n";
        for (size_t n = pick(8); n > 0; --n) {
            switch (pick(4)) {
            case 0:
                script += "insert " + std::to_string(pick(10)) + "\n";
                break;
            case 1:
                script += "delete " + std::to_string(pick(10)) + "\n";
                break;
            case 2:
                script += "list\n";
                break;
            default:
                script += word() + "\n";
                break;
            }
        }
        // Gives every file at least one listing; a file without any would make avltree-dot exit
        // with status 1.
        script += "list\n";
        ProgramResult run = run_avltree(script);
        ASSERT_EQ(run.exit_status, 0);
        std::string alone;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            // A listing's line is tabs and then "$" or a number, so it can't end like this: the
            // filter takes out the answers to unknown words and leaves the listings whole.
            if (!line.ends_with(": not a command."))
                alone += line + "\n";
        }
        std::string name = "session-" + std::to_string(session);
        output_paths.push_back(outputs.emplace_back(name + ".out", run.out).path);
        listing_paths.push_back(listings.emplace_back(name + ".lst", alone).path);
    }
    // Graphs are numbered across all files of a run, so both sets go in the same order, each in a
    // single run; only then can the outputs be equal.
    auto draw = [](const std::vector<std::string>& paths) {
        std::vector<std::string> command = {AVLTREE_DOT_PROGRAM, "--check"};
        command.insert(command.end(), paths.begin(), paths.end());
        return run_program(command, "");
    };
    // The listings alone are drawn first, and fatally checked, as a failure there would leave
    // nothing to compare with.
    ProgramResult expected = draw(listing_paths);
    ASSERT_EQ(expected.exit_status, 0) << expected.err;
    ProgramResult drawn = draw(output_paths);
    EXPECT_EQ(drawn.err, "");
    EXPECT_EQ(drawn.exit_status, 0);
    EXPECT_EQ(count_graphs(drawn.out), count_graphs(expected.out));
    // Compared inside EXPECT_TRUE so that a difference doesn't print both outputs, forty files'
    // worth of graphs each. The counts above give the shorter hint.
    EXPECT_TRUE(drawn.out == expected.out);
}

TEST(DotProgramTest, ReadsTheFilesNamedInOrder)
{
    ScratchFile first("first.lst", listing_213);
    ScratchFile second("second.lst", "\t$\n5\n\t$\n");
    // "-" stands for standard input and takes its place in the order of the arguments: the empty
    // tree given there must become tree_2, between the two files' graphs.
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM, first.path, "-", second.path}, "$\n");
    EXPECT_EQ(dot.err, "");
    EXPECT_EQ(dot.exit_status, 0);
    // The count is checked first, as the searches below only show that the graphs they look for
    // are there, not that there are no others.
    ASSERT_EQ(count_graphs(dot.out), 3);
    EXPECT_EQ(dot.out.substr(0, graph_213.size()), graph_213);
    EXPECT_NE(dot.out.find("digraph tree_2 {\n" + std::string(graph_header) + "    empty"), std::string::npos);
    EXPECT_NE(dot.out.find("digraph tree_3 {\n" + std::string(graph_header) + "    n0 [label=\"5\""),
              std::string::npos);
}

TEST(DotProgramTest, CaptionsNameTheListingAndTheFile)
{
    ScratchFile first("first.lst", "$\n$\n");
    ScratchFile second("second.lst", "$\n");
    // With a single input the caption gives only the listing's number and no file name.
    ProgramResult one = run_program({AVLTREE_DOT_PROGRAM, "--caption"}, "$\n$\n");
    EXPECT_NE(one.out.find("digraph tree_2 {\n    graph [ordering=out, nodesep=0.1, ranksep=0.3, label=\"listing 2\""),
              std::string::npos)
        << one.out;
    // With several files the listing's number starts again at 1 in each, while the graph's number
    // goes on: the second file's only listing is tree_3 but "listing 1".
    ProgramResult several = run_program({AVLTREE_DOT_PROGRAM, "--caption", first.path, second.path}, "");
    EXPECT_EQ(several.exit_status, 0);
    // In DOT strings backslashes are doubled, as in Windows paths.
    auto in_dot = [](const std::string& path) {
        std::string escaped;
        for (char c : path)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return escaped;
    };
    EXPECT_NE(several.out.find("label=\"" + in_dot(first.path) + ", listing 2\""), std::string::npos) << several.out;
    EXPECT_NE(several.out.find("digraph tree_3 {\n    graph [ordering=out, nodesep=0.1, ranksep=0.3, label=\"" +
                               in_dot(second.path) + ", listing 1\""),
              std::string::npos)
        << several.out;
}

TEST(DotProgramTest, ACaptionOfOnesOwnTitlesEveryPicture)
{
    // Collects the texts of the labels that aren't empty. The input is two empty trees, whose
    // point has no label, so what is found is captions only. A text ends at the first quote, which
    // is enough as no caption below holds one.
    auto captions = [](const std::string& dot) {
        std::vector<std::string> found;
        for (size_t at = dot.find("label=\""); at != std::string::npos; at = dot.find("label=\"", at + 1)) {
            size_t start = at + 7;
            if (dot.compare(start, 1, "\"") != 0)
                found.push_back(dot.substr(start, dot.find('"', start) - start));
        }
        return found;
    };
    using Captions = std::vector<std::string>;
    // Of several caption options the last one counts: --title after --caption replaces the
    // numbering, and --caption after --title brings it back. An empty text leaves the pictures
    // without a caption. The legend for heights is added to a caption of one's own as well.
    const struct {
        std::vector<std::string> arguments;
        Captions captions;
    } cases[] = {
        {{"--caption=after a double rotation"}, {"after a double rotation", "after a double rotation"}},
        {{"--title", "after a double rotation"}, {"after a double rotation", "after a double rotation"}},
        {{"--caption", "--title", "rotated"}, {"rotated", "rotated"}},
        {{"--title", "rotated", "--caption"}, {"listing 1", "listing 2"}},
        {{"--caption="}, {}},
        {{"--heights", "--title", "rotated"},
         {"rotated\\nh: height, b: balance factor, the right subtree's height minus the left's",
          "rotated\\nh: height, b: balance factor, the right subtree's height minus the left's"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> command = {AVLTREE_DOT_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult dot = run_program(command, "$\n$\n");
        EXPECT_EQ(dot.err, "");
        EXPECT_EQ(dot.exit_status, 0);
        EXPECT_EQ(captions(dot.out), c.captions);
    }
}

TEST(DotProgramTest, WritesAFileForEachGraphWithDashO)
{
    ScratchFile listing("session.lst", run_avltree(read_file(session_path)).out);
    // A name to build on rather than a file: avltree-dot adds "-1.dot", "-2.dot" and so on.
    std::string prefix = scratch_path("step");
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM, "--caption", "-o", prefix, listing.path}, "");
    EXPECT_EQ(dot.out, "");
    EXPECT_EQ(dot.err, "");
    EXPECT_EQ(dot.exit_status, 0);
    // The same run without -o is the measure: the files joined in order must equal it, so each
    // graph keeps its number and caption and nothing is lost between files.
    ProgramResult whole = run_program({AVLTREE_DOT_PROGRAM, "--caption", listing.path}, "");
    std::string joined;
    for (int i = 1; i <= 3; ++i) {
        std::string path = prefix + "-" + std::to_string(i) + ".dot";
        std::string graph = read_file(path);
        EXPECT_EQ(count_graphs(graph), 1) << path;
        joined += graph;
        // The program made these files, not a ScratchFile, so the test removes them itself.
        std::remove(path.c_str());
    }
    EXPECT_EQ(joined, whole.out);
    // Opening a fourth file must fail, which shows that no file was made beyond the three graphs.
    std::FILE* fourth = std::fopen((prefix + "-4.dot").c_str(), "r");
    EXPECT_EQ(fourth, nullptr);
    if (fourth != nullptr)
        std::fclose(fourth);
    // A file that can't be made ends the run.
    ProgramResult unmade = run_program({AVLTREE_DOT_PROGRAM, "-o", "no-such-directory/step"}, listing_213);
    // The message names the full file name made from the prefix, here that of the first graph.
    EXPECT_EQ(unmade.err, "avltree-dot: no-such-directory/step-1.dot: No such file or directory\n");
    EXPECT_EQ(unmade.exit_status, 1);
}

// One run of avltree-dot: its arguments and standard input, and all that can be seen of it from
// outside.
struct EndToEndCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int graphs;  // on standard output, or -1 for none at all
    std::string err;
    int exit_status;
};

// Runs every case even after one fails, as the checks are not fatal; the trace names the case.
// Standard error is compared whole, so an extra message fails a case as much as a missing one.
void expect_runs(const std::vector<EndToEndCase>& cases)
{
    for (const EndToEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {AVLTREE_DOT_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult dot = run_program(command, c.input);
        // Stricter than a count of 0, which would let through any output that isn't a graph.
        if (c.graphs < 0)
            EXPECT_EQ(dot.out, "");
        else
            EXPECT_EQ(count_graphs(dot.out), c.graphs);
        EXPECT_EQ(dot.err, c.err);
        EXPECT_EQ(dot.exit_status, c.exit_status);
    }
}

TEST(DotProgramTest, ReadsWhatTheProgramCanWriteAndNoMore)
{
    // A failure report is the line "Error!", one or more messages, and an empty line that ends it.
    const std::string report = "Error!\ninsert_value_totree_1: malloc failed.\n\n";
    expect_runs({
        {"CRLF line endings", {}, "\t$\r\n5\r\n\t$\r\nx: not a command.\r\n", 1, "", 0},
        {"a 0x1A byte inside a word, before a listing",
         {},
         "a\x1a"
         "b: not a command.\n" +
             listing_213,
         1,
         "",
         0},
        {"a UTF-8 byte-order mark", {}, "\xef\xbb\xbf" + listing_213, 1, "", 0},
        {"the answer to a word that is a UTF-8 mark", {}, "\xef\xbb\xbf: not a command.\n$\n", 1, "", 0},
        {"the answer to a word that is a UTF-16 mark", {}, "\xff\xfe: not a command.\n" + listing_213, 1, "", 0},
        {"a failure report: mentioned, and the listing before it drawn",
         {},
         listing_213 + report,
         1,
         "avltree-dot: standard input:8: avltree failed: insert_value_totree_1: malloc failed.\n",
         0},
        {"a failure report of two messages, then a listing, as when outputs are joined",
         {},
         "Error!\nFailed to malloc in expand_name.\naccept_command: read failed.\n\n" + listing_213,
         1,
         "avltree-dot: standard input:1: avltree failed: Failed to malloc in expand_name. accept_command: read "
         "failed.\n",
         0},
        {"a listing after \"Error!\" is not a message",
         {},
         listing_213 + "Error!\n" + listing_213,
         1,
         "avltree-dot: standard input:9: expected a message of the failure report, or the empty line that ends it\n",
         2},
        {"an answer the program cannot write",
         {},
         listing_213 + "\t$: not a command.\n",
         1,
         "avltree-dot: standard input:8: neither \"$\" nor a value\n",
         2},
        {"a failure report without its end",
         {},
         listing_213 + "Error!\ninsert_value_totree_1: malloc failed.\n",
         1,
         "avltree-dot: standard input:9: the failure report ends before its empty line\n",
         2},
        {"UTF-16 text",
         {},
         std::string("\xff\xfe\t\0$\0\n\0", 8),
         -1,
         "avltree-dot: standard input: UTF-16 text, which avltree never writes; give its output as it wrote it\n",
         2},
        {"UTF-16 text without its mark",
         {},
         std::string("$\0\n\0", 4),
         -1,
         "avltree-dot: standard input: UTF-16 text, which avltree never writes; give its output as it wrote it\n",
         2},
    });
}

TEST(DotProgramTest, ReportsEachFailureOnOneLine)
{
    ScratchFile good("good.lst", listing_213);
    ScratchFile bad("bad.lst", "\t$\n5\n\t$\nhello\n");
    // Well-formed output that simply holds no listing, which is a different failure from a
    // malformed line.
    ScratchFile quiet("quiet.lst", "x: not a command.\n");
    // Status 2 is for malformed input and wrong usage, 1 for a file that can't be opened or holds
    // no listing. They also differ in what happens next: a missing file is passed over and the
    // files after it are drawn, but a malformed line ends the run. Hence two graphs for good, bad,
    // good: one from the first file and one from the start of the bad one, with the third left
    // undrawn.
    expect_runs({
        {"a malformed line on standard input",
         {},
         "\t$\n5\n\t$\nhello\n",
         1,
         "avltree-dot: standard input:4: neither \"$\" nor a value\n",
         2},
        {"a malformed line in a file, after a good one: the good one is drawn",
         {good.path, bad.path, good.path},
         "",
         2,
         "avltree-dot: " + bad.path + ":4: neither \"$\" nor a value\n",
         2},
        {"a file that is not there, among others: they are drawn",
         {good.path, "no-such.lst", good.path},
         "",
         2,
         "avltree-dot: no-such.lst: No such file or directory\n",
         1},
        {"no input at all", {}, "", -1, "avltree-dot: standard input: no listing\n", 1},
        {"a session without a list command",
         {},
         "x: not a command.\n\n",
         -1,
         "avltree-dot: standard input: no listing\n",
         1},
        {"a file without a listing among others",
         {good.path, quiet.path},
         "",
         1,
         "avltree-dot: " + quiet.path + ": no listing\n",
         1},
        {"a listing cut short",
         {},
         listing_213 + "\t$\n5\n",
         1,
         "avltree-dot: standard input:9: the listing ends before its tree is complete\n",
         2},
        {"an unknown option",
         {"--frobnicate"},
         "",
         -1,
         "avltree-dot: unknown option --frobnicate; try avltree-dot --help\n",
         2},
        {"-o without its prefix",
         {"-o"},
         "",
         -1,
         "avltree-dot: -o needs a PREFIX for the file names; try avltree-dot --help\n",
         2},
        {"--title without its text",
         {"--title"},
         "",
         -1,
         "avltree-dot: --title needs a TEXT for the caption; try avltree-dot --help\n",
         2},
    });
}

TEST(DotProgramTest, ANameHoldingANewlineGetsAOneLineMessage)
{
    // The reason is the system's: no such file, or on Windows an invalid name.
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM, "no\nsuch.lst"}, "");
    // The newline of the name appears as a backslash and an n, so it can't split the message.
    const std::string start = "avltree-dot: no\\nsuch.lst: ";
    EXPECT_EQ(dot.err.substr(0, start.size()), start);
    // The first newline is also the last character, so there is exactly one line. An empty message
    // would pass this check, as both sides would be npos, but not the one above.
    EXPECT_EQ(dot.err.find('\n'), dot.err.size() - 1) << dot.err;
    EXPECT_EQ(dot.exit_status, 1);
}

TEST(DotProgramTest, CheckFindsTreesThatAreNotAvlTrees)
{
    expect_runs({
        {"values out of order",
         {"--check"},
         "\t\t$\n\t5\n\t\t$\n2\n\t\t$\n\t7\n\t\t$\n",
         -1,
         "avltree-dot: standard input:4: not an AVL tree: 2 comes after 5, but in-order values never decrease\n",
         1},
        {"a node out of balance, after a good tree",
         {"--check"},
         listing_213 + "\t$\n1\n\t\t$\n\t2\n\t\t\t$\n\t\t3\n\t\t\t$\n",
         1,
         "avltree-dot: standard input:9: not an AVL tree: the subtrees of 1 have heights 0 and 2, which differ by "
         "more than one\n",
         1},
        {"without --check the same tree is drawn", {}, "\t$\n1\n\t\t$\n\t2\n\t\t\t$\n\t\t3\n\t\t\t$\n", 1, "", 0},
    });
}

TEST(DotProgramTest, HelpAndVersion)
{
    ProgramResult help = run_program({AVLTREE_DOT_PROGRAM, "--help"}, "");
    // 41 is the length of this first line with its newline, so the usage must be the very start of
    // the help.
    EXPECT_EQ(help.out.substr(0, 41), "Usage: avltree-dot [OPTION]... [FILE]...\n");
    // The space at the end of "--caption " keeps "--caption=TEXT" from satisfying it: the help
    // must list both forms.
    for (const char* option : {"--heights", "--nil", "--caption ", "--caption=TEXT", "--title TEXT", "--check",
                               "-o PREFIX", "Exit status: 0"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.exit_status, 0);
    ProgramResult version = run_program({AVLTREE_DOT_PROGRAM, "--version"}, "");
    EXPECT_EQ(version.out, "avltree-dot " AVLTREE_VERSION "\n");
    EXPECT_EQ(version.exit_status, 0);
    // After "--" every argument is a file.
    ProgramResult file = run_program({AVLTREE_DOT_PROGRAM, "--", "--help"}, "");
    EXPECT_EQ(file.err, "avltree-dot: --help: No such file or directory\n");
    EXPECT_EQ(file.exit_status, 1);
}

}  // namespace
