// A bounds-checked little-endian reader over bytes of outside data: every read checks the bytes left first and
// answers false, reading nothing, when they do not suffice.
#pragma once

#include <cstdint>
#include <cstring>

class ByteCursor {
public:
    ByteCursor(const uint8_t* bytes, uint64_t size)
        : bytes_(bytes)
        , size_(bytes == nullptr ? 0 : size)
    {
    }

    uint64_t offset() const { return offset_; }
    uint64_t remaining() const { return size_ - offset_; }
    bool at_end() const { return offset_ == size_; }

    // Hands out the next `count` bytes.
    bool take(uint64_t count, const uint8_t** out)
    {
        if (count > remaining())
            return false;
        *out = bytes_ + offset_;
        offset_ += count;
        return true;
    }

    // Copies the next `count` bytes into `out`.
    bool copy(void* out, uint64_t count)
    {
        const uint8_t* at;
        if (!take(count, &at))
            return false;
        if (count > 0)
            std::memcpy(out, at, static_cast<size_t>(count));
        return true;
    }

    bool u8(uint8_t* value)
    {
        const uint8_t* at;
        if (!take(1, &at))
            return false;
        *value = at[0];
        return true;
    }

    bool u16le(uint16_t* value)
    {
        const uint8_t* at;
        if (!take(2, &at))
            return false;
        *value = static_cast<uint16_t>(at[0] | at[1] << 8);
        return true;
    }

    bool u32le(uint32_t* value)
    {
        const uint8_t* at;
        if (!take(4, &at))
            return false;
        *value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
            | static_cast<uint32_t>(at[3]) << 24;
        return true;
    }

private:
    const uint8_t* bytes_;
    uint64_t size_;
    uint64_t offset_ = 0;
};

namespace byte_cursor {

// Little-endian values at a known-good position (callers have checked the bounds).
inline uint16_t load_u16le(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t load_u32le(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
        | static_cast<uint32_t>(at[3]) << 24;
}

// Stores little-endian values at a known-good position.
inline void store_u16le(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void store_u32le(uint8_t* at, uint32_t value)
{
    for (uint32_t i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copies `bytes` little-endian bytes into a table of elements of `element` bytes (1, 2 or 4), each element in
// the host's order.
inline void copy_le_elements(void* table, const uint8_t* from, uint64_t bytes, uint32_t element)
{
    uint8_t* to = static_cast<uint8_t*>(table);
    if (element == 2) {
        for (uint64_t at = 0; at + 2 <= bytes; at += 2) {
            uint16_t value = load_u16le(from + at);
            std::memcpy(to + at, &value, 2);
        }
    } else if (element == 4) {
        for (uint64_t at = 0; at + 4 <= bytes; at += 4) {
            uint32_t value = load_u32le(from + at);
            std::memcpy(to + at, &value, 4);
        }
    } else if (bytes > 0) {
        std::memcpy(to, from, static_cast<size_t>(bytes));
    }
}

} // namespace byte_cursor
