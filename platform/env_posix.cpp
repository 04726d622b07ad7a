// POSIX implementation of the environment layer.
#include "platform/env.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> env_get(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    // Copied, because a later env_set may change or move the storage that getenv points to.
    return std::string(value);
}

bool env_set(const char* name, const char* value)
{
    if (value == nullptr)
        return ::unsetenv(name) == 0;
    // The 1 lets setenv overwrite an existing value.
    return ::setenv(name, value, 1) == 0;
}

} // namespace platform
