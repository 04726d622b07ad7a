// Map previews: a map drawn at 4 x 4 pixels a cell from the preview tables of the battle art (field_v3.bin), as the
// Versus map list, the campaign's CO picker and the Design Room show it.
//
// A cell's picture is one of 32 preview tiles: the tile of its terrain kind (art_data_02166e3c_u16), with the army
// of an owned cell added to it except for the kinds that take no army; a river mouth (kind 9) under a cell of kind 26
// or 29 takes tile army + 31 instead. A tile's four rows lie two words apart from its first word
// (art_data_021587e0_u16) in the pixel rows (art_data_02149080_u16, four 4-bit pixels a word, the leftmost in the
// low nibble); pixel 0 is transparent, the others colours of the preview palette (art_data_02149280_u16). A tile
// above 31, or a row past the 256 words, draws nothing.
//
// A unit is the unit mark (art_gMapPreviewUnitMask_u16, one word of four 4-bit pixels a row) over its cell, pixel n
// taking colour n of its army's unit palette (gArmyPalettes, armies 1..5); another army draws no mark.
//
// Colours widen a 5-bit channel c to c x 255 / 31 (bgr555_scaled), so a drawn pixel is never 0.
#pragma once

#include <cstdint>

// Pixels across (and down) one cell of a preview.
inline constexpr uint32_t kMapPreviewCellPixels = 4;
// The last preview tile; a cell whose tile lies above it is not drawn.
inline constexpr uint32_t kMapPreviewLastTile = 31;

// The three terrain kinds whose preview tile takes no army. The Versus map list and the Design Room leave kinds 21,
// 26 and 28 unowned, the campaign's CO picker kinds 21, 25 and 28.
struct MapPreviewUnowned {
    uint32_t kinds[3];
};
inline constexpr MapPreviewUnowned kMapPreviewListUnowned { { 21, 26, 28 } };
inline constexpr MapPreviewUnowned kMapPreviewPickerUnowned { { 21, 25, 28 } };

// The preview tile of a cell of terrain `kind` (its low 5 bits) for `army` (what an owned cell's tile adds; 0 for an
// unowned cell), lying under a cell of kind `above` (0 for a cell in the top row). Above kMapPreviewLastTile when the
// cell has no picture.
uint32_t map_preview_tile(uint32_t kind, uint32_t army, uint32_t above, const MapPreviewUnowned& unowned);

// The 4-bit pixel (sx, sy), each 0..3, of a preview tile: 0 (transparent) for a tile above kMapPreviewLastTile or a
// row past the pixel rows.
uint32_t map_preview_nibble(uint32_t tile, uint32_t sx, uint32_t sy);

// The screen pixel (sx, sy) of a preview tile, or 0 where it is transparent.
uint32_t map_preview_pixel(uint32_t tile, uint32_t sx, uint32_t sy);

// A preview tile's 4 x 4 pixels with their top-left corner at (x, y) of a 256 x 192 screen, its transparent pixels
// and those off the screen left out.
void map_preview_draw_cell(uint32_t* screen, int32_t x, int32_t y, uint32_t tile);

// The unit mark in the colours of `army` (1..5) with its top-left corner at (x, y) of a 256 x 192 screen, its
// transparent pixels and those off the screen left out; nothing for another army.
void map_preview_draw_unit(uint32_t* screen, int32_t x, int32_t y, uint32_t army);
