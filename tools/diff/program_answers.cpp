#include "program_answers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "output_format.h"

namespace {

using Event = ListingReader::Event;

// A digest step: one round of a well-mixing 64-bit hash.
uint64_t mix(uint64_t hash, uint64_t word)
{
    hash ^= word * 0xc2b2ae3d27d4eb4f;
    hash = std::rotl(hash, 31) * 0x9e3779b97f4a7c15;
    return hash ^ (hash >> 29);
}

uint64_t mix_text(uint64_t hash, std::string_view text)
{
    hash = mix(hash, text.size());
    for (size_t at = 0; at < text.size(); at += 8) {
        uint64_t word = 0;
        memcpy(&word, text.data() + at, std::min<size_t>(8, text.size() - at));
        hash = mix(hash, word);
    }
    return hash;
}

// The tabs that text begins with: on a little-endian machine eight bytes
// at a time, as a listing's lines are deep.
size_t leading_tabs(std::string_view text)
{
    size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t all_tabs = 0x0909090909090909;
        for (; n + 8 <= text.size(); n += 8) {
            uint64_t word;
            memcpy(&word, text.data() + n, 8);
            if (uint64_t other = word ^ all_tabs; other != 0)
                return n + static_cast<size_t>(std::countr_zero(other)) / 8;
        }
    }
    while (n < text.size() && text[n] == '\t')
        ++n;
    return n;
}

constexpr uint64_t digest_seed = 0x243f6a8885a308d3;

// The most leading tabs that a report shows of a line.
constexpr uint64_t shown_tabs = 8;

constexpr const char* too_deep = "deeper than any tree that the commands so far can make";

uint64_t digest_of_tree(const ListedTree& tree)
{
    uint64_t hash = mix(digest_seed, tree.nodes.size());
    for (const ListedNode& node : tree.nodes) {
        hash = mix(hash, static_cast<uint32_t>(node.value));
        hash = mix(hash, (uint64_t{static_cast<uint32_t>(node.left)} << 32) | static_cast<uint32_t>(node.right));
    }
    return hash;
}

// A segment's other output: at most one answer a piece, each a line of at
// most the reader's longest line and its newline, and one failure report.
constexpr uint64_t longest_answer = ListingReader::longest_line + 1;
constexpr uint64_t longest_report = 2 * (sizeof failure_report_start + longest_error_messages + 2);

}  // namespace

ProgramAnswers::ProgramAnswers(const Script& script, size_t last, const ListingPoints& points)
    : listings_hash_(digest_seed), other_hash_(digest_seed)
{
    size_t previous = 0;
    uint64_t largest_listed = 0;
    for (size_t point : points) {
        uint64_t pieces = script.pieces_between(previous, point);
        uint64_t lists = script.lists_between(previous, point);
        limits_.push_back({lists + 1, script.most_values_through(point), pieces * longest_answer + longest_report});
        largest_listed = std::max(largest_listed, script.foreseen_size(point));
        previous = point;
    }
    // The reader's tree, made at the size of the largest the run lists,
    // never grows by doubling beside the one it grows from.
    reader_.expect_nodes(static_cast<size_t>(largest_listed));
    uint64_t tail_pieces = script.pieces_between(previous, last);
    uint64_t tail_lists = script.lists_between(previous, last);
    limits_.push_back({tail_lists, script.most_values_through(last), tail_pieces * longest_answer + longest_report});
}

const ProgramAnswers::SegmentLimits& ProgramAnswers::limits() const
{
    return limits_[std::min(digests_.size(), limits_.size() - 1)];
}

