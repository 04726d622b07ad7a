// The battle command layer's and the map cursor feedback's share of the battle art, invented for the tests: the
// cursor's direction table, the shimmer rows and tint colours of reachable cells, the route arrow image numbers, the
// cursor's cycling colours and animation bank (field_v3.bin tables), and the cursor and arrow images and palettes of
// the ROM tree ("/bmap/027" to "/bmap/02a").
//
//     kit::CommandArt art;
//     art.put_fields(payload);   // into a field_v3.bin payload
//     art.write_rom(tree);       // into a ROM tree
//
// RulesDataFiles writes both into the rules data, so every battle test has them.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>

namespace kit {

// Shimmer row r at phase p holds (8r + p) AND 31 (rows: top-right, bottom-right, bottom-left, top-left corner).
inline constexpr uint32_t kShimmerRowStep = 8;
// The tint colour of shimmer value s: red s, green 31 - s, blue s / 2 (BGR555).
uint16_t command_toon_colour(uint32_t s);
// Cycling colour i (0..15) of the cursor's palette entry 4.
uint16_t command_cycle_colour(uint32_t i);
// Cursor palette entry i (0..15) and arrow palette entry i.
uint16_t command_cursor_colour(uint32_t i);
uint16_t command_arrow_colour(uint32_t i);
// The arrow image number of a route piece (row: where the route goes next, column: where it came from): a
// 16 x 16 image of its own, ((5 x row + column) mod 20) x 4.
uint16_t command_arrow_image(uint32_t row, uint32_t column);
// The pixel value of every pixel of arrow image 4k but its top-left one (0, transparent): (k mod 15) + 1.
uint8_t command_arrow_pixel(uint32_t image);
// Every cursor animation kind k (0..26) shows one frame of 4 frames: cell k, one 8 x 8 sprite at (-4, -4) whose
// pixels all hold value (k mod 15) + 1 (tile k of the cursor images).
uint8_t command_cursor_pixel(uint32_t kind);

class CommandArt {
public:
    // Writes the field_v3.bin tables: data_02169454, art_shimmer, art_gMap3dToonTable_u16,
    // art_gMovePathArrowCells_u16_5, art_data_02139308_u16 and art_data_0213a7d0_u8.
    void put_fields(Bytes& payload) const;
    // Writes bmap/027 and bmap/029 (LZ77) and bmap/028 and bmap/02a (raw palettes).
    void write_rom(RomTree& tree) const;
    // The animation bank alone.
    static Bytes cursor_bank();
};

} // namespace kit
