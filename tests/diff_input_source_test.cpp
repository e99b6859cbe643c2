// A run's input given a piece at a time: the same bytes in pieces of every
// size, as the platform's fixed buffer takes them, and as the programs
// receive them.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "diff_platform.h"
#include "diff_script.h"
#include "scratch_file.h"

namespace {

struct RunInputCase {
    const char* name;
    std::string script;
    size_t last;
    ListingPoints points;
    std::string input;
};

const std::vector<RunInputCase>& run_input_cases()
{
    static const std::vector<RunInputCase> cases = {
        {"empty script", "", 0, {}, ""},
        {"no listing point", "insert 1\ndelete 1\n", 2, {}, "insert 1\ndelete 1\n"},
        {"points apart and at the last line",
         "insert 1\ninsert 2\ndelete 1\n",
         3,
         {1, 3},
         "insert 1\nlist\ninsert 2\ndelete 1\nlist\n"},
        {"a point after every line", "a\nb\nc\n", 3, {1, 2, 3}, "a\nlist\nb\nlist\nc\nlist\n"},
        {"points past the last line left out",
         "insert 1\ninsert 2\ndelete 1\n",
         2,
         {1, 3},
         "insert 1\nlist\ninsert 2\n"},
        {"lines past the last left out", "insert 1\ninsert 2\ndelete 1\n", 1, {}, "insert 1\n"},
        {"a last line without a newline", "insert 1\r\nx", 2, {1}, "insert 1\r\nlist\nx"},
        {"empty lines", "\n\n\n", 3, {2}, "\n\nlist\n\n"},
    };
    return cases;
}

// Pulls all of input in pieces of at most room bytes.
std::string pull_all(RunInput& input, size_t room)
{
    std::string bytes;
    std::vector<char> piece(room);
    for (size_t n; (n = input.pull(piece.data(), room)) > 0;) {
        EXPECT_LE(n, room);
        bytes.append(piece.data(), n);
    }
    EXPECT_EQ(input.pull(piece.data(), room), 0u) << "once at its end, it stays there";
    return bytes;
}

TEST(RunInputTest, GivesTheScriptsLinesWithTheirListsInPiecesOfEverySize)
{
    for (const RunInputCase& c : run_input_cases()) {
        SCOPED_TRACE(c.name);
        Script script(c.script);
        EXPECT_EQ(make_run_input(script, c.last, c.points), c.input);
        for (size_t room = 1; room <= c.input.size() + 1; ++room) {
            SCOPED_TRACE("pieces of " + std::to_string(room));
            RunInput input(script, c.last, c.points);
            EXPECT_EQ(input.size(), c.input.size());
            EXPECT_EQ(pull_all(input, room), c.input);
        }
    }
}

// A source that gives its bytes in pieces of at most most bytes, however
// much room it is given, as a source may.
class ShortPieces final : public ProgramInput {
public:
    ShortPieces(std::string_view bytes, size_t most) : rest_(bytes), most_(most) { }

