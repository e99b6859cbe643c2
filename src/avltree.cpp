#include "avltree.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "errors.h"
#include "util.h"

namespace {

constexpr char check_module[] = "avltree";

// The listing is built in this buffer and handed to stdio in large pieces,
// with no formatting call per line. It is flushed at the end of each listing
// and before a listing check reports, so that the report follows every line
// listed before it.
char listing_buffer[1 << 16];
size_t listing_used;

void flush_listing()
{
    fwrite(listing_buffer, 1, listing_used, stdout);
    listing_used = 0;
}

// A listing check: CHECK, with the pending listing written out first.
#define CHECK_LISTED(expr) ((expr) ? (void)0 : (flush_listing(), report_failed_check(#expr, check_module, __LINE__)))

// Room for the longest line text, "-2147483648\n", rounded up to a size that
// copies in one or two stores.
constexpr size_t max_text = 16;
// Lines deeper than this, which only a broken tree has, get their tabs in
// pieces of this size first.
constexpr int max_inline_tabs = 64;

constexpr char tabs[max_inline_tabs + 1] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
                                           "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// Room for n more bytes.
char* reserve_listing(size_t n)
{
    if (listing_used + n > sizeof listing_buffer)
        flush_listing();
    return listing_buffer + listing_used;
}

// Appends depth tabs and a line's text, which ends in a newline: length
// bytes at text, which can be read for max_text bytes. The copies have fixed
// sizes, so that they compile to a few stores; what they write past the line
// is written over by the next one.
void write_listing_line(int depth, const char* text, size_t length)
{
    for (; depth > max_inline_tabs; depth -= max_inline_tabs) {
        memcpy(reserve_listing(max_inline_tabs), tabs, max_inline_tabs);
        listing_used += max_inline_tabs;
    }
    char* line = reserve_listing(max_inline_tabs + max_text);
    memcpy(line, tabs, max_inline_tabs);
    memcpy(line + depth, text, max_text);
    listing_used += static_cast<size_t>(depth) + length;
}

// The text of an empty subtree's line, readable for max_text bytes.
constexpr char empty_subtree_text[max_text] = "$\n";

// A value's line text in a buffer that can be read for max_text bytes from
// wherever the text starts.
struct ValueText {
    char bytes[2 * max_text];
    const char* start;
    size_t length;
};

constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Writes value and a newline so that they end at the middle of text->bytes.
void format_value(int32_t value, ValueText* text)
{
    char* end = text->bytes + max_text;
    char* p = end;
    *--p = '\n';
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Two digits a division.
    for (; magnitude >= 100; magnitude /= 100)
        memcpy(p -= 2, digit_pairs + size_t{2} * (magnitude % 100), 2);
    if (magnitude >= 10)
        memcpy(p -= 2, digit_pairs + size_t{2} * magnitude, 2);
    else
        *--p = static_cast<char>('0' + magnitude);
    if (value < 0)
        *--p = '-';
    text->start = p;
    text->length = static_cast<size_t>(end - p);
}

void list_subtree(TreeNode* node, int depth)
{
    if (node == nullptr) {
        write_listing_line(depth, empty_subtree_text, 2);
        return;
    }
    // The right subtree's root loads while the left subtree is listed.
    __builtin_prefetch(node->rchild);
    list_subtree(node->lchild, depth + 1);
    ValueText text;
    format_value(node->value, &text);
    write_listing_line(depth, text.start, text.length);
    // A node is checked after its own line and before its right subtree.
    if (node->lchild != NULL)
        CHECK_LISTED(node->lchild->parent == node);
    if (node->rchild != NULL)
        CHECK_LISTED(node->rchild->parent == node);
    CHECK_LISTED(node->height == calc_chlnbased_tnheight(node));
    // clang-format off
    CHECK_LISTED(abs(auto_get_tnheight(node->lchild) - auto_get_tnheight( node->rchild)) <= 1);
    // clang-format on
    list_subtree(node->rchild, depth + 1);
}

}  // namespace

TreeWatcher tree_watcher;

void init_tnode(TreeNode* node)
{
    node->parent = nullptr;
    node->lchild = nullptr;
    node->rchild = nullptr;
    node->value = 0;
    node->height = 0;
}

int auto_get_tnheight(const TreeNode* node)
{
    return node != nullptr ? node->height : 0;
}

int calc_chlnbased_tnheight(const TreeNode* node)
{
    return max_int(auto_get_tnheight(node->lchild) + 1, auto_get_tnheight(node->rchild) + 1);
}

TreeNode* find_value_intree(TreeNode* root, int value)
{
    TreeNode* node = root;
    while (node != nullptr && node->value != value)
        node = value < node->value ? node->lchild : node->rchild;
    return node;
}

void swap_tnode_values(TreeNode* a, TreeNode* b)
{
    int32_t value = a->value;
    a->value = b->value;
    b->value = value;
}

void destroy_avltree(TreeNode* header)
{
    if (header != nullptr)
        free_subtree(header->lchild);
}

void free_subtree(TreeNode* node)
{
    if (node == nullptr)
        return;
    // The right subtree's root loads while the left subtree is freed.
    __builtin_prefetch(node->rchild);
    free_subtree(node->lchild);
    free_subtree(node->rchild);
    free(node);
}

