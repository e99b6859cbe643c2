#include "names.h"

#include <cstdlib>
#include <cstring>

#include "check.h"
#include "errors.h"
#include "util.h"

namespace {
constexpr char check_module[] = "names";
}

void init_name(Name* name)
{
    name->released = 0;
    name->fixed_buffer[0] = '\0';
    name->dyn_buffer = nullptr;
    name->length = 0;
    name->capacity = sizeof name->fixed_buffer;
}

void release_name(Name* name)
{
    if (name == nullptr || name->released)
        return;
    if (name->dyn_buffer != nullptr)
        free(name->dyn_buffer);
    name->released = 1;
}

void reset_name(Name* name)
{
    release_name(name);
    init_name(name);
}

char* get_buffer_of_name(Name* name)
{
    return name->dyn_buffer != nullptr ? name->dyn_buffer : name->fixed_buffer;
}

bool expand_name(Name* name, int new_length)
{
    if (new_length + 1 <= name->capacity)
        return true;
    // Room for the text, its terminator and 40 bytes to spare.
    int new_capacity = ceil_pow2(new_length + 41);
    auto* storage = static_cast<char*>(realloc(name->dyn_buffer, static_cast<size_t>(new_capacity)));
    if (storage == nullptr) {
        add_error_message("Failed to malloc in expand_name.\n");
        return false;
    }
    if (name->dyn_buffer == nullptr)
        memcpy(storage, name->fixed_buffer, static_cast<size_t>(name->length) + 1);
    name->dyn_buffer = storage;
    name->capacity = new_capacity;
    return true;
}

namespace {

// Appends count bytes from begin, of which the first copied are the text
// and the rest terminators, and the closing terminator.
bool append_bytes_to_name(Name* name, const char* begin, size_t count, size_t copied)
{
    int new_length = name->length + static_cast<int>(count);
    if (!expand_name(name, new_length))
        return false;
    char* dest = get_buffer_of_name(name) + name->length;
    memcpy(dest, begin, copied);
    memset(dest + copied, '\0', count - copied + 1);
    name->length = new_length;
    return true;
}

}  // namespace

bool append_range_to_name(Name* name, const char* begin, const char* end)
{
    CHECK(begin <= end);
    // strncpy's rule: a terminator inside the range ends the copy, and the
    // rest of the range, and the byte after it, are filled with terminators.
    auto count = static_cast<size_t>(end - begin);
    const void* terminator = memchr(begin, '\0', count);
    size_t copied = terminator != nullptr ? static_cast<size_t>(static_cast<const char*>(terminator) - begin) : count;
    return append_bytes_to_name(name, begin, count, copied);
}

bool append_string_to_name(Name* name, const char* content)
{
    // clang-format off
    CHECK(!(get_buffer_of_name(name) <= content && content < get_buffer_of_name(name) + name->length));
    // clang-format on
    // The range up to the terminator holds no terminator to look for.
    size_t length = strlen(content);
    return append_bytes_to_name(name, content, length, length);
}

bool append_name_to_name(Name* dest, Name* src)
{
    CHECK(dest != src);
    return append_range_to_name(dest, get_buffer_of_name(src), get_buffer_of_name(src) + src->length);
}

bool append_subname_to_name(Name* dest, Name* src, int begin, int end)
{
    CHECK(dest != src);
    CHECK(begin <= end && begin >= 0 && end <= src->length);
    return append_range_to_name(dest, get_buffer_of_name(src) + begin, get_buffer_of_name(src) + end);
}

void truncate_name(Name* dest, int new_len)
{
    CHECK(0 <= new_len && new_len <= dest->length);
    get_buffer_of_name(dest)[new_len] = '\0';
    dest->length = new_len;
}
