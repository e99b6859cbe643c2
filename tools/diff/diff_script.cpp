#include "diff_script.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "commands.h"
#include "output_format.h"

namespace {

// What a command does to the tree, as far as the foresight needs it: it
// inserts its argument so many times, deletes it, or lists the tree. Every
// row of the command table (commands.h) has its case here.
struct CommandEffect {
    uint64_t inserts = 0;
    bool deletes = false;
    bool lists = false;
};

constexpr CommandEffect effect_of(CommandId row)
{
    switch (row) {
    case command_list:
        return {0, false, true};
    case command_insert:
        return {1, false, false};
    case command_delete:
        return {0, true, false};
    }
    return {};
}

// The most values that one piece inserts, whichever command it is.
constexpr uint64_t most_inserts_a_piece = [] {
    uint64_t most = 0;
    for (int row = 0; row < command_count; ++row)
        most = std::max(most, effect_of(static_cast<CommandId>(row)).inserts);
    return most;
}();

// What one piece does, as the shell reads it, and to which value.
CommandEffect effect_of_piece(std::string_view piece, int32_t* value)
{
    // The shell's copy of the piece: its text ends at its newline, or at a
    // NUL byte before.
    char line[longest_input_piece + 1];
    size_t length = std::min(piece.find('\n'), piece.size());
    memcpy(line, piece.data(), length);
    line[length] = '\0';
    CommandWords words;
    split_command_line(&words, line);
    int row = find_command(words.command);
    if (row < 0)
        return {};
    *value = read_argument(command_table[row].argument, words.argument);
    return effect_of(static_cast<CommandId>(row));
}

// How many of each value the tree foreseen holds: an open-addressed table of
// 8 bytes a slot, at most three quarters full, whose slots left empty by a
// delete are filled again by the entries after them that belong before
// (linear probing's deletion by backward shift), so that it holds only the
// values present. A value's count is less than the script's 4 GiB.
class ValueCounts {
public:
    void add(int32_t value, uint64_t count)
    {
        if (4 * (held_ + 1) > 3 * slots_.size())
            grow();
        size_t at = find(value);
        if (slots_[at].count == 0) {
            slots_[at].value = value;
            ++held_;
        }
        slots_[at].count += static_cast<uint32_t>(count);
    }

    // Takes one of value away, when the tree holds one: says whether it did.
    bool take_one(int32_t value)
    {
        if (slots_.empty())
            return false;
        size_t at = find(value);
        if (slots_[at].count == 0)
            return false;
        if (--slots_[at].count == 0)
            empty(at);
        return true;
    }

private:
    struct Slot {
        int32_t value;
        uint32_t count;  // 0 for an empty slot
    };

    size_t home(int32_t value) const
    {
        return static_cast<size_t>((static_cast<uint32_t>(value) * UINT64_C(0x9E3779B97F4A7C15)) >> shift_);
    }

    // The slot that holds value, or the empty one where it would go.
    size_t find(int32_t value) const
    {
        size_t mask = slots_.size() - 1;
        size_t at = home(value);
        while (slots_[at].count != 0 && slots_[at].value != value)
            at = (at + 1) & mask;
        return at;
    }

    void empty(size_t gap)
    {
        size_t mask = slots_.size() - 1;
        slots_[gap].count = 0;
        --held_;
        for (size_t at = (gap + 1) & mask; slots_[at].count != 0; at = (at + 1) & mask) {
            // An entry stays where it is when its home lies after the gap,
            // up to where it stands, going round.
            size_t from = home(slots_[at].value);
            bool stays = gap <= at ? gap < from && from <= at : gap < from || from <= at;
            if (!stays) {
                slots_[gap] = slots_[at];
                slots_[at].count = 0;
                gap = at;
            }
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{0, 0});
        shift_ = 64 - std::countr_zero(slots_.size());
        for (const Slot& slot : old) {
            if (slot.count != 0)
                slots_[find(slot.value)] = slot;
        }
    }

