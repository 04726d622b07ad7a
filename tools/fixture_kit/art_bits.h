// Small pieces the kit's art writers share: the size of a 4-bit tile, BGR555 packing without the range check of
// bgr555(), a little-endian u16 store and a block of plain tiles.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <cstring>

namespace kit {

// Bytes of one 8 x 8 tile at 4 bits per pixel.
inline constexpr uint32_t kTileBytes = 32;

// A BGR555 colour of channels the caller keeps in 0..31 (red in bits 0-4, green 5-9, blue 10-14); unlike bgr555()
// it does not check them.
inline constexpr uint16_t pack_bgr555(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint16_t>(red | green << 5 | blue << 10);
}

// A BGR555 colour of the low five bits of each channel.
inline constexpr uint16_t pack_bgr555_low_bits(uint32_t red, uint32_t green, uint32_t blue)
{
    return pack_bgr555(red & 31u, green & 31u, blue & 31u);
}

// Stores `value` little-endian at `at`.
inline void put_u16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Sets pixel (x, y) of 4-bit tile `tile` in `tiles` to `value` (the left pixel of a byte in its low nibble).
inline void put_tile_pixel(Bytes& tiles, uint32_t tile, uint32_t x, uint32_t y, uint8_t value)
{
    uint8_t& byte = tiles[tile * kTileBytes + y * 4 + x / 2];
    byte
        = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | value << 4) : static_cast<uint8_t>((byte & 0xF0) | value);
}

// `count` 4-bit tiles, tile t (from 1) all in colour 1 + t % 3; tile 0 transparent.
inline Bytes plain_tiles(uint32_t count)
{
    Bytes tiles(count * kTileBytes, 0);
    for (uint32_t tile = 1; tile < count; ++tile)
        std::memset(tiles.data() + tile * kTileBytes, static_cast<int>(0x11 * (1 + tile % 3)), kTileBytes);
    return tiles;
}

} // namespace kit
