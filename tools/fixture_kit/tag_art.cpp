/*
 * Replaces the tag graphics in the shared presentation tables with simple generated art and adds
 * the matching lower-body files to a ROM tree. Compressed tiles and maps, palettes and cell lists
 * go to fixed byte offsets inside each table, and a block that would run into its limit raises an
 * error instead of overwriting its neighbour. Both public steps take the file names from
 * lower_name() and cover the same range of COs, which keeps the name table and the tree in
 * agreement.
 */
#include "tools/fixture_kit/tag_art.h"

#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/obj_cells.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kit {

namespace {

// `limit` is an offset from the start of the table, not a length; callers mostly pass the offset
// where the next block begins. A block that ends exactly there still fits. The check comes before
// the copy, so a failed call writes nothing.
void place_tag(uint8_t* table, uint32_t limit, uint32_t at, const Bytes& bytes)
{
    if (at + bytes.size() > limit)
        throw std::length_error("tag art does not fit its table");
    std::memcpy(table + at, bytes.data(), bytes.size());
}

// A map of `width` entries per row and `bytes` bytes whose tile rows first..last hold `tile`.
Bytes tag_rows_map(uint32_t width, uint32_t bytes, uint32_t first, uint32_t last, uint16_t tile)
{
    // Entries are two bytes: at width 32, 2048 bytes make 32 rows and 1024 bytes make 16, so rows
    // 14..15 of the smaller map are its last two. Rows outside the band keep entry 0.
    Bytes map(bytes, 0);
    for (uint32_t entry = 0; entry < bytes / 2; ++entry) {
        const uint32_t row = entry / width;
        if (row >= first && row <= last)
            put_u16(map.data() + 2 * entry, tile);
    }
    return map;
}

// Sets entries 1 to 3 and leaves entry 0 of the palette as it was.
void palette(uint8_t* at, uint16_t one, uint16_t two, uint16_t three)
{
    put_u16(at + 2, one);
    put_u16(at + 4, two);
    put_u16(at + 6, three);
}

// The offsets of the map and the palette also serve as limits for the block in front of them.
// Giving the three palette entries one colour makes the scene plain whichever of them a pixel
// uses.
void background(uint8_t* block, uint32_t size, uint32_t map_at, uint32_t palette_at, uint16_t colour)
{
    std::memset(block, 0, size);
    place_tag(block, map_at, 0, lz77_compress(plain_tiles(2)));
    place_tag(block, palette_at, map_at, lz77_compress(tag_rows_map(32, 2048, 0, 31, 1)));
    palette(block + palette_at, colour, colour, colour);
}

// A 64 x 64 lower body: colour 2 legs on colour 1 trousers.
Bytes lower_body()
{
    Bytes tiles(2048, 0);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 12; x < 52; ++x) {
            // Columns 29..35 below row 20 form the gap between the legs, rows 57..63 take colour 2
            // and the rest of the body colour 1.
            const uint8_t index = (x > 28 && x < 36 && y > 20) ? 0 : (y > 56 ? 2 : 1);
            // Tiles run eight to a row, with four bytes per pixel row. Pixel (13, 57) is in tile 8
            // * 7 + 1 = 57, at byte 57 * 32 + 1 * 4 + 2 = 1830.
            const uint32_t tile = 8 * (y / 8) + x / 8;
            uint8_t& byte = tiles[tile * kTileBytes + (y % 8) * 4 + (x % 8) / 2];
            // Two pixels share a byte, even x in the low half and odd x in the high half, so the
            // other half has to be preserved.
            byte = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4)
                                : static_cast<uint8_t>((byte & 0xF0) | index);
        }
    return tiles;
}

} // namespace

std::string TagArt::lower_name(uint32_t co)
{
    char name[32];
    std::snprintf(name, sizeof(name), "kitlegs%02u", co);
    return name;
}

