#include "diff_search.h"

#include <algorithm>
#include <cstring>

#include "diff_platform.h"

namespace {

constexpr size_t no_segment = SIZE_MAX;

// Where theirs parts from avltree in a run, as far as both have answered.
struct Parting {
    // The first segment whose answers differ. While a run goes on, no_segment
    // says only that none is known to differ yet: the run is ended early once
    // one is, and a finished run with none agrees.
    size_t segment = no_segment;
    // Theirs parted by ending badly, which may lose what it held back: it
    // parted at the segment of the last line it took, or before.
    bool ended_badly = false;
};

// The segments before *agreed are known to agree, and so are all that this
// finds agree.
Parting find_parting(const DiffRun& run, bool ended, size_t* agreed)
{
    const ProgramAnswers& here = run.here->answers;
    const ProgramAnswers& there = run.there->answers;
    size_t both = std::min(here.segments().size(), there.segments().size());
    for (; *agreed < both; ++*agreed) {
        if (here.segments()[*agreed] != there.segments()[*agreed])
            return {*agreed, false};
    }
    bool badly = ended && run.there->end.kind != ProgramEnd::Kind::stopped && !ended_well(run.there->end);
    // Theirs answers no further: its next segment parts, once ours has
    // answered up to it.
    bool there_stopped = there.broken() || (ended && there.segments().size() < run.points.size());
    if (there_stopped && here.segments().size() >= there.segments().size())
        return {there.segments().size(), badly};
    if (!ended || here.segments().size() < run.points.size())
        return {};
    if (badly || here.tail() != there.tail())
        return {run.points.size(), badly};
    return {};
}

// Where theirs parts in a run that has ended.
Parting parting_of(const DiffRun& run)
{
    size_t agreed = 0;
    return find_parting(run, true, &agreed);
}

// Theirs parted in run by stopping answering: no listing of its differs
// before, and it wrote no line that avltree never writes.
bool stopped_answering(const DiffRun& run, const Parting& parted)
{
    const ProgramResult& there = *run.there;
    return parted.ended_badly && there.end.kind == ProgramEnd::Kind::timed_out &&
        (!there.answers.broken() || there.answers.cut_short());
}

// Ends the search at run, in which theirs stopped answering after line lo,
// answered as avltree does: at the end of its input when it answered every
// line, or else after the line after lo or one of the lines up to the last
// that its pipe took.
void end_where_it_stopped(DiffSearch* search, const Script& script, DiffRun run, size_t lo)
{
    search->outcome = DiffSearch::Outcome::parted;
    if (lo == run.last) {
        search->at_end_of_input = true;
        search->line = lo;
    } else {
        search->line = std::max(last_line_taken(script, run.last, run.points, run.there->input_taken), lo + 1);
        search->line_from = search->line > lo + 1 ? lo + 1 : 0;
    }
    search->report = std::move(run);
}

// Hands each program's output to its answers. Ends a program whose answers
// want no more, and all of them once avltree's output is not its own or,
// with stop_at_parting, once it is known where theirs parts.
//
// As long as theirs has written the same bytes as avltree, only avltree's
// are read: equal bytes are equal answers. Each program's bytes wait until
// the other's have come as far, up to pending_limit; once they differ, or
// more would wait, theirs' answers take on avltree's as they stand, and each
// program's output is read on its own from there. A program whose bytes have
// come well ahead of the other's is left unread until the other's come as
// far (diff_platform.h's holds_output), so that they seldom do.
class RunSink : public ProgramOutputSink {
public:
    RunSink(DiffRun& run, bool stop_at_parting) : run_(run), stop_at_parting_(stop_at_parting) { }

    Wish take_output(size_t program, bool error_stream, std::string_view bytes) override
    {
        ProgramResult& result = program == 0 ? *run_.here : *run_.there;
        if (error_stream) {
            result.error_tail += bytes;
            if (result.error_tail.size() > 2 * ProgramResult::error_tail_size)
                result.error_tail.erase(0, result.error_tail.size() - ProgramResult::error_tail_size);
            return Wish::more;
        }
        if (matching_) {
            pending_[program].append(bytes);
            match_pending();
        } else {
            result.answers.take(bytes);
        }
        if (run_.here->answers.broken() ||
            (stop_at_parting_ && find_parting(run_, false, &agreed_).segment != no_segment))
            return Wish::end_all;
        if (matching_ || result.answers.wants_more())
            return Wish::more;
        // The report's run reads on what theirs writes after a line that
        // avltree never writes, up to an allowance, so that the report can
        // say how it ended.
        drained_ += bytes.size();
        return !stop_at_parting_ && program == 1 && drained_ <= drain_allowance ? Wish::more : Wish::end_program;
    }

