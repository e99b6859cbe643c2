// syserror: the system's reason for a failed read or write of a standard
// stream, as the messages on standard error give it.
#pragma once

/// The reason for the failure that has just set errno to error. Call it
/// before anything else can fail: on Windows the text comes from the
/// system's last error, since the C runtime maps several of them (a pipe
/// whose reader has gone, say) to EINVAL.
const char* describe_stream_error(int error);
