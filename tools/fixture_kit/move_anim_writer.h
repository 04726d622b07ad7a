// Files of the unit move animations in the ROM tree's "mu" folder: a cell file (direction table, step sequences,
// frame table of page 0, cell lists of sprites) and a tile file (the sprites' 4-bit pixels, 32 bytes per tile).
//
//     kit::MoveCellFile cells;
//     const uint32_t cell = cells.cell({ kit::MoveSprite { 0, 0, 0, 0, 3 } }); // an 8 x 8 sprite, tile 3
//     cells.steps(0, { { 10, cell, 0 } });                                 // direction 0: one step of 10 frames
//     tree.add_raw("mu/c4", cells.bytes());
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <vector>

namespace kit {

// One sprite of a cell list: offsets, shape (0 square, 1 wide, 2 tall, 3 invalid) and size (0..3), flips, tile.
struct MoveSprite {
    int32_t x_offset;
    int32_t y_offset;
    uint8_t shape;
    uint8_t size;
    uint16_t tile;
    bool flip_x = false;
    bool flip_y = false;
};

// One step of a direction's sequence.
struct MoveStep {
    uint16_t duration;
    uint8_t cell;
    uint8_t page;
};

class MoveCellFile {
public:
    // Adds a cell list to page 0; its cell index.
    uint32_t cell(const std::vector<MoveSprite>& sprites);
    // The sequence of a direction (0..3); the terminator is added.
    MoveCellFile& steps(uint32_t direction, const std::vector<MoveStep>& sequence);
    Bytes bytes() const;

private:
    std::vector<std::vector<MoveSprite>> cells_;
    std::vector<MoveStep> sequences_[4];
};

// A tile file of `tiles` tiles whose pixels are all `index`.
Bytes move_tiles(uint32_t tiles, uint8_t index);
// Sets pixel (column, row) of a sprite of the given width whose pixels start at tile `tile` of a tile file.
void move_tile_pixel(Bytes& tiles, uint32_t tile, uint32_t width, uint32_t column, uint32_t row, uint8_t index);

} // namespace kit