    /// A program whose bytes have come hold_limit further than the other's
    /// waits for the other's, so that matching goes on.
    bool holds_output(size_t program) const override
    {
        return matching_ && pending_[program].size() - start_[program] >= hold_limit;
    }

    /// Reads what still waits, each program's on its own.
    void stop_matching()
    {
        if (!matching_)
            return;
        matching_ = false;
        run_.there->answers = run_.here->answers;
        for (size_t i = 0; i < 2; ++i) {
            ProgramResult& result = i == 0 ? *run_.here : *run_.there;
            result.answers.take(std::string_view(pending_[i]).substr(start_[i]));
            pending_[i] = {};
        }
    }

private:
    static constexpr size_t drain_allowance = size_t{1} << 20;
    static constexpr size_t pending_limit = size_t{1} << 20;
    static constexpr size_t hold_limit = size_t{1} << 18;

    // Reads avltree's bytes as far as theirs are the same.
    void match_pending()
    {
        std::string_view here = std::string_view(pending_[0]).substr(start_[0]);
        std::string_view there = std::string_view(pending_[1]).substr(start_[1]);
        size_t both = std::min(here.size(), there.size());
        size_t same = both;
        if (memcmp(here.data(), there.data(), both) != 0)
            same = static_cast<size_t>(
                std::mismatch(here.begin(), here.begin() + static_cast<ptrdiff_t>(both), there.begin()).first -
                here.begin());
        run_.here->answers.take(here.substr(0, same));
        for (size_t i = 0; i < 2; ++i) {
            start_[i] += same;
            // Dropped once read, in one move when that is most of it.
            if (start_[i] == pending_[i].size() || start_[i] > pending_[i].size() / 2) {
                pending_[i].erase(0, start_[i]);
                start_[i] = 0;
            }
        }
        if (same < both || here.size() + there.size() - 2 * same > pending_limit)
            stop_matching();
    }

    DiffRun& run_;
    bool stop_at_parting_;
    size_t agreed_ = 0;
    size_t drained_ = 0;
    bool matching_ = true;
    std::string pending_[2];
    size_t start_[2] = {0, 0};
};

// A run's input as the platform pulls it.
class PulledRunInput final : public ProgramInput {
public:
    PulledRunInput(const Script& script, size_t last, const ListingPoints& points) : input_(script, last, points) { }

