// Shared set-up of the battle rules tests: the kit's rules data loaded once, a fresh task runtime with both fronts
// prepared before every test, every module but the loaded data reset, and helpers that show layers as pictures.
#pragma once

#include "game/rules/battle_fronts.h"
#include "tests/case_name.h"

#include "game/rules/battle_state.h"
#include "game/rules/map_load.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_hooks.h"
#include "game/effects/effects_interim.h"
#include "game/saves/saves_interim.h"
#include "game/shell/hook_bindings.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/fault_latch.h"
#include "game/shell/game_records.h"
#include "game/shell/hw_math.h"
#include "game/shell/memory.h"
#include "game/shell/module_resets.h"
#include "game/shell/rom_files.h"
#include "game/shell/screen_context.h"
#include "game/shell/task_runtime.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace rules_test {

using CaseName = kest_test::CaseName;

// The generator step of the game's random numbers, written out from its definition:
// ((4s + 3) * (4s + 2) mod 2^32) >> 2.
inline uint32_t next_random(uint32_t state)
{
    uint32_t four = state * 4u;
    return static_cast<uint32_t>((four + 3u) * (four + 2u)) >> 2;
}

// The main loop's frame count as the effects' stand-in answers it (the low 31 bits of the frame number).
inline void set_frame(uint32_t frame)
{
    port_map_animation_tick(frame);
}

template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        port_movement_prepare();
        // The hooks of the rules bound as in the game, to the other subsystems' functions or stand-ins.
        port_bind_hooks();
    }
    void TearDown() override
    {
        rules_install_hooks(nullptr);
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

} // namespace rules_test
