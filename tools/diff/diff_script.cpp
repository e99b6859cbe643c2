#include "diff_script.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "output_format.h"

namespace {

bool is_ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first word of text at or after *at, which moves past it.
std::string_view next_word(std::string_view text, size_t* at)
{
    size_t begin = *at;
    while (begin < text.size() && is_ascii_space(text[begin]))
        ++begin;
    size_t end = begin;
    while (end < text.size() && !is_ascii_space(text[end]))
        ++end;
    *at = end;
    return text.substr(begin, end - begin);
}

// A command's argument as the program reads it: a sign and the digits up to
// the first other byte, clamped to the range of int32_t; 0 without digits.
int32_t argument_value(std::string_view word)
{
    bool negative = word.starts_with('-');
    if (negative || word.starts_with('+'))
        word.remove_prefix(1);
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
        ++digits;
    // Leading zeros count for nothing, and twelve digits are beyond the range.
    while (digits > 1 && word.front() == '0') {
        word.remove_prefix(1);
        --digits;
    }
    int64_t magnitude = 0;
    std::from_chars(word.data(), word.data() + std::min<size_t>(digits, 12), magnitude);
    int64_t value = std::clamp<int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX);
    return static_cast<int32_t>(value);
}

// The tree, foreseen from the commands: how many of each value it holds.
class ForeseenTree {
public:
    /// Runs one piece; true when it is a list command.
    bool run_piece(std::string_view piece)
    {
        // The piece's text ends at its newline or at a NUL byte.
        piece = piece.substr(0, std::min(piece.find('\n'), piece.find('\0')));
        size_t at = 0;
        std::string_view command = next_word(piece, &at);
        bool insert = command == insert_command;
        if (!insert && command != delete_command)
            return command == list_command;
        int32_t value = argument_value(next_word(piece, &at));
        if (insert) {
            ++counts_[value];
            ++size_;
        } else if (auto found = counts_.find(value); found != counts_.end()) {
            if (--found->second == 0)
                counts_.erase(found);
            --size_;
        }
        return false;
    }

    uint64_t size() const { return size_; }

private:
    std::unordered_map<int32_t, uint64_t> counts_;
    uint64_t size_ = 0;
};

}  // namespace

Script::Script(std::string bytes) : bytes_(std::move(bytes))
{
    ForeseenTree tree;
    LineFacts facts{0, 0, 0, 0};
    for (size_t begin = 0; begin < bytes_.size(); begin = facts.end) {
        facts.end = std::min(bytes_.find('\n', begin), bytes_.size() - 1) + 1;
        std::string_view line = std::string_view(bytes_).substr(begin, facts.end - begin);
        for (size_t at = 0; at < line.size(); at += longest_input_piece) {
            ++facts.pieces;
            facts.lists += tree.run_piece(line.substr(at, longest_input_piece)) ? 1 : 0;
        }
        facts.size = tree.size();
        lines_.push_back(facts);
    }
}

std::string_view Script::line(size_t number) const
{
    size_t begin = number == 1 ? 0 : lines_[number - 2].end;
    return std::string_view(bytes_).substr(begin, lines_[number - 1].end - begin);
}

ListingPoints plan_listing_points(const Script& script)
{
    ListingPoints points;
    uint64_t listed = 0;  // values listed so far
    size_t last_point = 0;
    for (size_t number = 1; number <= script.lines() && script.line_ends(number); ++number) {
        uint64_t size = script.foreseen_size(number);
        uint64_t allowance = first_listing_allowance + listed_values_per_line * number;
        bool every_line = size <= small_tree && listed + size <= allowance;
        if (every_line || (number - last_point) * checkpoint_share >= size || number == script.lines()) {
            points.push_back(number);
            listed += size;
            last_point = number;
        }
    }
    return points;
}

std::string make_run_input(const Script& script, size_t last, const ListingPoints& points)
{
    std::string input;
    auto point = points.begin();
    for (size_t number = 1; number <= last; ++number) {
        input += script.line(number);
        if (point != points.end() && *point == number) {
            input += list_command;
            input += '\n';
            ++point;
        }
    }
    return input;
}

size_t last_line_taken(const Script& script, size_t last, const ListingPoints& points, size_t taken)
{
    constexpr size_t list_size = sizeof list_command;  // and its newline
    auto point = points.begin();
    size_t at = 0;
    for (size_t number = 1; number <= last; ++number) {
        at += script.line(number).size();
        if (point != points.end() && *point == number) {
            at += list_size;
            ++point;
        }
        if (at >= taken)
            return number;
    }
    return std::max<size_t>(last, 1);
}
