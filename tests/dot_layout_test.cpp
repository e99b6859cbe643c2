// avltree-dot's pictures as Graphviz lays them out: every left child stands
// left of its parent and every right child right of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "run_program.h"

namespace {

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
    ASSERT_EQ(layout.exit_status, 0) << "Graphviz's dot is needed (scripts/install-deps installs it): " << layout.err;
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

TEST(DotLayoutTest, EveryChildKeepsItsSide)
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

}  // namespace
