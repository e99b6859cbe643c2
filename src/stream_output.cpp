#include "stream_output.h"

#include <cerrno>
#include <cstdio>

#include "syserror.h"

namespace {

// Notes a failure that the last call on the stream may have met.
void note_failure(StreamOutput* out)
{
    if (out->failure == nullptr && ferror(out->stream))
        out->failure = describe_stream_error(errno != 0 ? errno : EIO);
}

}  // namespace

void write_stream_output(StreamOutput* out, const char* bytes, size_t n)
{
    // After a failed write the C library has dropped what it held, and a
    // later write could succeed: that would leave a hole in the output.
    if (out->failure != nullptr)
        return;
    fwrite(bytes, 1, n, out->stream);
    note_failure(out);
}

void flush_stream_output(StreamOutput* out)
{
    if (out->failure != nullptr)
        return;
    fflush(out->stream);
    note_failure(out);
}

bool close_stream_output(StreamOutput* out)
{
    flush_stream_output(out);
    // Anything written to a stream that was never open fails the flush, so
    // EBADF from the close itself means nothing was lost.
    if (fclose(out->stream) != 0 && out->failure == nullptr && errno != EBADF)
        out->failure = describe_stream_error(errno);
    return out->failure == nullptr;
}
