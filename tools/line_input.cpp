/*
 * Splits a file into lines while holding only a bounded part of each. next() takes bytes from the
 * chunk that fill() loads, counts the leading tabs and keeps the start of what follows. A line may
 * span several chunks, so its state carries over between them.
 */
#include "line_input.h"

#include <algorithm>
#include <cstring>

#include "listing_reader.h"

namespace {

constexpr size_t chunk_size = 1 << 16;
// The one extra byte lets the reader's length check still see that a cut line was too long.
constexpr size_t kept_rest = ListingReader::longest_line + 1;

}  // namespace

LineInput::LineInput(FILE* file) : file_(file), chunk_(chunk_size)
{
}

bool LineInput::fill()
{
    if (at_end_)
        return false;
    // fread gives a whole chunk unless the file ends or fails first.
    size_ = fread(chunk_.data(), 1, chunk_.size(), file_);
    at_ = 0;
    at_end_ = size_ < chunk_.size();
    return size_ > 0;
}

LineInput::Result LineInput::next()
{
    tabs_ = 0;
    rest_.clear();
    bool begun = false;  // any byte of this line read
    bool in_tabs = true;
    for (;;) {
        if (at_ == size_ && !fill()) {
            if (ferror(file_))
                return Result::read_error;
            return begun ? Result::line : Result::end;
        }
        if (!started_) {
            started_ = true;
            auto byte = [&](size_t i) { return i < size_ ? static_cast<unsigned char>(chunk_[i]) : -1; };
            bool bom16 = (byte(0) == 0xff && byte(1) == 0xfe) || (byte(0) == 0xfe && byte(1) == 0xff);
            // A second byte must exist: byte() gives -1 past the end, so a file of one NUL would
            // otherwise count as UTF-16.
            if (bom16 || (size_ >= 2 && (byte(0) == 0) != (byte(1) == 0)))
                return Result::utf16;
            if (byte(0) == 0xef && byte(1) == 0xbb && byte(2) == 0xbf)
                at_ = 3;
            continue;
        }
        begun = true;
        const char* start = chunk_.data() + at_;
        const char* end = chunk_.data() + size_;
        const auto* newline = static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
        const char* stop = newline != nullptr ? newline : end;
        if (in_tabs) {
            const char* text = std::find_if(start, stop, [](char c) { return c != '\t'; });
            tabs_ += static_cast<uint64_t>(text - start);
            // Stays true while the line is all tabs so far, so tabs split across two chunks are
            // counted together.
            in_tabs = text == stop;
            start = text;
        }
        // Can't go below zero, since rest_ never grows past kept_rest; further bytes are scanned
        // for the newline but dropped.
        size_t room = kept_rest - rest_.size();
        rest_.append(start, std::min(room, static_cast<size_t>(stop - start)));
        at_ = static_cast<size_t>(stop - chunk_.data());
        if (newline != nullptr) {
            ++at_;
            return Result::line;
        }
    }
}
