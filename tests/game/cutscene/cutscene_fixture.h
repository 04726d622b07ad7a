// Shared set-up of the battle cutscene tests: the kit's battle art with the kit's cutscene image loaded through the
// game's loader, the image's asset files in a ROM tree that KEST_FILES points at, a fresh task runtime with both
// fronts prepared and a 10 x 10 map, players 1 (human, army and style 1) and 2 (computer, army and style 2), the
// main loop's frame count set by the test, and the cutscene's services of other subsystems recorded.
#pragma once

#include "game/battle_view/projection.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_data.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cutscene_test {

using CaseName = kest_test::CaseName;

// Forgets the cutscene's fault between the cases of one test: the sticky flag, and the survived fault that the
// current runtime's latch keeps (it keeps only the first of a run).
inline void clear_fault()
{
    port_cutscene_clear_failed();
    if (FaultLatch* latch = port_fault_current())
        latch->survived = 0;
}

// The main loop's frame count the tests set.
inline uint32_t& frame_count()
{
    static uint32_t frame = 0;
    return frame;
}
inline uint32_t answer_frame_count()
{
    return frame_count();
}

// The services of other subsystems the cutscene called, in order ("enter 3 4", "step", "exit", "cancel", "draw",
// "move <type>", "tick", "stop").
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}
// Steps of the camera pan since the last enter or exit, the pan's length, and whether the map draw fails.
inline int32_t& pan_steps()
{
    static int32_t steps = 0;
    return steps;
}
inline int32_t& pan_length()
{
    static int32_t length = 16;
    return length;
}
inline int& map_draw_result()
{
    static int result = 0;
    return result;
}
// The colour the map draw paints.
inline constexpr uint32_t kMapColour = 0xFF808080u;

inline CutsceneHooks recording_hooks()
{
    CutsceneHooks h = cutscene_neutral_hooks();
    h.port_camera_battle_enter = [](int32_t x, int32_t y) {
        calls().push_back("enter " + std::to_string(x) + " " + std::to_string(y));
        pan_steps() = 0;
        pan_length() = 16;
    };
    h.port_camera_battle_exit = [] {
        calls().push_back("exit");
        pan_steps() = 0;
        pan_length() = 32;
    };
    h.port_camera_battle_step = []() -> int32_t { return ++pan_steps() >= pan_length() ? 1 : 0; };
    h.port_camera_battle_cancel = [] { calls().push_back("cancel"); };
    h.port_map_camera_draw_current = [](uint32_t* pixels) {
        for (uint32_t i = 0; i < 256u * 192u; ++i)
            pixels[i] = kMapColour;
        return map_draw_result();
    };
    h.port_unit_audio_battle_move
        = [](const UnitRecord* unit) { calls().push_back("move " + std::to_string(unit->type)); };
    h.port_unit_audio_stop = [] { calls().push_back("stop"); };
    h.port_camera_clip_quad = port_camera_clip_quad;
    return h;
}

template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override
    {
        port_reset_modules();
        frame_count() = 0;
        calls().clear();
        map_draw_result() = 0;
        RulesHooks rules = rules_neutral_hooks();
        rules.MainLoop_GetFrameCount = answer_frame_count;
        rules_install_hooks(&rules);
        hooks_ = recording_hooks();
        cutscene_install_hooks(&hooks_);
        ASSERT_TRUE(load_image(image_));
        kit::write_cutscene_assets(tree_, image_);
        // The presentation tables of the CO portraits, as the kit's presentation.bin gives them.
        const kit::Bytes names = kit::cutscene_mood_names();
        const kit::Bytes palettes = kit::cutscene_mood_palettes();
        std::memcpy(port_co_mood_names, names.data(), sizeof port_co_mood_names);
        std::memcpy(port_co_mood_palettes, palettes.data(), sizeof port_co_mood_palettes);
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        MapHeader& map = *state().map_header_ptr;
        map.width = 10;
        map.height = 10;
        map.player_count = 2;
        for (uint32_t y = 0; y < 10; ++y)
            state().map_grid_ptr->row_starts[y] = static_cast<uint16_t>(10 * y);
        player(1, kControllerHuman, 1, 1);
        player(2, kControllerComputer, 2, 2);
        state().current_player = 1;
        state().rules.battle_animations = 1;
    }
    void TearDown() override
    {
        cutscene_install_hooks(nullptr);
        rules_install_hooks(nullptr);
        port_reset_modules();
    }

    // Loads a cutscene image through the battle-art loader, with the fall-hop table `hop` when one is given; false
    // (with the loader's output) on failure.
    bool load_image(const kit::CutsceneImageBuilder& image, const kit::Bytes& hop = {})
    {
        port_native_battle_art_reset();
        kit::BattleArtFiles files;
        files.cutscene.image(image.image());
        files.field.camera_tables().sine_table();
        if (!hop.empty())
            files.field.table("port_direct_data_ov002_02369610", hop);
        if (!files.write(folder_))
            return false;
        testing::internal::CaptureStderr();
        const int loaded = port_native_battle_art_load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, 1) << err;
        return loaded == 1;
    }

    BattleState& state() { return *port_current_battle(); }
    void player(uint32_t p, uint8_t controller, uint8_t army, uint8_t style)
    {
        PlayerRecord& r = state().players_ptr[p];
        r.controller = PlayerController { controller };
        r.army = army;
        r.colour_slot = style;
        r.co_slot[0] = 0x100 + p;
    }
    // Unit slot `slot` of type `type` on (x, y) with the status word `status` (HP in bits 0-6); its cell's terrain gets
    // `terrain` (kind | owner << 5).
    UnitRecord* unit(uint32_t slot, uint8_t type, uint8_t x, uint8_t y, uint16_t status, uint8_t terrain = 1)
    {
        UnitRecord& u = state().units_ptr[slot];
        u = UnitRecord {};
        u.type = UnitType { type };
        u.x = x;
        u.y = y;
        u.status = status;
        state().map_grid_ptr->terrain[10u * y + x] = terrain;
        state().map_grid_ptr->visible_units[10u * y + x] = static_cast<uint8_t>(slot);
        state().map_grid_ptr->all_units[10u * y + x] = static_cast<uint8_t>(slot);
        return &u;
    }
    // A fight record: the unit, its terrain kind and stars, the HP after the fight and the weapon used.
    static Combatant fight(UnitRecord* u, uint16_t terrain, int16_t stars, int16_t hpAfter, uint16_t weapon)
    {
        Combatant c {};
        c.unit = u;
        c.terrain_kind = TerrainKind { terrain };
        c.terrain_defence = stars;
        c.hp = hpAfter;
        c.weapon = weapon;
        return c;
    }

    kit::CutsceneImageBuilder image_;
    kit::TempDir dir_ { "cutscene" };
    kit::PreparedFolder folder_ { dir_.path() };
    kit::RomTree tree_ { folder_.files_dir() };
    kit::ScopedEnv data_env_ { "KEST_DATA", folder_.native_dir().c_str() };
    kit::ScopedEnv files_env_ { "KEST_FILES", tree_.root().c_str() };
    CutsceneHooks hooks_ {};
    std::unique_ptr<TaskRuntime> runtime_;
};

} // namespace cutscene_test
