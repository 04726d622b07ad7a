// The Design Room's invented art: the shape tables of the terrain auto-fitting and the two unit palettes in
// field_v3.bin, and the cell table "bmap/003" (cell code -> terrain byte) of the ROM tree. Every code they name
// exists in the cell table with the kind it stands for, so that a fitted draft keeps its terrain:
//
//   road shapes    400 + o                 (kind 5)   o = the 4-bit mask of orthogonal neighbours: up 8, left 4,
//   sea shapes     42 for o = 0, 464 + o   (kind 7)   right 2, down 1 (road neighbours for roads, land for sea and
//   shoal shapes   480 + o                 (kind 13)  shoals)
//   river table A  -1 for the cell alone, 0 without orthogonal bits, 24 (up or down alone), 57 (left or right
//                  alone), else 380 + o (kind 2); river table B: 396 (kind 2)
//   left shadow    the pair (1, 130): plain and plain shadowed from the left (both kind 1); no other pair
//
// A shoal with no orthogonal land has no shape (bit 15), except six masks of diagonal land alone that carry the
// shoal rules' selectors (kShoalSelectorMasks). The unit palettes: the first list names types 1..26 in order, the
// second 25 down to 1.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <vector>

namespace kit {

// Cell codes of the invented shapes.
inline constexpr uint16_t kDesignRoadShapeBase = 400;
inline constexpr uint16_t kDesignSeaShapeBase = 464;
inline constexpr uint16_t kDesignShoalShapeBase = 480;
inline constexpr uint16_t kDesignRiverShapeBase = 380;
inline constexpr uint16_t kDesignRiverLoneCode = 396;
inline constexpr uint16_t kDesignPlainShadowed = 130;

// Land masks (bit 8 up-left, 6 up-right, 2 down-left, 0 down-right) whose shoal entry is a rule selector.
struct ShoalSelectorMask {
    uint16_t mask;
    int16_t selector;
};
inline constexpr ShoalSelectorMask kShoalSelectorMasks[] = {
    { 0x100, 0x0200 },
    { 0x040, 0x0C00 },
    { 0x004, 0x1200 },
    { 0x001, 0x4800 },
    { 0x140, 0x0A00 },
    { 0x005, 0x2200 },
};

struct DesignArt {
    DesignArt();

    std::vector<int16_t> road; // 256
    std::vector<int16_t> water; // 512
    std::vector<int16_t> shoal; // 512
    std::vector<int16_t> cells_open; // 2 x 49
    std::vector<int16_t> river_a; // 512
    std::vector<int16_t> river_b; // 512
    std::vector<int8_t> first_units; // 28
    std::vector<int8_t> second_units; // 28

    // Writes the tables into a field_v3.bin payload.
    void put_fields(Bytes& payload) const;
    // Writes "bmap/003" into a ROM tree.
    void write_rom(RomTree& tree) const;
};

// The invented cell table: the terrain byte of each of the 1024 cell codes.
Bytes design_cell_table();

// An own-map file of the Design Room: "KRXMAP", the version character, width, height, the terrain bytes and (unless
// `units` is empty) the unit bytes, as given: tests pass wrong sizes and values on purpose.
Bytes design_own_map_file(char version, uint8_t width, uint8_t height, const Bytes& terrain, const Bytes& units);

} // namespace kit
