// Shared set-up of the battle rules tests: the kit's rules data loaded once, a fresh task runtime with both fronts
// prepared before every test, every module but the loaded data reset, and helpers that show layers as pictures.
#pragma once

#include "game/ai/cpu_link.h"
#include "game/battle_view/battle_command.h"
#include "game/battle_view/map_camera.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/mission_controller.h"
#include "game/campaign/story_map.h"
#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/co_swap_view.h"
#include "game/effects/day_banner.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/map_animation.h"
#include "game/effects/power_cutin.h"
#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_load.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/sound/sound_requests.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/map_catalog_writer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace rules_test {

using CaseName = kest_test::CaseName;

// The main loop's frame count as the effects' stand-in answers it (the low 31 bits of the frame number).
inline void set_frame(uint32_t frame)
{
    port_map_animation_tick(frame);
}

// The front end's progress flag as its stand-in answers it: flags 0..31 from gGameFlagsLow, 0 for the others. The
// rules tests do not link the front end.
inline int game_flag_is_set(GameFlag flag)
{
    const uint32_t id = GameFlag_Id(flag);
    constexpr uint32_t kLowFlags = 32;
    if (id >= kLowFlags)
        return 0;
    return (game_records.gGameFlagsLow[id / 8] >> (id % 8)) & 1;
}

// The front end's result screen as the rules tests see it (they do not link the front end): it opens at once, has no
// score card, and ends the battle on A, B or Start after a frame with no keys.
inline int& result_released()
{
    static int released = 0;
    return released;
}
inline void result_reset()
{
    result_released() = 0;
}
inline int result_start(int32_t)
{
    result_released() = 0;
    return 0;
}
inline int result_input(uint16_t keys)
{
    constexpr uint16_t kResultKeys = 0x0B; // A, B, Start
    if (keys == 0)
        result_released() = 1;
    return result_released() != 0 && (keys & kResultKeys) != 0 ? 1 : 0;
}
inline int result_score_ready()
{
    return 1;
}

// The rules' hooks the tests depend on, bound as the game binds them (game/program/program_bindings.cpp): every
// slot of the computer player, the battle view, the campaign, the map effects, the modes, the saves and the sound to
// the owner's function or stand-in, the presentation load to the load chain, and the front end's flag and result screen
// to the copies above. The cutscene's and the Design Room's slots stay neutral (no rules test depends on them). The map
// effects' own sound slot is bound too, as in the game, for the effects' stand-ins that play sounds.
inline void bind_hooks()
{
    RulesHooks h = rules_neutral_hooks(); // the neutral services stay neutral, as in the game
    h.PortRetailAi_TurnRecord = PortRetailAi_TurnRecord;
    h.port_battle_path_clear = port_battle_path_clear;
    h.port_map_camera_reset_preset = port_map_camera_reset_preset;
    h.port_campaign_music = port_campaign_music;
    h.Campaign_CanPlayerBuildUnit = Campaign_CanPlayerBuildUnit;
    h.Player1Team_HasPlayerInGame = Player1Team_HasPlayerInGame;
    h.Player_GetCurrentOrFirstInGame = Player_GetCurrentOrFirstInGame;
    h.Co_GetExperience = Co_GetExperience;
    h.Co_SetExperience = Co_SetExperience;
    h.port_power_charge_battle = port_power_charge_battle;
    h.port_power_activate = port_power_activate;
    h.Co_GetTagRecord = Co_GetTagRecord;
    h.port_day_banner_start = port_day_banner_start;
    h.port_power_refresh_units = port_power_refresh_units;
    h.port_power_start_turn = port_power_start_turn;
    h.port_power_reset = port_power_reset;
    h.port_power_present_active = port_power_present_active;
    h.port_power_swap_start = port_power_swap_start;
    h.MainLoop_GetFrameCount = MainLoop_GetFrameCount;
    h.GameFlag_IsSet = game_flag_is_set;
    h.port_front_result_reset = result_reset;
    h.port_front_result_start = result_start;
    h.port_front_result_input = result_input;
    h.port_front_result_score_ready = result_score_ready;
    h.port_campaign_profile = port_campaign_profile;
    h.port_native_presentation_load = port_native_presentation_load;
    h.Sound_PlaySe = Sound_PlaySe;
    h.port_unit_audio_effect = port_unit_audio_effect;
    h.port_unit_audio_sound = port_unit_audio_sound;
    rules_install_hooks(&h);
    EffectsHooks effects = effects_neutral_hooks();
    effects.Sound_PlaySe = Sound_PlaySe;
    effects.port_unit_audio_effect = port_unit_audio_effect;
    effects_install_hooks(&effects);
}

