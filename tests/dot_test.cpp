// avltree-dot: listings back into trees, drawn as Graphviz graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "listing_dot.h"
#include "run_program.h"

namespace {

std::string convert(const std::string& listing, std::string* error)
{
    std::istringstream in(listing);
    std::ostringstream out;
    error->clear();
    bool ok = convert_listings_to_dot(in, out, error);
    EXPECT_EQ(ok, error->empty());
    return out.str();
}

const char graph_213[] = "digraph tree_1 {\n"
                         "    graph [ordering=out];\n"
                         "    node [shape=circle, fontname=\"Helvetica\"];\n"
                         "    edge [arrowhead=none];\n"
                         "    n0 [label=\"2\"];\n"
                         "    n1 [label=\"1\"];\n"
                         "    n2 [label=\"3\"];\n"
                         "    n0 -> n1;\n"
                         "    n0 -> n2;\n"
                         "    e0 [shape=point, width=0.06];\n"
                         "    n1 -> e0;\n"
                         "    e1 [shape=point, width=0.06];\n"
                         "    n1 -> e1;\n"
                         "    e2 [shape=point, width=0.06];\n"
                         "    n2 -> e2;\n"
                         "    e3 [shape=point, width=0.06];\n"
                         "    n2 -> e3;\n"
                         "}\n";

TEST(ListingDotTest, DrawsEachListing)
{
    std::string error;
    EXPECT_EQ(convert("", &error), "");
    EXPECT_EQ(convert("\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n", &error), graph_213);
    EXPECT_EQ(convert("$\n", &error),
              "digraph tree_1 {\n    graph [ordering=out];\n    node [shape=circle, fontname=\"Helvetica\"];\n"
              "    edge [arrowhead=none];\n    e0 [shape=point, width=0.06];\n}\n");
    // A left child alone keeps its side: the empty right subtree is a point.
    std::string left_only = convert("\t\t$\n\t-7\n\t\t$\n5\n\t$\n", &error);
    EXPECT_NE(left_only.find("n1 [label=\"-7\"]"), std::string::npos);
    EXPECT_LT(left_only.find("n0 -> n1;"), left_only.find("n0 -> e2;"));
    // Two listings, two graphs, numbered in order.
    std::string two = convert("$\n\t$\n5\n\t$\n", &error);
    EXPECT_NE(two.find("digraph tree_1 {"), std::string::npos);
    EXPECT_NE(two.find("digraph tree_2 {"), std::string::npos);
    EXPECT_NE(two.find("n0 [label=\"5\"]"), std::string::npos);
}

TEST(ListingDotTest, RejectsWhatIsNotAListing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x\n", "line 1: neither \"$\" nor a value"},
        {"\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\nfoo: not a command.\n", "line 8: neither \"$\" nor a value"},
        {"\t\n", "line 1: no text after the tabs"},
        {"+5\n", "line 1: neither \"$\" nor a value"},
        {"\t$\n05\n", "line 2: neither \"$\" nor a value"},
        {"\t$\n-0\n", "line 2: neither \"$\" nor a value"},
        {"\t$\n2147483648\n", "line 2: neither \"$\" nor a value"},
        {"$ \n", "line 1: neither \"$\" nor a value"},
        {"\t$\r\n", "line 1: neither \"$\" nor a value"},
        {"5\n", "line 1: expected a subtree at depth 0"},
        {"\t$\n\t5\n", "line 2: expected the value of a node at depth 0"},
        {"\t$\n5\n\t\t$\n", "line 3: the listing ends before its tree is complete"},
        {"\t\t$\n\t1\n\t\t$\n2\n", "line 4: the listing ends before its tree is complete"},
    };
    for (const auto& [listing, message] : cases) {
        std::string error;
        EXPECT_EQ(convert(listing, &error), "") << testing::PrintToString(std::string(listing));
        EXPECT_EQ(error, message) << testing::PrintToString(std::string(listing));
    }
}

TEST(ListingDotTest, ProgramWritesNothingOnError)
{
    ProgramResult bad = run_program({AVLTREE_DOT_PROGRAM}, "\t$\n5\n\t$\nError!\n");
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "avltree-dot: line 4: neither \"$\" nor a value\n");
    EXPECT_EQ(bad.exit_status, 2);
}

TEST(ListingDotTest, DrawsWhatTheProgramLists)
{
    std::string script;
    for (int i = 0; i < 200; ++i)
        script += "insert " + std::to_string((i * 7919) % 101 - 50) + "\n";
    script += "list\ndelete 3\nlist\n";
    ProgramResult listing = run_avltree(script);
    ProgramResult dot = run_program({AVLTREE_DOT_PROGRAM}, listing.out);
    ASSERT_EQ(dot.exit_status, 0) << dot.err;
    EXPECT_EQ(std::count(dot.out.begin(), dot.out.end(), '>'), 2 * (200 + 199)) << "two edges a node";
    if (system("command -v dot >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Graphviz is not installed";
    ProgramResult svg = run_program({"dot", "-Tsvg"}, dot.out);
    EXPECT_EQ(svg.exit_status, 0) << svg.err;
    EXPECT_NE(svg.out.find("<svg"), std::string::npos);
}

}  // namespace
