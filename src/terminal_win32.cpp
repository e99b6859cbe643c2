#include "terminal.h"

#include <io.h>
#include <windows.h>

bool is_terminal(FILE* stream)
{
    // _isatty is true for every character device, NUL among them; only a
    // console has a console mode.
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
