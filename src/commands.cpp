#include "commands.h"

#include <cctype>
#include <cstdint>

#include "mbchar.h"

namespace {

bool is_space(const char* c)
{
    // The ASCII blanks are the only ASCII bytes in any locale's space class,
    // so only other bytes need the locale's table.
    auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x80)
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    return isspace(byte) != 0;
}

char* skip_spaces(char* p)
{
    while (*p != '\0' && is_space(p))
        p += char_length_at(p);
    return p;
}

char* skip_word(char* p)
{
    for (;;) {
        // Printable ASCII, the bulk of every word, is a character of its own
        // and never a space.
        while (static_cast<unsigned char>(*p) > ' ' && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        if (*p == '\0' || is_space(p))
            return p;
        p += char_length_at(p);
    }
}

}  // namespace

void split_command_line(CommandWords* words, char* line)
{
    char* p = skip_spaces(line);
    words->command = p;
    p = skip_word(p);
    if (*p != '\0') {
        int space_length = char_length_at(p);
        *p = '\0';
        p += space_length;
    }
    p = skip_spaces(p);
    words->argument = p;
    *skip_word(p) = '\0';
}

int32_t parse_argument(const char* text)
{
    while (is_space(text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // The magnitude stops growing once it is past every int32_t magnitude,
    // so it cannot overflow; the digits after that change nothing.
    constexpr uint64_t limit = uint64_t{INT32_MAX} + 1;
    uint64_t magnitude = 0;
    for (unsigned digit; (digit = static_cast<unsigned char>(*text) - unsigned{'0'}) < 10 && magnitude <= limit; ++text)
        magnitude = magnitude * 10 + digit;
    if (negative)
        return magnitude >= limit ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude >= limit ? INT32_MAX : static_cast<int32_t>(magnitude);
}
