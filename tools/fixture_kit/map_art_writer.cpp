#include "tools/fixture_kit/map_art_writer.h"

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/art_bits.h"
#include "tools/fixture_kit/battle_art_writer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace kit {

namespace {

// The property kinds in the order of the property cell code groups.
constexpr uint32_t kPropertyKinds[7]
    = { kKindCity, kKindHq, kKindAirport, kKindPort, kKindBase, kKindTower, kKindSilo };
// Tall models: properties 10 + kind, mountain variants 30..37, object overlays 70 and 71.
constexpr uint16_t kOverlayModel = 70;
constexpr uint16_t kMirrorX = 0x4000;
constexpr uint16_t kEntryFlipX = 0x400;

// Base colours (5-bit r, g, b) of the 16 rows of the kit's map palette: black, plain green, sea blue, mountain
// brown, forest green, road grey, property sand, kind 21 violet, ... border rows 14 and 15 dark red and teal.
constexpr uint8_t kRowBase[16][3] = { { 4, 4, 4 }, { 10, 24, 8 }, { 6, 12, 28 }, { 20, 14, 8 }, { 4, 16, 6 },
    { 18, 18, 18 }, { 26, 22, 12 }, { 20, 8, 24 }, { 28, 10, 10 }, { 10, 28, 28 }, { 24, 24, 6 }, { 14, 14, 26 },
    { 26, 14, 20 }, { 16, 26, 16 }, { 18, 4, 6 }, { 4, 18, 18 } };

// A ramp of 16 shades of a base colour: index 0 black, 1 a dark outline, then from dark to light.
uint16_t shade(const uint8_t base[3], uint32_t index)
{
    if (index == 0)
        return 0;
    if (index == 1)
        return pack_bgr555_low_bits(base[0] / 4, base[1] / 4, base[2] / 4);
    const uint32_t factor = 10 + index; // 12..25
    const auto scaled = [&](uint32_t c) { return std::min<uint32_t>(31, c * factor / 20); };
    return pack_bgr555_low_bits(scaled(base[0]), scaled(base[1]), scaled(base[2]));
}

// A 4-bit image of width x height pixels (rows of width / 2 bytes, left pixel in the low nibble).
Bytes image4(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& index)
{
    Bytes out(width * height / 2, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out[(y * width + x) / 2] |= static_cast<uint8_t>((index(x, y) & 15u) << ((x & 1u) * 4));
    return out;
}

void append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

Bytes u16_bytes(const std::vector<uint16_t>& values)
{
    ByteWriter w;
    for (uint16_t value : values)
        w.u16(value);
    return w.take();
}

Bytes palette_bytes(uint32_t rows, const std::function<uint16_t(uint32_t, uint32_t)>& colour)
{
    ByteWriter w;
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t index = 0; index < 16; ++index)
            w.u16(colour(row, index));
    return w.take();
}

// A flat ground tile: a dark edge at the top and left, a diagonal weave inside that differs per tile.
Bytes flat_tile(uint32_t k)
{
    return image4(16, 16, [k](uint32_t x, uint32_t y) -> uint32_t {
        if (x == 0 || y == 0)
            return 1;
        return 4 + ((x / 3 + y / 3 + k) % 3) * 3 + ((x + y) % 2);
    });
}

// An animated ground tile: waves.
Bytes wave_tile(uint32_t k)
{
    return image4(16, 16, [k](uint32_t x, uint32_t y) -> uint32_t { return 3 + ((x + 2 * y + k) / 3) % 6 * 2; });
}

// A 16 x 32 tall picture: a cone standing on the bottom edge.
Bytes tall_picture(uint32_t k)
{
    return image4(16, 32, [k](uint32_t x, uint32_t y) -> uint32_t {
        const int32_t half = static_cast<int32_t>(y) / 4;
        const int32_t dx = std::abs(2 * static_cast<int32_t>(x) - 15);
        if (dx > 2 * half + 1)
            return 0;
        return 4 + ((y / 4 + k) % 5) * 2;
    });
}

// A 32 x 32 unit figure: a round head, a body and a gun to the right; colour 15 on the chest.
Bytes unit_picture(uint32_t k)
{
    return image4(32, 32, [k](uint32_t x, uint32_t y) -> uint32_t {
        const int32_t cx = static_cast<int32_t>(x) - 15;
        const int32_t cy = static_cast<int32_t>(y) - 8;
        if (cx * cx + cy * cy <= 20)
            return cx * cx + cy * cy >= 14 ? 1 : 12;
        if (y >= 14 && y < 30 && x >= 9 && x < 22) {
            if (x == 9 || x == 21 || y == 29)
                return 1;
            if (y >= 17 && y < 20 && x >= 14 && x < 17)
                return 15;
            return 6 + (k + y / 4) % 4;
        }
        if (y >= 18 && y < 21 && x >= 22 && x < 30)
            return 3;
        return 0;
    });
}

// The digits 0..9 of the mark bank in a 3 x 5 font (bit 2 the left column) in colour 3 (white in the army
// palettes) on a dark square, then boxed pattern badges.
constexpr uint8_t kDigitFont[10][5] = { { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 3, 1, 7 },
    { 5, 5, 7, 1, 1 }, { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 1, 2, 2 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 } };

Bytes mark_icon(uint32_t k)
{
    return image4(8, 8, [k](uint32_t x, uint32_t y) -> uint32_t {
        if (k < 10) {
            if (x == 0 || y == 0 || x == 7 || y == 7)
                return 1;
            if (x >= 2 && x < 5 && y >= 1 && y < 6 && ((kDigitFont[k][y - 1] >> (4 - x)) & 1u) != 0)
                return 3;
            return 1;
        }
        if (x == 0 || y == 0 || x == 7 || y == 7)
            return 1;
        return ((x + y + k) % 3 == 0) ? 3 : 0;
    });
}

// An 8 x 8 tile of the land's tile set; tile 0 is empty (the entries the flat view clears show nothing).
Bytes land_tile(uint32_t n)
{
    return image4(8, 8, [n](uint32_t x, uint32_t y) -> uint32_t {
        switch (n) {
        case 1: // a wall
            return x == 0 || y == 7 ? 1 : 3;
        case 2: // a wall with windows in the owner colours 5, 7, 9, 11
        case 3: // the same in the owner colours 6, 8, 10, 12
            if (x == 0 || y == 7)
                return 1;
            if (y % 3 == 1 && x % 3 != 0)
                return (n == 2 ? 5 : 6) + 2 * ((x + y) % 4);
            return 3;
        case 4: // a roof, left half
            return y + x >= 7 ? (y == 7 || x + y == 7 ? 1 : 10) : 0;
        case 5: // a peak, top left
            return y + x >= 14 ? (x + y == 14 ? 1 : 12) : 0;
        case 6: // a peak, bottom left
            return y + x >= 6 ? (x + y == 6 ? 1 : 8 + (y / 3)) : 0;
        case 7: // a tree top, left half
            return (7 - x) * (7 - x) + (7 - y) * (7 - y) <= 49 ? 6 + (x + y) % 3 : 0;
        case 8: // a trunk with foliage, left half
            return x >= 6 ? 2 : (y < 3 ? 7 : 0);
        case 9: // solid rock
            return (x + 2 * y) % 5 == 0 ? 7 : 9;
        default: return 0;
        }
    });
}

// The four overhang and ground tile entries of a cell code: roofs over walls for properties (the walls in the
// owner's palette row), peaks for mountain variants, trees for forests, nothing for the rest.
void cell_entries(uint32_t code, uint16_t overhang[4], uint16_t ground[4])
{
    constexpr uint16_t kClear = 9;
    constexpr uint16_t kSolid = 8;
    const uint32_t kind = code % 32;
    const uint32_t owner = code < 160 ? code / 32 : 0;
    uint16_t top[4] = { kClear, kClear, kClear, kClear };
    uint16_t bottom[4] = { kClear, kClear, kClear, kClear };
    uint32_t top_row = 0;
    uint32_t bottom_row = 0;
    if (code >= MapArt::kMountainVariantCode && code < MapArt::kMountainVariantCode + 16u) {
        const uint16_t peak[4] = { 5, 5 | kEntryFlipX, 6, 6 | kEntryFlipX };
        const uint16_t base[4] = { kSolid, kSolid, kSolid, kSolid };
        std::copy(peak, peak + 4, top);
        std::copy(base, base + 4, bottom);
        top_row = 1;
        bottom_row = 1 + (code % 2);
    } else if (kind == kKindForest && code < 160) {
        const uint16_t crown[4] = { kClear, kClear, 7, 7 | kEntryFlipX };
        const uint16_t trunk[4] = { 8, 8 | kEntryFlipX, 8, 8 | kEntryFlipX };
        std::copy(crown, crown + 4, top);
        std::copy(trunk, trunk + 4, bottom);
        top_row = 2;
        bottom_row = 2;
    } else if (code < 160) {
        for (uint32_t property : kPropertyKinds)
            if (kind == property) {
                const uint16_t wall = owner >= 3 ? 3 : 2;
                const uint16_t roof[4] = { kClear, kClear, 4, 4 | kEntryFlipX };
                const uint16_t walls[4] = { wall, static_cast<uint16_t>(wall | kEntryFlipX), 1, 1 | kEntryFlipX };
                std::copy(roof, roof + 4, top);
                std::copy(walls, walls + 4, bottom);
                top_row = 3;
                bottom_row = 6 + MapArt::kOwnerShifts[owner] / 32;
            }
    }
    for (uint32_t i = 0; i < 4; ++i) {
        overhang[i] = static_cast<uint16_t>(top[i] | top_row << 12);
        ground[i] = static_cast<uint16_t>(bottom[i] | bottom_row << 12);
    }
}

} // namespace