void ProgramAnswers::take(std::string_view bytes)
{
    constexpr size_t kept_rest = ListingReader::longest_line + 1;
    while (!bytes.empty() && wants_more()) {
        line_begun_ = true;
        size_t newline = bytes.find('\n');
        std::string_view part = bytes.substr(0, newline);
        if (in_tabs_) {
            // Past the deepest line a tree can have, and past the tabs a
            // report shows, a line is refused whatever follows: its end is
            // not waited for, and no more of it is kept.
            uint64_t refused_at = std::max<uint64_t>(limits().values, shown_tabs) + 1;
            size_t text = leading_tabs(part);
            text = static_cast<size_t>(std::min<uint64_t>(text, refused_at - tabs_));
            tabs_ += text;
            in_tabs_ = text == part.size();
            part.remove_prefix(text);
            if (tabs_ == refused_at) {
                break_off(too_deep);
                return;
            }
        }
        // A whole line in these bytes is read where it stands.
        bool whole = rest_.empty() && newline != std::string_view::npos && part.size() < kept_rest;
        if (!whole)
            rest_.append(part.substr(0, kept_rest - rest_.size()));
        if (rest_.size() > ListingReader::longest_line) {
            break_off("longer than any line avltree writes");
            return;
        }
        if (newline == std::string_view::npos)
            return;
        // A line deeper than a tree can be is refused as it stands, kept as
        // far as a report shows it, however its bytes came.
        if (tabs_ > limits().values) {
            if (whole)
                rest_.assign(part);
            break_off(too_deep);
            return;
        }
        bytes.remove_prefix(newline + 1);
        read_line(whole ? part : std::string_view(rest_));
    }
}

void ProgramAnswers::read_line(std::string_view rest)
{
    // A line refused is kept for the report.
    auto refuse = [this, rest](const std::string& why) {
        if (rest.data() != rest_.data())
            rest_.assign(rest);
        break_off(why);
    };
    bool was_between = reader_.between_listings();
    Event event = reader_.read_line(tabs_, rest);
    if (event == Event::error || event == Event::not_an_avl) {
        // Between listings, a line at the margin need not have been meant
        // as a listing's first line.
        bool unknown = was_between && tabs_ == 0 && reader_.error() == "neither \"$\" nor a value";
        refuse(unknown ? "neither a listing's line nor an answer that avltree gives" : reader_.error());
        return;
    }
    bool listing_line = event == Event::tree || (!reader_.between_listings() && !reader_.in_failure_report());
    bool other_line = !listing_line && (event == Event::report || was_between || reader_.in_failure_report());
    if (listing_line) {
        if (++listing_lines_ > 2 * limits().values + 1) {
            refuse("longer than any listing of a tree that the commands so far can make");
            return;
        }
    } else if (other_line) {
        other_bytes_ += tabs_ + rest.size() + 1;
        if (other_bytes_ > limits().other_bytes) {
            refuse("more output than the commands since the last listing can bring");
            return;
        }
        std::string_view text = rest;
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        other_hash_ = mix_text(mix(other_hash_, tabs_), text);
        if (other_.lines.size() < OtherOutput::kept_lines)
            other_.lines.push_back(std::string(std::min(tabs_, shown_tabs), '\t') + std::string(text));
        ++other_.line_count;
    }
    if (event == Event::tree) {
        listing_lines_ = 0;
        if (listings_ == limits().listings) {
            refuse("a listing that no list asked for");
            return;
        }
        // Of each tree only its digest is kept, and the tree of the last
        // segment, moved out of the reader.
        listings_hash_ = mix(listings_hash_, digest_of_tree(reader_.tree()));
        if (++listings_ == limits().listings && digests_.size() + 1 < limits_.size()) {
            if (digests_.size() + 2 == limits_.size())
                last_tree_ = std::make_shared<const ListedTree>(reader_.take_tree());
            end_segment();
        }
    }
    tabs_ = 0;
    in_tabs_ = true;
    line_begun_ = false;
    rest_.clear();
}

void ProgramAnswers::end_segment()
{
    digests_.push_back({other_hash_, listings_hash_});
    last_other_ = std::move(other_);
    other_ = {};
    other_hash_ = digest_seed;
    other_bytes_ = 0;
    listings_hash_ = digest_seed;
    listings_ = 0;
}

void ProgramAnswers::finish()
{
    if (wants_more()) {
        if (line_begun_ && tabs_ > limits().values) {
            break_off(too_deep);
        } else if (line_begun_) {
            break_off("the output's last line has no newline");
            cut_short_ = true;
        } else if (reader_.finish() != Event::none) {
            break_off(reader_.error());
            cut_short_ = true;
        }
    }
    tail_ = {other_hash_, listings_ == limits().listings ? listings_hash_ : 0};
    ended_ = true;
}

void ProgramAnswers::break_off(const std::string& why)
{
    broken_ = true;
    broken_why_ = why;
    std::string_view rest = rest_;
    if (rest.ends_with('\r'))
        rest.remove_suffix(1);
    broken_line_ = std::string(std::min(tabs_, shown_tabs), '\t') + std::string(rest);
}