    size_t pull(char* into, size_t room) override
    {
        size_t n = rest_.copy(into, std::min(room, most_));
        rest_.remove_prefix(n);
        return n;
    }

private:
    std::string_view rest_;
    size_t most_;
};

// What a pipe that takes at most take bytes a write receives of held.
std::string written_through(HeldInput held, size_t take)
{
    std::string bytes;
    for (std::string_view piece; !(piece = held.held()).empty();) {
        std::string_view taken = piece.substr(0, take);
        bytes += taken;
        held.taken(taken.size());
    }
    return bytes;
}

TEST(HeldInputTest, HoldsTheInputOrItsSourcesBytesUntilThePipeHasTakenThem)
{
    const std::string bytes = "insert 1\nlist\ninsert 2\ndelete 1\nlist\n";
    for (size_t buffer : {size_t{1}, size_t{3}, size_t{64}}) {
        for (size_t take : {size_t{1}, size_t{2}, size_t{100}}) {
            SCOPED_TRACE("a buffer of " + std::to_string(buffer) + ", a pipe that takes " + std::to_string(take));
            EXPECT_EQ(written_through(HeldInput({{}, bytes, {}}, buffer), take), bytes);
            ShortPieces source(bytes, 5);
            EXPECT_EQ(written_through(HeldInput({{}, "not this", {}, 0, &source}, buffer), take), bytes);
        }
    }
    EXPECT_TRUE(HeldInput({{}, "", {}}, 16).held().empty());
    ShortPieces empty("", 5);
    EXPECT_TRUE(HeldInput({{}, "not this", {}, 0, &empty}, 16).held().empty());
}

// Two programs given an input of many of the platform's buffers each
// receive all of it, byte for byte, and their pipes took all of it.
TEST(RunProgramsTest, WritesEachProgramTheWholeInputItsSourceGives)
{
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "insert " + std::to_string(i * 7919) + "\n";
    Script script(text);
    ListingPoints points;
    for (size_t line = 1; line <= script.lines(); line += 997)
        points.push_back(line);
    points.push_back(script.lines());
    const std::string expected = make_run_input(script, script.lines(), points);
    ASSERT_GT(expected.size(), size_t{4} << 16);
    ScratchFile first("input-source-first.txt", ""), second("input-source-second.txt", "");
    RunInput inputs[2] = {{script, script.lines(), points}, {script, script.lines(), points}};
    struct Pulled final : ProgramInput {
        explicit Pulled(RunInput* input) : input(input) { }
        size_t pull(char* into, size_t room) override { return input->pull(into, room); }
        RunInput* input;
    } sources[2] = {Pulled(&inputs[0]), Pulled(&inputs[1])};
    std::vector<ProgramRun> runs = {{{AVLTREE_STAND_IN, "record", first.path}, {}, {}, 0, &sources[0]},
                                    {{AVLTREE_STAND_IN, "record", second.path}, {}, {}, 0, &sources[1]}};
    struct : ProgramOutputSink {
        Wish take_output(size_t, bool, std::string_view) override { return Wish::more; }
    } sink;
    run_programs(runs, sink, 10);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the first program" : "the second program");
        EXPECT_EQ(runs[i].end.kind, ProgramEnd::Kind::exited);
        EXPECT_EQ(runs[i].input_taken, expected.size());
    }
    EXPECT_TRUE(first.contents() == expected) << "the first program's input differs";
    EXPECT_TRUE(second.contents() == expected) << "the second program's input differs";
}

}  // namespace

// The pieces and lists of a script's first lines, counted at every line of
// several blocks of them: lines of one piece and of several, lists in a
// line's first piece and in a later one, and the tree's size after each.
TEST(ScriptTest, CountsPiecesListsAndSizeThroughEveryLine)
{
    const std::string long_line(2500, 'x');   // three pieces, no list
    const std::string list_later(1023, 'x');  // then "list": two pieces, one a list
    std::string text;
    std::vector<uint64_t> pieces, lists, sizes;
    uint64_t piece_count = 0, list_count = 0, size = 0;
    for (int i = 0; i < 300; ++i) {
        switch (i % 5) {
        case 0:
            text += "insert " + std::to_string(i) + "\n";
            piece_count += 1;
            size += 1;
            break;
        case 1:
            text += "list\n";
            piece_count += 1;
            list_count += 1;
            break;
        case 2:
            text += long_line + "\n";
            piece_count += 3;
            break;
        case 3:
            text += list_later + "list\n";
            piece_count += 2;
            list_count += 1;
            break;
        case 4:
            text += "delete " + std::to_string(i % 10 == 4 ? i - 4 : -1) + "\n";
            piece_count += 1;
            size -= i % 10 == 4 ? 1 : 0;
            break;
        }
        pieces.push_back(piece_count);
        lists.push_back(list_count);
        sizes.push_back(size);
    }
    Script script(text);
    ASSERT_EQ(script.lines(), 300u);
    EXPECT_EQ(script.pieces_through(0), 0u);
    EXPECT_EQ(script.lists_through(0), 0u);
    for (size_t line = 1; line <= script.lines(); ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(script.pieces_through(line), pieces[line - 1]);
        EXPECT_EQ(script.lists_through(line), lists[line - 1]);
        EXPECT_EQ(script.foreseen_size(line), sizes[line - 1]);
    }
    // Between lines near and far apart, within a block and across blocks.
    for (size_t after : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{100}}) {
        for (size_t number : {after, after + 1, after + 63, after + 64, after + 65, after + 150}) {
            SCOPED_TRACE("lines " + std::to_string(after + 1) + " to " + std::to_string(number));
            auto through = [](const std::vector<uint64_t>& counts, size_t n) { return n == 0 ? 0 : counts[n - 1]; };
            EXPECT_EQ(script.pieces_between(after, number), through(pieces, number) - through(pieces, after));
            EXPECT_EQ(script.lists_between(after, number), through(lists, number) - through(lists, after));
        }
    }
}