uint16_t MapArt::ground_model(uint32_t code)
{
    if (code >= kMountainVariantCode && code < kMountainVariantCode + 16u)
        return static_cast<uint16_t>(30 + (code - kMountainVariantCode) % 8);
    if (code >= 160)
        return 79;
    const uint32_t kind = code % 32;
    for (uint32_t property : kPropertyKinds)
        if (kind == property)
            return static_cast<uint16_t>(10 + kind);
    switch (kind) {
    case kKindMountain: return 3;
    case kKindForest: return 4;
    case kKindMinicannon: return 21;
    case kKindVolcano: return kOverlayModel;
    case kKindSurvivalObject: return kOverlayModel + 1;
    case kKindRiver:
    case kKindShoal:
    case kKindReef: return static_cast<uint16_t>(120 + kind);
    case kKindRoad: return static_cast<uint16_t>((79 + kind) | kMirrorX);
    default: return static_cast<uint16_t>(79 + kind % 41);
    }
}

uint16_t MapArt::kind_row(uint32_t kind)
{
    static constexpr uint8_t kRows[32]
        = { 0, 1, 2, 3, 4, 5, 6, 5, 6, 1, 6, 6, 1, 2, 6, 1, 5, 6, 1, 2, 1, 7, 6, 1, 1, 1, 1, 1, 8, 1, 1, 9 };
    return kRows[attribute_kind(kind)];
}

