#include "tools/fixture_kit/design_art.h"

#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/design_room_art.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <string>

namespace kit {

namespace {

constexpr uint32_t kDesignOpenPairs = 49;
constexpr uint32_t kDesignUnitListSize = 28;
constexpr uint32_t kDesignCellCodes = 1024;
constexpr int16_t kDesignNoShape = static_cast<int16_t>(0x8000);

// The orthogonal bits of a 9-bit mask (bits 7 up, 5 left, 3 right, 1 down) as up 8, left 4, right 2, down 1.
uint32_t design_orthogonal(uint32_t mask)
{
    return ((mask >> 7) & 1u) << 3 | ((mask >> 5) & 1u) << 2 | ((mask >> 3) & 1u) << 1 | ((mask >> 1) & 1u);
}

Bytes design_s16_bytes(const std::vector<int16_t>& values)
{
    ByteWriter w;
    for (int16_t value : values)
        w.i16(value);
    return w.take();
}

Bytes design_s8_bytes(const std::vector<int8_t>& values)
{
    Bytes bytes;
    for (int8_t value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

} // namespace

DesignArt::DesignArt()
    : road(256)
    , water(512)
    , shoal(512)
    , cells_open(2 * kDesignOpenPairs, -1)
    , river_a(512)
    , river_b(512, static_cast<int16_t>(kDesignRiverLoneCode))
    , first_units(kDesignUnitListSize, 0)
    , second_units(kDesignUnitListSize, 0)
{
    for (uint32_t mask = 0; mask < 256; ++mask) {
        // The road mask has up in bit 7, left 5, right 3, down 1, as the 9-bit mask has.
        road[mask] = static_cast<int16_t>(kDesignRoadShapeBase + design_orthogonal(mask));
    }
    for (uint32_t mask = 0; mask < 512; ++mask) {
        const uint32_t o = design_orthogonal(mask);
        water[mask] = static_cast<int16_t>(o == 0 ? 42 : kDesignSeaShapeBase + o);
        shoal[mask] = o == 0 ? kDesignNoShape : static_cast<int16_t>(kDesignShoalShapeBase + o);
        if (o == 0)
            river_a[mask] = static_cast<int16_t>(mask == 0x10 ? -1 : 0);
        else if (o == 8 || o == 1)
            river_a[mask] = 24;
        else if (o == 4 || o == 2)
            river_a[mask] = 57;
        else
            river_a[mask] = static_cast<int16_t>(kDesignRiverShapeBase + o);
    }
    for (const ShoalSelectorMask& entry : kShoalSelectorMasks)
        shoal[entry.mask] = entry.selector;
    cells_open[0] = 1;
    cells_open[kDesignOpenPairs] = static_cast<int16_t>(kDesignPlainShadowed);
    for (uint32_t entry = 0; entry < 26; ++entry)
        first_units[entry] = static_cast<int8_t>(entry + 1);
    for (uint32_t entry = 0; entry < 25; ++entry)
        second_units[entry] = static_cast<int8_t>(25 - entry);
}

void DesignArt::put_fields(Bytes& payload) const
{
    FieldBuilder::put(payload, "port_direct_Ov006_gRoadCellByMask", design_s16_bytes(road));
    FieldBuilder::put(payload, "Ov006_gWaterCellTable", design_s16_bytes(water));
    FieldBuilder::put(payload, "Ov006_gShoalGraphicTable", design_s16_bytes(shoal));
    FieldBuilder::put(payload, "Ov006_gCellsOpen", design_s16_bytes(cells_open));
    FieldBuilder::put(payload, "data_ov006_0236cedc", design_s16_bytes(river_a));
    FieldBuilder::put(payload, "data_ov006_0236cadc", design_s16_bytes(river_b));
    FieldBuilder::put(payload, "art_data_ov006_0236a7b4_s8", design_s8_bytes(first_units));
    FieldBuilder::put(payload, "art_data_ov006_0236a7d0_s8", design_s8_bytes(second_units));
    // The map previews' unit mark: four rows of four 4-bit pixels, a 2 x 2 block of colour 3 (of the army's unit
    // palette) in the middle of the cell with a pixel of colour 1 right of its lower row.
    const uint16_t mark[4] = { 0x0000, 0x0330, 0x1330, 0x0000 };
    Bytes markBytes;
    for (const uint16_t row : mark) {
        markBytes.push_back(static_cast<uint8_t>(row));
        markBytes.push_back(static_cast<uint8_t>(row >> 8));
    }
    FieldBuilder::put(payload, "art_gMapPreviewUnitMask_u16", markBytes);
}

void DesignArt::write_rom(RomTree& tree) const
{
    tree.add_lz77("bmap/003", design_cell_table());
}

Bytes design_cell_table()
{
    Bytes table(kDesignCellCodes, 0);
    const auto set = [&](uint32_t first, uint32_t last, uint8_t terrain) {
        for (uint32_t code = first; code <= last; ++code)
            table[code] = terrain;
    };
    set(1, 1, 1);
    set(3, 3, 1);
    set(67, 67, 1);
    set(kDesignPlainShadowed, kDesignPlainShadowed, 1);
    set(19, 19, 12);
    set(21, 22, 12);
    set(24, 24, 2);
    set(57, 57, 2);
    set(kDesignRiverShapeBase + 1, kDesignRiverLoneCode, 2);
    set(32, 32, 3);
    set(42, 42, 7);
    set(kDesignSeaShapeBase + 1, kDesignSeaShapeBase + 15, 7);
    set(252, 253, 7);
    set(284, 285, 7);
    set(97, 97, 5);
    set(kDesignRoadShapeBase, kDesignRoadShapeBase + 15, 5);
    set(135, 135, 4);
    set(360, 360, 19);
    set(kDesignShoalShapeBase + 1, kDesignShoalShapeBase + 15, 13);
    // The codes of the shoal rules.
    for (uint32_t code : { 16, 46, 47, 49, 50, 79, 80, 81, 109, 110, 143, 146, 147, 175, 176, 178, 179, 182, 183, 205,
             206, 207, 208, 210, 211, 214, 215, 239, 242, 243, 274, 275 })
        table[code] = 13;
    for (uint32_t code : { 258, 259, 288, 289, 290, 291, 320, 321, 322, 323, 352, 353 })
        table[code] = 15;
    set(354, 355, 16);
    // Properties: a neutral tower and city, the five pieces of owners 1 and 2 at 453..462 (HQ, kind-14 base, city,
    // kind-10 and kind-11 bases), those of owners 3 and 4 at 600..609, and neutral pieces at 500..503.
    set(441, 441, 22);
    set(450, 450, 6);
    const uint8_t pieces[] = { 8, 14, 6, 10, 11 };
    for (uint32_t owner = 1; owner <= 4; ++owner)
        for (uint32_t piece = 0; piece < 5; ++piece) {
            const uint32_t code = owner <= 2 ? 448 + 5 * owner + piece : 600 + 5 * (owner - 3) + piece;
            table[code] = static_cast<uint8_t>(pieces[piece] | owner << 5);
        }
    set(500, 500, 17);
    set(501, 501, 10);
    set(502, 502, 11);
    set(503, 503, 14);
    return table;
}

Bytes design_own_map_file(char version, uint8_t width, uint8_t height, const Bytes& terrain, const Bytes& units)
{
    ByteWriter w;
    for (char letter : std::string("KRXMAP"))
        w.u8(static_cast<uint8_t>(letter));
    w.u8(static_cast<uint8_t>(version)).u8(width).u8(height);
    for (uint8_t byte : terrain)
        w.u8(byte);
    for (uint8_t byte : units)
        w.u8(byte);
    return w.take();
}

// --- The Design Room's interface art (design_room_art.h) ------------------------------------------------------------

namespace {

constexpr uint32_t kRoomArtTileBytes = 32;

// Sets pixel (x, y) of a picture of `tiles_wide` 8 x 8 tiles a row (4 bits a pixel) to `value`.
void room_art_pixel(Bytes& tiles, uint32_t first_tile, uint32_t tiles_wide, uint32_t x, uint32_t y, uint8_t value)
{
    const uint32_t tile = first_tile + (y / 8) * tiles_wide + x / 8;
    uint8_t& byte = tiles[tile * kRoomArtTileBytes + (y % 8) * 4 + (x % 8) / 2];
    if ((x & 1u) != 0)
        byte = static_cast<uint8_t>((byte & 0x0F) | value << 4);
    else
        byte = static_cast<uint8_t>((byte & 0xF0) | value);
}

// A w x h block of tiles from `first_tile`: a frame of colour 1 and a fill of `fill`.
void room_art_block(Bytes& tiles, uint32_t first_tile, uint32_t width, uint32_t height, uint8_t fill)
{
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            room_art_pixel(tiles, first_tile, width / 8, x, y, edge ? 1 : fill);
        }
}

void room_art_u16(Bytes& bytes, uint32_t offset, uint32_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A cell bank of `size` bytes whose cells each hold one object of `shape` and `object_size` at (0, 0) on the given
// first tiles.
Bytes room_art_cells(uint32_t size, const std::vector<uint32_t>& first_tiles, uint32_t shape, uint32_t object_size)
{
    Bytes cells(size, 0);
    const auto count = static_cast<uint32_t>(first_tiles.size());
    uint32_t at = 2 * count;
    for (uint32_t n = 0; n < count; ++n) {
        room_art_u16(cells, 2 * n, at);
        room_art_u16(cells, at, 1);
        room_art_u16(cells, at + 2, shape << 14);
        room_art_u16(cells, at + 4, object_size << 14);
        room_art_u16(cells, at + 6, first_tiles[n]);
        at += 8;
    }
    return cells;
}

} // namespace

Bytes design_toolbar_pictures()
{
    Bytes tiles(8192, 0);
    for (uint32_t picture = 0; picture < 16; ++picture) {
        const auto fill = static_cast<uint8_t>(picture >= 8 ? 15 : 2 + picture % 7);
        room_art_block(tiles, 16 * picture, 32, 32, fill);
        for (uint32_t bar = 0; bar <= picture; ++bar)
            for (uint32_t y = 3; y < 9; ++y)
                room_art_pixel(tiles, 16 * picture, 4, 3 + bar % 13 * 2, y + bar / 13 * 8, 1);
    }
    return tiles;
}

Bytes design_object_palette()
{
    Bytes palette(64, 0);
    // Colour 1 dark, 2..8 seven distinct hues, 15 a light yellow; palette 1 repeats palette 0 darker.
    const uint16_t colours[16] = { 0x0000, 0x0842, 0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7C1F, 0x7FE0, 0x4210, 0x2529,
        0x4A52, 0x6318, 0x1CE7, 0x3DEF, 0x5EF7, 0x3FFF };
    for (uint32_t i = 0; i < 16; ++i) {
        room_art_u16(palette, 2 * i, colours[i]);
        room_art_u16(palette, 32 + 2 * i, static_cast<uint16_t>((colours[i] >> 1) & 0x3DEF));
    }
    return palette;
}

void write_design_room_art(RomTree& tree)
{
    tree.add_lz77("mapedit/000", design_toolbar_pictures());
    tree.add_raw("mapedit/001", design_object_palette());
    // The army buttons: five framed 16 x 16 blocks (tiles 4 p) of colours 2..6, one per owner.
    Bytes buttons(640, 0);
    for (uint32_t picture = 0; picture < 5; ++picture)
        room_art_block(buttons, 4 * picture, 16, 16, static_cast<uint8_t>(2 + picture));
    tree.add_lz77("mapedit/002", buttons);
    Bytes labels(736, 0);
    room_art_block(labels, 0, 32, 16, 3);
    tree.add_lz77("mapedit/004", labels);
    tree.add_raw("mapedit/005", room_art_cells(96, { 0 }, 1, 2));
    Bytes cards(2944, 0);
    room_art_block(cards, 0, 32, 32, 5);
    room_art_block(cards, 16, 32, 32, 6);
    tree.add_lz77("mapedit/009", cards);
    tree.add_raw("mapedit/00a", room_art_cells(80, { 0, 16 }, 0, 2));
    // Wallpaper: tile 1 stripes of colours 2 and 3, tile 2 the other diagonal; every fourth row of the map is empty.
    Bytes wall(27008, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            room_art_pixel(wall, 1, 1, x, y, static_cast<uint8_t>((x + y) % 4 < 2 ? 2 : 3));
            room_art_pixel(wall, 2, 1, x, y, static_cast<uint8_t>((x + 8 - y) % 4 < 2 ? 4 : 0));
        }
    tree.add_lz77("mapedit/006", wall);
    Bytes map(2048, 0);
    for (uint32_t row = 0; row < 32; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            room_art_u16(map, 2 * (row * 32 + column), row % 4 == 3 ? 0 : 1 + (row / 4 + column / 4) % 2);
    tree.add_lz77("mapedit/007", map);
    Bytes palette(64, 0);
    const uint16_t wallColours[5] = { 0x6F7B, 0x5EF7, 0x4E73, 0x7FFF, 0x3DEF };
    for (uint32_t i = 0; i < 5; ++i)
        room_art_u16(palette, 2 * i, wallColours[i]);
    tree.add_raw("mapedit/008", palette);
    // The help's icons: five 16 x 16 blocks (tiles 4 i) of colours 2..6, one cell each.
    Bytes helpIcons(640, 0);
    for (uint32_t icon = 0; icon < 5; ++icon)
        room_art_block(helpIcons, 4 * icon, 16, 16, static_cast<uint8_t>(2 + icon));
    tree.add_lz77("mapedit/00b", helpIcons);
    tree.add_raw("mapedit/00c", room_art_cells(104, { 0, 4, 8, 12, 16 }, 0, 1));
    write_name_entry_art(tree);
    write_co_colour_room_art(tree);
}

void write_name_entry_art(RomTree& tree)
{
    tree.add_lz77("quillsen/055", Bytes(2048, 0));
    // Button n: a 64 x 16 block (tiles 16 n..16 n + 15) of colour 2 + n, two 32 x 16 objects centred on the origin.
    Bytes buttons(1536, 0);
    Bytes cells(84, 0);
    uint32_t at = 6;
    for (uint32_t n = 0; n < 3; ++n) {
        room_art_block(buttons, 16 * n, 32, 16, static_cast<uint8_t>(2 + n));
        room_art_block(buttons, 16 * n + 8, 32, 16, static_cast<uint8_t>(2 + n));
        room_art_u16(cells, 2 * n, at);
        room_art_u16(cells, at, 2);
        for (uint32_t half = 0; half < 2; ++half) {
            const uint32_t entry = at + 2 + 6 * half;
            room_art_u16(cells, entry, 1u << 14 | (256 - 8));
            room_art_u16(cells, entry + 2, 2u << 14 | (half == 0 ? 512 - 32 : 0));
            room_art_u16(cells, entry + 4, 16 * n + 8 * half);
        }
        at += 14;
    }
    tree.add_lz77("quillsen/059", buttons);
    tree.add_raw("quillsen/05a", cells);
    const Bytes palette = design_object_palette();
    tree.add_raw("quillsen/05b", Bytes(palette.begin(), palette.begin() + 32));
    // The caret: an 8 x 16 block of colour 4.
    Bytes caret(64, 0);
    room_art_block(caret, 0, 8, 16, 4);
    tree.add_lz77("quillsen/056", caret);
    tree.add_raw("quillsen/057", room_art_cells(24, { 0 }, 2, 0));
    tree.add_raw("quillsen/058", Bytes(palette.begin(), palette.begin() + 32));
}

void write_co_colour_room_art(RomTree& tree)
{
    // The grid: tile 1 a panel of colour 1 framed in colour 2, two tile rows behind every grid row from x 0 to 207,
    // grid row r in palette r % 5.
    Bytes gridTiles(1024, 0);
    room_art_block(gridTiles, 1, 8, 8, 1);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            if (x == 0 || y == 0 || x == 7 || y == 7)
                room_art_pixel(gridTiles, 1, 1, x, y, 2);
    tree.add_lz77("quillsen/03a", gridTiles);
    Bytes gridMap(2048, 0);
    const uint32_t tileRows[7] = { 1, 3, 7, 11, 15, 19, 21 };
    for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t band = 0; band < 2; ++band)
            for (uint32_t column = 0; column < 26; ++column)
                room_art_u16(gridMap, 2 * ((tileRows[row] + band) * 32 + column), 1 | (row % 5) << 12);
    tree.add_lz77("quillsen/03b", gridMap);
    Bytes gridPalettes(160, 0);
    const uint16_t panels[5][2]
        = { { 0x5AD6, 0x1084 }, { 0x5EB5, 0x2108 }, { 0x6F5B, 0x294A }, { 0x5B7B, 0x1CE7 }, { 0x6B36, 0x2529 } };
    for (uint32_t bank = 0; bank < 5; ++bank)
        for (uint32_t n = 0; n < 2; ++n)
            room_art_u16(gridPalettes, 32 * bank + 2 * (n + 1), panels[bank][n]);
    tree.add_raw("quillsen/03c", gridPalettes);
    // The upper frame: the skin's nine-slice (tiles 1..9) around tile rows 17..21, its middle left open.
    Bytes topMap(2048, 0);
    for (uint32_t row = 17; row <= 21; ++row)
        for (uint32_t column = 0; column < 32; ++column) {
            const uint32_t across = column == 0 ? 0 : (column == 31 ? 2 : 1);
            const uint32_t down = row == 17 ? 0 : (row == 21 ? 2 : 1);
            if (down != 1 || across != 1)
                room_art_u16(topMap, 2 * (row * 32 + column), 1 + 3 * down + across);
        }
    tree.add_lz77("quillsen/03d", topMap);
    // The palette page: a band of tile 1 behind the arc (map rows 2..10) and of tile 2 round the picture button
    // (rows 13..18); drawn scrolled to y 232, so map row 2 is screen row 40.
    Bytes paletteTiles(8192, 0);
    room_art_block(paletteTiles, 1, 8, 8, 2);
    room_art_block(paletteTiles, 2, 8, 8, 3);
    tree.add_lz77("quillsen/03e", paletteTiles);
    Bytes paletteMap(2048, 0);
    for (uint32_t row = 2; row <= 18; ++row)
        for (uint32_t column = 0; column < 32; ++column)
            if (row <= 10 || (row >= 13 && column >= 12 && column < 20))
                room_art_u16(paletteMap, 2 * (row * 32 + column), row <= 10 ? 1 : 2);
    tree.add_lz77("quillsen/03f", paletteMap);
    Bytes palettePalette(32, 0);
    room_art_u16(palettePalette, 2, 0x4210);
    room_art_u16(palettePalette, 4, 0x6318);
    room_art_u16(palettePalette, 6, 0x7BDE);
    tree.add_raw("quillsen/040", palettePalette);
    // The buttons: picture n (16 tiles from 16 n, 32 x 32) a 24 x 24 swatch of colour 1 + n framed in colour 15,
    // the picture button's swatch a checker of colours 9 and 10; each cell one 32 x 32 object at (-16, -16).
    Bytes buttons(4608, 0);
    for (uint32_t n = 0; n < 9; ++n)
        for (uint32_t y = 4; y < 28; ++y)
            for (uint32_t x = 4; x < 28; ++x) {
                const bool edge = x == 4 || y == 4 || x == 27 || y == 27;
                const uint32_t fill = n < 8 ? 1 + n : 9 + ((x / 4 + y / 4) & 1u);
                room_art_pixel(buttons, 16 * n, 4, x, y, static_cast<uint8_t>(edge ? 15 : fill));
            }
    tree.add_lz77("quillsen/041", buttons);
    Bytes cells(184, 0);
    for (uint32_t n = 0; n < 9; ++n) {
        const uint32_t at = 18 + 8 * n;
        room_art_u16(cells, 2 * n, at);
        room_art_u16(cells, at, 1);
        room_art_u16(cells, at + 2, 0xF0);
        room_art_u16(cells, at + 4, 0x1F0 | 2u << 14);
        room_art_u16(cells, at + 6, 16 * n);
    }
    tree.add_raw("quillsen/042", cells);
    Bytes buttonPalette(32, 0);
    const uint16_t hues[16]
        = { 0, 0x001F, 0x01FF, 0x03FF, 0x03E0, 0x7FE0, 0x7C00, 0x7C1F, 0x4010, 0x7FFF, 0x2108, 0, 0, 0, 0, 0x0842 };
    for (uint32_t n = 0; n < 16; ++n)
        room_art_u16(buttonPalette, 2 * n, hues[n]);
    tree.add_raw("quillsen/043", buttonPalette);
}

} // namespace kit
