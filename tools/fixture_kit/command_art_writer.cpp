/*
 * Computes the cursor, route arrow and shimmer data from small formulas. The command_* functions
 * give the stored colours, pixels and image numbers, so changing one changes the data and what a
 * test calling it expects. put_fields fills the rules payload and write_rom the ROM tree, in
 * either order, but they must agree: the arrow table and the cursor bank name tiles that write_rom
 * draws.
 */
#include "tools/fixture_kit/command_art_writer.h"

#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/battle_art_writer.h"

namespace kit {

namespace {

// Sizes of the tables and images.
constexpr uint32_t kShimmerBytes = 512;
constexpr uint32_t kShimmerRowBytes = 128;
constexpr uint32_t kPhases = 64;
constexpr uint32_t kToonColours = 32;
constexpr uint32_t kCycleColours = 32;
constexpr uint32_t kCursorTileBytes = 4096;
constexpr uint32_t kArrowTileBytes = 2560;
constexpr uint32_t kArrowImages = 20;
constexpr uint32_t kArrowImageBytes = 128;
constexpr uint32_t kKinds = 27;

} // namespace

uint16_t command_toon_colour(uint32_t s)
{
    return pack_bgr555_low_bits(s, 31 - s, s / 2);
}

uint16_t command_cycle_colour(uint32_t i)
{
    return pack_bgr555_low_bits(31, i, 0);
}

uint16_t command_cursor_colour(uint32_t i)
{
    return pack_bgr555_low_bits(i * 2, 31 - i, 16);
}

uint16_t command_arrow_colour(uint32_t i)
{
    return pack_bgr555_low_bits(i, 0, 31 - i);
}

// The 25 route pieces share 20 images, so row 4 reuses those of row 0: (4, 2) gives 22 mod 20 = 2,
// number 8. The factor 4 is the tile count of a 16 x 16 image.
uint16_t command_arrow_image(uint32_t row, uint32_t column)
{
    return static_cast<uint16_t>(((5 * row + column) % kArrowImages) * 4);
}

// Dividing by 4 undoes the factor in command_arrow_image. Adding 1 keeps the value within 1 to 15,
// off the transparent 0; image 60 wraps to 1, like image 0.
uint8_t command_arrow_pixel(uint32_t image)
{
    return static_cast<uint8_t>((image / 4) % 15 + 1);
}

uint8_t command_cursor_pixel(uint32_t kind)
{
    return static_cast<uint8_t>(kind % 15 + 1);
}

Bytes CommandArt::cursor_bank()
{
    // Header {cell table offset, animation table offset}; the animation table at 4 (27 entries), the frame lists
    // after it (4 bytes each and an ending entry), then the cell table (27 entries) and the cells (a count and one
    // 6-byte sprite each).
    constexpr uint32_t kAnimTable = 4;
    // Table entries count from the start of their own table, not of the bank. The frame lists
    // start at 58, the cell table at 274 and the cells at 328, so both tables begin with the entry
    // 54.
    constexpr uint32_t kFrameLists = kAnimTable + 2 * kKinds;
    constexpr uint32_t kFrameListBytes = 8;
    constexpr uint32_t kCellTable = kFrameLists + kFrameListBytes * kKinds;
    constexpr uint32_t kCells = kCellTable + 2 * kKinds;
    constexpr uint32_t kCellBytes = 2 + 6;
    ByteWriter w;
    w.u16(kCellTable).u16(kAnimTable);
    for (uint32_t k = 0; k < kKinds; ++k)
        w.u16(kFrameLists + kFrameListBytes * k - kAnimTable);
    for (uint32_t k = 0; k < kKinds; ++k)
        w.u16(4).u16(k).u16(0).u16(0);
    for (uint32_t k = 0; k < kKinds; ++k)
        w.u16(kCells + kCellBytes * k - kCellTable);
    for (uint32_t k = 0; k < kKinds; ++k) {
        // y offset -4, square shape; x offset -4 (9 bits), size class 0; tile k.
        w.u16(1).u8(static_cast<uint8_t>(-4)).u8(0).u16(0x1FC).u16(k);
    }
    // The cells end at 328 + 27 * 8 = 544; the fill brings the bank to 4,108 bytes.
    w.fill(4108 - w.size());
    return w.take();
}

void CommandArt::put_fields(Bytes& payload) const
{
    ByteWriter directions;
    for (uint32_t keys = 0; keys < 16; ++keys) {
        // Opposite keys cancel: keys 3 gives (0, 0), while keys 9 gives (1, 1).
        const int32_t dx = ((keys & 1) != 0 ? 1 : 0) - ((keys & 2) != 0 ? 1 : 0);
        const int32_t dy = ((keys & 8) != 0 ? 1 : 0) - ((keys & 4) != 0 ? 1 : 0);
        directions.i16(dx).i16(dy);
    }
    FieldBuilder::put(payload, "data_02169454", directions.take());
    Bytes shimmer(kShimmerBytes, 0);
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t p = 0; p < kPhases; ++p)
            shimmer[row * kShimmerRowBytes + p] = static_cast<uint8_t>((kShimmerRowStep * row + p) & 31);
    // Half of each 128-byte row is filled and the rest stays 0. The mask keeps values within the
    // 32 tint colours: row 1 at phase 30 holds 38 & 31 = 6.
    FieldBuilder::put(payload, "art_shimmer", shimmer);
    ByteWriter toon;
    for (uint32_t s = 0; s < kToonColours; ++s)
        toon.u16(command_toon_colour(s));
    FieldBuilder::put(payload, "art_gMap3dToonTable_u16", toon.take());
    ByteWriter arrows;
    for (uint32_t row = 0; row < 5; ++row)
        for (uint32_t column = 0; column < 5; ++column)
            arrows.u16(command_arrow_image(row, column));
    FieldBuilder::put(payload, "art_gMovePathArrowCells_u16_5", arrows.take());
    ByteWriter cycle;
    // The 16 colours are written twice, so entries 16 to 31 repeat 0 to 15.
    for (uint32_t i = 0; i < kCycleColours; ++i)
        cycle.u16(command_cycle_colour(i % 16));
    FieldBuilder::put(payload, "art_data_02139308_u16", cycle.take());
    FieldBuilder::put(payload, "art_data_0213a7d0_u8", cursor_bank());
}

