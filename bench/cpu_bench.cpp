// Speed of the computer player's decisions: one whole computer turn (every phase, every unit's decision, the
// end-of-turn steps; no presentation, the playback only takes the decisions) on the largest map shape (40 x 32
// cells) with 50 units on each side.
#include "bench/large_map.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/runtime/task_runtime.h"
#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/turn_data.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Decisions taken by the playback of the benchmark.
uint32_t decisions = 0;

const AiPlaybackOps kOps = {
    [] { return 0; },
    [](UnitAction*, uint32_t* next) {
        ++decisions;
        *next = kAiStateQueue;
        return 1;
    },
    [] { return 1; },
    [](const char*) {},
};

// The battle, built once, and its state before the turn.
struct Battle {
    std::unique_ptr<TaskRuntime> runtime = std::make_unique<TaskRuntime>();
    std::unique_ptr<BattleState> start = std::make_unique<BattleState>();

    Battle()
    {
        if (!kit::BattleData::load())
            throw std::runtime_error("the kit's rules data did not load");
        port_task_init(runtime.get());
        port_event_prepare();
        port_movement_prepare();
        kit::TurnData data;
        const uint8_t armed[] = { kit::kFoot, kit::kTank, kit::kArtillery, kit::kScout, kit::kHeavyFoot };
        for (uint8_t a : armed)
            for (uint8_t t : armed) {
                data.combat().chart(a, 0, t, static_cast<uint8_t>(20 + 7 * a + 3 * t));
                data.combat().chart(a, 1, t, static_cast<uint8_t>(10 + 5 * a + 2 * t));
            }
        kit::with_ai_classes(data.combat());
        if (!data.bind())
            throw std::runtime_error("the kit's turn data did not bind");
        kit::BattleBuilder battle(bench_large_map());
        battle.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
        for (uint32_t p = 1; p <= 2; ++p)
            for (uint32_t n = 0; n < 50; ++n)
                battle.unit(p, armed[n % 5], (n % 10) * 4 + p - 1, (p == 1 ? 2 : 17) + (n / 10) * 3);
        battle.build();
        CurrentPlayer_SyncState();
        Map_RebuildUnitTiles();
        func_020c4448();
        port_current_battle()->players_ptr[1].computer_mode = 2;
        AiTurn_BindOperations(&kOps);
        *start = *port_current_battle();
    }
};

Battle& battle()
{
    static Battle instance;
    return instance;
}

// One whole computer turn, from the turn setup to the end of the turn.
void BM_ComputerTurn(benchmark::State& state)
{
    Battle& b = battle();
    uint32_t turn_decisions = 0;
    for (auto _ : state) {
        *port_current_battle() = *b.start;
        Rng_SetState(20261215);
        decisions = 0;
        AiTurn_SetState(kAiStateSetup);
        uint32_t frames = 0;
        do {
            AiTurn_UpdateResumable();
            ++frames;
        } while (AiTurn_GetState() != kAiStateSetup && frames < 100000);
        turn_decisions = decisions;
        benchmark::DoNotOptimize(frames);
    }
    state.counters["decisions"] = turn_decisions;
}
BENCHMARK(BM_ComputerTurn)->Unit(benchmark::kMillisecond);

} // namespace
