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

// Appends `value` as 4 little-endian bytes.
void append_u32(std::vector<uint8_t>& out, uint32_t value);

// Writes `bytes` as the whole file at `path`, creating its folder when needed; a file or link already at the name is
// replaced (a link itself, never what it points to; a folder there fails). SetupError with the system's error text
// when it cannot.
void write_whole_file(const std::string& path, const uint8_t* bytes, size_t size);

// The test of a fixed-payload file: true when the file at `path` reads, holds exactly the 4-byte magic and
// `payload_size` bytes, begins with `magic` and the FNV-1a-64 of its bytes after the magic equals the value pinned
// under `key`; a read error gives false. Throws SetupError naming the key when it is not pinned in this build, since
// an unpinned value never passes.
bool valid_fixed_payload(const std::string& path, const char* magic, uint64_t payload_size, const char* key);
// The same test on the bytes of a whole file.
bool fixed_payload_matches(
    const std::vector<uint8_t>& bytes, const char* magic, uint64_t payload_size, const char* key);

} // namespace setup
