/*
 * Builds byte vectors low byte first and moves whole files between memory and disk. Each wider
 * integer writer splits its value and passes the low half down first, ending at u8, so the byte
 * order does not depend on the host.
 */
#include "tools/fixture_kit/bytes.h"

#include "platform/fs.h"

#include <cstdio>

namespace kit {

ByteWriter& ByteWriter::u8(uint32_t value)
{
    data_.push_back(static_cast<uint8_t>(value));
    return *this;
}

// u16(0x1234) appends 0x34, then 0x12; bits above the low 16 are dropped.
ByteWriter& ByteWriter::u16(uint32_t value)
{
    u8(value & 0xFF);
    return u8((value >> 8) & 0xFF);
}

ByteWriter& ByteWriter::u32(uint32_t value)
{
    u16(value & 0xFFFF);
    return u16(value >> 16);
}

ByteWriter& ByteWriter::u64(uint64_t value)
{
    u32(static_cast<uint32_t>(value));
    return u32(static_cast<uint32_t>(value >> 32));
}

ByteWriter& ByteWriter::bytes(const Bytes& data)
{
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

ByteWriter& ByteWriter::text(const std::string& ascii)
{
    data_.insert(data_.end(), ascii.begin(), ascii.end());
    return *this;
}

ByteWriter& ByteWriter::fill(size_t count, uint8_t value)
{
    data_.insert(data_.end(), count, value);
    return *this;
}

ByteWriter& ByteWriter::align(size_t alignment, uint8_t value)
{
    // A zero alignment must be caught before the modulo. With size 5 and alignment 4, three bytes
    // are added.
    while (alignment != 0 && data_.size() % alignment != 0)
        data_.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::patch_u32(size_t offset, uint32_t value)
{
    // at() throws std::out_of_range past the bytes already written, so a patch never grows the
    // vector.
    for (int i = 0; i < 4; ++i)
        data_.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
    return *this;
}

bool write_file(const std::string& path, const Bytes& data)
{
    std::string parent = platform::parent_dir(path);
    if (!parent.empty())
        platform::make_dirs(parent);
    std::FILE* file = platform::open_file(path, "wb");
    if (file == nullptr)
        return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first in the && so the file is closed even after a short write, and a failed
    // final flush also counts.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

Bytes read_file(const std::string& path)
{
    Bytes data;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return data;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    std::fclose(file);
    return data;
}

std::string read_text(const std::string& path)
{
    Bytes data = read_file(path);
    std::string text;
    // Only a '\r' directly before '\n' is dropped: "a\r\nb\r" becomes "a\nb\r".
    for (size_t i = 0; i < data.size(); ++i)
        if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n'))
            text.push_back(static_cast<char>(data[i]));
    return text;
}

} // namespace kit
