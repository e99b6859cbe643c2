// A program that drives avltree over two pipes sends a command and reads its
// answer before it sends the next: the answers must not wait in a buffer
// while the program waits for input.
#include <gtest/gtest.h>

#include <string>

#include "program_session.h"

namespace {

TEST(SessionTest, EachAnswerArrivesBeforeTheNextCommand)
{
    ProgramSession session({AVLTREE_PROGRAM});
    const std::pair<std::string, std::string> exchanges[] = {
        {"insert 1\nlist\n", "\t$\n1\n\t$\n"},
        {"lsit\n", "lsit: not a command.\n"},
        // Commands without answers change nothing that is sent.
        {"insert 2\ndelete 2\n\ndelete 1\nlist\n", "$\n"},
        // The start of the next command, held back by the writer until the
        // answers before it have come, is no reason to hold them back.
        {"insert 3\nlist\nins", "\t$\n3\n\t$\n"},
        {"ert 4\nlist\n", "\t$\n3\n\t\t$\n\t4\n\t\t$\n"},
    };
    for (const auto& [commands, answer] : exchanges) {
        SCOPED_TRACE(commands);
        session.send(commands);
        std::string got;
        EXPECT_TRUE(session.read_until(answer, &got)) << "read so far: " << testing::PrintToString(got);
        EXPECT_EQ(got, answer);
    }
    std::string rest;
    EXPECT_EQ(session.finish(&rest), 0);
    EXPECT_EQ(rest, "");
}

TEST(SessionTest, AnswersArriveBeforeTheRestOfALineAcrossTheInputBuffersEdge)
{
    // One write: commands, blank lines and a list up to 96 bytes short of the
    // program's 64 KiB input buffer, then a word whose newline has not come.
    // The buffer ends inside the word, and the pipe holds the word's rest.
    ProgramSession session({AVLTREE_PROGRAM});
    const std::string head = "insert 2\ninsert 1\ninsert 3\ndelete 9\n";
    const std::string word(196, 'w');
    session.send(head + std::string((1 << 16) - 96 - head.size() - 5, '\n') + "list\n" + word);
    const std::string listing = "\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n";
    std::string got;
    EXPECT_TRUE(session.read_until(listing, &got)) << "read so far: " << testing::PrintToString(got);
    EXPECT_EQ(got, listing);
    session.send("\n");
    std::string rest;
    EXPECT_EQ(session.finish(&rest), 0);
    EXPECT_EQ(rest, word + ": not a command.\n");
}

}  // namespace
