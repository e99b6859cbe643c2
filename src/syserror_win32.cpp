#include "syserror.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace {

// The system's texts handed out so far: a read failure's and a write
// failure's reason can both be held at once.
char system_texts[2][256];
int next_text;

bool is_directory(HANDLE handle)
{
    FILE_BASIC_INFO info;
    return GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) != 0 &&
        (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The system's own text for error, on one line and without its full stop;
// null if it has none.
const char* describe_system_error(DWORD error)
{
    char* text = system_texts[next_text];
    next_text = (next_text + 1) % 2;
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                       nullptr, error, 0, text, sizeof system_texts[0], nullptr);
    while (length > 0 &&
           (text[length - 1] == '.' || text[length - 1] == ' ' || text[length - 1] == '\r' || text[length - 1] == '\n'))
        --length;
    text[length] = '\0';
    return length > 0 ? text : nullptr;
}

}  // namespace

const char* describe_stream_error(int error)
{
    DWORD last = GetLastError();
    // The C runtime has an errno for some of the system's errors only, and
    // gives EINVAL for the rest; then the reason is the system's last error.
    if (error != EINVAL || last == ERROR_SUCCESS)
        return strerror(error);
    switch (last) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:             // Windows, writing to a pipe whose reader has gone
    case ERROR_PIPE_NOT_CONNECTED:  // Wine, the same
        return strerror(EPIPE);
    case ERROR_INVALID_FUNCTION:
        // What a read of a directory gives. A directory as standard input
        // fails the first read, before anything is written, so a failure
        // with a directory there is that read's.
        if (is_directory(GetStdHandle(STD_INPUT_HANDLE)))
            return strerror(EISDIR);
        break;
    default:
        break;
    }
    const char* text = describe_system_error(last);
    return text != nullptr ? text : strerror(error);
}
