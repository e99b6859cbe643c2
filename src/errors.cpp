#include "errors.h"

#include <cstdio>
#include <cstring>

namespace {
char error_messages[1024];
size_t error_messages_length;
}  // namespace

void add_error_message(const char* text)
{
    size_t len = strlen(text);
    if (error_messages_length + len + 1 > sizeof error_messages)
        return;
    memcpy(error_messages + error_messages_length, text, len + 1);
    error_messages_length += len;
}

void print_error_messages()
{
    puts(error_messages);
    clear_error_messages();
}

void clear_error_messages()
{
    error_messages[0] = '\0';
    error_messages_length = 0;
}

const char* get_error_messages()
{
    return error_messages;
}
