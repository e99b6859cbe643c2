#include "mbchar.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

int multibyte_char_length_at(const char* s)
{
    size_t max_len = MB_CUR_MAX;
    if (max_len == 1)
        return 1;
    // Bounding the look-ahead by the text's own length keeps mbrlen from
    // reading a truncated sequence past the terminator.
    mbstate_t state{};
    size_t len = mbrlen(s, strnlen(s, max_len), &state);
    // (size_t)-1 invalid, (size_t)-2 incomplete: both count as one byte.
    return len <= max_len ? static_cast<int>(len) : 1;
}
