// Speed of the Design Room's random map: one 30 x 20 map generated and refitted, as a new draft is made (the
// shared random state moves on between iterations, so every iteration draws a different map).
#include "game/design/design_generator.h"
#include "game/design/design_refit.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/runtime/task_runtime.h"
#include "tools/fixture_kit/battle_builder.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

// The kit's data and a current front, made once.
struct DesignBenchFront {
    std::unique_ptr<TaskRuntime> runtime = std::make_unique<TaskRuntime>();

    DesignBenchFront()
    {
        if (!kit::BattleData::load())
            throw std::runtime_error("the kit's rules data did not load");
        port_task_init(runtime.get());
        port_event_prepare();
        MapHeader& header = *port_current_battle()->map_header_ptr;
        header.width = 30;
        header.height = 20;
        Map_BuildRowStarts();
    }
};

void BM_GenerateAndRefit30x20(benchmark::State& state)
{
    static DesignBenchFront front;
    Rng_SetState(1);
    for (auto _ : state) {
        Ov006_GenerateRandomMap();
        port_design_refit_map();
        benchmark::DoNotOptimize(port_current_battle()->map_grid_ptr->tile_codes[0]);
    }
}
BENCHMARK(BM_GenerateAndRefit30x20)->Unit(benchmark::kMicrosecond);

} // namespace
