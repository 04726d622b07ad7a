// Shared set-up of the battle command, unit command and map feedback tests: the rules fixture with the kit's combat
// data, the battle view's hooks bound to recorders (sounds, the walk's step and movement sounds, the capture
// presentation), and helpers that play frames through the real battle input with scripted keys.
#pragma once

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "tests/game/rules/combat_fixture.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace command_test {

// What the battle view's hooks were asked, in order.
struct HookLog {
    std::vector<uint32_t> effects; // port_unit_audio_effect ids
    std::vector<std::string> unit_sounds; // "step x,y", "move", "stop"
    std::vector<std::string> captures; // "show x,y before->after", "complete"
    int32_t step_table = 4; // the walking step of every type at battle animations setting 1
    int capture_view_ready = 1;
};

inline HookLog& hook_log()
{
    static HookLog log;
    return log;
}

inline void bind_view_hooks()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    h.port_unit_audio_effect = [](uint32_t id) { hook_log().effects.push_back(id); };
    h.port_unit_audio_map_step = [](const UnitRecord*, int32_t x, int32_t y) {
        hook_log().unit_sounds.push_back("step " + std::to_string(x) + "," + std::to_string(y));
    };
    h.port_unit_audio_move = [](const UnitRecord*) { hook_log().unit_sounds.push_back("move"); };
    h.port_unit_audio_stop = []() { hook_log().unit_sounds.push_back("stop"); };
    // A table speed, doubled unless the battle animations setting is 1 (the sound services' rule).
    h.port_unit_show_step = [](uint32_t, uint32_t animations) -> uint32_t {
        return static_cast<uint32_t>(animations == 1 ? hook_log().step_table : 2 * hook_log().step_table);
    };
    h.PortRetailAi_CaptureViewInit = []() { return hook_log().capture_view_ready; };
    h.PortCapture_StartDisplay = [](int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t) {
        hook_log().captures.push_back("show " + std::to_string(x) + "," + std::to_string(y) + " "
            + std::to_string(before) + "->" + std::to_string(after));
    };
    h.PortCapture_CompleteSound = [](uint32_t, uint32_t) {
        hook_log().captures.push_back("complete");
        return 0;
    };
    battle_view_install_hooks(&h);
}

template <class Base = ::testing::Test> class Fixture : public combat_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<Base>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        hook_log() = HookLog {};
        bind_view_hooks();
        port_input_init();
    }
    void TearDown() override
    {
        battle_view_install_hooks(nullptr);
        combat_test::Fixture<Base>::TearDown();
    }

    // Player 1 (human, team 0) is current; player 2 (human, team 1).
    static kit::BattleBuilder battle(std::vector<std::string> rows)
    {
        kit::BattleBuilder b(std::move(rows));
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
        return b;
    }

    // Binds the combat data and builds the battle, with the battle animations setting 1 (walks at table speed).
    void build(const kit::CombatData& data, const kit::BattleBuilder& battle)
    {
        combat_test::Fixture<Base>::build(data, battle);
        this->state().rules.battle_animations = 1;
    }

    // A row of the command menu chosen: the menu closes and hands the command over.
    int choose(int32_t command)
    {
        port_menu_close();
        return port_battle_support_action(command);
    }
    // The menu's Wait (0) or Fire confirmation (1).
    int confirm(int32_t attack)
    {
        port_menu_close();
        return port_battle_queue_action(attack);
    }

    // One battle frame with these keys held.
    void frame(uint16_t keys = 0) { port_battle_input(keys); }
    // A key pressed for one frame and released in the next (two frames).
    void press(uint16_t keys)
    {
        frame(keys);
        frame(0);
    }
    // The cursor moved to (x, y) with the direction keys, one press per cell.
    void cursor_to(int32_t x, int32_t y)
    {
        while (this->state().cursor_x != x || this->state().cursor_y != y) {
            const int32_t cx = this->state().cursor_x;
            const int32_t cy = this->state().cursor_y;
            uint16_t key = cx < x ? kKeyRight : cx > x ? kKeyLeft : cy < y ? kKeyDown : kKeyUp;
            press(key);
            ASSERT_TRUE(cx != this->state().cursor_x || cy != this->state().cursor_y) << "the cursor did not move";
        }
    }
    // A on (x, y): the cursor moved there, then A pressed (the frame of the press only).
    void a_on(int32_t x, int32_t y)
    {
        cursor_to(x, y);
        frame(kKeyA);
    }
    // Frames with no key until the walk ends; the number of frames played.
    int32_t walk_out(int32_t limit = 300)
    {
        int32_t frames = 0;
        while (port_battle_motion_active() != 0 && frames < limit) {
            frame(0);
            ++frames;
        }
        return frames;
    }
    // The drawn position of a slot, as "x,y" with one decimal each; "-" when none is given.
    std::string drawn(uint32_t slot)
    {
        float x = 0;
        float y = 0;
        if (port_battle_motion_position(slot, &x, &y) == 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f,%.1f", static_cast<double>(x), static_cast<double>(y));
        return text;
    }
    uint32_t visible(int32_t x, int32_t y) { return this->cell(this->state().map_grid_ptr->visible_units, x, y); }
    uint32_t any(int32_t x, int32_t y) { return this->cell(this->state().map_grid_ptr->all_units, x, y); }
};

} // namespace command_test
