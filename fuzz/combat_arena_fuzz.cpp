// Fuzzes the Combat arena's rules reader on every stage: a refused file leaves the record as it was; an accepted one
// holds 1..15 enemies, a fire mode of 0..2 and 1..31 spawns of kinds 1..5, with every record past the count zero.
#include "fuzz/fuzz_require.h"
#include "game/combat/arena_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exactly sized copy, so that a read beyond the input meets the address sanitizer.
    const std::vector<uint8_t> bytes(data, data + size);
    for (uint32_t stage = 0; stage <= kArenaStages; ++stage) {
        CombatArenaRules rules;
        std::memset(&rules, 0xA5, sizeof(rules));
        CombatArenaRules before;
        std::memcpy(&before, &rules, sizeof(rules));
        const int result = cm_arena_rules_decode(&rules, bytes.data(), bytes.size(), stage);
        fuzz_require(result == 0 || result == 1);
        if (result == 0) {
            fuzz_require(std::memcmp(&rules, &before, sizeof(rules)) == 0);
            continue;
        }
        fuzz_require(stage < kArenaStages && size == kArenaFileBytes);
        fuzz_require(rules.max_enemies >= 1 && rules.max_enemies <= 15 && rules.fire_mode <= 2);
        fuzz_require(rules.spawn_count >= 1 && rules.spawn_count <= kArenaSpawns);
        for (uint32_t i = 0; i < kArenaSpawns; ++i) {
            const ArenaSpawn& spawn = rules.spawns[i];
            if (i < rules.spawn_count)
                fuzz_require(spawn.kind >= 1 && spawn.kind <= 5);
            else
                fuzz_require(spawn.kind == 0 && spawn.x == 0 && spawn.y == 0 && spawn.flags == 0
                    && spawn.wake_radius == 0 && spawn.group == 0);
        }
    }
    return 0;
}