void print_avltree(TreeNode* header)
{
    print_tnode(header->lchild, 0);
}

void print_tnode(TreeNode* node, int depth)
{
    list_subtree(node, depth);
    flush_listing();
}

/*
 *        node            child         side 0 shown; side 1 is the mirror
 *        /  \            /  \
 *     child  C   -->    A   node
 *     /  \                  /  \
 *    A    B                B    C
 *
 * Heights are recomputed node first, then child, which now stands above it.
 */
void rotate_single(TreeNode* node, TreeNode* child, int side)
{
    TreeNode* parent = node->parent;
    if (side == 0) {
        if (parent->lchild == node)
            parent->lchild = child;
        else
            parent->rchild = child;
        node->lchild = child->rchild;
        child->rchild = node;
        child->parent = node->parent;
        node->parent = child;
        if (node->lchild != nullptr)
            node->lchild->parent = node;
    } else {
        if (parent->rchild == node)
            parent->rchild = child;
        else
            parent->lchild = child;
        node->rchild = child->lchild;
        child->lchild = node;
        child->parent = node->parent;
        node->parent = child;
        if (node->rchild != nullptr)
            node->rchild->parent = node;
    }
    node->height = calc_chlnbased_tnheight(node);
    child->height = calc_chlnbased_tnheight(child);
    // clang-format off
    CHECK(abs(auto_get_tnheight(child->lchild) - auto_get_tnheight( child->rchild)) <= 1);
    // clang-format on
    if (tree_watcher != nullptr)
        tree_watcher(TreeEvent::rotated_single, node, child, nullptr);
}

/*
 *      node               gchild          side 0 shown; side 1 is the mirror
 *      /  \               /    \
 *   child  D    -->   child    node
 *   /  \              /  \     /  \
 *  A  gchild         A    B   C    D
 *      /  \
 *     B    C
 *
 * Heights are recomputed child, node, gchild: each reads only its children's
 * stored heights.
 */
void rotate_double(TreeNode* node, TreeNode* child, TreeNode* gchild, int side)
{
    TreeNode* parent = node->parent;
    if (side == 0) {
        if (parent->lchild == node)
            parent->lchild = gchild;
        else
            parent->rchild = gchild;
        gchild->parent = node->parent;
        node->parent = gchild;
        node->lchild = gchild->rchild;
        child->parent = gchild;
        child->rchild = gchild->lchild;
        gchild->lchild = child;
        gchild->rchild = node;
        if (node->lchild != nullptr)
            node->lchild->parent = node;
        if (child->rchild != nullptr)
            child->rchild->parent = child;
    } else {
        if (parent->rchild == node)
            parent->rchild = gchild;
        else
            parent->lchild = gchild;
        gchild->parent = node->parent;
        node->parent = gchild;
        node->rchild = gchild->lchild;
        child->parent = gchild;
        child->lchild = gchild->rchild;
        gchild->rchild = child;
        gchild->lchild = node;
        if (node->rchild != nullptr)
            node->rchild->parent = node;
        if (child->lchild != nullptr)
            child->lchild->parent = child;
    }
    child->height = calc_chlnbased_tnheight(child);
    node->height = calc_chlnbased_tnheight(node);
    gchild->height = calc_chlnbased_tnheight(gchild);
    // clang-format off
    CHECK(abs(auto_get_tnheight(child->lchild) - auto_get_tnheight( child->rchild)) <= 1);
    CHECK(abs(auto_get_tnheight(node->lchild) - auto_get_tnheight( node->rchild)) <= 1);
    CHECK(abs(auto_get_tnheight(gchild->lchild) - auto_get_tnheight( gchild->rchild)) <= 1);
    // clang-format on
    if (tree_watcher != nullptr)
        tree_watcher(TreeEvent::rotated_double, node, child, gchild);
}

bool insert_value_totree(TreeNode* header, int value)
{
    TreeNode* leaf;
    if (!insert_value_totree_1(header, value, &leaf))
        return false;
    rebalance_after_insert(header, leaf);
    return true;
}

bool insert_value_totree_1(TreeNode* header, int value, TreeNode** new_node)
{
    *new_node = nullptr;
    // Equal values go left. The header has only a left link.
    TreeNode* parent = header;
    bool go_right = false;
    for (TreeNode* next = header->lchild; next != nullptr; next = go_right ? next->rchild : next->lchild) {
        parent = next;
        go_right = value > next->value;
    }
    auto* leaf = static_cast<TreeNode*>(malloc(sizeof(TreeNode)));
    if (leaf == nullptr) {
        add_error_message("insert_value_totree_1: malloc failed.\n");
        return false;
    }
    init_tnode(leaf);
    if (go_right)
        parent->rchild = leaf;
    else
        parent->lchild = leaf;
    leaf->parent = parent;
    leaf->value = value;
    *new_node = leaf;
    if (tree_watcher != nullptr)
        tree_watcher(TreeEvent::linked, leaf, nullptr, nullptr);
    return true;
}

