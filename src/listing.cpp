#include "listing.h"

#include <bit>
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
    for (; NEVER(depth > max_inline_tabs); depth -= max_inline_tabs) {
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

// A value's line text, in a buffer that can be read for max_text bytes.
struct ValueText {
    char bytes[max_text];
    size_t length;
};

constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The eight decimal digits of n, below 10^8, leading zeros and all, one a
// byte, the first in the lowest byte. Each step works on all the pieces at
// once: n as two halves of four digits, each as two pairs, each pair as two
// digits, with each division a multiplication that is exact in its range.
uint64_t eight_digits(uint32_t n)
{
    uint64_t halves = (n / 10000) | (uint64_t{n % 10000} << 32);
    uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007f0000007f;
    uint64_t pairs = ((halves - 100 * hundreds) << 16) | hundreds;
    uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000f000f;
    return ((pairs - 10 * tens) << 8) | tens;
}

static_assert(std::endian::native == std::endian::little, "eight_digits writes its first digit in the lowest byte");

// Writes value and a newline at the start of text->bytes.
void format_value(int32_t value, ValueText* text)
{
    char* p = text->bytes;
    *p = '-';
    p += value < 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    uint64_t digits;
    int leading_zeros = 0;
    if (magnitude >= 100000000) {
        // One or two digits before the last eight.
        uint32_t high = magnitude / 100000000;
        memcpy(p, digit_pairs + size_t{2} * high + (high < 10), 2);
        p += high < 10 ? 1 : 2;
        digits = eight_digits(magnitude - high * 100000000);
    } else {
        digits = eight_digits(magnitude);
        leading_zeros = digits == 0 ? 7 : std::countr_zero(digits) / 8;
    }
    digits = (digits | 0x3030303030303030) >> (8 * leading_zeros);
    memcpy(p, &digits, sizeof digits);
    p += sizeof digits - static_cast<size_t>(leading_zeros);
    *p++ = '\n';
    text->length = static_cast<size_t>(p - text->bytes);
}

void list_subtree(TreeNode* node, int depth);

// The subtree at node, which may be empty: a leaf's two empty subtrees are
// written without a call each.
inline void list_child(TreeNode* node, int depth)
{
    if (node == nullptr)
        write_listing_line(depth, empty_subtree_text, 2);
    else
        list_subtree(node, depth);
}

// The subtree at node, which is not empty.
void list_subtree(TreeNode* node, int depth)
{
    // The right subtree's root loads while the left subtree is listed.
    prefetch(node->rchild);
    list_child(node->lchild, depth + 1);
    ValueText text;
    format_value(node->value, &text);
    write_listing_line(depth, text.bytes, text.length);
    // A node is checked after its own line and before its right subtree.
    if (node->lchild != NULL)
        CHECK_LISTED(node->lchild->parent == node);
    if (node->rchild != NULL)
        CHECK_LISTED(node->rchild->parent == node);
    CHECK_LISTED(node->height == calc_chlnbased_tnheight(node));
    // clang-format off
    CHECK_LISTED(abs(auto_get_tnheight(node->lchild) - auto_get_tnheight( node->rchild)) <= 1);
    // clang-format on
    list_child(node->rchild, depth + 1);
}

}  // namespace

void print_tnode(TreeNode* node, int depth)
{
    list_child(node, depth);
    // Then all the listing holds back.
    flush_listing();
}

void print_avltree(TreeNode* header)
{
    print_tnode(header->lchild, 0);
}
