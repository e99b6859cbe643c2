// line_input: the lines of a file, read in chunks, in memory that never grows
// with a line: each line comes as the number of tabs it begins with and at
// most ListingReader::longest_line + 1 bytes of the rest, which is as much as
// the listing reader needs to tell any line avltree writes from any other.
//
// The file is read as it is, byte for byte: the caller opens it in binary
// mode, and CRs are left for the reader. A UTF-8 byte-order mark at its start
// is skipped, unless the line it begins is the program's answer to a word
// that begins with those bytes. UTF-16 text, which avltree never writes, is
// refused: a file whose first two bytes hold exactly one NUL, or that begins
// with a UTF-16 byte-order mark and holds a NUL within its first 64 KiB.
// avltree writes no NUL at all, so even its answer to a word that begins
// with the bytes of a UTF-16 mark is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class LineInput {
public:
    enum class Result { line, end, read_error, utf16 };

    explicit LineInput(FILE* file);

    /// Reads the next line: Result::line, with tabs() and rest() set, until
    /// the end of the file. A last line without a newline is a line too.
    /// Result::read_error leaves errno as the failed read set it.
    Result next();

    uint64_t tabs() const { return tabs_; }
    /// The line after its tabs, without its "\n", cut to
    /// ListingReader::longest_line + 1 bytes.
    std::string_view rest() const { return rest_; }

private:
    bool fill();

    FILE* file_;
    std::vector<char> chunk_;
    size_t at_ = 0;
    size_t size_ = 0;
    bool started_ = false;
    bool at_end_ = false;
    uint64_t tabs_ = 0;
    std::string rest_;
};
