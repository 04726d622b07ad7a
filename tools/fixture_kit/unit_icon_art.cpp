/*
 * Fills eleven named tables with computed patterns and returns them as name and bytes pairs. The
 * values follow from their positions, so a test can work out what a lookup should yield and notice
 * a wrong index.
 */
#include "tools/fixture_kit/unit_icon_art.h"

namespace kit {

namespace {

// The index counts 16-bit entries, not bytes, and the low byte comes first. at() throws if a table
// is too small for its loop.
void put_u16(Bytes& bytes, size_t index, uint32_t value)
{
    bytes.at(2 * index) = static_cast<uint8_t>(value);
    bytes.at(2 * index + 1) = static_cast<uint8_t>(value >> 8);
}

} // namespace

std::vector<std::pair<std::string, Bytes>> unit_icon_art_records()
{
    Bytes tiles(13056);
    // A period of 251 does not line up with power-of-two sizes, so offset 256 holds 5 and not 0
    // again.
    for (size_t n = 0; n < tiles.size(); ++n)
        tiles[n] = static_cast<uint8_t>(n % 251);
    Bytes badges(960);
    for (size_t n = 0; n < badges.size(); ++n)
        badges[n] = static_cast<uint8_t>(7 * n + 3);
    Bytes palettes(320);
    for (size_t colour = 0; colour < 160; ++colour)
        put_u16(palettes, colour, static_cast<uint32_t>(32 * (colour / 16) + colour % 16));
    // Only five of the six entries are set; the last stays 0.
    Bytes bases(12, 0);
    for (size_t entry = 0; entry < 5; ++entry)
        put_u16(bases, entry, kIconBase[entry]);
    Bytes digits(24, 0);
    // Only 1 to 9 have a digit; entries 0, 10 and 11 hold 0xFFFF.
    for (size_t hp = 0; hp < 12; ++hp)
        put_u16(digits, hp, hp >= 1 && hp <= 9 ? static_cast<uint32_t>(hp) : 0xFFFFu);
    Bytes icons(324, 0);
    // Slots count from 1 but are stored from 0: slot 2, type 3 is entry 30 and holds 5 %
    // kIconIndexCount.
    for (uint32_t slot = 1; slot <= 6; ++slot)
        for (uint32_t type = 0; type < 27; ++type)
            put_u16(icons, (slot - 1) * 27 + type, (type + 2 * (slot - 1)) % kIconIndexCount);
    Bytes ground(8192, 0);
    Bytes overhang(8192, 0);
    for (uint32_t code = 0; code < 1024; ++code)
        for (uint32_t corner = 0; corner < 4; ++corner) {
            // Tile numbers wrap at 1024, so codes 256 apart share tiles. Code 257, corner 1 gives
            // 1029 % 1024 = 5, with 0x400 added because the code is odd: 0x405. The overhang
            // starts 512 tiles later, so code 1, corner 3 gives 519 with 0x800, or 0xA07.
            uint32_t tile = (4 * code + corner) % 1024;
            put_u16(ground, 4 * code + corner, tile | (corner == 1 && code % 2 == 1 ? 0x400u : 0u));
            uint32_t upper = (512 + 4 * code + corner) % 1024;
            put_u16(overhang, 4 * code + corner, upper | (corner == 3 ? 0x800u : 0u));
        }
    Bytes mountains(32, 0);
    for (uint32_t n = 0; n < 16; ++n)
        put_u16(mountains, n, 40 + n);
    Bytes unseen(64, 0);
    // Entry 6 maps to itself and entry 3 to a different value; the other entries stay 0.
    put_u16(unseen, 6, 6);
    put_u16(unseen, 3, 99);
    Bytes columns(64, 0);
    // Steps of two entries up to 30, then a jump to 1024, the start of the next 32 x 32 block;
    // column 31 gives 1054.
    for (uint32_t c = 0; c < 32; ++c)
        put_u16(columns, c, c < 16 ? 2 * c : 1024 + 2 * (c - 16));
    return {
        { "data_021406f8", tiles },
        { "data_021439f8", badges },
        { "gArmyPalettes", palettes },
        { "gUnitIconTileBase", bases },
        { "gUnitIconHpDigit", digits },
        { "data_ov000_022f5d88", icons },
        { "gMapCellGroundTiles", ground },
        { "gMapCellOverhangTiles", overhang },
        { "gMountainCellVariants", mountains },
        { "data_02169e78", unseen },
        { "data_02169eb8", columns },
    };
}

} // namespace kit
