// Art of the drawing utilities: the front end's menu label texture (4-bit texels stored row by row, the even
// texel in the low nibble) with its 19 palettes of 16 BGR555 colours, and an invented sine table of the shape of
// the battle art's `gSineTable` (320 signed 4.12 entries, 256 steps per turn, entry i + 64 the cosine of step i).
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <vector>

namespace kit {

// The texels of a picture of `width` columns, given as colour indices 0..15 row by row, at 4 bits each: rows of
// width / 2 bytes, the even texel in the low nibble. Throws std::invalid_argument for an odd or zero width, a
// size that is not whole rows, or an index above 15.
Bytes texels4(uint32_t width, const std::vector<uint8_t>& indices);

// The menu label texture (107,264 bytes, zero at start) and its 19 palettes (608 bytes, zero at start).
class MenuArt {
public:
    static constexpr uint32_t kLabelBytes = 107264;
    static constexpr uint32_t kPalettes = 19;
    static constexpr uint32_t kPaletteBytes = 32;
    static constexpr uint32_t kPictureWidth = 192;
    static constexpr uint32_t kPictureHeight = 144;
    static constexpr uint32_t kPicturePalette = 18;

    MenuArt();
    // Writes the texels of a `width`-column picture at a byte offset of the texture; throws std::out_of_range when
    // they do not fit.
    MenuArt& place(uint32_t offset, uint32_t width, const std::vector<uint8_t>& indices);
    // Colour `index` (0..15) of palette `palette` (0..18); throws std::out_of_range outside them.
    MenuArt& colour(uint32_t palette, uint32_t index, uint16_t bgr555);
    // The 192 x 144 title picture (colour indices row by row), stored as the handheld keeps it: the 128 x 128
    // block of its upper left at byte 92,928, the 64 x 128 block of its upper right at 101,120, the 128 x 16 strip
    // below the first at 105,216 and the 64 x 16 strip below the second at 106,240.
    MenuArt& picture(const std::vector<uint8_t>& indices);

    const Bytes& labels() const { return labels_; }
    const Bytes& palettes() const { return palettes_; }

private:
    Bytes labels_;
    Bytes palettes_;
};

// The kit's sine table: 320 entries, 4096 = 1.0, 256 steps per turn, entries 256..319 repeating 0..63. The
// values are an integer approximation (exact at the quarter turns: 0, 4096, 0, -4096), not a sampled sine.
std::vector<int16_t> sine_table();
// The same as little-endian bytes (640), the layout of the table in field_v3.bin.
Bytes sine_table_bytes();

} // namespace kit
