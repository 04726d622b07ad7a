// Windows (C runtime) implementation of the standard stream redirection.
#include "platform/std_streams.h"

#include <io.h>

namespace platform {

namespace {

// The C runtime descriptors of standard output and standard error.
constexpr int kStreamOut = 1;
constexpr int kStreamErr = 2;

int stream_dup(int descriptor)
{
    return ::_dup(descriptor);
}

int stream_dup2(int from, int to)
{
    return ::_dup2(from, to);
}

int stream_close(int descriptor)
{
    return ::_close(descriptor);
}

int stream_fileno(std::FILE* file)
{
    return ::_fileno(file);
}

} // namespace

#include "platform/std_streams_common.inc"

} // namespace platform
