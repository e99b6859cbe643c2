#include "tree_shapes.h"

std::vector<Shape> every_shape(int n)
{
    if (n == 0)
        return {Shape{}};
    std::vector<Shape> shapes;
    // Node k is the root: every shape of k nodes on its left, of the others
    // on its right, numbered after it.
    for (int k = 0; k < n; ++k) {
        std::vector<Shape> rights = every_shape(n - 1 - k);
        for (const Shape& left : every_shape(k)) {
            for (const Shape& right : rights) {
                Shape shape{left.children, k};
                shape.children.emplace_back(left.root, right.root < 0 ? -1 : right.root + k + 1);
                for (auto [l, r] : right.children)
                    shape.children.emplace_back(l < 0 ? -1 : l + k + 1, r < 0 ? -1 : r + k + 1);
                shapes.push_back(shape);
            }
        }
    }
    return shapes;
}

std::vector<ListingLine> listing_lines(const std::vector<std::pair<int32_t, int32_t>>& children, int32_t root)
{
    std::vector<ListingLine> lines;
    // A node is visited once for its left subtree, then again for its own
    // line and its right subtree.
    struct Visit {
        int32_t node;
        size_t depth;
        bool left_done;
    };
    std::vector<Visit> stack = {{root, 0, false}};
    while (!stack.empty()) {
        Visit visit = stack.back();
        stack.pop_back();
        if (visit.node < 0) {
            lines.push_back({visit.depth, -1});
            continue;
        }
        auto [left, right] = children[static_cast<size_t>(visit.node)];
        if (!visit.left_done) {
            stack.push_back({visit.node, visit.depth, true});
            stack.push_back({left, visit.depth + 1, false});
            continue;
        }
        lines.push_back({visit.depth, visit.node});
        stack.push_back({right, visit.depth + 1, false});
    }
    return lines;
}
