/*
 * Messages gather in one static, zero-initialised string whose terminator alone marks its end, so
 * appending starts there and clearing writes one byte.
 */
#include "errors.h"

#include <cstring>

#include "output.h"
#include "output_format.h"

namespace {
char error_messages[longest_error_messages + 1];
}  // namespace

void add_error_message(const char* text)
{
    size_t used = strlen(error_messages);
    size_t len = strlen(text);
    // The 1 is the terminator: after 1000 characters, 23 more still fit and 24 are dropped.
    if (used + len + 1 > sizeof error_messages)
        return;
    memcpy(error_messages + used, text, len + 1);
}

void print_error_messages()
{
    write_output_string(error_messages);
    write_output("\n", 1);
    // Clearing comes last, as the write reads this same buffer.
    clear_error_messages();
}

void clear_error_messages()
{
    error_messages[0] = '\0';
}

const char* get_error_messages()
{
    return error_messages;
}
