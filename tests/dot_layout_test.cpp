// avltree-dot's pictures as Graphviz draws them: dot's own layout, and neato
// -n2 drawing the pinned positions. In both, every left child stands left of
// its parent and every right child right of it; with neato -n2, the nodes
// stand where the DOT text pins them, and no two on a level overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_file.h"

namespace {

class DotLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        static const bool present =
            run_program({"dot", "-V"}, "").exit_status == 0 && run_program({"neato", "-V"}, "").exit_status == 0;
        if (!present)
            GTEST_SKIP() << "Graphviz's dot and neato are not installed (scripts/install-deps installs them)";
    }
};

struct Placed {
    double x;
    int value;
};

// Checks the layout dot -Tplain gives the graph of script's last listing.
void expect_sides_kept(const std::string& script)
{
    SCOPED_TRACE(script.substr(0, 60));
    ProgramResult listing = run_avltree(script);
    ProgramResult graph = run_program({AVLTREE_DOT_PROGRAM}, listing.out);
    ASSERT_EQ(graph.exit_status, 0) << graph.err;
    ProgramResult layout = run_program({"dot", "-Tplain"}, graph.out);
    ASSERT_EQ(layout.exit_status, 0) << layout.err;
    // "node NAME X Y WIDTH HEIGHT LABEL ..." and "edge TAIL HEAD ...".
    std::map<std::string, Placed> nodes;
    std::istringstream lines(layout.out);
    int edges = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, name, label;
        double x, y, width, height;
        words >> kind >> name;
        if (kind == "node" && name[0] == 'n') {
            words >> x >> y >> width >> height >> label;
            nodes[name] = {x, std::stoi(label)};
        } else if (kind == "edge" && name[0] == 'n') {
            std::string head;
            words >> head;
            if (head[0] != 'n')
                continue;  // the invisible middle node
            // Values are distinct, so a child's side is the order of values.
            const Placed& parent = nodes.at(name);
            const Placed& child = nodes.at(head);
            if (child.value < parent.value)
                EXPECT_LT(child.x, parent.x) << child.value << " left of " << parent.value;
            else
                EXPECT_GT(child.x, parent.x) << child.value << " right of " << parent.value;
            ++edges;
        }
    }
    EXPECT_EQ(edges + 1, static_cast<int>(nodes.size()));
}

std::string inserts(std::initializer_list<int> values)
{
    std::string script;
    for (int value : values)
        script += "insert " + std::to_string(value) + "\n";
    return script + "list\n";
}

TEST_F(DotLayoutTest, EveryChildKeepsItsSide)
{
    expect_sides_kept(inserts({2, 1, 3, 4}));     // 3 has a lone right child
    expect_sides_kept(inserts({3, 2, 4, 1}));     // 2 has a lone left child
    expect_sides_kept(inserts({4, 2, 6, 1, 5}));  // a lone child on each side
    expect_sides_kept(inserts({1, 2}));           // a lone right child at the root
    std::string script;
    for (int i = 0; i < 200; ++i)
        script += "insert " + std::to_string((i * 7919) % 1009) + "\n";
    expect_sides_kept(script + "delete 0\ndelete 7919\nlist\n");
}

// A drawn item: a node n<rank> or a null leaf e<k>, and the edges to its
// children, with its place in one picture.
struct Item {
    double x = NAN, y = NAN, width = NAN;
    std::vector<std::string> children;
};
using Picture = std::map<std::string, Item>;

bool is_drawn(const std::string& name)
{
    if (name == "empty")
        return true;
    return name.size() > 1 && (name[0] == 'n' || name[0] == 'e') &&
        name.find_first_not_of("0123456789", 1) == std::string::npos;
}

// The number in a name: the rank of n<rank>, the index of e<k>.
long number_in(const std::string& name)
{
    return std::stol(name.substr(1));
}

// "" when every child of the picture keeps its side and no two items on a
// level overlap; else the first that does not. A node's left null leaf has
// its rank as index, its right one its rank + 1.
std::string check_picture(const Picture& picture)
{
    std::map<long, std::vector<std::pair<double, const Item*>>> levels;
    for (const auto& [name, item] : picture) {
        if (std::isnan(item.x) || std::isnan(item.width))
            return name + " has no place";
        levels[std::lround(item.y * 1000)].emplace_back(item.x, &item);
        for (const std::string& child_name : item.children) {
            const Item& child = picture.at(child_name);
            bool left = child_name[0] == 'n' ? number_in(child_name) < number_in(name)
                                             : number_in(child_name) == number_in(name);
            if (left ? !(child.x < item.x) : !(child.x > item.x))
                return child_name + " on the wrong side of " + name;
            if (!(child.y < item.y))
                return child_name + " not below " + name;
        }
    }
    for (auto& [y, row] : levels) {
        std::sort(row.begin(), row.end());
        for (size_t i = 1; i < row.size(); ++i) {
            double gap = row[i].first - row[i - 1].first;
            if (gap < (row[i].second->width + row[i - 1].second->width) / 2 - 1e-6)
                return "two items overlap at x " + std::to_string(row[i].first);
        }
    }
    return "";
}

