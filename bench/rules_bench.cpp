// Speed of the two rules that run after nearly every action on the battle map: one move search (the movement
// flood fill) and a full rebuild of vision and the unit layers, both on the largest map shape (40 x 32 cells)
// under fog with four armies of 20 units; and of a whole turn change on that map with 100 units.
#include "bench/large_map.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/range_map.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/runtime/task_runtime.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/turn_data.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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
        kit::BattleBuilder battle(bench_large_map());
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

// A whole turn change on the largest map under fog: four armies of 25 units (foot, tanks, artillery, fighters on
// land, cruisers at sea), each with a headquarters, bases, airports, ports and cities, the next player's units
// damaged on its properties. One iteration restores the battle as it was before the change (one copy of the
// front's state) and ends player 1's turn: player 2's income, refreshed units, fuel burn, victory check, repair,
// supply and the rebuilt unit layers and vision.
struct TurnBattle {
    std::unique_ptr<TaskRuntime> runtime = std::make_unique<TaskRuntime>();
    BattleState before {};

    TurnBattle()
    {
        if (!kit::BattleData::load() || !kit::TurnData().bind())
            throw std::runtime_error("the kit's rules data did not load");
        port_task_init(runtime.get());
        port_event_prepare();
        std::vector<std::string> rows = bench_large_map();
        for (std::string& row : rows)
            for (char& cell : row)
                cell = cell == 'C' ? '.' : cell;
        // Each army's corner: an HQ, two bases, an airport, a port on a strip of sea, and cities.
        const uint32_t corner_x[] = { 0, 30, 0, 30 };
        const uint32_t corner_y[] = { 0, 0, 24, 24 };
        for (uint32_t p = 0; p < 4; ++p) {
            std::string& top = rows[corner_y[p]];
            top.replace(corner_x[p], 10, "HBBAPCCCCC");
            rows[corner_y[p] + 1].replace(corner_x[p], 10, "~~~~~~~~~~");
        }
        kit::BattleBuilder battle(rows);
        for (uint32_t p = 1; p <= 4; ++p) {
            battle.player(p, p == 1 ? kit::kHuman : kit::kComputer, static_cast<uint8_t>(p - 1));
            for (uint32_t x = 0; x < 10; ++x)
                battle.owner(corner_x[p - 1] + x, corner_y[p - 1], p);
        }
        battle.fog(true);
        const uint8_t land[] = { kit::kFoot, kit::kTank, kit::kArtillery, kit::kFighter };
        for (uint32_t p = 1; p <= 4; ++p) {
            uint32_t x0 = corner_x[p - 1];
            uint32_t y0 = corner_y[p - 1];
            // Damaged units on the HQ, the bases and the cities; cruisers at sea; the rest on land.
            for (uint32_t x = 0; x < 10; ++x)
                if (x != 3 && x != 4)
                    battle.unit(p, x == 0 || x > 4 ? kit::kFoot : kit::kTank, x0 + x, y0).hp(45).fuel(20);
            for (uint32_t n = 0; n < 5; ++n)
                battle.unit(p, kit::kCruiser, x0 + 2 * n, y0 + 1).fuel(30);
            for (uint32_t n = 0; n < 12; ++n)
                battle.unit(p, land[n % 4], x0 + n % 10, y0 + (y0 == 0 ? 3 + n / 10 : -3 - n / 10)).fuel(40);
        }
        battle.build();
        CurrentPlayer_SyncState();
        Map_CountPlayerProperties();
        Map_RebuildUnitTiles();
        BattleState& state = *port_current_battle();
        state.day = 5;
        state.map_header_ptr->map_id = 0;
        state.map_header_ptr->victory_rules = 3;
        for (uint32_t p = 1; p <= 4; ++p)
            state.players_ptr[p].funds = 50000;
        port_match_reset();
        port_match_start();
        before = state;
    }
};

void BM_TurnChange(benchmark::State& state)
{
    static TurnBattle battle;
    uint32_t units = 0;
    for (const UnitRecord& unit : battle.before.units)
        units += unit.type != 0 ? 1 : 0;
    if (units != 100)
        throw std::logic_error("the turn benchmark needs 100 units");
    for (auto _ : state) {
        *port_current_battle() = battle.before;
        BattleState_WirePointers(port_current_battle());
        if (turn_end_commit(0) != 1)
            throw std::logic_error("the turn did not change");
        benchmark::DoNotOptimize(port_current_battle()->players_ptr[2].funds);
    }
}
BENCHMARK(BM_TurnChange);

// The copy of the front's state alone, to tell it apart from the turn change above.
void BM_TurnChangeRestoreOnly(benchmark::State& state)
{
    static TurnBattle battle;
    for (auto _ : state) {
        *port_current_battle() = battle.before;
        BattleState_WirePointers(port_current_battle());
        benchmark::DoNotOptimize(port_current_battle()->players_ptr[2].funds);
    }
}
BENCHMARK(BM_TurnChangeRestoreOnly);

} // namespace