// The CO power functions of the map effects, handed to the commander rules before the kit's data is loaded, as the
// game hands them over at start-up.
inline void install_co_power_functions()
{
    CoPowerFunctions functions {};
#define KEST_RULES_TEST_CO_POWER_FUNCTION(name, address) functions.name = &::name;
    KEST_CO_POWER_FUNCTIONS(KEST_RULES_TEST_CO_POWER_FUNCTION)
#undef KEST_RULES_TEST_CO_POWER_FUNCTION
    port_co_power_functions_install(&functions);
}

template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override
    {
        install_co_power_functions();
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        // The hooks of the rules bound as in the game, to the other subsystems' functions or stand-ins.
        bind_hooks();
    }
    void TearDown() override
    {
        rules_install_hooks(nullptr);
        effects_install_hooks(nullptr);
        port_reset_modules_keeping_data();
    }

    // Builds the battle, gives every player its vision masks and rebuilds the unit layers.
    void build(const kit::BattleBuilder& battle)
    {
        battle.build();
        CurrentPlayer_SyncState();
        Map_RebuildUnitTiles();
    }
    // Fills the range-mark layer with the movement map of a unit, for its owner.
    void fill_for(uint32_t slot)
    {
        state().viewing_player = static_cast<uint16_t>(slot / 64 + 1);
        RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
        RangeMap_FillUnitMoves(&state().units_ptr[slot]);
    }
    BattleState& state() { return *port_current_battle(); }
    UnitRecord& unit(uint32_t slot) { return state().units_ptr[slot]; }
    // The latched fault text, "" when nothing is latched.
    std::string fault() const
    {
        const FaultLatch& latch = runtime_->latch;
        return latch.flag != 0 && latch.text != nullptr ? latch.text : "";
    }
    // A layer of the current map as rows of characters: `show` turns each byte into one character.
    template <class Show> std::vector<std::string> picture(const uint8_t* layer, Show show)
    {
        std::vector<std::string> rows;
        const MapHeader& header = *state().map_header_ptr;
        for (uint32_t y = 0; y < header.height; ++y) {
            std::string row;
            for (uint32_t x = 0; x < header.width; ++x)
                row += show(layer[state().map_grid_ptr->row_starts[y] + x]);
            rows.push_back(row);
        }
        return rows;
    }
    uint8_t cell(const uint8_t* layer, uint32_t x, uint32_t y)
    {
        return layer[state().map_grid_ptr->row_starts[y] + x];
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

// One cost of the base movement-cost table (CO 0, power state 0, mode 0) set for a test, restored after it.
class BaseCost {
public:
    BaseCost(uint32_t type, uint8_t kind, uint8_t cost)
        : cell_(const_cast<uint8_t*>(co_tables.gCoTable[0].levels[0].tables[0])
            + presentation_tables.Ov000_gUnitStats[type].move_type * 32u + kind)
        , saved_(*cell_)
    {
        *cell_ = cost;
    }
    ~BaseCost() { *cell_ = saved_; }
    BaseCost(const BaseCost&) = delete;
    BaseCost& operator=(const BaseCost&) = delete;

private:
    uint8_t* cell_;
    uint8_t saved_;
};

// Where a mode's preparation puts the map cursor (War Room, Survival): on the kit's site map (player 1's
// headquarters at (0, 0)) with the row's headquarters bytes of player 1, which the map count ORs into its x and y
// bytes, and the cursor at (5, 1) before. The cell is the low 7 bits of x and y, whatever bit 7 of y holds; bit 7 of
// x leaves the player without headquarters, and the cursor where it was.
struct HqCursorCase {
    const char* name;
    uint8_t catalogue[2];
    int16_t x, y; // the cursor after the preparation
};
inline constexpr HqCursorCase kHqCursorCases[] = {
    { "PlainRow", { 3, 2 }, 3, 2 },
    { "RowWithBitSevenOfY", { 3, 0x82 }, 3, 2 },
    { "RowWithoutHeadquarters", { 0x83, 2 }, 5, 1 },
};

// Row `id` on the site map with the case's headquarters bytes, and the cursor at (5, 1); the row is put back after
// the test.
class HqCursorMap {
public:
    HqCursorMap(uint32_t id, const HqCursorCase& c)
        : row_(map_tables.Ov000_gMapHeaders[id])
        , saved_(row_)
    {
        row_.map_data = map_tables.Ov000_gMapHeaders[kit::kVersusSiteMapIds[0]].map_data;
        row_.headquarters[0][0] = c.catalogue[0];
        row_.headquarters[0][1] = c.catalogue[1];
        port_current_battle()->cursor_x = 5;
        port_current_battle()->cursor_y = 1;
    }
    ~HqCursorMap() { row_ = saved_; }
    HqCursorMap(const HqCursorMap&) = delete;
    HqCursorMap& operator=(const HqCursorMap&) = delete;

private:
    MapCatalogRow& row_;
    MapCatalogRow saved_;
};

} // namespace rules_test
