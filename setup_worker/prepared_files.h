// Writing prepared files: the checksummed container (write_blob) and its FNV-1a-64 digest (checksum), over the
// runtime's one container encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// FNV-1a-64 of the bytes (port_native_checksum).
uint64_t checksum(const std::vector<uint8_t>& bytes);

// Writes a checksummed container file {magic, u32 payload length, u64 FNV-1a-64 of the payload, payload} in one
// write, creating its folder when needed; SetupError with the system's error text when it cannot.
void write_blob(const std::string& path, const char* magic, const std::vector<uint8_t>& payload);

// Writes `bytes` as the whole file at `path`, creating its folder when needed; SetupError with the system's error
// text when it cannot.
void write_whole_file(const std::string& path, const uint8_t* bytes, size_t size);

} // namespace setup
