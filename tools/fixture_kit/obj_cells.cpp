/*
 * Packs plain sprite, pixel and colour values into the byte layouts of handheld OBJ data. The
 * three functions share no state; each returns a new buffer.
 */
#include "tools/fixture_kit/obj_cells.h"

namespace kit {

Bytes obj_cells(std::initializer_list<ObjCell> cells)
{
    ByteWriter writer;
    writer.u16(static_cast<uint32_t>(cells.size()));
    for (const ObjCell& cell : cells) {
        writer.u16((static_cast<uint32_t>(cell.y) & 0xFFu) | cell.shape << 14);
        // Masking keeps 9 bits of a negative offset: x = -4 with size 1 and no flips gives 0x1FC |
        // 0x4000 = 0x41FC.
        writer.u16((static_cast<uint32_t>(cell.x) & 0x1FFu) | (cell.flips & 3u) << 12 | cell.size << 14);
        writer.u16(cell.tile & 0x3FFu);
    }
    return writer.take();
}

Bytes obj_tiles(uint32_t count, uint8_t (*colour)(uint32_t tile, uint32_t x, uint32_t y))
{
    Bytes tiles(count * 32, 0);
    // Two pixels share a byte, the left one in the low nibble, hence the step of 2 in x.
    for (uint32_t tile = 0; tile < count; ++tile)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; x += 2)
                tiles[tile * 32 + y * 4 + x / 2]
                    = static_cast<uint8_t>((colour(tile, x, y) & 15u) | (colour(tile, x + 1, y) & 15u) << 4);
    return tiles;
}

Bytes bgr555_palette(std::initializer_list<uint16_t> entries)
{
    Bytes palette(32, 0);
    size_t index = 0;
    for (uint16_t entry : entries) {
        // The palette holds 16 colours, so further entries are dropped.
        if (index >= 16)
            break;
        palette[2 * index] = static_cast<uint8_t>(entry);
        palette[2 * index + 1] = static_cast<uint8_t>(entry >> 8);
        ++index;
    }
    return palette;
}

} // namespace kit