void CommandArt::write_rom(RomTree& tree) const
{
    Bytes cursor(kCursorTileBytes, 0);
    for (uint32_t k = 0; k < kKinds; ++k) {
        const uint8_t v = command_cursor_pixel(k);
        // A byte is two pixels, so the value goes into both halves. Tiles past the 27 kinds stay
        // 0.
        for (uint32_t i = 0; i < kTileBytes; ++i)
            cursor[k * kTileBytes + i] = static_cast<uint8_t>(v | v << 4);
    }
    Bytes arrow(kArrowTileBytes, 0);
    for (uint32_t n = 0; n < kArrowImages; ++n) {
        const uint8_t v = command_arrow_pixel(n * 4);
        // The low half of byte 0 is the top-left pixel, which is left transparent.
        for (uint32_t i = 0; i < kArrowImageBytes; ++i)
            arrow[n * kArrowImageBytes + i] = static_cast<uint8_t>(i == 0 ? v << 4 : (v | v << 4));
    }
    ByteWriter cursor_palette;
    ByteWriter arrow_palette;
    for (uint32_t i = 0; i < 16; ++i) {
        cursor_palette.u16(command_cursor_colour(i));
        arrow_palette.u16(command_arrow_colour(i));
    }
    tree.add_lz77("bmap/027", cursor).add_raw("bmap/028", cursor_palette.take());
    tree.add_lz77("bmap/029", arrow).add_raw("bmap/02a", arrow_palette.take());
}

} // namespace kit
