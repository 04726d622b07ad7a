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

// A SHA-256 taken over bytes given piece by piece (downloads and files that are never held whole).
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    // Adds bytes; false when the library failed (then or before).
    bool update(const uint8_t* bytes, size_t size);
    // The digest of everything added as 64 lower-case hexadecimal digits; "" when the library failed. Once only.
    std::string finish_hex();

private:
    void* state_;
    bool failed_;
};

// The SHA-256 of a file read in blocks of 1 MiB; "" when it cannot be read.
std::string sha256_file_hex(const std::string& path);

} // namespace platform
