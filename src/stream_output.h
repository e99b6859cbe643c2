// stream_output: a C stream written until a write first fails, and never
// after it, so that what arrives is always an exact prefix of what was
// given. The stream itself keeps only a flag, so the reason for that first
// failure is taken from errno as soon as the flag is set, and kept here.
// avltree's standard output (output.h) is one; avltree-dot writes its
// standard output and its files through one each.
#pragma once

#include <cstddef>
#include <cstdio>

struct StreamOutput {
    FILE* stream;
    const char* failure;  // why the first write failed; null while none has
};

/// Hands n bytes on, unless a write has failed.
void write_stream_output(StreamOutput* out, const char* bytes, size_t n);

/// Writes out what the stream holds back, unless a write has failed.
void flush_stream_output(StreamOutput* out);

/// Flushes and closes the stream. False when anything written was lost, now
/// or earlier; out->failure then says why. A stream that was never open
/// loses nothing when nothing was written to it.
bool close_stream_output(StreamOutput* out);
