// Message digests of the port's OS layer, from a well-kept library: the system's own cryptography (BCrypt) on
// Windows, OpenSSL's libcrypto elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The SHA-1 of `size` bytes as 40 lower-case hexadecimal digits; "" when the library fails.
std::string sha1_hex(const uint8_t* bytes, size_t size);
// The SHA-256 of `size` bytes as 64 lower-case hexadecimal digits; "" when the library fails.
std::string sha256_hex(const uint8_t* bytes, size_t size);

} // namespace platform
