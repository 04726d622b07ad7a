// Little-endian values written into or read from a byte vector at a known offset (the kit's builders patch single
// fields of a layout with them). The offset and width must lie inside the vector.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstddef>
#include <cstdint>

namespace kit {

inline void put_u16le(Bytes& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void put_u32le(Bytes& bytes, size_t at, uint32_t value)
{
    put_u16le(bytes, at, value & 0xFFFF);
    put_u16le(bytes, at + 2, value >> 16);
}

inline uint16_t get_u16le(const Bytes& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline uint32_t get_u32le(const Bytes& bytes, size_t at)
{
    return get_u16le(bytes, at) | static_cast<uint32_t>(get_u16le(bytes, at + 2)) << 16;
}

} // namespace kit
