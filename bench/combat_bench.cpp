// Cost of one Combat arena frame with a full arena: fifteen awake enemies chasing and firing at the player's unit on
// a 32 x 32 map, and every shot slot in flight.
#include "game/combat/arena_model.h"
#include "tools/fixture_kit/combat_arena_writer.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

// The kit's last stage with fifteen enemies at once, all awake, at difficulty 2; false when it does not build.
bool full_arena(CombatArena* arena)
{
    kit::CombatArenaBuilder builder = kit::combat_arena();
    builder.stages[5].max_enemies = 15;
    for (auto& spawn : builder.stages[5].spawns)
        spawn[3] = static_cast<uint8_t>(spawn[3] | 8);
    const kit::Bytes file = builder.bytes();
    static CombatArenaRules rules {};
    static CombatMap map {};
    static uint8_t terrain[kArenaTerrainBytes] = {};
    if (cm_arena_rules_decode(&rules, file.data(), file.size(), 5) != 1)
        return false;
    terrain[1] = 1; // plain
    terrain[2] = 40; // the player's HQ
    map.size = 32 | 32 << 8;
    for (uint32_t i = 0; i < 32 * 32; ++i)
        map.cells[i] = 1;
    map.cells[20 * 32 + 16] = 2;
    CombatSetup army {};
    port_cm_reset(&army);
    for (int i = 0; i < 4; ++i)
        port_cm_buy(&army, 1);
    if (cm_arena_init(arena, &map, terrain, &rules, &army) != 1 || cm_arena_place(arena) != 1)
        return false;
    arena->difficulty = 2;
    for (uint32_t i = 0; i < kArenaShots; ++i) {
        CombatArenaShot& shot = arena->shots[i];
        shot = CombatArenaShot { static_cast<int32_t>(128 + 40 * i), 128 * 30, 3, -3, 250, 1, 2 };
    }
    return true;
}

void BM_ArenaStep(benchmark::State& state)
{
    static CombatArena start {};
    if (!full_arena(&start)) {
        state.SkipWithError("the arena did not build on the kit's data");
        return;
    }
    uint32_t enemies = 0;
    for (uint32_t i = 1; i < kArenaActors; ++i)
        enemies += start.actors[i].hp > 0 ? 1 : 0;
    state.counters["enemies"] = enemies;
    static CombatArena arena {};
    uint32_t frame = 0;
    arena = start;
    for (auto _ : state) {
        // A fresh copy every 64 frames keeps the arena full and running.
        if ((++frame & 63u) == 0) {
            state.PauseTiming();
            arena = start;
            state.ResumeTiming();
        }
        cm_arena_step(&arena, (frame & 16u) ? kArenaLeft : kArenaRight);
        benchmark::DoNotOptimize(arena.frames);
    }
}
BENCHMARK(BM_ArenaStep);

} // namespace
