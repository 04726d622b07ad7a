// Tiled graphics of the handheld kind: 8 x 8 tiles at 4 or 8 bits per pixel drawn as pictures of digits,
// background maps in screen blocks, BGR555 palettes, and packed wallpaper resources.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A picture, one string per row and one character per pixel: '0'..'9' and 'a'..'f' give that colour index, '.'
// gives 0 (transparent). Width and height are multiples of 8.
using Picture = std::vector<std::string>;
// The picture character of each colour index 0..15.
inline constexpr char kPictureDigits[] = "0123456789abcdef";

// The tiles of a picture at 4 bits per pixel (32 bytes a tile, left pixel in the low nibble), in rows of `stride`
// tiles (0: width / 8; the tiles beyond the picture's width are blank).
Bytes tiles4(const Picture& picture, uint32_t stride = 0);
// The tiles of a picture at 8 bits per pixel (64 bytes a tile); a non-zero digit d becomes the index base + d.
Bytes tiles8(const Picture& picture, uint32_t base = 0, uint32_t stride = 0);
// One tile of a single colour index.
Bytes solid_tile4(uint8_t index);
Bytes solid_tile8(uint8_t index);

// A background screen entry: tile number (0..1023), flips and the palette bank of 4-bit tiles (0..15).
uint16_t map_entry(uint32_t tile, bool hflip = false, bool vflip = false, uint32_t bank = 0);

// A background map of 32 or 64 tiles each way, stored in screen blocks of 32 x 32 entries: a 64-wide map has its
// right half in block 1 and its lower half in blocks 2 and 3; a 32-wide, 64-high map its lower half in block 1.
class TileMap {
public:
    explicit TileMap(uint32_t width_tiles, uint32_t height_tiles, uint16_t fill = 0);
    // The entry at map column and row (in tiles); out of range throws std::out_of_range.
    TileMap& set(uint32_t column, uint32_t row, uint16_t entry);
    // Fills a rectangle of entries.
    TileMap& fill(uint32_t column, uint32_t row, uint32_t columns, uint32_t rows, uint16_t entry);
    // The map as little-endian u16 entries (width x height x 2 bytes).
    Bytes bytes() const;

private:
    uint32_t width_;
    uint32_t height_;
    std::vector<uint16_t> entries_; // in storage order
};

// A BGR555 colour from 5-bit channels (red in bits 0-4, green 5-9, blue 10-14).
uint16_t bgr555(uint32_t red, uint32_t green, uint32_t blue);
// A palette of little-endian BGR555 entries.
Bytes palette(const std::vector<uint16_t>& colours);

// A wallpaper resource: the LZ77 stream of `tiles`, padded to a multiple of 4 bytes with `pad`, the stream of
// `map`, padded likewise, then `palette_bytes`.
Bytes wallpaper(const Bytes& tiles, const Bytes& map, const Bytes& palette_bytes, uint8_t pad = 0);

// kest_fixture "fuzz-seed-wallpaper DIR": writes valid and damaged wallpaper resources as fuzz seeds.
int run_fuzz_seed_wallpaper_command(int argc, char** argv);

} // namespace kit
