// mbchar: stepping through text by whole characters of the multibyte encoding
// the program runs with. On POSIX systems that is the current locale's; the
// program never sets a locale, so it runs in "C", where every byte is a
// character. On Windows it is the C runtime's multibyte code page, the
// system's ANSI code page as the program starts: in a double-byte code page a
// lead byte and the trail byte after it are one character. Either way a
// control byte (a newline, a tab) is always a character of its own.
#pragma once

/// Length in bytes of a character that does not start with an ASCII byte.
int multibyte_char_length_at(const char* s);

/// Length in bytes of the character that starts at s: 0 at the terminator,
/// 1 for a byte that starts no valid, complete character. Never reaches past
/// the terminator.
inline int char_length_at(const char* s)
{
    // Every multibyte encoding the program can meet is ASCII-compatible: a
    // character that starts with a byte below 0x80 is that byte alone.
    if (static_cast<unsigned char>(*s) < 0x80)
        return *s != '\0';
    return multibyte_char_length_at(s);
}
