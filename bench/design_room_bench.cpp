// One frame of the Design Room as the game program draws it, every hook bound as the program binds it, on the kit's
// rules data with the room's art: the room opened on a new generated draft (a full 30 x 20 map), its guide up, and
// both screens drawn (the lower one through the perspective map renderer). BM_DesignRoomFrame draws the frames of the
// open room from the one where its guide's box has come up; BM_DesignRoomOpeningFrame opens the room again outside the
// measured time and draws its first frame, which sets the map renderer up for the draft. Each counts the heap
// allocations of its frames ("allocations" per frame).
#include "bench/alloc_counter.h"
#include "game/design/design_draw.h"
#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_model.h"
#include "game/design/design_room.h"
#include "game/front/front_state.h"
#include "game/program/main_loop.h"
#include "game/program/program_services.h"
#include "game/rules/battle_fronts.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/task_runtime.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/design_room_art.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/rom_tree.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using program_state::main_screen;

// The room's art written and the program's hooks bound, once for all benchmarks.
struct Room {
    std::vector<uint32_t> lower = std::vector<uint32_t>(256 * 192);
    std::vector<uint32_t> upper = std::vector<uint32_t>(256 * 192);
    bool ready = false;
};

Room& room()
{
    static Room r;
    static bool tried = false;
    if (tried)
        return r;
    tried = true;
    if (!kit::BattleData::load())
        return r;
    port_reset_modules_keeping_data();
    port_task_init(&main_screen.main_runtime);
    port_event_prepare();
    port_bind_hooks();
    kit::RomTree tree(kit::BattleData::folder().files_dir());
    kit::write_front_art(tree, false);
    kit::DesignArt().write_rom(tree);
    kit::write_design_room_art(tree);
    if (native_ui::ui_data.strings == nullptr && port_native_ui_load() == 0)
        return r;
    if (!design_read_tile_codes())
        return r;
    r.ready = true;
    return r;
}

// Opens the room (on a new generated draft, with its guide); false when it did not open with its map and guide.
bool open_room()
{
    design_room_open();
    return design_room.design_retail_map != nullptr && design_room.design_retail_map[kDesignRecordWidth] != 0
        && design_guide.design_intro != 0 && main_screen.main_runtime.latch.flag == 0;
}

// Both screens of one frame, the front end's frame counter one step on; false when a draw failed.
bool draw_frame(Room& r)
{
    ++front_state.frame;
    return design_draw(r.lower.data(), 0) == 0 && design_draw(r.upper.data(), 1) == 0;
}

// The frames from the room's opening until its guide's box has slid in and typed its first lines.
constexpr int kGuideUpFrames = 90;

void BM_DesignRoomFrame(benchmark::State& state)
{
    Room& r = room();
    if (!r.ready || !open_room()) {
        state.SkipWithError("the Design Room could not be opened");
        return;
    }
    for (int i = 0; i < kGuideUpFrames; ++i)
        if (!draw_frame(r)) {
            state.SkipWithError("the frame failed");
            return;
        }
    const uint64_t before = bench_allocations();
    for (auto _ : state) {
        if (!draw_frame(r)) {
            state.SkipWithError("the frame failed");
            break;
        }
        benchmark::DoNotOptimize(r.lower.data());
        benchmark::DoNotOptimize(r.upper.data());
    }
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(bench_allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DesignRoomFrame)->Unit(benchmark::kMicrosecond);

void BM_DesignRoomOpeningFrame(benchmark::State& state)
{
    Room& r = room();
    if (!r.ready) {
        state.SkipWithError("the Design Room could not be prepared");
        return;
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = open_room();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the Design Room could not be opened");
            break;
        }
        const uint64_t before = bench_allocations();
        if (!draw_frame(r)) {
            state.SkipWithError("the frame failed");
            break;
        }
        allocations += bench_allocations() - before;
        benchmark::DoNotOptimize(r.lower.data());
    }
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DesignRoomOpeningFrame)->Unit(benchmark::kMicrosecond);

} // namespace
