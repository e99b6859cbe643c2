// avltree-dot: what avltree writes, back into trees drawn as Graphviz graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "listing_dot.h"
#include "run_program.h"

namespace {

struct Conversion {
    std::string out;
    std::string error;
    int graph_count = 0;
};

Conversion convert(const std::string& text)
{
    std::istringstream in(text);
    Conversion result;
    bool ok = convert_listings_to_dot(in, &result.out, &result.graph_count, &result.error);
    EXPECT_EQ(ok, result.error.empty());
    return result;
}

int count_graphs(const std::string& dot)
{
    int count = 0;
    for (size_t at = dot.find("digraph tree_"); at != std::string::npos; at = dot.find("digraph tree_", at + 1))
        ++count;
    return count;
}

const char graph_header[] = "    graph [ordering=out, nodesep=0.1, ranksep=0.3];\n"
                            "    node [shape=circle, fontname=\"Helvetica\", fontsize=11, margin=0.02];\n"
                            "    edge [arrowhead=none];\n";

const std::string listing_213 = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";
const std::string graph_213 = std::string("digraph tree_1 {\n") + graph_header +
    "    n0 [label=\"2\"];\n"
    "    n1 [label=\"1\"];\n"
    "    n2 [label=\"3\"];\n"
    "    n0 -> n1;\n"
    "    m0 [label=\"\", width=0, style=invis];\n"
    "    n0 -> m0 [style=invis, weight=10];\n"
    "    n0 -> n2;\n"
    "}\n";

TEST(ListingDotTest, DrawsEachListing)
{
    EXPECT_EQ(convert("").out, "");
    EXPECT_EQ(convert(listing_213).out, graph_213);
    EXPECT_EQ(convert("$\n").out,
              std::string("digraph tree_1 {\n") + graph_header + "    empty [shape=point, width=0.06];\n}\n");
    // A lone right child comes after its parent's invisible middle node.
    EXPECT_EQ(convert("\t$\n5\n\t\t$\n\t7\n\t\t$\n").out,
              std::string("digraph tree_1 {\n") + graph_header +
                  "    n0 [label=\"5\"];\n"
                  "    n1 [label=\"7\"];\n"
                  "    m0 [label=\"\", width=0, style=invis];\n"
                  "    n0 -> m0 [style=invis, weight=10];\n"
                  "    n0 -> n1;\n"
                  "}\n");
    // Numbering goes on from the count given.
    std::istringstream in("$\n\t$\n5\n\t$\n");
    std::string out;
    std::string error;
    int graph_count = 4;
    ASSERT_TRUE(convert_listings_to_dot(in, &out, &graph_count, &error));
    EXPECT_EQ(graph_count, 6);
    EXPECT_NE(out.find("digraph tree_5 {"), std::string::npos);
    EXPECT_NE(out.find("digraph tree_6 {"), std::string::npos);
}

TEST(ListingDotTest, PassesOverTheProgramsOtherOutput)
{
    const std::pair<const char*, std::string> cases[] = {
        {"answers to unknown words", "frobnicate: not a command.\n" + listing_213 + "x$y: not a command.\n"},
        {"a failure report", listing_213 + "Error!\ninsert_value_totree_1: malloc failed.\n\n"},
        {"CRLF line endings", "\t\t$\r\n\t1\r\n\t\t$\r\n2\r\n\t\t$\r\n\t3\r\n\t\t$\r\n"},
        {"empty lines between listings", "\n" + listing_213 + "\n\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Conversion result = convert(text);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.out, graph_213);
    }
}

TEST(ListingDotTest, RejectsWhatIsNotTheProgramsOutput)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x\n", "1: neither \"$\" nor a value"},
        {"\t\n", "1: no text after the tabs"},
        {"+5\n", "1: neither \"$\" nor a value"},
        {"\t$\n05\n", "2: neither \"$\" nor a value"},
        {"\t$\n-0\n", "2: neither \"$\" nor a value"},
        {"\t$\n2147483648\n", "2: neither \"$\" nor a value"},
        {"$ \n", "1: neither \"$\" nor a value"},
        {"\t$\r\r\n", "1: neither \"$\" nor a value"},
        {": not a command.\n", "1: neither \"$\" nor a value"},
        {"    $\n", "1: indented with blanks; a listing line is one tab per level of depth, then \"$\" or a value"},
        {"\t $\n", "1: indented with blanks; a listing line is one tab per level of depth, then \"$\" or a value"},
        {"5\n", "1: expected a subtree at depth 0"},
        {"\t$\n\t5\n", "2: expected the value of a node at depth 0"},
        {"\t$\n5\n\t\t$\n", "3: the listing ends before its tree is complete"},
        {"\t\t$\n\t1\n\t\t$\n2\n", "4: the listing ends before its tree is complete"},
        {"\t$\n5\n\n\t$\n", "3: the listing ends before its tree is complete"},
        {"\t$\n5\nfoo: not a command.\n\t$\n", "3: the listing ends before its tree is complete"},
        {"\t$\n5\nError!\n", "3: the listing ends before its tree is complete"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        Conversion result = convert(text);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.error, message);
    }
}

