#include "tools/fixture_kit/design_art.h"

#include "tools/fixture_kit/battle_art_writer.h"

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

} // namespace kit
