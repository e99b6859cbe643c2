// avltree-diff end to end: faulty tree programs made from avltree's own
// sources, each reported at its line with its kind of difference; programs
// that agree, crash, hang or write what avltree never writes; scripts with
// bytes of every kind, sent as they are; long scripts, bisected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"
#include "scratch_file.h"

namespace {

using testing::AnyOf;
using testing::HasSubstr;

// The path of the program built with the fault called name. The build supplies what stands before
// and after the name, so tests use the bare name, such as equal_right.
std::string faulty(const std::string& name)
{
    return AVLTREE_FAULTY_PROGRAM_PREFIX + name + AVLTREE_EXECUTABLE_SUFFIX;
}

// avltree-diff on script, with options before it, against program.
ProgramResult run_diff(const std::string& script, const std::vector<std::string>& program,
                       const std::vector<std::string>& options = {})
{
    ScratchFile file("diff-script.txt", script);
    // The order matters: options, the script's path, then --, after which everything belongs to
    // the program under test. The script travels by its path, so avltree-diff's own standard input
    // is empty.
    std::vector<std::string> command = {AVLTREE_DIFF_PROGRAM};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(file.path);
    command.push_back("--");
    command.insert(command.end(), program.begin(), program.end());
    return run_program(command, "");
}

// avltree-diff on script against the faulty program name, its path shown
// as mytree in the report.
ProgramResult run_faulty(const std::string& name, const std::string& script)
{
    std::string program = faulty(name);
    ProgramResult result = run_diff(script, {program});
    for (size_t at; (at = result.out.find(program)) != std::string::npos;)
        result.out.replace(at, program.size(), "mytree");
    return result;
}

std::string read_file(const std::string& path)
{
    // Binary mode keeps every byte: on Windows, text mode would turn CRLF into a bare newline and
    // stop at the byte 0x1a, and the tests compare both. A file that cannot be opened reads as
    // empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A report with its lines joined, so that a sentence reads the same however
// the report wraps it.
std::string flowed(std::string text)
{
    // Each newline becomes one space, and the indentation after it stays. An expected text with
    // line breaks of its own must therefore go through here too before the two are compared.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Both ends are included, and from > to gives an empty script. With from = 1, line n inserts the
// value n, so a line number in a report can be read as the value inserted there.
std::string inserts(int from, int to)
{
    std::string script;
    for (int value = from; value <= to; ++value)
        script += "insert " + std::to_string(value) + "\n";
    return script;
}

// Each faulty program, on a script that shows its fault: the status, the
// line, and what the report says there (on standard output for a
// difference, on standard error when the program fails).
TEST(DiffProgramTest, FindsEachFaultyProgramsFaultAtItsLine)
{
    struct Case {
        const char* program;
        std::string script;
        std::vector<std::string> options;
        int status;
        std::string line;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"forgotten_height",
         inserts(1, 8),
         {},
         1,
         "after line 6:\n    insert 6\n",
         {"A height off by one, seen as a balance rule broken in their tree. They part at root: 4 here, 2 there.",
          "Their tree is out of balance at root (2): its subtrees are 1 and 3 levels high"}},
        {"wrong_double_rotation",
         "insert 50\ninsert 20\ninsert 80\ninsert 10\ninsert 30\ninsert 25\n",
         {},
         1,
         "after line 6:\n    insert 25\n",
         {"A value in another place, at root, left, right: 25 here, nothing there.",
          "Their tree is out of order: in-order, 25 comes after 30."}},
        {"equal_right",
         "insert 5\ninsert 5\n",
         {},
         1,
         "after line 2:\n    insert 5\n",
         {"Equal values placed on the other side, at root, left: 5 here, nothing there.",
          "That is a common and legitimate choice"}},
        {"successor_delete",
         "insert 2\ninsert 1\ninsert 3\ndelete 2\n",
         {},
         1,
         "after line 4:\n    delete 2\n",
         {"A value in another place, at root: 1 here, 3 there.",
          "Both trees hold the same values, in the same order."}},
        {"lost_subtree",
         "insert 2\ninsert 1\ninsert 3\ninsert 4\ndelete 3\n",
         {},
         1,
         "after line 5:\n    delete 3\n",
         {"A subtree missing: their tree holds 2 values, ours 3. They part at root, right: 4 here, nothing there.",
          "Only in ours: 4."}},
        {"own_message",
         "insert 1\nfoo\n",
         {},
         1,
         "after line 2:\n    foo\n",
         {"Output that is not part of a listing: PROGRAM wrote a line that avltree never writes (neither a listing's "
          "line nor an answer that avltree gives):\n        foo: unknown command.\n"}},
        {"binary_output",
         "insert 1\n",
         {},
         1,
         "after line 1:\n    insert 1\n",
         {"PROGRAM wrote a line that avltree never writes (neither \"$\" nor a value):\n        \t\x01\n"}},
        {"crash_at_100",
         inserts(1, 120),
         {},
         2,
         "after line 100:\n    insert 100\nUp to line 99 it answered as avltree does.\n",
         {"avltree-diff: PROGRAM "}},
        // More of the script than its pipe holds: the writes after its end
        // fail, and do not end avltree-diff.
        {"crash_at_100",
         inserts(1, 10000),
         {},
         2,
         "after line 100:\n    insert 100\nUp to line 99 it answered as avltree does.\n",
         {"avltree-diff: PROGRAM "}},
        {"exit_status_3",
         "insert 1\ninsert 2\n",
         {},
         2,
         "exited with status 3, at the end of its input, after line 2:\n    insert 2\n"
         "It answered every line as avltree does.\n",
         {}},
        {"answer_at_end",
         "insert 1\n",
         {},
         1,
         ", at the end of its input, after line 1:\n    insert 1\n\nAt the end of the input, after the last listing:\n",
         {"At the end of the input, after the last listing:\n    avltree:\n        (nothing)\n    PROGRAM:\n"
          "        bye: not a command.\n"}},
        // Its answers held back are lost when it is ended, and it is not
        // run again: the line is one of those its pipe took.
        {"hang_at_50",
         inserts(1, 60),
         {"--timeout", "2"},
         2,
         "after one of lines 1 to 60, which its pipe took; which one, its answers do not show.\n",
         {"avltree-diff: PROGRAM stopped answering, and was ended, "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::string program = faulty(c.program);
        ProgramResult result = run_diff(c.script, {program}, c.options);
        std::string report = c.status == 1 ? result.out : result.err;
        for (size_t at; (at = report.find(program)) != std::string::npos;)
            report.replace(at, program.size(), "PROGRAM");
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_THAT(report, HasSubstr(c.line));
        for (const std::string& text : c.says)
            EXPECT_THAT(flowed(report), HasSubstr(flowed(text)));
        if (c.status == 2) {
            EXPECT_EQ(result.out, "");
        }
    }
}

TEST(DiffProgramTest, ReportsACrashWithItsStatusOrSignal)
{
    ProgramResult result = run_diff(inserts(1, 120), {faulty("crash_at_100")});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_THAT(result.err,
                AnyOf(HasSubstr(" was ended by signal 6 (Aborted), after line 100:"),
                      HasSubstr(" exited with status 3, after line 100:")));
}

// The whole report of one faulty program, as its user sees it.
TEST(DiffProgramTest, ReportsTheTreesSidewaysWithTheNodeMarked)
{
    ProgramResult result = run_faulty("successor_delete", "insert 2\ninsert 1\ninsert 3\ndelete 2\n");
    const std::string& report = result.out;
    size_t name_end = report.find(", after line");
    ASSERT_NE(name_end, std::string::npos);
    EXPECT_EQ(report.substr(name_end),
              ", after line 4:\n"
              "    delete 2\n"
              "\n"
              "A value in another place, at root: 1 here, 3 there.\n"
              "Both trees hold the same values, in the same order.\n"
              "At this delete of a node with two children, avltree moves the in-order\n"
              "predecessor's value into it, 1, the largest value to its left; theirs moved\n"
              "the in-order successor's, 3, the smallest value to its right.\n"
              "\n"
              "Here, avltree's tree after line 4:\n"
              "\t$\n"
              "1    <-- 1 here\n"
              "\t\t$\n"
              "\t3\n"
              "\t\t$\n"
              "\n"
              "There, mytree's tree after line 4:\n"
              "\t\t$\n"
              "\t1\n"
              "\t\t$\n"
              "3    <-- 3 there\n"
              "\t$\n"
              "\n"
              "Compared after every line.\n");
}

TEST(DiffProgramTest, AgreesWithItselfOnEveryKindOfLine)
{
    // Long lines run in pieces, NUL bytes, CRLF, unknown words, the
    // script's own lists, blank lines, and a last line without a newline.
    std::string script = inserts(1, 40) + "list\n" + std::string(1500, 'x') + " 7\n" + "insert 5\r\n" +
        std::string("insert 6\0 and more\n", 19) + "delete 3 4\n\n \t\nLIST\n" + std::string(3000, ' ') +
        "insert 9\ninsert 2";
    ProgramResult result = run_diff(script, {AVLTREE_PROGRAM});
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, HasSubstr(" agrees with avltree on every line of "));
    // No list can follow its last line, which has no newline.
    EXPECT_THAT(result.out,
                HasSubstr("\nCompared after every line but the last, which has no newline for a list to\n"
                          "follow: for it, only what the programs wrote.\n"));
    EXPECT_EQ(result.exit_status, 0);
}

// Theirs is read only where its bytes differ from avltree's: a program
// that ends its lines otherwise, or answers only at the end, agrees all the
// same, and one that parts after many lines of the same bytes is found.
TEST(DiffProgramTest, ReadsTheirBytesWhereTheyDifferFromAvltrees)
{
    struct Case {
        const char* option;
        std::string last_line;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"", "", 0, " agrees with avltree on every line of "},
        {"crlf", "", 0, " agrees with avltree on every line of "},
        {"late", "", 0, " agrees with avltree on every line of "},
        {"", "insert 1\n", 1, ", after line 100,001:\n    insert 1\n"},
        {"late", "insert 1\n", 1, ", after line 100,001:\n    insert 1\n"},
    };
    std::string words;
    for (int i = 0; i < 100000; ++i) {
        words += 'w';
        words += std::to_string(i % 1000);
        words += '\n';
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.last_line);
        ProgramResult result = run_diff(words + c.last_line, {AVLTREE_STAND_IN, "parrot", c.option});
        EXPECT_EQ(result.err, "");
        EXPECT_THAT(result.out, HasSubstr(c.says));
        EXPECT_EQ(result.exit_status, c.status);
    }
}

TEST(DiffProgramTest, SendsTheScriptAsItIsWithAListAfterEachLine)
{
    ScratchFile record("diff-record.txt", "");
    const std::string script = std::string("insert 1\r\n\0\x1a\xff\n", 14) + std::string(2000, 'y') + "\nlast";
    ProgramResult result = run_diff(script, {AVLTREE_STAND_IN, "record", record.path});
    // It ended without a listing, so it is run again: the first run's input
    // comes first.
    EXPECT_EQ(result.exit_status, 2);
    // Three lines end in a newline, and each gains a list line of 5 bytes, which makes the 15. The
    // comparison stops right after the unended last line; what is sent after that is not looked
    // at.
    EXPECT_EQ(read_file(record.path).substr(0, script.size() + 15),
              std::string("insert 1\r\nlist\n\0\x1a\xff\nlist\n", 24) + std::string(2000, 'y') + "\nlist\nlast");
}

TEST(DiffProgramTest, ReportsOutputWithoutEndOrNewline)
{
    struct Case {
        const char* mode;
        std::vector<std::string> arguments;
        std::string says;
    };
    // The first three never finish their output, so waiting for its end would not do: the report
    // must come from a line that avltree never writes, from a line's length, or from a depth
    // beyond what the commands can make. The last is the right listing after insert 1, short of
    // its final newline.
    const Case cases[] = {
        {"endless lines", {"lines"}, "(neither a listing's line nor an answer that avltree gives):\n        y\n"},
        {"an endless line", {"line"}, "(longer than any line avltree writes):\n        xxxxx"},
        {"endless tabs", {"tabs"}, "(deeper than any tree that the commands so far can make):\n"},
        {"a last line without a newline", {"unended", "\t$\n1\n\t$"}, "(the output's last line has no newline):\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<std::string> program = {AVLTREE_STAND_IN};
        program.insert(program.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult result = run_diff("insert 1\n\n", program);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_THAT(result.out, HasSubstr("after line 1:\n    insert 1\n"));
        EXPECT_THAT(result.out, HasSubstr(c.says));
    }
}

// A tree of more than four levels is drawn around where the trees part: the
// subtree two levels above it, four levels deep.
TEST(DiffProgramTest, DrawsALargeTreeAroundWhereTheyPart)
{
    ProgramResult result = run_faulty("equal_right", inserts(1, 31) + "insert 31\n");
    const std::string& report = result.out;
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(flowed(report),
                HasSubstr("Equal values placed on the other side, at root, right, right, right, "
                          "right, left: 31 here, nothing there."));
    size_t drawings = report.find("\nHere, ");
    ASSERT_NE(drawings, std::string::npos);
    EXPECT_EQ(report.substr(drawings),
              "\nHere, avltree's tree after line 32, its subtree at root, right, right, right, 4 levels of it:\n"
              "\t\t$\n\t29\n\t\t$\n30\n\t\t\t$\n\t\t31    <-- 31 here\n\t\t\t$\n\t31\n\t\t$\n"
              "\nThere, mytree's tree after line 32, its subtree at root, right, right, right, 4 levels of it:\n"
              "\t\t$\n\t29\n\t\t$\n30\n\t\t$    <-- nothing there\n\t31\n\t\t\t$\n\t\t31\n\t\t\t$\n"
              "\nCompared after every line.\n");
}

// Where the answers between listings differ, the report shows each
// program's first six lines of them and counts the rest.
TEST(DiffProgramTest, ShowsTheFirstLinesOfOtherOutputThatDiffers)
{
    std::string line, theirs;
    for (int i = 0; i < 8; ++i) {
        std::string number = std::to_string(i);
        line += 'w';
        line += number + std::string(1022 - number.size(), ' ');
        theirs += 'x';
        theirs += number + ": not a command.\n";
    }
    ProgramResult result = run_diff(line + "\n", {AVLTREE_STAND_IN, "exiting", "0", theirs + "$\n"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(
        result.out,
        HasSubstr("\n\nOutput that is not part of a listing differs:\n    avltree:\n        w0: not a command.\n"
                  "        w1: not a command.\n        w2: not a command.\n        w3: not a command.\n"
                  "        w4: not a command.\n        w5: not a command.\n        ... and 2 lines more\n"));
    EXPECT_THAT(result.out, HasSubstr(":\n        x0: not a command.\n"));
}

// A program that parts: the report says what differs, what it wrote at the
// end of its input, and how it ended when it ended badly, each a paragraph
// of its own.
TEST(DiffProgramTest, SaysWhatDiffersAndHowItEndedInParagraphs)
{
    struct Case {
        const char* name;
        std::string status;
        std::string output;
        std::string says;
        std::string script = "insert 1\n";
    };
    // One line of five inserts, each a piece of its own.
    std::string five;
    for (int value = 1; value <= 5; ++value) {
        std::string piece = "insert " + std::to_string(value);
        five += piece + std::string(1023 - piece.size(), ' ');
    }
    const Case cases[] = {
        {"a line avltree never writes", "3", "\t$\n1x\n",
         "(neither \"$\" nor a value):\n        1x\n\nThen PROGRAM exited with status 3.\n\nCompared after every "
         "line.\n"},
        {"a line deeper than the tree can be", "4", "\t$\n1\n\t\t$\n",
         "can make):\n        \t\t$\n\nThen PROGRAM exited with status 4.\n\nCompared after every line.\n"},
        {"another tree", "3", "\t$\n5\n\t$\n",
         "\t$\n5    <-- 5 there\n\t$\n\nThen PROGRAM exited with status 3.\n\nCompared after every line.\n"},
        {"another tree, and an answer at the end", "0", "\t$\n5\n\t$\nbye: not a command.\n",
         "\t$\n5    <-- 5 there\n\t$\n\nAt the end of the input, after the last listing:\n    avltree:\n"
         "        (nothing)\n    PROGRAM:\n        bye: not a command.\n\nCompared after every line.\n"},
        {"a line avltree never writes, at the end", "0", "\t$\n1\n\t$\n1x\n",
         "\nAt the end of the input, after the last listing: PROGRAM wrote a line that avltree never writes (neither a "
         "listing's line nor an answer that avltree gives):\n        1x\n\nCompared after every line.\n"},
        {"a line avltree never writes, after an answer", "0", "foo: not a command.\nzz\n",
         "gives):\n        zz\n    after these lines:\n        foo: not a command.\n\nCompared after every line.\n",
         "foo\n"},
        // Only where they part is marked in a tree that is in balance.
        {"another tree below the root", "0", "\t$\n1\n\t$\n\t$\n1\n\t\t$\n\t3\n\t\t$\n",
         "tree after line 2:\n\t$\n1\n\t\t$\n\t3    <-- 3 there\n\t\t$\n\nCompared after every line.\n",
         "insert 1\ninsert 2\n"},
        // They part at the left; the right is out of balance, and marked.
        {"out of balance elsewhere", "0",
         "\t\t$\n\t0\n\t\t$\n2\n\t\t$\n\t3\n\t\t\t$\n\t\t4\n\t\t\t\t$\n\t\t\t5\n\t\t\t\t$\n",
         "\nA value in another place, at root, left: 1 here, 0 there.\nOnly in ours: 1.\nOnly in theirs: 0.\n"
         "Their tree is out of balance at root, right (3): its subtrees are 0 and 2\n"
         "levels high, and in an AVL tree they differ by one level at most.\n\n"
         "Here, avltree's tree after line 1:\n\t\t$\n\t1    <-- 1 here\n\t\t$\n2\n\t\t\t$\n\t\t3\n\t\t\t$\n\t4\n"
         "\t\t\t$\n\t\t5\n\t\t\t$\n\nThere, PROGRAM's tree after line 1:\n\t\t$\n\t0    <-- 0 there\n\t\t$\n2\n"
         "\t\t$\n\t3    <-- out of balance\n\t\t\t$\n\t\t4\n\t\t\t\t$\n\t\t\t5\n\t\t\t\t$\n\n"
         "Compared after every line.\n",
         five + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_diff(c.script, {AVLTREE_STAND_IN, "exiting", c.status, c.output});
        std::string report = result.out;
        for (size_t at; (at = report.find(AVLTREE_STAND_IN)) != std::string::npos;)
            report.replace(at, std::string_view(AVLTREE_STAND_IN).size(), "PROGRAM");
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_THAT(report, HasSubstr("PROGRAM parts from avltree on "));
        EXPECT_THAT(report, testing::EndsWith(c.says));
    }
    // No value, and one value, not "1 values".
    // Ten values on one line, a piece each; the first eight named.
    std::string ten;
    for (int value = 1; value <= 10; ++value) {
        std::string piece = "insert " + std::to_string(value);
        ten += piece + std::string(1023 - piece.size(), ' ');
    }
    ProgramResult none = run_diff(ten + "\n", {AVLTREE_STAND_IN, "exiting", "0", "$\n"});
    EXPECT_THAT(none.out, HasSubstr("\nA subtree missing: their tree holds 0 values, ours 10. They part at root:"));
    EXPECT_THAT(none.out, HasSubstr("\nOnly in ours: 1, 2, 3, 4, 5, 6, 7, 8 and 2 more.\n"));
    ProgramResult one =
        run_diff("insert 1\ninsert 2\n", {AVLTREE_STAND_IN, "exiting", "0", "\t$\n1\n\t$\n\t$\n1\n\t$\n"});
    EXPECT_THAT(one.out, HasSubstr("\nA subtree missing: their tree holds 1 value, ours 2. They part at root, right:"));
}

// A name longer than a line of the report stands on a line of its own.
TEST(DiffProgramTest, WrapsTheReportAroundANameLongerThanALine)
{
    std::string program = faulty("equal_right");
    size_t name = program.find_last_of("/\\") + 1;
    std::string long_path = program.substr(0, name);
    for (int i = 0; i < 45; ++i)
        long_path += "./";
    long_path += program.substr(name);
    ProgramResult result = run_diff("insert 5\ninsert 5\n", {long_path});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(result.out, HasSubstr("\n" + long_path + "\nputs it on the other side."));
}

// A program whose answers do not follow its input: the same bytes, whatever
// lists it is given, part from avltree's in the run that lists after every
// line and not in the run after it.
TEST(DiffProgramTest, SaysWhenAProgramsAnswersChangeFromRunToRun)
{
    ProgramResult result =
        run_diff("insert 1\ninsert 2\ninsert 3\n",
                 {AVLTREE_STAND_IN, "exiting", "0",
                  "\t$\n1\n\t$\n\t$\n1\n\t\t$\n\t2\n\t\t$\n\t\t$\n\t0\n\t\t$\n2\n\t\t$\n\t3\n\t\t\t$\n\t\t4\n"
                  "\t\t\t\t$\n\t\t\t5\n\t\t\t\t$\n"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out,
              std::string(AVLTREE_STAND_IN) +
                  " parted from avltree in one run and not in the next, after line 3:\n    insert 3\n"
                  "Its answers are not the same from one run to the next.\nCompared after every line.\n");
    EXPECT_EQ(result.err, "");
}

// A listing that no list asked for, after a last line without a newline, is
// said as it is after one with a newline: there the line's output is the
// tail, which no list follows.
TEST(DiffProgramTest, SaysWhatAProgramWroteAfterALastLineWithoutANewline)
{
    for (const char* script : {"insert 1\n", "insert 1"}) {
        SCOPED_TRACE(script);
        ProgramResult result = run_diff(script, {AVLTREE_STAND_IN, "exiting", "0", "\t$\n1\n\t$\n\t$\n1\n\t$\n"});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_THAT(result.out, HasSubstr("wrote a line that avltree never writes (a listing that no list asked for)"));
    }
}

// A program that fails before it has answered a line: the line, the script's
// last line whole though it has no newline, and what it wrote for that line.
TEST(DiffProgramTest, SaysAtWhichLineAFailedProgramStopped)
{
    struct Case {
        const char* name;
        std::string script;
        std::string output;
        std::string report;  // after "avltree-diff: PROGRAM "
    };
    const Case cases[] = {
        {"at the first line", "insert 1\ninsert 2\n", "", "exited with status 3, after line 1:\n    insert 1\n"},
        {"at a last line without a newline", "insert 1", "", "exited with status 3, after line 1:\n    insert 1\n"},
        {"with an answer to the line", "foo\ninsert 1\n", "foo: not a command.\n",
         "exited with status 3, after line 1:\n    foo\nFor this line it wrote:\n        foo: not a command.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_diff(c.script, {AVLTREE_STAND_IN, "exiting", "3", c.output});
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "avltree-diff: " + std::string(AVLTREE_STAND_IN) + " " + c.report);
    }
}

// Where the programs agree, the report says on which lines it compared them:
// every line, or every line up to one and then the checkpoints after it,
// between which a difference can go unseen.
TEST(DiffProgramTest, SaysWhereItComparedWhenTheyAgree)
{
    // One line of 1,001 inserts, each a piece of its own.
    std::string thousand;
    for (int value = 1; value <= 1001; ++value) {
        std::string piece = "insert " + std::to_string(value);
        thousand += piece + std::string(1023 - piece.size(), ' ');
    }
    struct Case {
        const char* name;
        std::string script;
        std::string report;
    };
    const Case cases[] = {
        {"a short script", inserts(1, 6),
         "PROGRAM agrees with avltree on every line of SCRIPT (6 lines).\nCompared after every line.\n"},
        {"a long script", inserts(1, 3000),
         "PROGRAM agrees with avltree on SCRIPT after every line up to 1,000, then at 9 checkpoints (3,000 lines); "
         "what a line changes and a later line undoes between two checkpoints is not seen.\n"
         "Compared after every line while avltree's tree held at most 1,000 values, and at checkpoints beyond: the "
         "first run listed the trees after 1,009 of the 3,000 lines.\n"},
        {"a large tree from the first line", thousand + "\n" + inserts(2000, 2009),
         "PROGRAM agrees with avltree on SCRIPT at 1 checkpoint (11 lines); what a line changes and a later line "
         "undoes between two checkpoints is not seen.\n"
         "Compared after every line while avltree's tree held at most 1,000 values, and at checkpoints beyond: the "
         "first run listed the trees after 1 of the 11 lines.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFile file("diff-script.txt", c.script);
        ProgramResult result = run_program({AVLTREE_DIFF_PROGRAM, file.path, "--", AVLTREE_PROGRAM}, "");
        std::string report = result.out;
        for (auto [name, shown] :
             {std::pair{file.path, "SCRIPT"}, std::pair{std::string(AVLTREE_PROGRAM), "PROGRAM"}}) {
            for (size_t at; (at = report.find(name)) != std::string::npos;)
                report.replace(at, name.size(), shown);
        }
        EXPECT_EQ(flowed(report), flowed(c.report));
        EXPECT_EQ(result.exit_status, 0);
    }
}

// What a program writes on standard error is kept for the report, but is no
// answer: it does not keep a program that has stopped answering from being
// ended.
TEST(DiffProgramTest, StandardErrorIsNoAnswer)
{
    struct Case {
        const char* name;
        std::string script;
        std::string answers;
        std::string says;
    };
    const Case cases[] = {
        {"a program that never reads", inserts(1, 6), "",
         "stopped answering, and was ended, after one of lines 1 to 6, which its pipe took;"},
        {"a program that answers every line, and does not end", "insert 1\n", "\t$\n1\n\t$\n",
         "stopped answering, and was ended, at the end of its input, after line 1:\n    insert 1\n"
         "It answered every line as avltree does.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = run_diff(c.script, {AVLTREE_STAND_IN, "ticking", c.answers}, {"--timeout", "0.5"});
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_THAT(result.err, HasSubstr(c.says));
        EXPECT_THAT(result.err, HasSubstr("On standard error it wrote:\n        tick"));
    }
}

// A program that fails: the report shows what it wrote on standard error,
// or the last 2,048 bytes of it.
TEST(DiffProgramTest, ShowsTheEndOfWhatAFailedProgramWroteOnStandardError)
{
    struct Case {
        int from;
        int to;
        const char* heading;
    };
    const Case cases[] = {
        {1, 1, "On standard error it wrote:\n"},
        {1, 400, "On standard error it wrote:\n"},
        {5, 705, "On standard error it wrote (the end of it):\n"},
        {1, 20000, "On standard error it wrote (the end of it):\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string written;
        for (int n = c.from; n <= c.to; ++n)
            written += std::to_string(n) + "\n";
        std::string kept = written.substr(written.size() - std::min<size_t>(written.size(), 2048));
        std::string shown = c.heading;
        for (size_t at = 0; at < kept.size();) {
            size_t end = kept.find('\n', at);
            shown += "        " + kept.substr(at, end - at) + "\n";
            at = end + 1;
        }
        ProgramResult result = run_diff(
            "insert 1\n", {AVLTREE_STAND_IN, "complaining", std::to_string(c.from), std::to_string(c.to), "3"});
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_THAT(result.err, HasSubstr(" exited with status 3, after line 1:\n    insert 1\n"));
        EXPECT_THAT(result.err, testing::EndsWith(shown));
    }
}

// A program that reads its input in small pieces, and answers each line as
// it reads it: the answers, three times the input here, fill their pipe
// while the input is still being written, and neither side waits for the
// other; nor for what it writes on standard error all the while.
TEST(DiffProgramTest, WritesTheInputWithoutWaitingForTheProgram)
{
    std::string script;
    for (int i = 0; i < 30000; ++i)
        script += "x\n";
    for (const std::vector<std::string>& program :
         {std::vector<std::string>{AVLTREE_STAND_IN, "parrot"}, {AVLTREE_STAND_IN, "parrot", "loud"}}) {
        SCOPED_TRACE(program.back());
        ProgramResult result = run_diff(script, program, {"--timeout", "2"});
        EXPECT_EQ(result.err, "");
        EXPECT_THAT(result.out, HasSubstr(" agrees with avltree on every line of "));
        EXPECT_EQ(result.exit_status, 0);
    }
}

// A program is not ended while it answers on standard output, or takes its
// input.
TEST(DiffProgramTest, AnswersAndInputTakenShowThatAProgramGoesOn)
{
    std::string listings;
    for (int i = 0; i < 20; ++i)
        listings += "$\n";
    ProgramResult slow =
        run_diff(std::string(20, '\n'), {AVLTREE_STAND_IN, "trickling", listings}, {"--timeout", "0.5"});
    EXPECT_THAT(slow.out, HasSubstr(" agrees with avltree on every line of "));
    EXPECT_EQ(slow.exit_status, 0);
    // The blank lines' listings are about 500 KB of input, which the
    // program takes for some seconds.
    ProgramResult dawdling = run_diff(std::string(83000, '\n'), {AVLTREE_STAND_IN, "dawdling"}, {"--timeout", "2"});
    EXPECT_THAT(dawdling.err, HasSubstr(" ended before it had answered every line, "));
    EXPECT_EQ(dawdling.exit_status, 2);
}

// A program that stops answering is not run again to find the line: each run
// that reached it would wait the whole time limit once more.
TEST(DiffProgramTest, RunsAProgramThatStopsAnsweringOnce)
{
    struct Case {
        const char* name;
        std::string script;
        std::string says;
    };
    const Case cases[] = {
        {"listed after every line", inserts(1, 6), "after one of lines 1 to 6, which its pipe took;"},
        {"listed at checkpoints", inserts(1, 3000), "after one of lines 1 to 3,000, which its pipe took;"},
        // Writing on to it never waits for it.
        {"more than its pipe holds", inserts(1, 10000), "after one of lines 1 to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFile starts("diff-starts.txt", "");
        // Time enough for avltree, under valgrind on a busy machine too.
        ProgramResult result = run_diff(c.script, {AVLTREE_STAND_IN, "silent", starts.path}, {"--timeout", "2"});
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_THAT(result.err, HasSubstr(" stopped answering, and was ended, " + c.says));
        EXPECT_EQ(starts.contents(), "s");
    }
}

// 100,000 distinct values inserted, and at line 60,001 the value of line 1
// once more: the trees are listed at checkpoints, and the line is found by
// bisection.
TEST(DiffProgramTest, FindsALongScriptsLineListingAfterEveryLineWhereTheyPart)
{
    std::string script;
    for (int i = 0; i < 100000; ++i)
        script += "insert " + std::to_string(i == 60000 ? 0 : i * 7919 % 1000003) + "\n";
    ProgramResult result = run_diff(script, {faulty("equal_right")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(result.out, HasSubstr(", after line 60,001:\n    insert 0\n\nEqual values placed on the other side"));
    EXPECT_THAT(flowed(result.out),
                HasSubstr("Listed after every line up to 1,000, then at 35 checkpoints; then, where they parted, at "
                          "checkpoints again in 2 runs, and after every line from line 59,986 to line 60,003; what "
                          "a line changes and a later line undoes between two checkpoints is not seen."));
}

// Between two checkpoints, a difference that a later line undoes, and one
// that stays: the line found is the first after which the trees differ.
TEST(DiffProgramTest, FindsTheFirstDifferenceBetweenCheckpointsThoughALaterLineUndoesIt)
{
    // A full tree, whose leaf 1 takes an equal value on the other side for
    // one line; then blank lines, and an equal value for good.
    std::string script = inserts(1, 4095) + "insert 1\ndelete 1\n" + std::string(60, '\n') + "insert 4095\n";
    ProgramResult result = run_diff(script, {faulty("equal_right")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(result.out, HasSubstr(", after line 4,096:\n    insert 1\n\nEqual values placed on the other side"));
    EXPECT_THAT(flowed(result.out), HasSubstr(" and after every line from line 4,095 to line 4,096; "));
}

TEST(DiffProgramTest, DrawsBothTreesAsOneGraph)
{
    // The file starts out empty, so whatever is read back below was written by the run.
    ScratchFile picture("diff-picture.dot", "");
    ProgramResult result = run_diff(inserts(1, 8), {faulty("forgotten_height")}, {"--dot", picture.path});
    EXPECT_EQ(result.exit_status, 1);
    std::string dot = read_file(picture.path);
    EXPECT_THAT(dot, HasSubstr("digraph parting {"));
    EXPECT_THAT(
        dot, HasSubstr("t0_caption [shape=plaintext, style=\"\", fixedsize=false, width=0, label=\"avltree, here\""));
    // The roots, 4 and 2, differ, and are where the trees part.
    EXPECT_THAT(dot, HasSubstr("t0_n3 [label=<4<BR/>"));
    // t0 is avltree's tree and t1 the other. The number after n is the value's place in order,
    // counted from 0: 4 follows 1, 2 and 3 and is n3, while 2 follows 1 and is n1.
    EXPECT_THAT(dot, HasSubstr("t1_n1 [label=<2<BR/>"));
    EXPECT_THAT(dot, HasSubstr("color=\"#d93025\", penwidth=2.5, peripheries=2"));
    // Programs that agree give no picture.
    ScratchFile none("diff-none.dot", "untouched");
    // The text put there beforehand shows that the file is not even emptied when the programs
    // agree.
    EXPECT_EQ(run_diff(inserts(1, 8), {AVLTREE_PROGRAM}, {"--dot", none.path}).exit_status, 0);
    EXPECT_EQ(read_file(none.path), "untouched");
}

// An avltree-diff whose avltree beside it is no program names the path it
// tried.
TEST(DiffProgramTest, NamesTheAvltreeItCannotStart)
{
    // Under valgrind, posix_spawn is a fork whose child tells a failed exec
    // by its exit alone.
    if (getenv("AVLTREE_TEST_WRAPPER") != nullptr)
        GTEST_SKIP() << "a failed start is not told apart under a wrapper";
    namespace fs = std::filesystem;
    const fs::path folder = scratch_path("diff-beside");
    fs::remove_all(folder);
    fs::create_directory(folder);
    const fs::path diff = folder / ("avltree-diff" AVLTREE_EXECUTABLE_SUFFIX);
    const fs::path here = folder / ("avltree" AVLTREE_EXECUTABLE_SUFFIX);
    fs::copy_file(AVLTREE_DIFF_PROGRAM, diff);
    std::ofstream(here) << "no program\n";
    ScratchFile script("diff-script.txt", "insert 1\n");
    ProgramResult result = run_program({diff.string(), script.path, "--", AVLTREE_PROGRAM}, "");
    EXPECT_THAT(result.err, HasSubstr("avltree-diff: cannot start avltree at " + here.string() + ": "));
    EXPECT_EQ(result.exit_status, 2);
    fs::remove_all(folder);
}

TEST(DiffProgramTest, RefusesWhatItCannotRun)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
        std::string input = {};  // on standard input
    };
    const std::string no_file = scratch_path("diff-no-such-file");
    const std::string odd_file = no_file + "\nand\tmore";
    constexpr size_t longest_script = 32 << 20;
    const Case cases[] = {
        {"nothing", {}, "avltree-diff: no SCRIPT; try avltree-diff --help\n"},
        {"no program", {"script"}, "avltree-diff: no PROGRAM: give it after --; try avltree-diff --help\n"},
        {"two scripts",
         {"a", "b", "--", "x"},
         "avltree-diff: one SCRIPT only, then -- and the PROGRAM; try "
         "avltree-diff --help\n"},
        {"an unknown option",
         {"--fast", "a", "--", "x"},
         "avltree-diff: unknown option --fast; try avltree-diff "
         "--help\n"},
        {"a timeout of 0",
         {"--timeout", "0", "a", "--", "x"},
         "avltree-diff: --timeout needs a number of seconds "
         "above 0, not 0; try avltree-diff --help\n"},
        {"no timeout", {"a", "--timeout"}, "avltree-diff: --timeout needs SECONDS; try avltree-diff --help\n"},
        {"a script that is not there", {no_file, "--", AVLTREE_PROGRAM}, "avltree-diff: " + no_file + ": "},
        // A name shows on one line, as avltree-dot shows it.
        {"a script whose name holds a newline and a tab",
         {odd_file, "--", AVLTREE_PROGRAM},
         "avltree-diff: " + no_file + "\\nand\\tmore: "},
        {"a program that is not there",
         {AVLTREE_SOURCE_DIR "/examples/session.txt", "--", no_file},
         "avltree-diff: cannot start " + no_file + ": "},
        {"a script longer than 32 MiB",
         {"-", "--", AVLTREE_PROGRAM},
         "avltree-diff: standard input: longer than 32 MiB (33,554,432 bytes), the most a script may hold\n",
         std::string(longest_script + 1, ' ')},
    };
    // Under valgrind, posix_spawn is a fork whose child tells a failed exec
    // by its exit alone, and valgrind's leak check of that child changes it.
    const bool wrapped = getenv("AVLTREE_TEST_WRAPPER") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (wrapped && std::string_view(c.name) == "a program that is not there")
            continue;
        std::vector<std::string> command = {AVLTREE_DIFF_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult result = run_program(command, c.input);
        EXPECT_EQ(result.out, "");
        EXPECT_THAT(result.err, HasSubstr(c.err));
        EXPECT_EQ(result.exit_status, 2);
    }
    // A script of 32 MiB is run: one line of blanks, which is no command.
    ProgramResult longest =
        run_program({AVLTREE_DIFF_PROGRAM, "-", "--", AVLTREE_PROGRAM}, std::string(longest_script, ' '));
    EXPECT_EQ(longest.err, "");
    EXPECT_THAT(longest.out, HasSubstr(" agrees with avltree on every line of standard input (1 line).\n"));
    EXPECT_EQ(longest.exit_status, 0);
    ProgramResult help = run_program({AVLTREE_DIFF_PROGRAM, "--help"}, "");
    EXPECT_THAT(help.out, HasSubstr("Usage: avltree-diff [OPTION]... SCRIPT -- PROGRAM [ARGUMENT]...\n"));
    EXPECT_EQ(help.exit_status, 0);
    ProgramResult version = run_program({AVLTREE_DIFF_PROGRAM, "--version"}, "");
    EXPECT_EQ(version.out, "avltree-diff " AVLTREE_VERSION "\n");
    EXPECT_EQ(version.exit_status, 0);
}

}  // namespace