// The picture the DOT text pins: pos="x,y!" and each graph's node width, in
// points.
Picture pinned_picture(const std::string& dot)
{
    Picture picture;
    double node_width = NAN;
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, next;
        words >> name >> next;
        if (name == "node") {
            size_t at = line.find("width=");
            node_width = std::stod(line.substr(at + 6)) * 72;
        } else if (is_drawn(name) && next == "->") {
            std::string child;
            words >> child;
            child.pop_back();  // the ";"
            if (is_drawn(child))
                picture[name].children.push_back(child);
        } else if (is_drawn(name)) {
            size_t at = line.find("pos=\"");
            Item& item = picture[name];
            item.x = std::stod(line.substr(at + 5));
            item.y = std::stod(line.substr(line.find(',', at) + 1));
            item.width = name[0] == 'n' ? node_width : 0.06 * 72;
        }
    }
    return picture;
}

// The picture neato -n2 -Tplain drew: "node NAME X Y WIDTH HEIGHT ...",
// "edge TAIL HEAD ...", in inches.
Picture plain_picture(const std::string& plain)
{
    Picture picture;
    std::istringstream lines(plain);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "node" && is_drawn(name)) {
            Item& item = picture[name];
            words >> item.x >> item.y >> item.width;
        } else if (kind == "edge" && is_drawn(name)) {
            std::string head;
            words >> head;
            if (is_drawn(head))
                picture[name].children.push_back(head);
        }
    }
    return picture;
}

// The picture neato -n2 -Tsvg drew, in points, from each node's and edge's
// title: <ellipse cx cy rx> for a node, "TAIL&#45;&gt;HEAD" for an edge. SVG's
// y grows downwards.
Picture svg_picture(const std::string& svg)
{
    Picture picture;
    auto number_after = [&](const std::string& key, size_t from) {
        return std::strtod(svg.c_str() + svg.find(key, from) + key.size(), nullptr);
    };
    for (size_t at = svg.find("<title>"); at != std::string::npos; at = svg.find("<title>", at + 1)) {
        size_t end = svg.find("</title>", at);
        std::string title = svg.substr(at + 7, end - at - 7);
        size_t arrow = title.find("&#45;&gt;");
        if (arrow != std::string::npos) {
            std::string tail = title.substr(0, arrow), head = title.substr(arrow + 9);
            if (is_drawn(tail) && is_drawn(head))
                picture[tail].children.push_back(head);
        } else if (is_drawn(title)) {
            Item& item = picture[title];
            item.x = number_after("cx=\"", end);
            item.y = -number_after("cy=\"", end);
            item.width = 2 * number_after("rx=\"", end);
        }
    }
    return picture;
}

enum class Drawing { plain, svg };

// The last listing of script, drawn with options: the pinned picture is
// sound, and neato -n2 draws every item where it is pinned (the whole
// drawing may move). Graphviz writes the plain format's coordinates to five
// significant digits, too few to tell neighbours apart in a tree of many
// thousand values; SVG keeps two decimals of a point.
void expect_pinned_and_drawn(const std::string& script, const std::vector<std::string>& options, Drawing format)
{
    ProgramResult listing = run_avltree(script);
    ASSERT_EQ(listing.exit_status, 0);
    std::vector<std::string> command = {AVLTREE_DOT_PROGRAM};
    command.insert(command.end(), options.begin(), options.end());
    ProgramResult graph = run_program(command, listing.out);
    ASSERT_EQ(graph.exit_status, 0) << graph.err;
    Picture pinned = pinned_picture(graph.out);
    ASSERT_EQ(check_picture(pinned), "");
    bool plain = format == Drawing::plain;
    ProgramResult drawing = run_program({"neato", "-n2", plain ? "-Tplain" : "-Tsvg"}, graph.out);
    ASSERT_EQ(drawing.exit_status, 0) << drawing.err;
    EXPECT_EQ(drawing.err, "");
    Picture drawn = plain ? plain_picture(drawing.out) : svg_picture(drawing.out);
    ASSERT_EQ(check_picture(drawn), "");
    ASSERT_EQ(drawn.size(), pinned.size());
    double scale = plain ? 72 : 1;
    const Item& first_pinned = pinned.begin()->second;
    const Item& first_drawn = drawn.begin()->second;
    for (auto& [name, item] : pinned) {
        Item& at = drawn.at(name);
        ASSERT_NEAR(at.x - first_drawn.x, (item.x - first_pinned.x) / scale, 0.02) << name;
        ASSERT_NEAR(at.y - first_drawn.y, (item.y - first_pinned.y) / scale, 0.02) << name;
        ASSERT_NEAR(at.width, item.width / scale, plain ? 0.02 : 1) << name;  // SVG rounds radii to points
        std::sort(at.children.begin(), at.children.end());
        std::sort(item.children.begin(), item.children.end());
        ASSERT_EQ(at.children, item.children) << name;
    }
}

