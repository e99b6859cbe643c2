// mbchar: stepping through text by whole characters of the current locale's
// multibyte encoding. The program never sets a locale, so it runs in "C",
// where every byte is a character.
#pragma once

/// Length in bytes of the character that starts at s: 0 at the terminator,
/// 1 for a byte that starts no valid, complete character. Never reaches past
/// the terminator.
int char_length_at(const char* s);
