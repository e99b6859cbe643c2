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

}  // namespace