uint16_t MapArt::map_colour(uint32_t row, uint32_t index)
{
    return shade(kRowBase[row & 15u], index);
}

void MapArt::put_fields(Bytes& payload) const
{
    FieldBuilder::put(payload, "data_0214d4c4", sine_cosine_table());
    ByteWriter presets;
    for (uint32_t i = 1; i < 5; ++i) {
        const CameraPresetValues& p = kCameraPresetValues[i];
        presets.i32(p.x).i32(p.y).i32(p.z).u16(p.angle_x).u16(p.angle_y).u16(p.angle_z).u8(p.width).u8(p.height);
    }
    const uint32_t record = FieldBuilder::record_index("gCameraPresets");
    const Bytes more = presets.take();
    std::copy(more.begin(), more.end(), payload.begin() + FieldBuilder::record_offset(record) + 20);

    std::vector<uint16_t> rows;
    for (uint32_t kind = 0; kind < 32; ++kind)
        rows.push_back(kind_row(kind));
    FieldBuilder::put(payload, "art_data_02157ae4_u16", u16_bytes(rows));
    Bytes draw(160, 0);
    draw[2 * kOverlayModel] = 2;
    draw[2 * (kOverlayModel + 1)] = 2;
    draw[2 * 11] = 1; // model 11 stands one map pixel raised
    FieldBuilder::put(payload, "art_data_02157b24_u8_2", draw);
    std::vector<uint16_t> codes;
    for (uint32_t kind : kPropertyKinds)
        for (uint32_t owner = 0; owner < 5; ++owner)
            codes.push_back(static_cast<uint16_t>(kind + 32 * owner));
    codes.push_back(0xFFFF);
    FieldBuilder::put(payload, "art_gOwnerCellCodes_u16", u16_bytes(codes));
    std::vector<uint16_t> glow;
    for (uint32_t i = 0; i < 16; ++i)
        glow.push_back(pack_bgr555_low_bits(31, 16 + i, 2 * i));
    FieldBuilder::put(payload, "art_data_02139450_u16", u16_bytes(glow));
    Bytes emblems;
    for (uint32_t set = 0; set < 10; ++set)
        for (uint32_t tile = 0; tile < 8; ++tile)
            append(emblems,
                image4(8, 8, [set, tile](uint32_t x, uint32_t y) -> uint32_t { return (x + y + set + tile) % 16; }));
    FieldBuilder::put(payload, "art_data_0214c79c_u8", emblems);
    ByteWriter shifts;
    for (uint32_t shift : kOwnerShifts)
        shifts.u32(shift);
    FieldBuilder::put(payload, "art_data_0216826c_u32", shifts.take());
    std::vector<uint16_t> models;
    std::vector<uint16_t> special_models;
    for (uint32_t code = 0; code < 480; ++code) {
        models.push_back(ground_model(code));
        // Map 248's first front shows its sea flat.
        const uint16_t model = ground_model(code);
        special_models.push_back((model & 0x3FFF) >= 120 ? static_cast<uint16_t>(79 + code % 41) : model);
    }
    FieldBuilder::put(payload, "art_data_02157bc4_u16", u16_bytes(models));
    FieldBuilder::put(payload, "art_data_02157f84_u16", u16_bytes(special_models));
}

