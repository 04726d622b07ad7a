// Handheld OBJ cell lists, 4-bit tiles and 16-colour palettes for the drawing tests, written from plain values:
//
//     kit::obj_cells({ { 0, 0, -4, 0, 1, 0 } })    // one 16 x 16 square sprite at (-4, 0), tile 0
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <initializer_list>

namespace kit {

// One sprite of a cell list.
struct ObjCell {
    int32_t y; // signed 8-bit offset
    uint32_t shape; // 0 square, 1 wide, 2 tall, 3 prohibited
    int32_t x; // signed 9-bit offset
    uint32_t flips; // bit 0 horizontal, bit 1 vertical
    uint32_t size; // 0..3
    uint32_t tile; // first tile, 0..1023
};

// The cell list: u16 count, then three u16 attributes per sprite.
Bytes obj_cells(std::initializer_list<ObjCell> cells);
// `count` 8 x 8 tiles of 4 bits per pixel; pixel (x, y) of tile t has colour index colour(t, x, y) (0..15).
Bytes obj_tiles(uint32_t count, uint8_t (*colour)(uint32_t tile, uint32_t x, uint32_t y));
// A 16-colour BGR555 palette (32 bytes): the given entries from index 0 on, the rest 0.
Bytes bgr555_palette(std::initializer_list<uint16_t> entries);

} // namespace kit
