// Software replacements for the handheld's 2-D graphics engine: one tiled background layer (port_text_bg), the
// composition of four layers and up to 128 sprites by priority (port_compose), and the split of a packed
// wallpaper resource (port_wallpaper_offsets).
//
// Tiles are 8 x 8 pixels: 32 bytes at 4 bits per pixel (two pixels per byte, the left one in the low nibble, rows
// of 4 bytes) or 64 bytes at 8 bits per pixel (rows of 8 bytes). A background map is little-endian 16-bit screen
// entries {bits 0-9 tile, bit 10 horizontal flip, bit 11 vertical flip, bits 12-15 palette bank of 4-bit tiles}
// in screen blocks of 32 x 32 entries (2,048 bytes): a 64-wide map has its right 256 columns in block 1 and its
// lower 256 rows in blocks 2 and 3; a 32-wide, 64-high map has its lower 256 rows in block 1. Palettes are
// little-endian BGR555 (red bits 0-4, green 5-9, blue 10-14); a channel c widens to (c << 3) | (c >> 2), alpha
// 0xFF. Colour index 0 is transparent and is written as 0. Map, palette and tile data are read byte-wise, so
// they need no alignment.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Number of background layers (BG0..BG3) and the most sprites of one port_compose call.
inline constexpr uint32_t kComposeLayers = 4;
inline constexpr uint32_t kComposeMaxSprites = 128;

// Renders the 256 x 192 window at (scroll_x, scroll_y) of a tiled background into `pixels` (0xAARRGGBB, 256 per
// row), wrapping around the map. 0, or -1 for a null pointer, bpp other than 4 or 8, a width or height other
// than 32 or 64 tiles or a map smaller than width x height x 2 bytes (nothing written), or for a tile that ends
// beyond tiles_size or a colour whose palette entry ends beyond palette_size (rendering stops there; the pixels
// before it stay written).
int port_text_bg(const void* tiles, uint64_t tiles_size, const void* map, uint64_t map_size, const void* palette,
    uint64_t palette_size, uint32_t bpp, uint32_t width_tiles, uint32_t height_tiles, int32_t scroll_x,
    int32_t scroll_y, uint32_t* pixels);

// One background layer of port_compose.
struct PortComposeLayer {
    const void* tiles;
    const void* map;
    const void* palette; // BGR555 entries
    uint64_t tiles_size; // byte sizes
    uint64_t map_size;
    uint64_t palette_size;
    int32_t scroll_x;
    int32_t scroll_y;
    uint32_t enabled; // non-zero: drawn
    uint32_t priority; // 0 (front) .. 3 (back)
    uint32_t bpp; // 4 or 8
    uint32_t width; // map width in tiles, 32 or 64
    uint32_t height; // map height in tiles, 32 or 64
};

// One sprite of port_compose. Its tiles are laid out one-dimensionally: the tile of sprite column cx and row cy
// (in tiles) is tile stride * cy + cx.
struct PortComposeSprite {
    const void* tiles;
    const void* palette; // BGR555 entries
    uint64_t tiles_size; // byte sizes
    uint64_t palette_size;
    int32_t x; // top-left corner, -512..511
    int32_t y; // -256..255
    uint32_t width; // pixels, 8..64, a multiple of 8
    uint32_t height; // pixels, 8..64, a multiple of 8
    uint32_t stride; // tiles per row of the tile data, width / 8 .. 32
    uint32_t bpp; // 4 or 8
    uint32_t bank; // palette bank of 4-bit sprites, 0..15
    uint32_t hflip; // non-zero: mirrored left to right
    uint32_t vflip; // non-zero: mirrored top to bottom
    uint32_t priority; // 0 (front) .. 3 (back)
};

// Palettes port_compose holds converted at once, and the words of one palette's colour pairs of 4-bit tiles (16
// banks of 256 byte values).
inline constexpr uint32_t kComposePalettes = kComposeLayers + 2;
inline constexpr uint32_t kComposePairWords = 16 * 256;

// The working memory of port_compose: the background plane, the sprite colour plane and the sprite priority
// plane, in this order, then the colour pair tables of the palettes it converts (rebuilt in every call; kept here
// so that a frame allocates nothing). The layers go through the background plane only when the visible window of
// one of them names a tile or palette bank that is not wholly inside its data; otherwise the frame is composed row
// by row without it.
struct PortComposeScratch {
    uint32_t background[kScreenPixelCount];
    uint32_t sprite_colour[kScreenPixelCount];
    uint8_t sprite_priority[kScreenPixelCount];
    uint64_t palette_pairs[kComposePalettes][kComposePairWords];
};
static_assert(sizeof(PortComposeScratch) == kScreenPixelCount * 9 + kComposePalettes * kComposePairWords * 8);

// Composes a frame: the backdrop (0xRRGGBB, drawn opaque), then for priority 3 down to 0 the enabled layers of
// that priority (layer 3 first, so a lower-numbered layer covers a higher one) and the sprites of that priority
// over them; among sprites an earlier one wins. 0, or -1 for null layers, pixels or scratch, more than 128
// sprites, null sprites with a count, a sprite outside its ranges, without tile data or palette or reading beyond
// them (pixels untouched), an enabled layer of priority above 3 (pixels hold the backdrop), or a layer that is
// refused by port_text_bg or reads beyond its data (pixels hold what the layers and sprites before it made).
int port_compose(const PortComposeLayer layers[kComposeLayers], const PortComposeSprite* sprites, uint64_t sprite_count,
    uint32_t backdrop, uint32_t* pixels, PortComposeScratch* scratch);

// Locates the parts of a wallpaper resource: an LZ77 stream of tiles (a non-zero multiple of 64 bytes), padded
// to a multiple of 4 bytes, an LZ77 stream of the 4,096-byte map, padded likewise, then a 512-byte palette. Both
// streams are decoded into `scratch` as a check. 0 with the offsets of the map stream and of the palette, or -1
// with both set to 0 (left alone when one of them is null).
int port_wallpaper_offsets(const uint8_t* resource, uint64_t resource_size, uint8_t* scratch, uint64_t scratch_size,
    uint64_t* map_offset, uint64_t* palette_offset);