void MapArt::put_presentation(PresentationWriter& presentation) const
{
    std::vector<uint16_t> overhang;
    std::vector<uint16_t> ground;
    for (uint32_t code = 0; code < 1024; ++code) {
        uint16_t top[4];
        uint16_t bottom[4];
        cell_entries(code, top, bottom);
        overhang.insert(overhang.end(), top, top + 4);
        ground.insert(ground.end(), bottom, bottom + 4);
    }
    presentation.record("gMapCellOverhangTiles") = u16_bytes(overhang);
    presentation.record("gMapCellGroundTiles") = u16_bytes(ground);
    std::vector<uint16_t> variants;
    for (uint32_t i = 0; i < 16; ++i)
        variants.push_back(static_cast<uint16_t>(kMountainVariantCode + i));
    presentation.record("gMountainCellVariants") = u16_bytes(variants);
    ByteWriter blocks;
    for (uint32_t style = 0; style < 6; ++style)
        for (uint32_t type = 0; type < 27; ++type)
            blocks.u32(type + (style % 2 != 0 ? 7 : 0));
    presentation.record("gUnit3dTextureBlocks") = blocks.take();
}

void MapArt::write_rom(RomTree& tree) const
{
    const Bytes map_palette = palette_bytes(16, map_colour);
    // The land tiles as long as the real ones (736 tiles, the Design Room reads exactly that many); tiles past the
    // sixteen drawn ones are empty.
    Bytes land_tiles;
    for (uint32_t n = 0; n < 16; ++n)
        append(land_tiles, land_tile(n));
    land_tiles.resize(23552, 0);
    Bytes flat;
    for (uint32_t k = 0; k < 41; ++k)
        append(flat, flat_tile(k));
    // Rows 2..10 of the flat view's palette: the map rows 0..8 of the kit's palette (the battle view reads the first
    // six, the Design Room all nine).
    const Bytes bg_palette(map_palette.begin(), map_palette.begin() + 288);
    for (uint32_t land = 0; land < 4; ++land) {
        const std::string n = std::to_string(land);
        tree.add_lz77("bmap/t" + n, land_tiles).add_lz77("bmap/f" + n, flat);
        tree.add_raw("bmap/p" + n, map_palette).add_raw("bmap/b" + n, bg_palette);
    }
    tree.add_raw("bmap/014", map_palette).add_raw("bmap/00b", bg_palette);

    Bytes cloud(4096, 0);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Two soft blobs; the opacity falls off with the distance, colour 1..3 by ring.
            const int32_t d1 = (static_cast<int32_t>(x) - 20) * (static_cast<int32_t>(x) - 20)
                + (static_cast<int32_t>(y) - 22) * (static_cast<int32_t>(y) - 22);
            const int32_t d2 = (static_cast<int32_t>(x) - 46) * (static_cast<int32_t>(x) - 46)
                + (static_cast<int32_t>(y) - 44) * (static_cast<int32_t>(y) - 44) * 2;
            const int32_t d = std::min(d1, d2);
            const int32_t opacity = std::max(0, 31 - d / 6);
            cloud[y * 64 + x] = static_cast<uint8_t>(opacity << 3 | (opacity > 0 ? 1 + d % 3 : 0));
        }
    tree.add_lz77("bmap/02b", cloud);
    std::vector<uint16_t> cloud_colours;
    for (uint32_t i = 0; i < 16; ++i)
        cloud_colours.push_back(pack_bgr555_low_bits(31 - i, 31 - i, 31));
    tree.add_raw("bmap/02c", u16_bytes(cloud_colours));

    for (uint32_t frame = 0; frame < 4; ++frame) {
        Bytes terrain;
        for (uint32_t k = 0; k < 99; ++k)
            append(terrain, wave_tile(k + frame));
        tree.add_lz77("bmap/02" + std::to_string(frame), terrain);
        if (frame < 3)
            tree.add_lz77("bmap/02" + std::to_string(4 + frame), terrain);
    }
    for (uint32_t frame = 0; frame < 3; ++frame) {
        Bytes units;
        for (uint32_t k = 0; k < 34; ++k)
            append(units, unit_picture(k + frame));
        tree.add_lz77(std::string("bmap/01") + static_cast<char>('d' + frame), units);
    }
    Bytes marks;
    for (uint32_t k = 0; k < 91; ++k)
        append(marks, mark_icon(k));
    tree.add_lz77("bmap/01c", marks);
    Bytes tall;
    for (uint32_t k = 0; k < 79; ++k)
        append(tall, tall_picture(k));
    tree.add_lz77("bmap/015", tall).add_lz77("bmap/016", tall);

    const Bytes sprite_palette = palette_bytes(1, [](uint32_t, uint32_t index) { return map_colour(8, index); });
    tree.add_lz77("bmap/0a4",
        image4(8, 512, [](uint32_t x, uint32_t y) -> uint32_t { return (x + y / 8) % 5 == 0 ? 0 : 3 + y % 8; }));
    // The two Survival map-object sprites: stripes and a checker board.
    tree.add_lz77("bmap/0a5", image4(8, 512, [](uint32_t x, uint32_t y) -> uint32_t { return 2 + (y / 4) % 6; }));
    tree.add_lz77(
        "bmap/0a6", image4(8, 512, [](uint32_t x, uint32_t y) -> uint32_t { return ((x / 2 + y / 2) % 2) ? 9 : 11; }));
    tree.add_lz77(
        "bmap/0a1", image4(8, 384, [](uint32_t x, uint32_t y) -> uint32_t { return x == 0 ? 1 : 4 + y % 9; }));
    for (const char* name : { "bmap/0ae", "bmap/0af", "bmap/0aa", "bmap/0ab", "bmap/0ac", "bmap/0ad" })
        tree.add_raw(name, sprite_palette);
}

} // namespace kit
