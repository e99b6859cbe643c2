/*
 * Checks a tree and words the first broken rule it meets. verify_tree looks at the header and the
 * root's parent link, then leaves the nodes to check_subtree, which passes heights upward so that
 * each node is judged by its children's.
 */
#include "tree_verify.h"

#include <climits>
#include <cstdlib>

int check_subtree(const TreeNode* node, long lo, long hi, std::string* why)
{
    if (node == nullptr)
        return 0;
    auto broken = [&](const std::string& rule) {
        *why = "node " + std::to_string(node->value) + ": " + rule;
        return -1;
    };
    if (node->value < lo || node->value > hi)
        return broken("value outside [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
    // Compared before descending, so in a walk from the header a link back to an ancestor is
    // reported, not followed forever.
    for (const TreeNode* child : {node->lchild, node->rchild})
        if (child != nullptr && child->parent != node)
            return broken("child " + std::to_string(child->value) + " has another parent");
    // Bounds narrow on the way down, holding a value to all its ancestors: with 3 left of 5, a
    // right child of 3 must lie in 3 to 5.
    int lh = check_subtree(node->lchild, lo, node->value, why);
    if (lh < 0)
        return -1;
    int rh = check_subtree(node->rchild, node->value, hi, why);
    if (rh < 0)
        return -1;
    int implied = 1 + (lh > rh ? lh : rh);
    if (node->height != implied)
        return broken("stored height " + std::to_string(node->height) + ", children imply " + std::to_string(implied));
    if (std::abs(lh - rh) > 1)
        return broken("subtree heights " + std::to_string(lh) + " and " + std::to_string(rh));
    return implied;
}

std::string verify_tree(const TreeNode* header)
{
    if (header->parent != nullptr || header->value != 0 || header->height != 0)
        return "header: parent, value or height is set";
    if (header->lchild != nullptr && header->lchild->parent != header)
        return "root: parent is not the header";
    const TreeNode* last = header->lchild;
    while (last != nullptr && last->rchild != nullptr)
        last = last->rchild;
    // In an empty tree last is null, so a cached node of any kind fails.
    if (get_cached_largest(header) != nullptr && get_cached_largest(header) != last)
        return "header: rchild is not the last node in order";
    std::string why;
    // The height can be dropped: why stays empty unless a rule broke.
    check_subtree(header->lchild, LONG_MIN, LONG_MAX, &why);
    return why;
}

namespace {
void collect_inorder(const TreeNode* node, std::vector<int>* values)
{
    if (node == nullptr)
        return;
    collect_inorder(node->lchild, values);
    values->push_back(node->value);
    collect_inorder(node->rchild, values);
}
}  // namespace

std::vector<int> inorder_values(const TreeNode* header)
{
    std::vector<int> values;
    collect_inorder(header->lchild, &values);
    return values;
}
