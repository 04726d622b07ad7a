/*
 * Turns the bytes of the arena's prepared file into the rules record of one stage. The decoder
 * copies the tables common to all stages, then picks out one stage record and checks its limits
 * and spawn kinds before handing anything over. Reading is separate from decoding: the reader
 * fills a caller's buffer and reports whether the length was exact, and the data check runs both,
 * decoding each stage in turn. No state is kept between calls.
 */
#include "game/combat/arena_rules.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/native_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Compared as eight raw bytes with no terminator, so printing it needs a bounded format such as
// %.8s.
constexpr char kArenaMagic[8] = { 'K', 'E', 'S', 'T', 'C', 'M', '0', '2' };
constexpr size_t kArenaSpeedAt = 8;
constexpr size_t kArenaKindAt = 146;
// Each table starts where the one before ends: 8 + 6 x 23 = 146, 146 + 6 x 20 = 266, and 266 + 8 x
// 4 = 298.
constexpr size_t kArenaPowerAt = 266;
// A power's record: its gauge cost and its time, u16 each.
constexpr size_t kArenaPowerBytes = 4;
constexpr size_t kArenaPowerTimeAt = 2;
constexpr size_t kArenaStageAt = 298;
// Five header bytes plus 31 spawns of 6 bytes make 191, and 298 + 6 x 191 gives the file's 1,444
// bytes.
constexpr size_t kArenaStageBytes = 191;
// A stage record: the time limit, the enemies' most at once, the fire mode, the enemy CO and the spawns' count, then
// the spawns.
constexpr size_t kArenaTimeLimitAt = 0;
constexpr size_t kArenaMaxEnemiesAt = 1;
constexpr size_t kArenaFireModeAt = 2;
constexpr size_t kArenaEnemyCoAt = 3;
constexpr size_t kArenaSpawnCountAt = 4;
constexpr size_t kArenaSpawnAt = 5;
constexpr size_t kArenaSpawnBytes = 6;
constexpr uint8_t kArenaMaxEnemies = 15;
constexpr uint8_t kArenaMaxFireMode = 2;
constexpr uint8_t kArenaLastSpawnKind = 5;

} // namespace

int cm_arena_rules_decode(CombatArenaRules* destination, const uint8_t* bytes, size_t length, uint32_t stage)
{
    if (destination == nullptr || bytes == nullptr || length != kArenaFileBytes || stage >= kArenaStages
        || std::memcmp(bytes, kArenaMagic, sizeof(kArenaMagic)) != 0)
        return 0;
    // Built in a local record so that a later rejection leaves the destination untouched, and
    // zeroed so that spawns past the count read as zero.
    CombatArenaRules rules {};
    std::memcpy(rules.speed, bytes + kArenaSpeedAt, sizeof(rules.speed));
    std::memcpy(rules.kinds, bytes + kArenaKindAt, sizeof(rules.kinds));
    for (uint32_t k = 0; k < kArenaPowers; ++k) {
        rules.power_cost[k] = byte_cursor::load_u16le(bytes + kArenaPowerAt + kArenaPowerBytes * k);
        rules.power_time[k] = byte_cursor::load_u16le(bytes + kArenaPowerAt + kArenaPowerBytes * k + kArenaPowerTimeAt);
    }
    // Stage 5, the last, starts at 298 + 191 x 5 = 1253 and ends exactly at byte 1444.
    const uint8_t* record = bytes + kArenaStageAt + kArenaStageBytes * stage;
    rules.time_limit = record[kArenaTimeLimitAt];
    rules.max_enemies = record[kArenaMaxEnemiesAt];
    rules.fire_mode = record[kArenaFireModeAt];
    rules.enemy_co = record[kArenaEnemyCoAt];
    rules.spawn_count = record[kArenaSpawnCountAt];
    if (rules.max_enemies < 1 || rules.max_enemies > kArenaMaxEnemies || rules.spawn_count < 1
        || rules.spawn_count > kArenaSpawns || rules.fire_mode > kArenaMaxFireMode)
        return 0;
    // Runs only after the count is known to be at most 31, which keeps both the reads and the
    // writes to the spawn array in bounds.
    for (uint32_t i = 0; i < rules.spawn_count; ++i) {
        const uint8_t* spawn = record + kArenaSpawnAt + kArenaSpawnBytes * i;
        if (spawn[0] < 1 || spawn[0] > kArenaLastSpawnKind)
            return 0;
        rules.spawns[i] = ArenaSpawn { spawn[0], spawn[1], spawn[2], spawn[3], spawn[4], spawn[5] };
    }
    *destination = rules;
    return 1;
}

int cm_arena_file_read(uint8_t* bytes, uint64_t* length)
{
    uint64_t size = 0;
    std::FILE* file = port_native_data_open_sized(kArenaFile, &size);
    if (file == nullptr)
        return -1;
    const size_t got = std::fread(bytes, 1, kArenaFileBytes, file);
    // A full read alone can't tell an exact file from a longer one, so one more byte is requested
    // and must hit the end without a read error.
    const bool whole = got == kArenaFileBytes && std::fgetc(file) == EOF && std::ferror(file) == 0;
    std::fclose(file);
    *length = std::max<uint64_t>(size, got);
    return whole ? 1 : 0;
}

int port_combat_arena_check()
{
    uint8_t bytes[kArenaFileBytes];
    uint64_t length = 0;
    const int read = cm_arena_file_read(bytes, &length);
    if (read < 0)
        return 0;
    if (read == 0) {
        port_report_whole("Native data: %s holds %llu bytes, expected %zu.", kArenaFile,
            static_cast<unsigned long long>(length), kArenaFileBytes);
        return 0;
    }
    // Tested here before decoding so that a wrong magic gets its own message; a decode failure
    // below can then only mean a value out of range.
    if (std::memcmp(bytes, kArenaMagic, sizeof(kArenaMagic)) != 0) {
        port_report_whole("Native data: %s does not begin with the magic %.8s.", kArenaFile, kArenaMagic);
        return 0;
    }
    for (uint32_t stage = 0; stage < kArenaStages; ++stage) {
        CombatArenaRules rules;
        if (cm_arena_rules_decode(&rules, bytes, sizeof(bytes), stage) == 0) {
            port_report_whole(
                "Native data: %s stage %u: its most enemies, fire mode, spawn count or a spawn's kind is out of "
                "range.",
                kArenaFile, static_cast<unsigned>(stage));
            return 0;
        }
    }
    return 1;
}
