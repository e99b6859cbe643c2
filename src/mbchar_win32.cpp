#include <mbctype.h>

#include "mbchar.h"

int multibyte_char_length_at(const char* s)
{
    // A lead byte joins only a byte that can trail it. Before the terminator,
    // a newline, a blank or another control byte it stands alone, so that a
    // stray lead byte never swallows the end of a line or of a word.
    auto lead = static_cast<unsigned char>(s[0]);
    auto trail = static_cast<unsigned char>(s[1]);
    // Wine's code page 949 counts DEL as a trail byte, which Windows' does not.
    return _ismbblead(lead) && _ismbbtrail(trail) && trail != 0x7f ? 2 : 1;
}
