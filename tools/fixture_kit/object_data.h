// Map-object rules data for the rules tests: the kit's invented cannon shot origins and second-terrain-list kinds,
// written into the game's field_v3.bin tables (after kit::BattleData::load()), and the kit's tile-offset patterns,
// pinned as the settings-table value that real data would supply:
//
//     kit::ObjectData::bind();     // SetUp
//     ...
//     kit::ObjectData::clear();    // TearDown: the tables zero again (as the battle builder writes them), unpinned
#pragma once

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Shot origins {dx, dy} relative to the top-left cell: the black cannon's table holds directions down and up, the
// minicannon's down, up, left and right.
inline constexpr int32_t kBlackCannonOrigins[2][2] = { { 1, 3 }, { 1, -1 } };
inline constexpr const auto& kMinicannonOrigins = kNeighboursDownUpLeftRight;
// The terrain kinds marked in data_ov000_022f4578 (the second terrain list).
inline constexpr uint8_t kTerrainListKinds[2] = { kPipe, kTower };

// One offset of a tile-offset pattern.
struct TileOffset {
    int16_t dx;
    int16_t dy;
};
// The offsets of pattern 1..4 (1 and 2 share one list: the cell and its four neighbours; 3 the 25 cells within
// distance 3, |dx| + |dy| <= 3, in row order: the black bomb's area; 4 the cell and the four cells two steps away);
// empty for 0 and others.
const std::vector<TileOffset>& tile_pattern(uint32_t pattern);
// The settings-table text of the patterns: three lists "DX,DY DX,DY ..." separated by '|'.
std::string tile_patterns_text();

class ObjectData {
public:
    // Writes the shot origins and the terrain-list kinds into the game's tables and pins the patterns.
    static void bind();
    // Zeroes those tables and unpins the patterns.
    static void clear();
};

} // namespace kit
