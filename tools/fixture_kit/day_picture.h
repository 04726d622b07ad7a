// The kit's drawable day banner art, the default contents of DayWriter: a band of background tiles across the
// middle of the 64 x 32 map (solid for the allied armies, hatched for army 5) with light edges, five army palettes,
// and 208 OBJ tiles holding thirteen 32 x 32 glyphs in 1-D tile order: the word "DAY" (glyphs 0..2, tiles 404,
// 420 and 436) and the digits 0..9 (tile 452 + 16 x digit), each a 5 x 7 letter drawn four times larger in colour
// 4 with a colour 5 outline.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>

namespace kit {

// Colour indexes of the art.
inline constexpr uint8_t kDayBandColour = 1;
inline constexpr uint8_t kDayEdgeColour = 2;
inline constexpr uint8_t kDayShadeColour = 3;
inline constexpr uint8_t kDayGlyphColour = 4;
inline constexpr uint8_t kDayOutlineColour = 5;
// Map rows of the band (its edges are the rows just above and below).
inline constexpr uint32_t kDayBandFirstRow = 13;
inline constexpr uint32_t kDayBandLastRow = 18;

// The 64 x 32 background map (4096 bytes, two 32 x 32 screen blocks, palette 1); army 5's is hatched.
Bytes day_band_map(bool invader);
// The four background tiles: empty, solid band, solid edge, hatched band (128 bytes).
Bytes day_band_tiles();
// Five 16-colour palettes, armies 1..5 (160 bytes).
Bytes day_palettes();
// The 208 glyph tiles (6656 bytes).
Bytes day_glyph_tiles();
// Whether pixel (column 0..4, row 0..6) of 5 x 7 letter `glyph` is set: 0 "D", 1 "A", 2 "Y", 3 + d digit d.
bool day_letter_pixel(uint32_t glyph, int column, int row);

} // namespace kit
