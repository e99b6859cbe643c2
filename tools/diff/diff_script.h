// diff_script: the script that avltree-diff runs, cut into its lines, the
// lines after which a run lists the trees, and the input of each run.
//
// A line is what ends at a newline, the newline included; the last line may
// have none. A run's input is the script's first lines as they are, byte for
// byte, with a line "list" added after some of them (its listing points).
// Nothing can follow a last line without a newline on its line, so no
// listing point is ever after it.
//
// The program reads a line in pieces of at most longest_input_piece bytes
// and runs each piece as a command. What each piece does is foreseen as the
// program reads it, by the command language's own reading (commands.h),
// and from what each command of its table does to the tree: which pieces are
// list commands of the script's own, which insert, and which delete a value
// the tree holds. No piece inserts more values than the command that inserts
// the most, so the pieces up to a line bound the size of any tree after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Script {
public:
    /// Throws std::length_error for 4 GiB or more.
    explicit Script(std::string bytes);

    /// The number of lines.
    size_t lines() const { return lines_.size(); }

    /// Line number, counted from 1, with its newline if it has one.
    std::string_view line(size_t number) const;

    /// The script's bytes.
    std::string_view bytes() const { return bytes_; }

    /// Where line number ends in the bytes: just past its newline.
    size_t line_end(size_t number) const { return number == 0 ? 0 : lines_[number - 1].end; }

    /// Whether line number ends with a newline, so that a list can follow it.
    bool line_ends(size_t number) const { return line(number).ends_with('\n'); }

    /// Of lines 1 to number: the pieces the program reads them in, and
    /// the list commands among those pieces.
    uint64_t pieces_through(size_t number) const;
    uint64_t lists_through(size_t number) const;

    /// The same of lines after + 1 to number.
    uint64_t pieces_between(size_t after, size_t number) const;
    uint64_t lists_between(size_t after, size_t number) const;

    /// The number of values in the tree after line number, as foreseen.
    uint64_t foreseen_size(size_t number) const { return lines_[number - 1].size; }

    /// The most values that any tree after line number can hold, whatever
    /// a program made of the commands: as many as its pieces can insert.
    uint64_t most_values_through(size_t number) const;

private:
    // A script is less than 4 GiB (avltree-diff refuses one of more than
    // 32 MiB), so its offsets and counts fit in 32 bits. A line costs 8
    // bytes: where it ends, and the tree's size after it. Its pieces and
    // lists are counted for every block_lines-th line, and read again from
    // the lines since for the others.
    struct LineFacts {
        uint32_t end;  // just past its newline
        uint32_t size;
    };
    struct BlockFacts {
        uint32_t pieces;  // of the lines before the block
        uint32_t lists;
    };
    static constexpr size_t block_lines = 64;

    // Of lines 1 to number: counted of the lines before its block, and
    // count of each line since.
    template <class Count> uint64_t through(size_t number, uint32_t BlockFacts::*counted, Count count) const;
    // The same of lines after + 1 to number: lines near enough are read.
    template <class Count>
    uint64_t between(size_t after, size_t number, uint32_t BlockFacts::*counted, Count count) const;

    std::string bytes_;
    std::vector<LineFacts> lines_;
    std::vector<BlockFacts> blocks_;
};

/// The listing points of a run: a list after each of these lines, in
/// increasing order.
using ListingPoints = std::vector<size_t>;

/// Which lines the whole script's first run lists after. While the tree
/// foreseen after a line holds at most small_tree values, and the listings
/// so far hold no more than listed_values_per_line values for each line,
/// there is a list after every line. Beyond, a list comes once the lines
/// since the last one are a checkpoint_share-th of the tree's values, so
/// that the listings hold checkpoint_share values for each line, and a
/// tree that grows by one value a line is listed at sizes that grow by a
/// checkpoint_share-th. The last line is always listed after, when it can
/// be.
ListingPoints plan_listing_points(const Script& script);

/// How many values a tree may hold for a list after every line.
constexpr uint64_t small_tree = 1000;

/// What the listings after every line may cost, in values listed for each
/// line so far, after a first allowance of first_listing_allowance values.
constexpr uint64_t listed_values_per_line = 100;
constexpr uint64_t first_listing_allowance = 1000000;

constexpr uint64_t checkpoint_share = 8;

/// The input of a run over lines 1 to last, with a list after each line in
/// points, given a piece at a time from the script's own bytes, so that it
/// is never held whole.
class RunInput {
public:
    RunInput(const Script& script, size_t last, const ListingPoints& points);

    /// Its size in bytes.
    size_t size() const { return size_; }

    /// Puts the next bytes, at most room of them, at into, and says how
    /// many; 0 once all have been given.
    size_t pull(char* into, size_t room);

private:
    const Script& script_;
    const ListingPoints& points_;
    size_t end_;          // of the last line, in the script's bytes
    size_t size_;         // of the whole input
    size_t at_ = 0;       // the next byte of the script's
    size_t point_ = 0;    // the next listing point
    size_t list_at_ = 0;  // the next byte of a list being given; past it when none is
};

/// The input of a run over lines 1 to last, with a list after each line in
/// points, whole.
std::string make_run_input(const Script& script, size_t last, const ListingPoints& points);

/// The last line of that input that the first taken bytes reach into (a
/// list counts as the line before it): no program that took no more can
/// have read further. 1 when they reach no line.
size_t last_line_taken(const Script& script, size_t last, const ListingPoints& points, size_t taken);
