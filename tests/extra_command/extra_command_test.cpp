// The program with "frob" added to its table (see CMakeLists.txt here): the
// shell runs the new command, the web page's line reading names its row and
// rule and lists its word, avltree-diff foresees what it does and reads
// what it makes, and the words beside it are read as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diff_script.h"
#include "line_reading.h"
#include "listing_reader.h"
#include "program_answers.h"
#include "shell.h"

namespace {

std::vector<int> values_in_order(const TreeNode* node)
{
    if (node == nullptr)
        return {};
    std::vector<int> values = values_in_order(node->lchild);
    values.push_back(node->value);
    std::vector<int> right = values_in_order(node->rchild);
    values.insert(values.end(), right.begin(), right.end());
    return values;
}

const CommandLineReading& reading_of(const char* line)
{
    strcpy(command_line_text(), line);
    return *read_command_line(static_cast<int32_t>(strlen(line)));
}

TEST(ExtraCommandTest, TheShellAndThePagesLineReadingAgreeOnANewWord)
{
    ASSERT_EQ(command_table_size(), 4);
    EXPECT_STREQ(command_table_word(command_frob), "frob");
    EXPECT_EQ(command_table_rule(command_frob), static_cast<int32_t>(ArgumentRule::number));
    const struct {
        const char* line;
        int row;
        ArgumentRule rule;
        std::vector<int> tree;  // after the line, from a tree holding 1
    } cases[] = {
        {"frob 7", command_frob, ArgumentRule::number, {1, 7, 7}},
        {"frob", command_frob, ArgumentRule::number, {0, 0, 1}},
        {"insert 7", command_insert, ArgumentRule::number, {1, 7}},
        {"delete 1", command_delete, ArgumentRule::number, {}},
        {"list", command_list, ArgumentRule::none, {1}},
        {"frobs 7", -1, ArgumentRule::none, {1}},
        {"FROB 7", -1, ArgumentRule::none, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLineReading& reading = reading_of(c.line);
        EXPECT_EQ(reading.command_row, c.row);
        EXPECT_EQ(reading.argument_rule, c.rule);
        TreeNode header;
        init_tnode(&header);
        ASSERT_TRUE(insert_value_totree(&header, 1));
        EXPECT_TRUE(execute_command(&header, c.line));
        EXPECT_EQ(values_in_order(header.lchild), c.tree);
        destroy_avltree(&header);
    }
}

TEST(ExtraCommandTest, AvltreeDiffForeseesANewCommandAsTheShellRunsIt)
{
    const std::vector<std::string> lines = {"frob 7", "frob",    "  frob -3 x", "insert 7", "delete 7",
                                            "list",   "frobs 7", "FROB 7",      "frob 2"};
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    Script script(text);
    ASSERT_EQ(script.lines(), lines.size());
    TreeNode header;
    init_tnode(&header);
    for (size_t number = 1; number <= lines.size(); ++number) {
        SCOPED_TRACE(lines[number - 1]);
        ASSERT_TRUE(execute_command(&header, lines[number - 1].c_str()));
        EXPECT_EQ(script.foreseen_size(number), values_in_order(header.lchild).size());
        EXPECT_EQ(script.lists_through(number), number >= 6 ? 1u : 0u);
    }
    destroy_avltree(&header);
    // A word of the table is no answer to an unknown word.
    EXPECT_FALSE(ListingReader::is_answer_line("frob: not a command."));
    EXPECT_TRUE(ListingReader::is_answer_line("frobs: not a command."));
    // One frob makes a tree of two values, two levels deep, which a program
    // may list after the line.
    Script one("frob 2\n");
    ProgramAnswers answers(one, 1, {1});
    answers.take("\t\t$\n\t2\n\t\t$\n2\n\t$\n");
    answers.finish();
    EXPECT_FALSE(answers.broken()) << answers.broken_why();
    ASSERT_EQ(answers.segments().size(), 1u);
    EXPECT_EQ(answers.last_tree().nodes.size(), 2u);
}

}  // namespace
