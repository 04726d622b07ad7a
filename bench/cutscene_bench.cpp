// One scene frame of the battle cutscene, on the fixture kit's cutscene image and asset files: a tank attacks a recon
// without transitions, and every frame of the scene is drawn in turn (a cutscene that ends is started again outside
// the measured time). The benchmark counts the heap allocations made while frames are drawn ("allocations" per
// frame; the goal is 0).
#include "bench/alloc_counter.h"
#include "game/battle_view/projection.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Bound below as the rules' MainLoop_GetFrameCount hook; the constant answer means nothing that
// asks for the count can vary with how long the benchmark has run.
uint32_t cutscene_bench_frame_count()
{
    return 0;
}

// The fight, set up once.
struct Fight {
    // Members are destroyed in reverse order, so the two environment entries go before the folder
    // and the directory that their paths point into.
    kit::TempDir dir { "cutscene-bench" };
    std::optional<kit::PreparedFolder> folder;
    // Optional because the paths are known only once fight() has written the folder. Both entries
    // then stay set for the life of the Fight, not just during the loading.
    std::optional<kit::ScopedEnv> data;
    std::optional<kit::ScopedEnv> files;
    std::unique_ptr<TaskRuntime> runtime;
    // Both point into the battle state's unit array and are not owned here.
    UnitRecord* attacker = nullptr;
    UnitRecord* defender = nullptr;
    Combatant attack {};
    Combatant defence {};
    // Set as the last step of fight(), so an early return leaves it false and the next call runs
    // the whole set-up again.
    bool ready = false;

    // Overwrites the slot with a fresh unit of status 100 and puts terrain 1 under it. The cell
    // index assumes the 10-wide map that fight() lays out, so x must stay below 10: the tank at
    // (6, 4) stands on cell 46, the recon at (3, 4) on cell 43.
    UnitRecord* unit(uint32_t slot, uint8_t type, uint8_t x, uint8_t y)
    {
        BattleState& s = *port_current_battle();
        UnitRecord& u = s.units_ptr[slot];
        u = UnitRecord {};
        u.type = UnitType { type };
        u.x = x;
        u.y = y;
        u.status = 100;
        s.map_grid_ptr->terrain[10u * y + x] = 1;
        return &u;
    }
    // Describes one side by its outcome: hpAfter is the health left, not the damage, so 80 for a
    // unit that starts at 100 means a loss of 20.
    static Combatant record(UnitRecord* u, int16_t hpAfter, uint16_t weapon)
    {
        Combatant c {};
        c.unit = u;
        c.terrain_kind = kKindPlain;
        c.terrain_defence = 10;
        c.hp = hpAfter;
        c.weapon = weapon;
        return c;
    }
};

Fight& fight()
{
    static Fight f;
    if (f.ready)
        return f;
    port_reset_modules();
    f.folder.emplace(f.dir.path());
    const kit::CutsceneImageBuilder image;
    kit::BattleArtFiles art;
    art.cutscene.image(image.image());
    art.field.camera_tables();
    if (!art.write(*f.folder))
        return f;
    // Set before the load below, so that the art comes from the folder just written.
    f.data.emplace("KEST_DATA", f.folder->native_dir().c_str());
    if (port_native_battle_art_load() != 1)
        return f;
    kit::RomTree tree(f.folder->files_dir());
    kit::write_cutscene_assets(tree, image);
    f.files.emplace("KEST_FILES", tree.root().c_str());
    const kit::Bytes names = kit::cutscene_mood_names();
    const kit::Bytes palettes = kit::cutscene_mood_palettes();
    // The destination's size sets the length of the copy, so the kit's bytes must be at least that
    // long.
    std::memcpy(port_co_mood_names, names.data(), sizeof port_co_mood_names);
    std::memcpy(port_co_mood_palettes, palettes.data(), sizeof port_co_mood_palettes);
    // Static, so the address given to the install call outlives this function. The neutral set is
    // kept except for the quad clipping, which is the game's own.
    static CutsceneHooks hooks = cutscene_neutral_hooks();
    hooks.port_camera_clip_quad = port_camera_clip_quad;
    cutscene_install_hooks(&hooks);
    RulesHooks rules = rules_neutral_hooks();
    rules.MainLoop_GetFrameCount = cutscene_bench_frame_count;
    rules_install_hooks(&rules);
    f.runtime = std::make_unique<TaskRuntime>();
    port_task_init(f.runtime.get());
    port_event_prepare();
    BattleState& s = *port_current_battle();
    s.map_header_ptr->width = 10;
    s.map_header_ptr->height = 10;
    s.map_header_ptr->player_count = 2;
    // Row y starts at cell 10 * y, the same layout that unit() uses for its terrain index.
    for (uint32_t y = 0; y < 10; ++y)
        s.map_grid_ptr->row_starts[y] = static_cast<uint16_t>(10 * y);
    for (uint32_t p = 1; p <= 2; ++p) {
        s.players_ptr[p].controller = p == 1 ? kControllerHuman : kControllerComputer;
        s.players_ptr[p].army = static_cast<uint8_t>(p);
        s.players_ptr[p].colour_slot = static_cast<uint8_t>(p);
    }
    s.current_player = 1;
    s.rules.battle_animations = 1;
    // The tank loses 20 HP to the recon's answer; the recon keeps 40.
    f.attacker = f.unit(1, kTypeTank, 6, 4);
    f.defender = f.unit(65, kTypeRecon, 3, 4);
    s.acting_unit = f.attacker;
    f.attack = Fight::record(f.attacker, 80, 0);
    f.defence = Fight::record(f.defender, 40, 0);
    port_cutscene_enable(1);
    f.ready = true;
    return f;
}

// Starts the fight's cutscene afresh (a run of the benchmark may have left one running).
bool cutscene_bench_begin(Fight& f)
{
    port_cutscene_reset();
    // Success needs both a zero result and an active cutscene; the second is asked only when the
    // first holds.
    return port_cutscene_begin(f.attacker, f.defender, &f.attack, &f.defence) == 0 && port_cutscene_active() != 0;
}

void BM_CutsceneSceneFrame(benchmark::State& state)
{
    Fight& f = fight();
    if (!f.ready || !cutscene_bench_begin(f)) {
        state.SkipWithError("the cutscene could not be started");
        return;
    }
    // Allocated before the loop, so the buffer is in neither the measured time nor the allocation
    // count.
    std::vector<uint32_t> pixels(256 * 192);
    uint64_t allocations = 0;
    for (auto _ : state) {
        // The previous frame may have ended the scene, so this is checked before each draw.
        if (port_cutscene_active() == 0) {
            state.PauseTiming();
            const bool started = cutscene_bench_begin(f);
            // Resumed before the result is looked at, so the timer is running again on the failure
            // path too.
            state.ResumeTiming();
            if (!started) {
                state.SkipWithError("the cutscene could not be started again");
                break;
            }
        }
        // Read around the draw alone, which keeps the allocations of a restart out of the sum.
        const uint64_t before = bench_allocations();
        if (port_cutscene_draw(pixels.data()) != 1) {
            state.SkipWithError("the frame failed");
            break;
        }
        allocations += bench_allocations() - before;
        benchmark::DoNotOptimize(pixels.data());
    }
    // Divided by the iterations: 5 allocations over 1000 frames show as 0.005, so any value above
    // 0 misses the goal.
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CutsceneSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