std::string random_script(std::mt19937& random, int values)
{
    std::uniform_int_distribution<int> value(0, 1'000'000);
    std::string script;
    for (int i = 0; i < values; ++i)
        script += "insert " + std::to_string(value(random)) + "\n";
    return script + "list\n";
}

TEST_F(DotLayoutTest, NeatoDrawsThePinnedLayoutOfTreesOfUpTo100000Values)
{
    std::mt19937 random(2000);
    for (int values : {1, 10, 2000}) {
        SCOPED_TRACE(values);
        expect_pinned_and_drawn(random_script(random, values), {}, Drawing::plain);
    }
    expect_pinned_and_drawn(random_script(random, 100'000), {}, Drawing::svg);
    std::string ascending;
    for (int i = 0; i < 5000; ++i)
        ascending += "insert " + std::to_string(i) + "\n";
    expect_pinned_and_drawn(ascending + "list\n", {}, Drawing::svg);
}

TEST_F(DotLayoutTest, NeatoDrawsNullLeavesAndHeightsWhereTheyArePinned)
{
    std::mt19937 random(2001);
    for (int values : {0, 1, 2, 2000}) {
        SCOPED_TRACE(values);
        for (Drawing format : {Drawing::plain, Drawing::svg}) {
            expect_pinned_and_drawn(random_script(random, values), {"--nil"}, format);
            expect_pinned_and_drawn(random_script(random, values), {"--heights", "--caption"}, format);
            expect_pinned_and_drawn(random_script(random, values), {"--nil", "--heights"}, format);
        }
    }
}

// Graphviz reads entities such as "&lt;" in a label: the caption is shown
// as it was given, here through the names of the files.
TEST_F(DotLayoutTest, ACaptionShowsAsItWasGiven)
{
    ScratchFile first("a&lt;b&c.lst", "$\n");
    ScratchFile second("second.lst", "$\n");
    ProgramResult graph = run_program({AVLTREE_DOT_PROGRAM, "--caption", first.path, second.path}, "");
    ASSERT_EQ(graph.exit_status, 0) << graph.err;
    ProgramResult svg = run_program({"neato", "-n2", "-Tsvg"}, graph.out);
    ASSERT_EQ(svg.exit_status, 0) << svg.err;
    // In the SVG's text, & itself is an entity.
    EXPECT_NE(svg.out.find("a&amp;lt;b&amp;c.lst, listing 1</text>"), std::string::npos) << svg.out;
}

// Whatever a caption holds, from --caption or a file's name, neato's SVG
// picture of it is XML that a reader takes: avltree-dot writes what XML
// does not allow escaped, and Graphviz copies the rest as it is.
TEST_F(DotLayoutTest, EveryPictureIsXml)
{
    static const bool python = run_program({"python3", "--version"}, "").exit_status == 0;
    if (!python)
        GTEST_SKIP() << "python3, whose XML reader reads the pictures, is not installed";
    // Each of the SVG documents that neato writes, one a graph.
    const std::string read_xml = "import sys, xml.dom.minidom\n"
                                 "for document in sys.stdin.buffer.read().split(b'<?xml')[1:]:\n"
                                 "    xml.dom.minidom.parseString(b'<?xml' + document)\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"U+FFFF",
         "a\xef\xbf\xbf"
         "b"},
        {"U+FFFE",
         "a\xef\xbf\xbe"
         "b"},
        {"a surrogate", "\xed\xa0\x80"},
        {"control bytes", "\x01\x1b[2J\x7f"},
        {"an overlong form", "\xe0\x80\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80"},
        {"bytes that are never UTF-8", "\xff\xfe"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ScratchFile first(text + ".lst", "$\n");
        ScratchFile second("second.lst", "$\n");
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{AVLTREE_DOT_PROGRAM, "--caption=" + text, first.path},
              std::vector<std::string>{AVLTREE_DOT_PROGRAM, "--caption", first.path, second.path}}) {
            ProgramResult graph = run_program(command, "");
            ASSERT_EQ(graph.exit_status, 0) << graph.err;
            ProgramResult svg = run_program({"neato", "-n2", "-Tsvg"}, graph.out);
            ASSERT_EQ(svg.exit_status, 0) << svg.err;
            ProgramResult parsed = run_program({"python3", "-c", read_xml}, svg.out);
            EXPECT_EQ(parsed.exit_status, 0) << parsed.err;
        }
    }
}

}  // namespace
