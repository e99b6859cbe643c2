// Reading standard input a line at a time: exactly as fgets reads it,
// whichever way the line comes, from the stream's buffer or through fgets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input_platform.h"
#include "run_program.h"

namespace {

using namespace std::string_literals;

// Every piece a read gives, reading path as standard input through a buffer
// of buffer_size bytes, with read as the reader.
std::vector<std::string> pieces_of(const std::string& path, size_t buffer_size, char* (*read)(char*, int))
{
    int own_input = dup(0);
    EXPECT_GE(own_input, 0);
    EXPECT_NE(freopen(path.c_str(), "rb", stdin), nullptr);
    std::vector<char> stream_buffer(buffer_size);
    setvbuf(stdin, stream_buffer.data(), _IOFBF, buffer_size);
    std::vector<std::string> pieces;
    char line[1024];
    // The whole of the line buffer after each read, filled with one byte
    // before it: a reader must write the same bytes, and no others.
    for (memset(line, 0x5a, sizeof line); read(line, sizeof line) != nullptr; memset(line, 0x5a, sizeof line))
        pieces.emplace_back(line, sizeof line);
    EXPECT_FALSE(ferror(stdin));
    // The process's own standard input again, for the tests after this one.
    dup2(own_input, 0);
    close(own_input);
    clearerr(stdin);
    setvbuf(stdin, nullptr, _IOFBF, BUFSIZ);
    return pieces;
}

char* read_with_fgets(char* buffer, int size)
{
    return fgets(buffer, size, stdin);
}

TEST(InputTest, ReadsLinesAsFgetsDoes)
{
    // Lines of every length around the 1023-byte piece, with NUL bytes, CRs
    // and a last line without a newline, through buffers that end in the
    // middle of lines and on their ends.
    std::mt19937 random(7);
    std::string text;
    for (size_t length : {0, 1, 2, 1021, 1022, 1023, 1024, 1025, 2046, 2047, 3000})
        text += std::string(length, 'a') + "\n";
    for (int i = 0; i < 2000; ++i) {
        std::string line(random() % 80, 'x');
        for (char& c : line)
            c = "ab \t\r\0\xe9"[random() % 7];
        text += line + "\n";
    }
    text += "insert 1\0 2\nlast line"s;
    std::string path = scratch_path("input.txt");
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    for (size_t buffer_size : {1, 7, 64, 1023, 1024, 1025, 65536}) {
        SCOPED_TRACE(buffer_size);
        std::vector<std::string> by_fgets = pieces_of(path, buffer_size, read_with_fgets);
        std::vector<std::string> by_line = pieces_of(path, buffer_size, read_stream_line);
        ASSERT_EQ(by_line.size(), by_fgets.size());
        for (size_t i = 0; i < by_fgets.size(); ++i)
            ASSERT_TRUE(by_line[i] == by_fgets[i]) << "piece " << i;
    }
    remove(path.c_str());
}

}  // namespace
