// The Combat arena's rules file `combat_arena.bin` as the setup worker writes it: "KESTCM02", the speed table
// (6 unit kinds x 23 terrain kinds), the kind table (6 rows of 20 bytes), the power table (8 entries of u16 cost,
// u16 duration) and six 191-byte stage records {time limit, most enemies, fire mode, enemy CO, spawn count, 31
// spawn records of 6 bytes}. The kit's numbers are small and invented.
//
//     kit::CombatArenaBuilder arena = kit::combat_arena();
//     arena.stages[2].spawns.push_back({ 3, 5, 6, 2, 4, 1 });
//     folder.write_native("combat_arena.bin", arena.bytes());
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct CombatArenaStage {
    uint8_t time_limit = 0;
    uint8_t max_enemies = 1;
    uint8_t fire_mode = 0;
    uint8_t enemy_co = 0;
    std::vector<std::array<uint8_t, 6>> spawns; // {kind, x, y, flags, wake radius, group}
    int count = -1; // the spawn count written instead of the list's size (when 0 or above)
};

struct CombatArenaBuilder {
    std::string magic = "KESTCM02";
    uint8_t speed[6][23] = {};
    uint8_t kinds[6][20] = {};
    uint16_t power_cost[8] = {};
    uint16_t power_time[8] = {};
    std::array<CombatArenaStage, 6> stages;
    // The file: 1,444 bytes (the spawn lists cut or padded with zero records to 31).
    Bytes bytes() const;
};

// The kit's arena: kind k moves 8 + 2 k on every terrain kind but 0 (off the map) and 7 (sea), where it cannot
// go; kind row k captures in 60 + k frames (bytes 0, 1), cools down 20 + k, shoots 30-frame shots at speed 2 (16 x 2
// a frame, aim range 3 tiles), bursts 2 and pauses 40, deals 10 + 5 k against each target kind, earns 5 + k per
// hit and 20 + k per kill; power k costs 100 (k + 1) for 300 frames (CO 0 none: cost 0). Stage s: time limit s
// minutes, 2 + s enemies at once, fire mode s mod 3, enemy CO s, and s + 1 spawns (31 on stage 5) spawn i of kind
// 1 + i mod 5 at tile (2 + i mod 12, 3 + i / 12), facing 1 + i mod 4, wake radius 3, group i mod 3.
CombatArenaBuilder combat_arena();

// kest_fixture fuzz-seed-combat-arena DIR: valid and damaged combat_arena.bin files as fuzz seeds.
int run_fuzz_seed_combat_arena_command(int argc, char** argv);

} // namespace kit
