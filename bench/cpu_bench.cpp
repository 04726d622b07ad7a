// Speed of the computer player's decisions: one whole computer turn (every phase, every unit's decision, the
// end-of-turn steps; no presentation, the playback only takes the decisions) on the largest map shape (40 x 32
// cells) with 50 units on each side, and the longest single frame of that turn (the turn is spread over frames; a
// frame that takes long is what a player sees). Each runs with a few computer modes and generator seeds; the
// label "digest" (FNV-1a-32 over every decision record of the turn) tells whether a change of the code changed
// any decision.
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

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Decisions taken by the playback of the benchmark, and the FNV-1a-32 of their records.
uint32_t decisions = 0;
uint32_t decision_digest = 0;

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

const AiPlaybackOps kOps = {
    [] { return 0; },
    [](UnitAction* action, uint32_t* next) {
        ++decisions;
        uint8_t bytes[sizeof(UnitAction)];
        std::memcpy(bytes, action, sizeof(bytes));
        for (uint8_t byte : bytes)
            decision_digest = (decision_digest ^ byte) * kFnvPrime;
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
        AiTurn_BindOperations(&kOps);
        *start = *port_current_battle();
    }
};

Battle& battle()
{
    static Battle instance;
    return instance;
}

// The computer modes and generator seeds of the runs.
void turn_arguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({ "mode", "seed" });
    for (int64_t mode : { 0, 1, 2 })
        for (int64_t seed : { 20261215, 7 })
            bench->Args({ mode, seed });
}

// One whole computer turn from the turn setup to its end, frame by frame; answers the longest frame in seconds.
double play_turn(const Battle& b, const benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    *port_current_battle() = *b.start;
    port_current_battle()->players_ptr[1].computer_mode = static_cast<uint8_t>(state.range(0));
    Rng_SetState(static_cast<uint32_t>(state.range(1)));
    decisions = 0;
    decision_digest = kFnvBasis;
    AiTurn_SetState(kAiStateSetup);
    uint32_t frames = 0;
    double longest = 0;
    do {
        const Clock::time_point begin = Clock::now();
        AiTurn_UpdateResumable();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - begin).count());
        ++frames;
    } while (AiTurn_GetState() != kAiStateSetup && frames < 100000);
    benchmark::DoNotOptimize(frames);
    return longest;
}

void turn_counters(benchmark::State& state)
{
    state.counters["decisions"] = decisions;
    char label[24];
    std::snprintf(label, sizeof(label), "digest %08x", static_cast<unsigned>(decision_digest));
    state.SetLabel(label);
}

// The whole turn.
void BM_ComputerTurn(benchmark::State& state)
{
    Battle& b = battle();
    for (auto _ : state)
        play_turn(b, state);
    turn_counters(state);
}
BENCHMARK(BM_ComputerTurn)->Apply(turn_arguments)->Unit(benchmark::kMillisecond);

// The longest frame of the turn (the time shown is that frame's; the goal is under 1 ms).
void BM_ComputerTurnLongestFrame(benchmark::State& state)
{
    Battle& b = battle();
    for (auto _ : state)
        state.SetIterationTime(play_turn(b, state));
    turn_counters(state);
}
BENCHMARK(BM_ComputerTurnLongestFrame)->Apply(turn_arguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
