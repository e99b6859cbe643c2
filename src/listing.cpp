// The listing: print_avltree and print_tnode (declared in avltree.h) write
// the tree sideways and check every node as they go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avltree.h"
#include "check.h"
#include "compiler.h"
#include "output.h"

namespace {

constexpr char check_module[] = "avltree";

// The listing is built in this buffer and handed on in large pieces, with no
// formatting call per line. It is handed on at the end of each listing and
// before a listing check reports, so that the report follows every line
// listed before it.
char listing_buffer[1 << 16];
size_t listing_used;

void flush_listing()
{
    write_output(listing_buffer, listing_used);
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
    prefetch(node->rchild);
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

void print_avltree(TreeNode* header)
{
    print_tnode(header->lchild, 0);
}

void print_tnode(TreeNode* node, int depth)
{
    list_subtree(node, depth);
    flush_listing();
}
