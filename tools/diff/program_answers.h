// program_answers: what one program wrote in a run, read as it arrives and
// cut where the run's lists were answered.
//
// The run's input has a list after each of its listing points, so the
// output is made of segments, each of them what the lines since the last
// point brought (answers to unknown words, a failure report, and the
// listings of the script's own lists) and then the run's listing; what comes
// after the last point's listing is the tail. Of each segment
// only a digest is kept, so that two programs' segments are compared
// without holding their trees; of the segment being read, and of the last
// one complete, the tree and the first few lines of the other output are
// kept whole, for a report.
//
// Memory stays bounded whatever the program writes. No line of avltree's
// output is longer than the listing reader's longest_line, and a segment's
// lines can bring no more than one answer a piece, and no more values than
// the pieces so far can insert (Script::most_values_through): a line that is
// longer, a tree that is larger or deeper,
// or more other output than that, is output that avltree never writes, and
// ends the reading there, as does any other line the listing reader refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diff_script.h"
#include "listed_tree.h"
#include "listing_reader.h"

struct SegmentDigest {
    uint64_t other = 0;     // of the lines that are not part of a listing
    uint64_t listings = 0;  // of its trees

    bool operator==(const SegmentDigest&) const = default;
};

/// The other output of a segment as a report shows it: its first lines,
/// each without its newline and cut to the reader's longest_line + 1 bytes.
struct OtherOutput {
    static constexpr size_t kept_lines = 6;
    std::vector<std::string> lines;
    uint64_t line_count = 0;  // all of them, also those not kept
};

class ProgramAnswers {
public:
    /// For a run over lines 1 to last of script, listed after points.
    ProgramAnswers(const Script& script, size_t last, const ListingPoints& points);

    /// Reads a piece of the output.
    void take(std::string_view bytes);

    /// At the end of the output.
    void finish();

    /// True while more output could change the answers: neither the end
    /// nor a line that avltree never writes has come.
    bool wants_more() const { return !ended_ && !broken_; }

    /// The segments complete so far, their digests in order.
    const std::vector<SegmentDigest>& segments() const { return digests_; }

    /// After finish: the digest of the tail.
    const SegmentDigest& tail() const { return tail_; }

    /// The tree that the last segment's own listing gave (the run's list after
    /// its last listing point), once it has come.
    const ListedTree& last_tree() const
    {
        static const ListedTree none;
        return last_tree_ != nullptr ? *last_tree_ : none;
    }

    /// The other output of the last segment complete, and of the one being
    /// read (after finish, of the tail).
    const OtherOutput& last_other_output() const { return last_other_; }
    const OtherOutput& current_other_output() const { return other_; }

    /// When a line that avltree never writes came, or the output ended in
    /// the middle of a line or a listing: in which segment (its index; the
    /// number of segments for the tail), the line as far as it was kept, and
    /// what is wrong with it.
    bool broken() const { return broken_; }
    size_t broken_segment() const { return digests_.size(); }
    const std::string& broken_line() const { return broken_line_; }
    const std::string& broken_why() const { return broken_why_; }
    /// Broken only in that the output ended in the middle of a line, a
    /// listing or a failure report: as it does when a program is ended.
    bool cut_short() const { return cut_short_; }

private:
    struct SegmentLimits {
        uint64_t listings;     // the number it has
        uint64_t values;       // at most this many in a tree, and as deep
        uint64_t other_bytes;  // at most this much other output
    };

    void read_line(std::string_view rest);  // after the tabs, without the newline
    void end_segment();
    void break_off(const std::string& why);
    const SegmentLimits& limits() const;

    std::vector<SegmentLimits> limits_;  // of each segment, and then the tail
    ListingReader reader_;
    std::vector<SegmentDigest> digests_;
    // The line being read: its leading tabs and what follows them.
    uint64_t tabs_ = 0;
    bool in_tabs_ = true;
    bool line_begun_ = false;
    std::string rest_;
    // The segment being read.
    uint64_t listing_lines_ = 0;
    uint64_t listings_ = 0;
    uint64_t listings_hash_;
    uint64_t other_bytes_ = 0;
    uint64_t other_hash_;
    OtherOutput other_;
    OtherOutput last_other_;
    // Shared by the copies of these answers, which never change it.
    std::shared_ptr<const ListedTree> last_tree_;
    SegmentDigest tail_;
    bool ended_ = false;
    bool broken_ = false;
    bool cut_short_ = false;
    std::string broken_line_;
    std::string broken_why_;
};
