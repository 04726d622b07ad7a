// POSIX implementation of the standard stream redirection.
#include "platform/std_streams.h"

#include <unistd.h>

namespace platform {

namespace {

// These constants and the four wrappers below must come before the include at the end, so that the
// shared code can use the same names as on Windows.
constexpr int kStreamOut = STDOUT_FILENO;
constexpr int kStreamErr = STDERR_FILENO;

int stream_dup(int descriptor)
{
    return ::dup(descriptor);
}

int stream_dup2(int from, int to)
{
    return ::dup2(from, to);
}

int stream_close(int descriptor)
{
    return ::close(descriptor);
}

int stream_fileno(std::FILE* file)
{
    return ::fileno(file);
}

} // namespace

#include "platform/std_streams_common.inc"

} // namespace platform
