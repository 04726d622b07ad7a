// Environment variables of the port's OS layer.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of an environment variable, or nothing when it is unset (an empty value is set).
std::optional<std::string> env_get(const char* name);
// Sets a variable (value != nullptr) or removes it (value == nullptr); true on success.
bool env_set(const char* name, const char* value);

} // namespace platform