// Each graphics table is cleared before its blocks go in; clearing it later would wipe them, and
// the gaps between blocks rely on it to be zero.
void TagArt::bind()
{
    // The tag font: every letter a striped 8 x 32 bar in the second of its four tile columns.
    std::memset(power_tag_font, 0, sizeof(power_tag_font));
    uint32_t at = 0;
    for (uint32_t index = 0; index < 64; ++index) {
        Bytes wide(512, 0);
        // Four bytes cover the eight pixels of a tile row, and the factor 0x11 gives both pixels
        // of a byte the same colour. Adding the index swaps the stripes from one letter to the
        // next.
        for (uint32_t tileRow = 0; tileRow < 4; ++tileRow)
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 4; ++x)
                    wide[(tileRow * 4 + 1) * kTileBytes + y * 4 + x]
                        = static_cast<uint8_t>(0x11 * (1 + (index + y) % 2));
        const Bytes packed = lz77_compress(wide);
        place_tag(power_tag_font, 8976, at, packed);
        // Packed letters differ in size, so each start is recorded before `at` moves on. The font
        // limit of 8976 keeps the offsets within 16 bits.
        put_u16(power_tag_font_offsets + 2 * index, static_cast<uint16_t>(at));
        at += static_cast<uint32_t>(packed.size());
    }
    palette(power_tag_font + 8976, 0x0000, 0x7FFF, 0x7FFF);

    background(tag_union_resource, sizeof(tag_union_resource), 11084, 12820, kTagUnionColour);
    background(tag_mix_resource, sizeof(tag_mix_resource), 11080, 12756, kTagMixColour);
    background(tag_black_resource, sizeof(tag_black_resource), 9308, 10752, kTagBlackColour);

    std::memset(tag_frame_resource, 0, sizeof(tag_frame_resource));
    place_tag(tag_frame_resource, 736, 0, lz77_compress(plain_tiles(96)));
    // Four palettes of 32 bytes reach from 736 to 864, where the grey ramp follows; their first
    // colour falls through 31, 25, 19 and 13.
    for (uint32_t value = 0; value < 4; ++value)
        palette(tag_frame_resource + 736 + 32 * value, static_cast<uint16_t>(0x1F - 6 * value), 0x7FFF, 0x2108);
    // 0x0842 is 2 in each of the three 5-bit channels, so the ramp ends at 30 and no channel
    // spills into the next.
    for (uint32_t colour = 0; colour < 16; ++colour)
        put_u16(tag_frame_resource + 864 + 2 * colour, static_cast<uint16_t>(colour * 0x0842));
    place_tag(tag_frame_resource, 9768, 896, lz77_compress(plain_tiles(4)));
    place_tag(tag_frame_resource, 10316, 9768, lz77_compress(tag_rows_map(32, 2048, 0, 3, 2)));
    place_tag(tag_frame_resource, 10440, 10316, lz77_compress(plain_tiles(16)));
    place_tag(tag_frame_resource, 11092, 11024, lz77_compress(plain_tiles(4)));
    place_tag(tag_frame_resource, 11360, 11092, lz77_compress(tag_rows_map(32, 1024, 14, 15, 3)));
    palette(tag_frame_resource + 11360, 0x4210, 0x6318, 0x7FFF);

    std::memset(tag_change_resource, 0, sizeof(tag_change_resource));
    place_tag(tag_change_resource, 9436, 0, lz77_compress(plain_tiles(4)));
    place_tag(tag_change_resource, 10480, 9436, lz77_compress(tag_rows_map(32, 2048, 0, 31, 1)));
    place_tag(tag_change_resource, 11472, 10480, lz77_compress(tag_rows_map(32, 2048, 0, 31, 2)));
    palette(tag_change_resource + 11472, 0x7FFF, 0x7BDE, 0x7FFF);

    std::memset(tag_thunder_resource, 0, sizeof(tag_thunder_resource));
    place_tag(tag_thunder_resource, 8788, 0, lz77_compress(plain_tiles(4)));
    place_tag(tag_thunder_resource, 9516, 8788, lz77_compress(tag_rows_map(32, 2048, 4, 6, 1)));
    place_tag(tag_thunder_resource, 10252, 9516, lz77_compress(tag_rows_map(32, 2048, 16, 17, 2)));
    palette(tag_thunder_resource + 10252, 0x7FE0, 0x7FE0, 0x7FE0);
    palette(tag_thunder_resource + 10284, 0x7FFF, 0x7FFF, 0x7FFF);
    palette(tag_thunder_resource + 10408, 0x03FF, 0x03FF, 0x03FF);

    std::memset(tag_lower_oam, 0, sizeof(tag_lower_oam));
    place_tag(tag_lower_oam, sizeof(tag_lower_oam), 0, obj_cells({ { 0, 0, 0, 0, 3, 0 } }));
    std::memset(tag_cap_oam, 0, sizeof(tag_cap_oam));
    place_tag(tag_cap_oam, sizeof(tag_cap_oam), 0, obj_cells({ { 0, 1, 0, 0, 1, 0 } }));
    std::memset(tag_bar_oam, 0, sizeof(tag_bar_oam));
    place_tag(tag_bar_oam, sizeof(tag_bar_oam), 0, obj_cells({ { 0, 0, 0, 0, 0, 0 } }));
    std::memset(tag_digit_oam, 0, sizeof(tag_digit_oam));
    place_tag(tag_digit_oam, sizeof(tag_digit_oam), 0, obj_cells({ { 0, 2, 0, 0, 0, 0 } }));
    // One 48-byte slot per CO. The names are copied without a terminator, which the clearing
    // supplies; slot 0 stays empty.
    std::memset(tag_lower_files, 0, sizeof(tag_lower_files));
    for (uint32_t co = 1; co < CommandersBuilder::kCos; ++co) {
        const std::string name = lower_name(co);
        std::memcpy(tag_lower_files + 48 * co, name.data(), name.size());
    }
}

void TagArt::write_lower_bodies(RomTree& tree)
{
    const Bytes body = lower_body();
    for (uint32_t co = 1; co < CommandersBuilder::kCos; ++co)
        tree.add_lz77("syogun/" + lower_name(co), body);
}

} // namespace kit