    size_t pull(char* into, size_t room) override { return input_.pull(into, room); }

private:
    RunInput input_;
};

// With stop_at_parting, the run ends as soon as it is known where theirs
// parts.
DiffRun run_both(const Script& script, const DiffPrograms& programs, size_t last, const ListingPoints& points,
                 bool stop_at_parting = true)
{
    DiffRun run{last, points, nullptr, nullptr};
    run.here = std::make_unique<ProgramResult>(ProgramResult{{script, last, points}, {}, 0, {}});
    run.there = std::make_unique<ProgramResult>(ProgramResult{{script, last, points}, {}, 0, {}});
    // Each program is given the input at its own pace.
    PulledRunInput inputs[2] = {{script, last, points}, {script, last, points}};
    std::vector<ProgramRun> runs = {{programs.here, {}, {}, 0, &inputs[0]}, {programs.there, {}, {}, 0, &inputs[1]}};
    RunSink sink(run, stop_at_parting);
    run_programs(runs, sink, programs.timeout_seconds);
    sink.stop_matching();
    for (size_t i = 0; i < 2; ++i) {
        ProgramResult& result = i == 0 ? *run.here : *run.there;
        result.end = runs[i].end;
        result.input_taken = runs[i].input_taken;
        if (result.error_tail.size() > ProgramResult::error_tail_size)
            result.error_tail.erase(0, result.error_tail.size() - ProgramResult::error_tail_size);
        // Output cut short by an end that was not the program's own says
        // nothing about the program.
        if (result.end.kind != ProgramEnd::Kind::stopped)
            result.answers.finish();
    }
    return run;
}

// The last line of segment k of a run, and the last line before it.
size_t segment_end(const DiffRun& run, size_t k)
{
    return k < run.points.size() ? run.points[k] : run.last;
}

size_t segment_start(const DiffRun& run, size_t k)
{
    return k == 0 ? 0 : run.points[k - 1];
}

// The listing points of a run over lines 1 to last that lists only after
// the lines given, where it can.
ListingPoints points_after(const Script& script, std::initializer_list<size_t> lines)
{
    ListingPoints points;
    for (size_t line : lines) {
        if (line >= 1 && script.line_ends(line))
            points.push_back(line);
    }
    return points;
}

// How many values a run that lists a parting segment again may list: as
// many as the first run listed, or the first run's allowance.
uint64_t listing_budget(const Script& script, const ListingPoints& first_points)
{
    uint64_t listed = 0;
    for (size_t point : first_points)
        listed += script.foreseen_size(point);
    return std::max(listed, first_listing_allowance);
}

DiffSearch search_for_line(const Script& script, const DiffPrograms& programs)
{
    DiffSearch search;
    search.first_points = plan_listing_points(script);
    DiffRun first = run_both(script, programs, script.lines(), search.first_points);
    if (here_failed(first)) {
        search.outcome = DiffSearch::Outcome::here_failed;
        search.report = std::move(first);
        return search;
    }
    Parting parted = parting_of(first);
    if (parted.segment == no_segment)
        return search;
    // Lines up to lo agree; the lines up to hi part. A tail without lines
    // parts at the end of the input, after the last line.
    size_t lo = segment_start(first, parted.segment);
    size_t hi = segment_end(first, parted.segment);
    if (stopped_answering(first, parted)) {
        end_where_it_stopped(&search, script, std::move(first), lo);
        return search;
    }
    if (parted.ended_badly)
        hi = std::max(hi, last_line_taken(script, first.last, first.points, first.there->input_taken));
    if (hi == lo) {
        search.at_end_of_input = true;
        if (hi == 0) {
            // The script is empty.
            search.outcome = DiffSearch::Outcome::parted;
            search.report = std::move(first);
            return search;
        }
        lo = hi - 1;
    }
    // Where they differ in what they answered, not in how they ended, the
    // parting segment is listed again after every line, or where that
    // would list too many values, at checkpoints of its own, and so on
    // down: the line found is the first whose listed trees differ.
    const uint64_t budget = listing_budget(script, search.first_points);
    while (!parted.ended_badly && hi - lo > 1) {
        uint64_t largest = 1;
        for (size_t line = lo + 1; line <= hi; ++line)
            largest = std::max(largest, script.foreseen_size(line));
        uint64_t can_list = std::max<uint64_t>(budget / largest, 2);
        size_t step = static_cast<size_t>((hi - lo + can_list - 1) / can_list);
        ListingPoints points;
        for (size_t line = lo + step; line < hi + step; line += step) {
            size_t point = std::min(line, hi);
            if (script.line_ends(point))
                points.push_back(point);
        }
        DiffRun run = run_both(script, programs, hi, points);
        ++search.narrowings;
        if (here_failed(run)) {
            search.outcome = DiffSearch::Outcome::here_failed;
            search.report = std::move(run);
            return search;
        }
        parted = parting_of(run);
        if (parted.segment == no_segment) {
            // Not as in the first run: the report's run tells.
            lo = hi - 1;
            break;
        }
        size_t start = std::max(lo, segment_start(run, parted.segment));
        if (stopped_answering(run, parted)) {
            end_where_it_stopped(&search, script, std::move(run), start);
            return search;
        }
        if (step == 1) {
            search.every_line_from = lo + 1;
            search.every_line_to = hi;
        }
        lo = start;
        if (!parted.ended_badly)
            hi = segment_end(run, parted.segment);
    }
    search.bisect_lo = lo;
    search.bisect_hi = hi;
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        DiffRun probe = run_both(script, programs, mid, points_after(script, {mid}));
        ++search.probes;
        if (here_failed(probe)) {
            search.outcome = DiffSearch::Outcome::here_failed;
            search.report = std::move(probe);
            return search;
        }
        Parting probed = parting_of(probe);
        if (probed.segment != no_segment && stopped_answering(probe, probed)) {
            size_t answered = std::max(lo, segment_start(probe, probed.segment));
            end_where_it_stopped(&search, script, std::move(probe), answered);
            return search;
        }
        (probed.segment == no_segment ? lo : hi) = mid;
    }
    search.line = hi;
    search.report = run_both(script, programs, hi, points_after(script, {hi - 1, hi}), false);
    if (here_failed(search.report)) {
        search.outcome = DiffSearch::Outcome::here_failed;
        return search;
    }
    // The report's run shows the parting when theirs parts on the line, or
    // ends badly, which may lose its answers to the lines before.
    Parting in_report = parting_of(search.report);
    bool shown =
        in_report.segment != no_segment && (in_report.segment >= final_segment(search.report) || in_report.ended_badly);
    search.outcome = shown ? DiffSearch::Outcome::parted : DiffSearch::Outcome::unsteady;
    return search;
}

}  // namespace

DiffSearch search_difference(const Script& script, const DiffPrograms& programs)
{
    DiffSearch search = search_for_line(script, programs);
    if (search.outcome == DiffSearch::Outcome::parted && there_failed_on_line(search))
        search.outcome = DiffSearch::Outcome::there_failed;
    return search;
}