const std::string session_path = AVLTREE_SOURCE_DIR "/examples/session.txt";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch file holding text, removed when it goes.
struct ScratchFile {
    ScratchFile(const char* name, const std::string& text) : path(scratch_path(name))
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

TEST(DotProgramTest, DrawsTheProgramsWholeOutput)
{
    ProgramResult listing = run_avltree(read_file(session_path));
    ASSERT_EQ(listing.exit_status, 0);
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM}, listing.out);
    EXPECT_EQ(dot.err, "");
    EXPECT_EQ(dot.exit_status, 0);
    EXPECT_EQ(count_graphs(dot.out), 3);
}

TEST(DotProgramTest, ReadsTheFilesNamedInOrder)
{
    ScratchFile first("first.lst", listing_213);
    ScratchFile second("second.lst", "\t$\n5\n\t$\n");
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM, first.path, "-", second.path}, "$\n");
    EXPECT_EQ(dot.err, "");
    EXPECT_EQ(dot.exit_status, 0);
    ASSERT_EQ(count_graphs(dot.out), 3);
    EXPECT_EQ(dot.out.substr(0, graph_213.size()), graph_213);
    EXPECT_NE(dot.out.find("digraph tree_2 {\n" + std::string(graph_header) + "    empty"), std::string::npos);
    EXPECT_NE(dot.out.find("digraph tree_3 {\n" + std::string(graph_header) + "    n0 [label=\"5\"]"),
              std::string::npos);
}

TEST(DotProgramTest, ReportsEachFailureOnOneLine)
{
    ScratchFile good("good.lst", listing_213);
    ScratchFile bad("bad.lst", "\t$\n5\n\t$\nhello\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::string err;
        int exit_status;
    };
    const Case cases[] = {
        {"a malformed line on standard input",
         {},
         "\t$\n5\n\t$\nhello\n",
         "avltree-dot: standard input:4: neither \"$\" nor a value\n",
         2},
        {"a malformed line in a file, after a good one",
         {good.path, bad.path},
         "",
         "avltree-dot: " + bad.path + ":4: neither \"$\" nor a value\n",
         2},
        {"a file that is not there",
         {good.path, "no-such.lst"},
         "",
         "avltree-dot: no-such.lst: No such file or directory\n",
         1},
        {"an unknown option",
         {"--frobnicate"},
         "",
         "avltree-dot: unknown option --frobnicate; try avltree-dot --help\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {AVLTREE_DOT_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult dot = run_program(command, c.input);
        EXPECT_EQ(dot.out, "");
        EXPECT_EQ(dot.err, c.err);
        EXPECT_EQ(dot.exit_status, c.exit_status);
    }
}

TEST(DotProgramTest, HelpAndVersion)
{
    ProgramResult help = run_program({AVLTREE_DOT_PROGRAM, "--help"}, "");
    EXPECT_EQ(help.out.substr(0, 29), "Usage: avltree-dot [FILE]...\n");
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
