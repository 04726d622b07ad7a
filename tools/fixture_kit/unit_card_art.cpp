/*
 * Produces a fixed-size picture entry and matching tile and palette bytes with values simple
 * enough to compute by hand in a test.
 */
#include "tools/fixture_kit/unit_card_art.h"

#include <stdexcept>

namespace kit {

Bytes factory_picture_entry(const std::string& tiles, const std::string& palette, const std::vector<PictureCell>& cells)
{
    // Names under 32 characters leave at least one fill byte after them. With 21 cells the entry
    // is full: 32 + 32 + 2 + 21 * 6 = 192.
    if (tiles.size() >= 32 || palette.size() >= 32 || cells.size() > 21)
        throw std::length_error("factory_picture_entry: a name of 32 characters or more, or more than 21 cells");
    ByteWriter w;
    w.text(tiles).fill(32 - tiles.size());
    w.text(palette).fill(32 - palette.size());
    w.u16(static_cast<uint32_t>(cells.size()));
    for (const PictureCell& cell : cells)
        w.u16(cell[0]).u16(cell[1]).u16(cell[2]);
    w.fill(192 - w.size());
    return w.take();
}

Bytes factory_picture_tiles()
{
    Bytes tiles(4096);
    // Multiplying by 0x11 puts the colour in both nibbles. Tile 2 is all 0x33, and tile 15 wraps
    // back to colour 1, so colour 0 is not used.
    for (size_t byte = 0; byte < tiles.size(); ++byte)
        tiles[byte] = static_cast<uint8_t>((byte / 32 % 15 + 1) * 0x11);
    return tiles;
}

Bytes factory_picture_palette()
{
    ByteWriter w;
    // Colour 3 is 0x0403 in this set and 0x0860 in the second.
    for (uint32_t index = 0; index < 16; ++index)
        w.u16(index | 1u << 10);
    for (uint32_t index = 0; index < 16; ++index)
        w.u16(index << 5 | 2u << 10);
    return w.take();
}

} // namespace kit