    std::vector<Slot> slots_;
    size_t held_ = 0;
    int shift_ = 64;
};

// Runs each piece of line as the shell runs it, and says how many of them
// are lists; with counts, also what they do to the tree foreseen, how many of
// each value it holds, of *size values in all.
uint32_t run_pieces(std::string_view line, ValueCounts* counts, uint64_t* size)
{
    uint32_t lists = 0;
    for (size_t at = 0; at < line.size(); at += longest_input_piece) {
        int32_t value = 0;
        CommandEffect effect = effect_of_piece(line.substr(at, longest_input_piece), &value);
        lists += effect.lists ? 1 : 0;
        if (counts == nullptr)
            continue;
        if (effect.inserts > 0) {
            counts->add(value, effect.inserts);
            *size += effect.inserts;
        }
        if (effect.deletes && counts->take_one(value))
            --*size;
    }
    return lists;
}

uint32_t pieces_of(std::string_view line)
{
    return static_cast<uint32_t>((line.size() + longest_input_piece - 1) / longest_input_piece);
}

uint32_t lists_of(std::string_view line)
{
    return run_pieces(line, nullptr, nullptr);
}

}  // namespace

Script::Script(std::string bytes) : bytes_(std::move(bytes))
{
    if (bytes_.size() > UINT32_MAX - 1)
        throw std::length_error("a script of 4 GiB or more");
    bytes_.shrink_to_fit();
    size_t lines = static_cast<size_t>(std::count(bytes_.begin(), bytes_.end(), '\n')) + 1;
    lines_.reserve(lines);
    blocks_.reserve(lines / block_lines + 1);
    ValueCounts counts;
    uint64_t size = 0;
    BlockFacts block{0, 0};
    for (size_t begin = 0; begin < bytes_.size(); begin = lines_.back().end) {
        if (lines_.size() % block_lines == 0)
            blocks_.push_back(block);
        auto end = static_cast<uint32_t>(std::min(bytes_.find('\n', begin), bytes_.size() - 1) + 1);
        std::string_view line = std::string_view(bytes_).substr(begin, end - begin);
        block.pieces += pieces_of(line);
        block.lists += run_pieces(line, &counts, &size);
        lines_.push_back({end, static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX))});
    }
}

template <class Count> uint64_t Script::through(size_t number, uint32_t BlockFacts::*counted, Count count) const
{
    if (number == 0)
        return 0;
    size_t block = (number - 1) / block_lines;
    uint64_t sum = blocks_[block].*counted;
    for (size_t line = block * block_lines + 1; line <= number; ++line)
        sum += count(this->line(line));
    return sum;
}

template <class Count>
uint64_t Script::between(size_t after, size_t number, uint32_t BlockFacts::*counted, Count count) const
{
    if (number - after > block_lines)
        return through(number, counted, count) - through(after, counted, count);
    uint64_t sum = 0;
    for (size_t line = after + 1; line <= number; ++line)
        sum += count(this->line(line));
    return sum;
}

uint64_t Script::pieces_through(size_t number) const
{
    return through(number, &BlockFacts::pieces, pieces_of);
}

uint64_t Script::lists_through(size_t number) const
{
    return through(number, &BlockFacts::lists, lists_of);
}

uint64_t Script::pieces_between(size_t after, size_t number) const
{
    return between(after, number, &BlockFacts::pieces, pieces_of);
}

uint64_t Script::lists_between(size_t after, size_t number) const
{
    return between(after, number, &BlockFacts::lists, lists_of);
}

uint64_t Script::most_values_through(size_t number) const
{
    return pieces_through(number) * most_inserts_a_piece;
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

namespace {

constexpr std::string_view list_line = "list\n";
static_assert(list_line.starts_with(list_command) && list_line.size() == sizeof list_command);

}  // namespace

RunInput::RunInput(const Script& script, size_t last, const ListingPoints& points)
    : script_(script), points_(points), end_(script.line_end(last)), list_at_(list_line.size())
{
    size_t lists = static_cast<size_t>(std::upper_bound(points.begin(), points.end(), last) - points.begin());
    size_ = end_ + lists * list_line.size();
}

size_t RunInput::pull(char* into, size_t room)
{
    size_t given = 0;
    while (given < room) {
        if (list_at_ < list_line.size()) {
            size_t n = list_line.substr(list_at_).copy(into + given, room - given);
            list_at_ += n;
            given += n;
            continue;
        }
        bool listing = point_ < points_.size() && script_.line_end(points_[point_]) <= end_;
        size_t stop = listing ? script_.line_end(points_[point_]) : end_;
        size_t n = script_.bytes().substr(at_, stop - at_).copy(into + given, room - given);
        at_ += n;
        given += n;
        if (at_ < stop || !listing)
            break;
        ++point_;
        list_at_ = 0;
    }
    return given;
}

std::string make_run_input(const Script& script, size_t last, const ListingPoints& points)
{
    RunInput source(script, last, points);
    std::string input(source.size(), '\0');
    input.resize(source.pull(input.data(), input.size()));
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
