// Speed of the two rules that run after nearly every action on the battle map: one move search (the movement
// flood fill) and a full rebuild of vision and the unit layers, both on the largest map shape (40 x 32 cells)
// under fog with four armies of 20 units.
#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/screen_context.h"
#include "game/shell/task_runtime.h"
#include "tools/fixture_kit/battle_builder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A 40 x 32 map of mixed land: plain with forests, mountains, roads, a few lakes and owned cities.
std::vector<std::string> large_map()
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < 32; ++y) {
        std::string row;
        for (uint32_t x = 0; x < 40; ++x) {
            uint32_t mix = (x * 7 + y * 13 + x * y) % 23;
            row += mix == 0 ? 'M' : mix < 4 ? 'F' : mix == 5 ? '=' : mix == 6 && x % 9 > 2 ? '~' : mix == 7 ? 'C' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// The battle of both benchmarks, built once.
struct Battle {
    std::unique_ptr<TaskRuntime> runtime = std::make_unique<TaskRuntime>();
    uint32_t mover = 0;

    Battle()
    {
        if (!kit::BattleData::load())
            throw std::runtime_error("the kit's rules data did not load");
        port_task_init(runtime.get());
        port_event_prepare();
        kit::BattleBuilder battle(large_map());
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 2);
        battle.player(4, kit::kHuman, 3).fog(true);
        const uint8_t types[] = { kit::kFoot, kit::kTank, kit::kScout, kit::kArtillery, kit::kCopter };
        for (uint32_t p = 1; p <= 4; ++p)
            for (uint32_t n = 0; n < 20; ++n)
                battle.unit(p, types[n % 5], (p - 1) * 10 + n % 10, 2 + (n / 10) * 14 + p % 3);
        battle.unit(1, kit::kFighter, 20, 16);
        battle.build();
        mover = battle.slot(80);
        CurrentPlayer_SyncState();
        Map_RebuildUnitTiles();
        port_current_battle()->viewing_player = 1;
        RangeMap_SetBuffer(port_current_battle()->map_grid_ptr->range_marks);
    }
};

Battle& battle()
{
    static Battle instance;
    return instance;
}

// The search of a fighter (9 movement points) from the map's centre.
void BM_MoveSearch(benchmark::State& state)
{
    Battle& b = battle();
    const UnitRecord* unit = &port_current_battle()->units_ptr[b.mover];
    for (auto _ : state) {
        RangeMap_FillUnitMoves(unit);
        benchmark::DoNotOptimize(port_current_battle()->map_grid_ptr->range_marks[0]);
    }
}
BENCHMARK(BM_MoveSearch);

// A search whose budget covers the whole map (110 points, the most a movement map holds).
void BM_MoveSearchWholeMap(benchmark::State& state)
{
    Battle& b = battle();
    const UnitRecord* unit = &port_current_battle()->units_ptr[b.mover];
    for (auto _ : state) {
        RangeMap_FillMoves(unit->x, unit->y, kit::kFoot, kRangeMaxMove, 1);
        benchmark::DoNotOptimize(port_current_battle()->map_grid_ptr->range_marks[0]);
    }
}
BENCHMARK(BM_MoveSearchWholeMap);

// Vision grids and both unit layers, rebuilt as after every move.
void BM_VisionRebuild(benchmark::State& state)
{
    battle();
    for (auto _ : state) {
        Map_RebuildUnitTiles();
        benchmark::DoNotOptimize(port_current_battle()->map_grid_ptr->vision[0][0]);
    }
}
BENCHMARK(BM_VisionRebuild);

} // namespace
