// Little-endian byte building for the fixture kit's writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;

// Appends little-endian values to a byte vector.
class ByteWriter {
public:
    ByteWriter& u8(uint32_t value);
    ByteWriter& u16(uint32_t value);
    ByteWriter& u32(uint32_t value);
    ByteWriter& u64(uint64_t value);
    ByteWriter& i16(int32_t value) { return u16(static_cast<uint16_t>(value)); }
    ByteWriter& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    ByteWriter& bytes(const Bytes& data);
    ByteWriter& text(const std::string& ascii); // the characters, no terminator
    ByteWriter& fill(size_t count, uint8_t value = 0);
    // Pads with `value` until the size is a multiple of `alignment`.
    ByteWriter& align(size_t alignment, uint8_t value = 0);
    // Overwrites a u32 at an offset already written.
    ByteWriter& patch_u32(size_t offset, uint32_t value);
    size_t size() const { return data_.size(); }
    const Bytes& data() const { return data_; }
    Bytes take() { return std::move(data_); }

private:
    Bytes data_;
};

// Writes bytes to a file, creating missing parent folders; false on failure.
bool write_file(const std::string& path, const Bytes& data);
// Reads a whole file; empty when it cannot be read.
Bytes read_file(const std::string& path);
// Reads a text file as a string with "\r\n" line ends folded to "\n" (Windows text-mode files).
std::string read_text(const std::string& path);

} // namespace kit
