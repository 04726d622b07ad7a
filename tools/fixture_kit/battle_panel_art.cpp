/*
 * Computes the battle panel's fixture art and layout from index formulas, so a test can work out
 * an expected pixel, colour or slot from its position. The functions share no state and can be
 * called in any order. The tile functions return 4-bit pixels, two to a byte, and the palette
 * functions pass sixteen values through one helper to become bytes.
 */
#include "tools/fixture_kit/battle_panel_art.h"

namespace kit {

namespace {

// Sets the 4-bit pixel (column, row) of a block of 8 x 8 tiles laid out `tilesWide` tiles per row.
void put(Bytes& tiles, uint32_t base, uint32_t tilesWide, uint32_t column, uint32_t row, uint8_t value)
{
    // Tiles are stored whole, one after another. With two tiles per row, pixel (9, 10) is in tile
    // 3, at byte 96 + 8 + 0 = 104 from the base, in the high half.
    const uint32_t tile = (row / 8) * tilesWide + column / 8;
    const uint32_t at = base + tile * 32 + (row % 8) * 4 + (column % 8) / 2;
    const uint32_t shift = (column & 1) * 4;
    // Only the addressed half byte is replaced, so the neighbouring pixel survives. The value must
    // fit in 0..15, or it spills over its neighbour.
    tiles[at] = static_cast<uint8_t>((tiles[at] & ~(0xF << shift)) | value << shift);
}

Bytes colours(const std::array<uint16_t, 16>& values)
{
    ByteWriter w;
    for (uint16_t value : values)
        w.u16(value);
    return w.take();
}

} // namespace

std::array<std::array<int32_t, 5>, 5> panel_player_rows()
{
    return { { { 0, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0 }, { 0, 1, 8, 0, 0 }, { 0, 1, 7, 13, 0 }, { 0, 1, 6, 11, 16 } } };
}

std::array<int32_t, 9> panel_move_types()
{
    return { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
}

std::array<std::array<int32_t, 2>, 8> panel_icon_slots()
{
    std::array<std::array<int32_t, 2>, 8> slots {};
    for (int32_t slot = 0; slot < 8; ++slot)
        slots[slot] = { 1 + 6 * (slot % 2), 9 + 2 * (slot / 2) };
    return slots;
}

std::array<int32_t, 16> panel_cost_slots()
{
    std::array<int32_t, 16> slots {};
    for (int32_t slot = 0; slot < 8; ++slot) {
        // Pairs are flattened, x at even and y at odd indexes: slot 5 gives x 11 at index 10 and y
        // 13 at index 11.
        slots[2 * slot] = 5 + 6 * (slot % 2);
        slots[2 * slot + 1] = 9 + 2 * (slot / 2);
    }
    return slots;
}

Bytes panel_frame_cells()
{
    constexpr uint32_t kColumns = 14;
    constexpr uint32_t kRows = 24;
    ByteWriter w;
    w.u8(kColumns - 1).u8(kRows - 1);
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t column = 0; column < kColumns; ++column) {
            const bool border = row == 0 || row == kRows - 1 || column == 0 || column == kColumns - 1;
            // Tested before the border, because these cells lie on it.
            const bool empty = row == 0 && column >= 5 && column <= 8;
            w.u16(empty ? 60 : border ? 0 : 1);
        }
    // The header and cells take 2 + 14 x 24 x 2 = 674 bytes, leaving two to fill.
    w.fill(676 - w.size());
    return w.take();
}

Bytes panel_popup_tiles()
{
    Bytes tiles(54 * 32);
    // Multiplying by 0x11 repeats the colour in both half bytes. Tile 14 gets colour 15 and tile
    // 15 starts again at 1.
    for (size_t byte = 0; byte < tiles.size(); ++byte)
        tiles[byte] = static_cast<uint8_t>((byte / 32 % 15 + 1) * 0x11);
    return tiles;
}

Bytes panel_popup_palette()
{
    std::array<uint16_t, 16> values {};
    values[1] = 0x5D08; // blue
    values[2] = 0x6FBF; // cream
    for (uint16_t index = 3; index < 16; ++index) {
        const uint16_t grey = static_cast<uint16_t>(index - 2);
        values[index] = static_cast<uint16_t>(grey | grey << 5 | grey << 10);
    }
    return colours(values);
}

Bytes panel_day_glyphs()
{
    // Each of the 14 glyphs takes 256 bytes: eight tiles, two across and four down.
    Bytes tiles(3584);
    for (uint32_t glyph = 0; glyph < 14; ++glyph)
        for (uint32_t row = 6; row < 26; ++row)
            for (uint32_t column = 3; column < 13; ++column) {
                const bool edge = row == 6 || row == 25 || column == 3 || column == 12;
                put(tiles, glyph * 256, 2, column, row, static_cast<uint8_t>(edge ? 15 : glyph % 14 + 1));
            }
    return tiles;
}

Bytes panel_day_palette()
{
    std::array<uint16_t, 16> values {};
    for (uint16_t index = 1; index < 15; ++index)
        values[index] = static_cast<uint16_t>((2 * index) << 10 | (31 - 2 * index));
    values[15] = 0;
    return colours(values);
}

Bytes panel_terrain_picture()
{
    Bytes tiles(1536);
    for (size_t byte = 0; byte < tiles.size(); ++byte)
        tiles[byte] = static_cast<uint8_t>((byte / 32 % 16) * 0x11);
    return tiles;
}

Bytes panel_terrain_palette()
{
    std::array<uint16_t, 16> values {};
    // Green stays at 12, so even colour 0 is not black.
    for (uint16_t index = 0; index < 16; ++index)
        values[index] = static_cast<uint16_t>(2 * index | 12 << 5);
    return colours(values);
}

} // namespace kit
