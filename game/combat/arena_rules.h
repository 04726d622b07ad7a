// The Combat arena's rules for one stage, decoded from the prepared file combat_arena.bin: the speed of each unit
// kind on each terrain kind, the kinds' weapons and capture times, the COs' power costs and durations, and the
// stage's time limit, enemy limits and spawn list.
//
// combat_arena.bin (exactly 1,444 bytes, little-endian): the magic "KESTCM02"; at 8 the speed table (6 kinds x 23
// terrain kinds, 1/128 tile a frame, 0 impassable); at 146 the kind table (6 rows of 20 bytes); at 266 the power
// table (8 entries of u16 charge cost, u16 duration in frames); at 298 six stage records of 191 bytes: time limit in
// minutes, most enemies at once (1..15), fire mode (0..2), enemy CO selector, spawn count (1..31), then 31 spawn
// records of 6 bytes {kind 1..5, tile x, tile y, flags, wake radius, group}, those past the count zero.
#pragma once

#include <cstddef>
#include <cstdint>

// The prepared file of the arena's rules and its length.
inline constexpr const char* kArenaFile = "combat_arena.bin";
inline constexpr size_t kArenaFileBytes = 1444;
inline constexpr uint32_t kArenaKinds = 6;
inline constexpr uint32_t kArenaTerrainKinds = 23;
inline constexpr uint32_t kArenaKindBytes = 20;
inline constexpr uint32_t kArenaPowers = 8;
inline constexpr uint32_t kArenaStages = 6;
inline constexpr uint32_t kArenaSpawns = 31;

// Bytes of a kind row.
enum ArenaKindByte : uint32_t {
    kArenaCaptureLow = 0, // a property is taken after low + 256 x high + 30 frames
    kArenaCaptureHigh = 1,
    kArenaCooldown = 2, // frames after this kind fires
    kArenaShotLife = 3, // frames
    kArenaShotSpeed = 4, // 16 x value in 1/128 tile a frame; an enemy aims within value + 1 tiles
    kArenaBurst = 5, // shots of an enemy before a pause
    kArenaPause = 6, // frames of that pause, and of an enemy's first one
    kArenaDamage = 7, // 7..12: base damage against target kinds 0..5
    kArenaHitCharge = 17, // power charge for hitting a unit of this kind
    kArenaKillCharge = 18, // and for destroying one
};

struct ArenaSpawn {
    uint8_t kind; // 1..5
    uint8_t x; // tile
    uint8_t y;
    uint8_t flags; // bits 0-2 facing (1 up, 2 down, 3 left, 4 right), bit 3 starts awake
    uint8_t wake_radius; // tiles
    uint8_t group; // 1..7 a wake group, 0 none
};

struct CombatArenaRules {
    uint8_t speed[kArenaKinds][kArenaTerrainKinds];
    uint8_t kinds[kArenaKinds][kArenaKindBytes];
    uint8_t time_limit; // minutes, 0 none
    uint8_t max_enemies;
    uint8_t enemy_co; // 0..7 as is, 9 and 10 by the player's CO, others none
    uint8_t spawn_count;
    uint8_t fire_mode;
    uint16_t power_cost[kArenaPowers]; // 0: no power
    uint16_t power_time[kArenaPowers];
    ArenaSpawn spawns[kArenaSpawns]; // zero past spawn_count
};

// Decodes the common tables and stage `stage` (0..5) of a whole combat_arena.bin into `destination`: 1, or 0 with
// the destination untouched (a missing pointer, a length other than 1,444, a wrong magic, a stage above 5, most
// enemies outside 1..15, a spawn count outside 1..31, a fire mode above 2, a counted spawn of a kind outside 1..5).
int cm_arena_rules_decode(CombatArenaRules* destination, const uint8_t* bytes, size_t length, uint32_t stage);
// Reads combat_arena.bin whole into `bytes` (kArenaFileBytes): 1 when it holds exactly that many bytes, 0 when it
// holds another number (the length the opener saw, or what was read when that is more, in `length`), -1 when the
// opener refused it (the opener said why).
[[nodiscard]] int cm_arena_file_read(uint8_t* bytes, uint64_t* length);

// Reads combat_arena.bin as the arena would and decodes every stage (the data check): 1 when it is usable, else 0
// after one "Native data: combat_arena.bin ..." line on standard error and in the log (or the opener's line) saying
// what is wrong.
[[nodiscard]] int port_combat_arena_check();
