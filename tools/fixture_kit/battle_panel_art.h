// Art and layout of the upper-screen battle panel for its tests: the panel's field_v3.bin tables (army panel rows,
// movement list order and slots, the terrain frame's cell map, the day glyph palette), the popup frame tiles and
// palette, the day glyph file of the ROM tree and a terrain picture with its palette.
//
//   army panel rows   [n][p] in 8-pixel rows: n = 2: 1, 8; n = 3: 1, 7, 13; n = 4: 1, 6, 11, 16
//   movement list     types 0..8 in order
//   icon slots        slot s at (1 + 6 x (s % 2), 9 + 2 x (s / 2)); cost slots 4 columns further right
//   frame cell map    14 x 24 cells: tile 0 on the border, tile 1 inside; the first stored row (drawn at the
//                     bottom) holds tile 60 (no tile) in columns 5..8
//   popup frame       tile n filled with colour n % 15 + 1; colour 1 blue, 2 cream, 3..15 greys
//   day glyphs        3,584 bytes: glyph g a 10 x 20 block at (3, 6) in colour g % 14 + 1, 1-pixel outline colour 15
//   terrain picture   1,536 bytes: tile n filled with colour n % 16 (colour 0 included), palette colour i = i x 2 red
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <array>
#include <cstdint>

namespace kit {

std::array<std::array<int32_t, 5>, 5> panel_player_rows();
std::array<int32_t, 9> panel_move_types();
std::array<std::array<int32_t, 2>, 8> panel_icon_slots();
std::array<int32_t, 16> panel_cost_slots();
// The terrain frame's cell map: two bytes (last column 13, last row 23), then the cells, 676 bytes in all.
Bytes panel_frame_cells();
// The popup frame cells (54 tiles of 32 bytes, stored LZ77 as "bmap/09f") and palette (16 BGR555 colours, stored
// raw as "bmap/0a0").
Bytes panel_popup_tiles();
Bytes panel_popup_palette();
// The day glyph tiles (raw; the ROM tree stores them compressed) and their palette (32 bytes).
Bytes panel_day_glyphs();
Bytes panel_day_palette();
// A 48 x 64 terrain picture's tiles (raw) and its palette (32 bytes).
Bytes panel_terrain_picture();
Bytes panel_terrain_palette();

} // namespace kit
