#include "line_input.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "listing_reader.h"

namespace {

constexpr size_t chunk_size = 1 << 16;
constexpr size_t kept_rest = ListingReader::longest_line + 1;
constexpr std::string_view utf8_mark = "\xef\xbb\xbf";

// Whether a file whose first chunk is start is UTF-16 text. Every ASCII
// character has a NUL byte there, and avltree writes none.
bool begins_as_utf16(std::string_view start)
{
    if (start.starts_with("\xff\xfe") || start.starts_with("\xfe\xff"))
        return start.find('\0', 2) != std::string_view::npos;
    return start.size() >= 2 && (start[0] == '\0') != (start[1] == '\0');
}

// The length of the UTF-8 mark that a file whose first chunk is start begins
// with: 0 when there is none, or when its bytes begin the program's answer
// to a word that begins with them. An answer is shorter than a chunk, so a
// first line that the chunk does not hold whole is none.
size_t utf8_mark_length(std::string_view start)
{
    if (!start.starts_with(utf8_mark))
        return 0;
    return ListingReader::is_answer_line(start.substr(0, start.find('\n'))) ? 0 : utf8_mark.size();
}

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
            std::string_view start(chunk_.data(), size_);
            if (begins_as_utf16(start))
                return Result::utf16;
            at_ = utf8_mark_length(start);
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
            in_tabs = text == stop;
            start = text;
        }
        size_t room = kept_rest - rest_.size();
        rest_.append(start, std::min(room, static_cast<size_t>(stop - start)));
        at_ = static_cast<size_t>(stop - chunk_.data());
        if (newline != nullptr) {
            ++at_;
            return Result::line;
        }
    }
}
