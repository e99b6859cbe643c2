// names: growable, always terminated character strings.
//
// A Name keeps up to 39 characters in its own fixed_buffer and moves to heap
// storage, sized in powers of two, once its text outgrows that. While it is
// initialised and not released, the storage in use is dyn_buffer when that is
// not null, else fixed_buffer; it holds length characters and a terminator at
// index length; length + 1 <= capacity. Storage never shrinks: only
// reset_name goes back to the inline buffer. Every initialised Name is
// released once.
#pragma once

#include <cstdint>

struct Name {
    char fixed_buffer[40];
    char* dyn_buffer;
    int32_t length;
    int32_t capacity;  // bytes of the storage in use
    uint8_t released;
};

void init_name(Name* name);

/// Frees the heap storage; does nothing for null or an already released Name.
/// The Name must be initialised again before further use.
void release_name(Name* name);

/// Empty and inline again, with no heap storage.
void reset_name(Name* name);

/// The storage in use, terminated.
char* get_buffer_of_name(Name* name);

/// Makes room for new_length characters and the terminator. False, with a
/// message recorded, when growing fails; the Name keeps its text and storage.
bool expand_name(Name* name, int new_length);

/// The append operations add text with strncpy semantics (a terminator inside
/// the range ends the copy and the rest is filled with terminators). Each
/// returns false, leaving dest unchanged, when growing fails.

/// content must not point into the Name's own text.
bool append_string_to_name(Name* name, const char* content);

// These complete the module's offer; no part of the program calls them, only
// their tests.

/// Appends the characters from begin up to, not including, end.
bool append_range_to_name(Name* name, const char* begin, const char* end);
bool append_name_to_name(Name* dest, Name* src);
/// Appends the characters of src at indices begin up to, not including, end.
bool append_subname_to_name(Name* dest, Name* src, int begin, int end);

/// Shortens the text to new_len characters; the storage is kept.
void truncate_name(Name* dest, int new_len);
