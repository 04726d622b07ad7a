// Shared set-up of the battle menu tests: the turn fixture's generated battles, the battle view's hooks bound to
// scripted answers that record what the menus asked for (sounds, powers, cutscene switch, deletions), the command
// services scripted the same way, and key frames played through the real key state into port_menu_input.
#pragma once

#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/menu_buttons.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "tests/game/rules/turn_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace menu_fixture {

// What the scripted services answer, and what they were asked.
struct Script {
    // Answers.
    int campaign_setup = 0;
    int war_setup = 0;
    int survival_index = 0;
    int power_can[3] = { 0, 0, 0 }; // by kind 1, 2
    int power_can_tag = 0;
    int power_activate = 1;
    int campaign_menu = 0;
    int intel_script[2] = { 0, 0 };
    int save_write = 1;
    int save_map = 0;
    int war_deploy = 1;
    int delete_start = 1;
    int capture_pending = 0;
    uint32_t frame_count = 0;
    const char* save_message = "saved";
    // Set: the art service fails, answering -1 as the front end's drawers do (0 when drawn).
    int rules_fail = 0;
    int portrait_fail = 0;
    int frame_fail = 0;
    // Command layer.
    int selection = 1;
    int forced_wait = 0;
    int support[13] = {};
    int can_fire = 0;
    int fire_blocked = 0;
    int drop_only = 0;
    int auto_co = -1;
    int toggle_auto_co = 0;
    // Records.
    std::vector<uint32_t> sounds;
    std::vector<std::string> calls;
};

inline Script& script()
{
    static Script value;
    return value;
}

inline void call(const std::string& what)
{
    script().calls.push_back(what);
}

inline BattleViewHooks scripted_hooks()
{
    BattleViewHooks h = battle_view_neutral_hooks();
    h.port_unit_audio_effect = [](uint32_t id) { script().sounds.push_back(id); };
    h.port_campaign_setup_active = [] { return script().campaign_setup; };
    h.port_war_setup_active = [] { return script().war_setup; };
    h.port_survival_map_index = [] { return script().survival_index; };
    h.port_power_can_activate = [](uint32_t kind) { return kind < 3 ? script().power_can[kind] : 0; };
    h.port_power_can_tag = [] { return script().power_can_tag; };
    h.port_power_activate = [](uint32_t kind) {
        call("power " + std::to_string(kind));
        return script().power_activate;
    };
    h.port_campaign_menu = [](uint32_t value, UnitRecord* unit) {
        call("campaign " + std::to_string(value) + (unit != nullptr ? " unit" : ""));
        return script().campaign_menu;
    };
    h.port_campaign_has_intel_script = [](uint32_t which) { return which < 2 ? script().intel_script[which] : 0; };
    h.port_battle_save_write = [] {
        call("save");
        return script().save_write;
    };
    h.port_battle_save_map_for = [](uint32_t kind) {
        call("save map " + std::to_string(kind));
        return script().save_map;
    };
    h.port_battle_save_message = [] { return script().save_message; };
    h.port_war_deploy = [] {
        call("deploy");
        return script().war_deploy;
    };
    h.port_cutscene_enable = [](int flag) { call("cutscene " + std::to_string(flag)); };
    h.MainLoop_GetFrameCount = [] { return script().frame_count; };
    h.PortRetailAi_CaptureViewPending = [] { return script().capture_pending; };
    h.PortTile_DeleteStart = [](uint32_t slot) {
        call("delete " + std::to_string(slot));
        return script().delete_start;
    };
    h.port_front_battle_rules = [](uint32_t*, int, int) { return script().rules_fail != 0 ? -1 : 0; };
    h.port_front_draw_dialogue_portrait
        = [](uint32_t*, uint32_t, int32_t, int32_t) { return script().portrait_fail != 0 ? -1 : 0; };
    h.port_front_draw_dialogue_frame = [](uint32_t*, int32_t) { return script().frame_fail != 0 ? -1 : 0; };
    return h;
}

inline MenuCommandServices scripted_commands()
{
    MenuCommandServices c {};
    c.selection_active = [] { return script().selection; };
    c.forced_wait = [] { return script().forced_wait; };
    c.support_available = [](int32_t command) { return command >= 0 && command < 13 ? script().support[command] : 0; };
    c.destination_can_fire = [] { return script().can_fire; };
    c.destination_fire_blocked = [] { return script().fire_blocked; };
    c.drop_only = [] { return script().drop_only; };
    c.queue_action = [](int32_t attack) {
        call("queue " + std::to_string(attack));
        return 1;
    };
    c.target_fire = [] { call("target fire"); };
    c.support_action = [](int32_t command) {
        call("support " + std::to_string(command));
        return 1;
    };
    c.preview_cancel = [] {
        call("preview cancel");
        return 1;
    };
    c.cancel = [] { call("cancel"); };
    c.two_front_auto_co = [] { return script().auto_co; };
    c.two_front_toggle_auto_co = [] {
        call("toggle auto co");
        return script().toggle_auto_co;
    };
    return c;
}

template <class Base = ::testing::Test> class Fixture : public turn_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        turn_test::Fixture<Base>::SetUp();
        script() = Script {};
        hooks_ = scripted_hooks();
        battle_view_install_hooks(&hooks_);
        commands_ = scripted_commands();
        battle_menu_install_commands(&commands_);
    }
    void TearDown() override
    {
        battle_view_install_hooks(nullptr);
        battle_menu_install_commands(nullptr);
        turn_test::Fixture<Base>::TearDown();
    }

    // A two-player battle on a plain map, player 1 (human) to play, with `units` of its tanks.
    void two_players(uint32_t units = 1)
    {
        kit::BattleBuilder b({ "H.....", "......", ".....H" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(5, 2, 2);
        for (uint32_t n = 0; n < units; ++n)
            b.unit(1, kit::kTank, n % 6, 1);
        b.unit(2, kit::kTank, 5, 1);
        this->build(kit::TurnData(), b);
    }

    // One frame of keys into the open menu.
    void frame(uint16_t keys)
    {
        Keypad_UpdateState(gKeypad, keys);
        port_menu_input();
    }
    // A key pressed for one frame, then released for one.
    void tap(uint16_t keys)
    {
        frame(keys);
        frame(0);
    }

    BattleMenu& menu() { return port_battle_menu(); }
    int32_t row() { return gMenuCursor->selected_id; }
    // The open menu's rows as "action:text id" (text ids in hex, "label" for a literal label; "!" marks a
    // disabled row).
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int32_t r = 0; r < menu().popup.count; ++r) {
            char text[48];
            if (menu().row_refs[r] != 0)
                std::snprintf(text, sizeof(text), "%d:%x%s", battle_menu_row_action(r), menu().row_refs[r],
                    battle_menu_row_disabled(r) != 0 ? "!" : "");
            else
                std::snprintf(text, sizeof(text), "%s", menu().labels[r] != nullptr ? menu().labels[r] : "");
            out.push_back(text);
        }
        return out;
    }
    std::vector<uint32_t>& sounds() { return script().sounds; }
    std::vector<std::string>& calls() { return script().calls; }

private:
    BattleViewHooks hooks_ {};
    MenuCommandServices commands_ {};
};

} // namespace menu_fixture
