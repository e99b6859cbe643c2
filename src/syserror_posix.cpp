/*
 * Takes the reason from the errno value alone, through strerror.
 */
#include "syserror.h"

#include <cstring>

const char* describe_stream_error(int error)
{
    return strerror(error);
}
