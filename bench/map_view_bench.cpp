// One lower-screen frame of the perspective map renderer and one flat-view frame, on a 20 x 14 battle of the
// kit's rules data with the map views' graphics (tall cells, sea, properties, units of three armies, clouds). Each
// benchmark counts the heap allocations made while its frames are drawn ("allocations" per frame; the goal is 0).
#include "bench/alloc_counter.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/map_view.h"
#include "game/effects/cargo_view.h"
#include "game/effects/map_animation.h"
#include "game/effects/unit_moves.h"
#include "game/effects/volcano.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/game/battle_view/map_view_hooks.h"
#include "tools/fixture_kit/battle_builder.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// The battle set up once for all benchmarks.
struct Battle {
    // The task setup gets only a raw pointer to this object, so the static Battle must own it for
    // as long as frames are drawn.
    std::unique_ptr<TaskRuntime> runtime;
    bool ready = false;
};

// Hands every benchmark the same battle. The ready flag is set only by the last step, so a call
// after a failed setup runs the whole setup again, and callers must test ready before they draw.
Battle& battle()
{
    static Battle b;
    if (b.ready)
        return b;
    if (!kit::BattleData::load())
        return b;
    port_reset_modules_keeping_data();
    b.runtime = std::make_unique<TaskRuntime>();
    port_task_init(b.runtime.get());
    port_event_prepare();
    port_movement_prepare();
    // Start from the neutral hook set, so that only the frame count is bound to a real function
    // here.
    RulesHooks rules = rules_neutral_hooks();
    rules.MainLoop_GetFrameCount = MainLoop_GetFrameCount;
    rules_install_hooks(&rules);
    map_view_test::bind_view_hooks();
    // Fourteen rows of twenty letters, indexed from zero as column, then row: owner(15, 1, 2)
    // below gives player 2 the C at column 15 of the second row.
    kit::BattleBuilder builder({ "..F..M...~~~~.......", ".C..HM...~~~~..C....", "..=========.........",
        "....M.F....B....H...", "..........F.........", ".....C.......M......", "....................",
        "...........F........", "......M.............", "....................", "..F.................",
        "....................", "..............M.....", "...................." });
    builder.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 2);
    builder.owner(1, 1, 1).owner(4, 1, 1).owner(15, 1, 2).owner(16, 3, 2).owner(11, 3, 2);
    builder.unit(1, kit::kTank, 3, 2).unit(1, kit::kFoot, 4, 4).hp(45).unit(1, kit::kArtillery, 6, 6).flags(1);
    builder.unit(2, kit::kFoot, 13, 2).unit(2, kit::kTank, 8, 7);
    builder.unit(3, kit::kFoot, 8, 8).unit(3, kit::kScout, 2, 9);
    builder.build();
    CurrentPlayer_SyncState();
    Map_RebuildUnitTiles();
    // A nonzero result leaves ready false, which makes both benchmarks skip with an error.
    b.ready = port_map_view_init() == 0;
    return b;
}

// The library may call this several times with different iteration counts; the battle is kept
// between calls, but the buffer and the unmeasured first draw are repeated in each.
void BM_PerspectiveFrame(benchmark::State& state)
{
    if (!battle().ready) {
        state.SkipWithError("the battle could not be prepared");
        return;
    }
    std::vector<uint32_t> pixels(256 * 192);
    // Drawn once outside the timed loop, so that one-time work of a first frame enters neither the
    // time nor the allocation count. A failure here shows up in the loop's own check.
    port_map_camera_draw_current(pixels.data());
    // Read after the pixel buffer and the first draw, which keeps their allocations out of the
    // difference.
    const uint64_t before = bench_allocations();
    for (auto _ : state) {
        if (port_map_camera_draw_current(pixels.data()) != 0) {
            state.SkipWithError("the frame failed");
            // SkipWithError does not end the loop by itself, so it has to be left explicitly.
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    // The total is divided by the iterations: 500 allocations over 1,000 frames report 0.5.
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(bench_allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PerspectiveFrame)->Unit(benchmark::kMicrosecond);

void BM_FlatFrame(benchmark::State& state)
{
    if (!battle().ready) {
        state.SkipWithError("the battle could not be prepared");
        return;
    }
    std::vector<uint32_t> pixels(256 * 192);
    // The same arguments as in the loop, so the measured frames repeat a view already drawn once.
    port_map_view_draw(0, 0, pixels.data());
    const uint64_t before = bench_allocations();
    for (auto _ : state) {
        if (port_map_view_draw(0, 0, pixels.data()) != 0) {
            state.SkipWithError("the frame failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(bench_allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlatFrame)->Unit(benchmark::kMicrosecond);

} // namespace
