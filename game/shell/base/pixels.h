// Pixel helpers of every drawer: the handheld's BGR555 colours as screen pixels, and the pixels of its 4-bit and
// 8-bit cells.
//
// Colours: a BGR555 entry holds red in bits 0-4, green in 5-9 and blue in 10-14 (bit 15 is not read). A screen pixel
// is 0xAARRGGBB. Two rules widen a 5-bit channel c to 8 bits, and each drawer keeps the one it has always used:
//   - repeated: (c << 3) | (c >> 2), the top bits repeated below (the video hardware's backgrounds, the map, the
//     intro);
//   - scaled:   c x 255 / 31, rounded down (the front end's own blits, the menus, the campaign screens).
// The two differ for most c (c = 4: 33 and 32).
//
// Cells: an 8 x 8 cell of 4-bit pixels is 32 bytes, 4 a row, the left (even) pixel of each byte in its low nibble;
// an 8-bit cell is 64 bytes, 8 a row. A pixel value is a palette index, 0 transparent.
#pragma once

#include <cstdint>

// The alpha of an opaque screen pixel.
inline constexpr uint32_t kPixelOpaque = 0xFF000000u;
// Bits of one BGR555 channel.
inline constexpr uint32_t kBgr555ChannelMask = 31u;
// Bytes of one row of a 4-bit and an 8-bit cell, and of a whole cell.
inline constexpr uint32_t kCell4RowBytes = 4;
inline constexpr uint32_t kCell8RowBytes = 8;
inline constexpr uint32_t kCell4Bytes = 32;
inline constexpr uint32_t kCell8Bytes = 64;
// Pixels across (and down) a cell, and colours of a 4-bit palette (entry 0 clear).
inline constexpr uint32_t kCellSide = 8;
inline constexpr uint32_t kPalette4Colours = 16;
// A screen map entry (u16): the cell number in bits 0-9, mirrored left to right (bit 10) and upside down (bit 11), the
// 4-bit palette in bits 12-15.
inline constexpr uint32_t kMapEntryTileMask = 0x3FF;
inline constexpr uint32_t kMapEntryFlipX = 0x400;
inline constexpr uint32_t kMapEntryFlipY = 0x800;
inline constexpr uint32_t kMapEntryPaletteShift = 12;

// The red, green and blue 5-bit channels of a BGR555 colour.
constexpr uint32_t bgr555_red(uint32_t bgr)
{
    return bgr & kBgr555ChannelMask;
}
constexpr uint32_t bgr555_green(uint32_t bgr)
{
    return (bgr >> 5) & kBgr555ChannelMask;
}
constexpr uint32_t bgr555_blue(uint32_t bgr)
{
    return (bgr >> 10) & kBgr555ChannelMask;
}

// Entry `at` of a palette of little-endian BGR555 entries.
constexpr uint32_t bgr555_entry(const uint8_t* entries, uint32_t at)
{
    return static_cast<uint32_t>(entries[2 * at] | entries[2 * at + 1] << 8);
}

// A 5-bit channel widened to 8 bits by repeating its top bits: (c << 3) | (c >> 2).
constexpr uint32_t widen5_repeated(uint32_t c5)
{
    return (c5 << 3) | (c5 >> 2);
}
// A 5-bit channel widened to 8 bits as c x 255 / 31, rounded down.
constexpr uint32_t widen5_scaled(uint32_t c5)
{
    return c5 * 255u / 31u;
}

// A BGR555 colour as an opaque 0xAARRGGBB pixel, channels widened by repeating their top bits.
constexpr uint32_t bgr555_repeated(uint32_t bgr)
{
    return kPixelOpaque | widen5_repeated(bgr555_red(bgr)) << 16 | widen5_repeated(bgr555_green(bgr)) << 8
        | widen5_repeated(bgr555_blue(bgr));
}
// A BGR555 colour as an opaque 0xAARRGGBB pixel, channels widened as c x 255 / 31.
constexpr uint32_t bgr555_scaled(uint32_t bgr)
{
    return kPixelOpaque | widen5_scaled(bgr555_red(bgr)) << 16 | widen5_scaled(bgr555_green(bgr)) << 8
        | widen5_scaled(bgr555_blue(bgr));
}

// The 4-bit pixel at `pixel_column` of a byte of two pixels: the low nibble for an even column, the high one for an odd
// column (without a branch).
constexpr uint32_t nibble_pixel(uint32_t two_pixels, uint32_t pixel_column)
{
    return (two_pixels >> (4 * (pixel_column & 1u))) & 15u;
}
// The 4-bit pixel (cell_x, cell_y), both 0..7, of a cell of 32 bytes.
constexpr uint32_t cell4_pixel(const uint8_t* cell_bytes, uint32_t cell_x, uint32_t cell_y)
{
    return nibble_pixel(cell_bytes[cell_y * kCell4RowBytes + cell_x / 2], cell_x);
}
// The 8-bit pixel (cell_x, cell_y), both 0..7, of a cell of 64 bytes.
constexpr uint32_t cell8_pixel(const uint8_t* cell_bytes, uint32_t cell_x, uint32_t cell_y)
{
    return cell_bytes[cell_y * kCell8RowBytes + cell_x];
}

static_assert(bgr555_repeated(0x7FFF) == 0xFFFFFFFFu && bgr555_scaled(0x7FFF) == 0xFFFFFFFFu);
static_assert(bgr555_repeated(0x0004) == 0xFF210000u && bgr555_scaled(0x0004) == 0xFF200000u);
static_assert(bgr555_repeated(0x8000) == kPixelOpaque && bgr555_scaled(0x7C00) == 0xFF0000FFu);
static_assert(nibble_pixel(0xA5, 0) == 0x5 && nibble_pixel(0xA5, 1) == 0xA && nibble_pixel(0xA5, 6) == 0x5);