void rebalance_after_insert(TreeNode* header, TreeNode* new_node)
{
    // The last three nodes visited below p, nearest first. Loop invariant:
    // every node below p has its new height, and child, the one that grew,
    // is the only child of p whose height changed.
    TreeNode* child = nullptr;
    TreeNode* gchild = nullptr;
    TreeNode* ggchild = nullptr;
    for (TreeNode* p = new_node; p != header; p = p->parent) {
        // While the child that grew is still lower than p's stored height,
        // p keeps its height and its balance, and so does every node above:
        // going on would rewrite the same heights. Deciding that needs no
        // look at p's other child, which is seldom in the cache.
        if (child != nullptr && child->height < p->height)
            return;
        p->height = calc_chlnbased_tnheight(p);
        int ahdiff = abs(auto_get_tnheight(p->lchild) - auto_get_tnheight(p->rchild));
        if (ahdiff == 2) {
            // One rotation restores p's old height, so nothing above changes.
            rotate_after_insert(p, child, gchild, ggchild);
            return;
        }
        CHECK(ahdiff <= 1);
        ggchild = gchild;
        gchild = child;
        child = p;
    }
}

// The path the new value took below node picks the rotation, not the heights.
void rotate_after_insert(TreeNode* node, TreeNode* child, TreeNode* gchild, TreeNode* ggchild)
{
    CHECK(child != NULL && gchild != NULL);
    if (child == node->lchild) {
        if (gchild == child->lchild) {
            rotate_single(node, child, 0);
        } else {
            if (ggchild != nullptr && ggchild != gchild->lchild && ggchild != gchild->rchild)
                CHECK(false);
            rotate_double(node, child, gchild, 0);
        }
    } else {
        CHECK(child == node->rchild);
        if (gchild == child->rchild) {
            rotate_single(node, child, 1);
        } else {
            if (ggchild != nullptr && ggchild != gchild->lchild && ggchild != gchild->rchild)
                CHECK(false);
            rotate_double(node, child, gchild, 1);
        }
    }
}

void delete_value_fromtree(TreeNode* header, int value)
{
    TreeNode* node = find_value_intree(header->lchild, value);
    if (node == nullptr)
        return;
    if (tree_watcher != nullptr)
        tree_watcher(TreeEvent::removing, node, nullptr, nullptr);
    node = swap_with_predecessor(node);
    TreeNode* parent = node->parent;
    unlink_tnode(node);
    rebalance_after_delete(header, parent);
}

TreeNode* swap_with_predecessor(TreeNode* node)
{
    if (node->lchild == nullptr || node->rchild == nullptr)
        return node;
    TreeNode* pred = node->lchild;
    while (pred->rchild != nullptr)
        pred = pred->rchild;
    swap_tnode_values(node, pred);
    return pred;
}

void unlink_tnode(TreeNode* node)
{
    CHECK(node->lchild == NULL || node->rchild == NULL);
    TreeNode* child = node->lchild != nullptr ? node->lchild : node->rchild;
    TreeNode* parent = node->parent;
    if (parent->lchild == node)
        parent->lchild = child;
    else
        parent->rchild = child;
    if (child != nullptr)
        child->parent = parent;
    free(node);
}

void rebalance_after_delete(TreeNode* header, TreeNode* start)
{
    // Unlike insertion, a rotation here may leave its subtree a level lower,
    // so the walk goes on up until a subtree keeps its height: from there on
    // every node keeps its height and its balance.
    for (TreeNode* n = start; n != header;) {
        int old_height = n->height;
        n->height = calc_chlnbased_tnheight(n);
        TreeNode* up = n->parent;
        int ahdiff = abs(auto_get_tnheight(n->lchild) - auto_get_tnheight(n->rchild));
        if (ahdiff == 2)
            rotate_after_delete(n);
        else
            CHECK(ahdiff <= 1);
        // A rotation lifts n's new parent into n's place.
        TreeNode* subtree = ahdiff == 2 ? n->parent : n;
        if (subtree->height == old_height)
            return;
        n = up;
    }
}

// l1diff is the inner grandchild subtree's height minus the outer one's. A
// child whose subtrees are equally high gets a single rotation.
void rotate_after_delete(TreeNode* node)
{
    int lh = auto_get_tnheight(node->lchild);
    int rh = auto_get_tnheight(node->rchild);
    if (rh == lh + 2) {
        TreeNode* child = node->rchild;
        int l1diff = auto_get_tnheight(child->lchild) - auto_get_tnheight(child->rchild);
        if (l1diff == 0 || l1diff == -1) {
            rotate_single(node, child, 1);
        } else {
            CHECK(l1diff == 1);
            rotate_double(node, child, child->lchild, 1);
        }
    } else {
        int l0diff = lh - rh;
        CHECK(l0diff == 2);
        TreeNode* child = node->lchild;
        int l1diff = auto_get_tnheight(child->rchild) - auto_get_tnheight(child->lchild);
        if (l1diff == 0 || l1diff == -1) {
            rotate_single(node, child, 0);
        } else {
            CHECK(l1diff == 1);
            rotate_double(node, child, child->rchild, 0);
        }
    }
}