// A sink that keeps the first program's output waiting: it is read only
// once the second program's has closed, and its program is not timed out
// while it waits, longer than the time limit.
TEST(RunProgramsTest, LeavesOutputThatTheSinkHoldsUnreadWhileAnotherIsRead)
{
    struct HoldingSink final : ProgramOutputSink {
        Wish take_output(size_t program, bool error_stream, std::string_view bytes) override
        {
            if (error_stream)
                return Wish::more;
            if (program == 1) {
                second += bytes;
                return Wish::more;
            }
            second_when_first_came = second;
            return Wish::end_all;
        }
        bool holds_output(size_t program) const override { return program == 0; }
        std::string second;
        std::string second_when_first_came = "none of the first's output came";
    } sink;
    std::vector<ProgramRun> runs = {{{AVLTREE_STAND_IN, "lines"}, "", {}},
                                    {{AVLTREE_STAND_IN, "trickling", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n"}, "", {}}};
    run_programs(runs, sink, 0.3);
    EXPECT_EQ(sink.second_when_first_came, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
    EXPECT_EQ(runs[0].end.kind, ProgramEnd::Kind::stopped);
    // The second's output closes as it exits; the end that the first's
    // output asks for may come before the exit is reaped. Either way, it was
    // never timed out.
    EXPECT_TRUE(runs[1].end.kind == ProgramEnd::Kind::exited || runs[1].end.kind == ProgramEnd::Kind::stopped)
        << static_cast<int>(runs[1].end.kind);
    if (runs[1].end.kind == ProgramEnd::Kind::exited) {
        EXPECT_EQ(runs[1].end.status, 0);
    }
}

// The tree's size foreseen after every line of long runs of inserts and
// deletes, against a count of each value: values drawn from few, so that
// the same ones come, go and come back, and from many, so that the count's
// table grows, with a delete of a value the tree lacks on every kind.
TEST(ScriptTest, ForeseesTheTreesSizeThroughInsertsAndDeletesOfTheSameValues)
{
    for (uint32_t range : {uint32_t{7}, uint32_t{1000}, uint32_t{1} << 31}) {
        SCOPED_TRACE("values from " + std::to_string(range));
        std::mt19937 random(range);
        std::map<int64_t, int> counts;
        std::vector<uint64_t> sizes;
        uint64_t size = 0;
        std::string text;
        for (int i = 0; i < 20000; ++i) {
            auto value = static_cast<int64_t>(random() % range) - range / 2;
            if (random() % 3 == 0) {
                text += "insert " + std::to_string(value) + "\n";
                ++counts[value];
                ++size;
            } else {
                text += "delete " + std::to_string(value) + "\n";
                if (auto found = counts.find(value); found != counts.end() && found->second > 0) {
                    --found->second;
                    --size;
                }
            }
            sizes.push_back(size);
        }
        Script script(text);
        for (size_t line = 1; line <= script.lines(); ++line)
            ASSERT_EQ(script.foreseen_size(line), sizes[line - 1]) << "line " << line;
    }
}
