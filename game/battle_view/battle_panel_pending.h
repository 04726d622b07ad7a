// Services of the battle command layer, the battle menus and the CO information screens that the upper-screen
// battle panel and the field HUD call, declared here with their owners' names until those modules land (replaced
// when the battle command layer, the battle menus and the CO information screens land).
#pragma once

#include <cstdint>

// --- Battle command layer ----------------------------------------------------------------------------------------

// Selects the current player's unit on (x, y) of the visible-unit layer; 1 when selected.
int port_battle_select(int32_t x, int32_t y);
// The acting slot while a unit (type 1..26) is selected, else 0.
int port_battle_selected_unit_slot();
// 1 while the selected unit aims at a target (fire mode, no walk).
int port_battle_targeting_active();

// --- Battle menus ------------------------------------------------------------------------------------------------

// The menu kinds the panel tells apart.
enum BattleMenuKind : int32_t {
    MENU_NONE = 0,
    MENU_FIELD = 1,
    MENU_FACTORY = 3,
    MENU_ATTACK = 5,
    MENU_CO_INFO = 6,
    MENU_RULES = 19,
};

// The fields of the menu module's state that the panel reads.
struct BattleMenu {
    int32_t active; // 1 while a menu is open
    int32_t battle; // BattleMenuKind
    int32_t rules_row; // rules page 0..8
};

// The menu module's state.
BattleMenu& port_battle_menu();

// --- CO information screens --------------------------------------------------------------------------------------

// Draws the upper CO information page of the shown slot (or of a preview); 1 when it drew.
int co_info_upper(uint32_t* pixels);
// 1 while a CO preview waits for its upper page.
int co_info_preview_pending();
