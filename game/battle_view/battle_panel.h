// The upper-screen battle panel: what the player looks at during a battle. The terrain under the map cursor (name,
// picture, defence stars, income, repair class, movement costs, description); the unit on that cell or the one the
// player has selected (its unit card); otherwise one small panel per army with its unit and property counts and
// its CO panel; the day counter; and in Survival the remaining course budget. While a battle menu is open the
// menu's own panel takes the upper screen instead (factory unit card, CO information page, battle rules). Also the
// lower-screen field HUD: the CO power meters and the corner panel over the map.
//
// The panel keeps no state between frames; only the day glyphs are loaded once and kept.
#pragma once

#include <cstdint>

struct UnitRecord;

// The battle panel of the current front into the upper screen.
void port_battle_draw_top(uint32_t* pixels);
// The upper panel of the open battle menu or of a CO preview: 1 when drawn, 0 when the menu state has none.
int port_menu_draw_upper(uint32_t* pixels);
// The day counter at the top right (day 0 shows as 1).
void port_battle_draw_day_counter(uint32_t* pixels);
// The Survival budget box at the bottom right, or nothing.
void survival_budget_draw(uint32_t* pixels);
// The frame behind the terrain section (nothing without the popup art).
void port_battle_draw_terrain_frame(uint32_t* pixels);
// A terrain description in its box: at most three lines from (8, 136) (nothing without the popup art).
void port_battle_draw_terrain_description(uint32_t* pixels, const char* text);
// The unit card of a unit record for its owner (1..4) on the right half (nothing without the popup art).
void port_battle_unit_intel(uint32_t* pixels, const UnitRecord* unit, uint32_t owner);
// The lower-screen HUD: the CO power meters and the corner panel, or nothing while a selected unit has no forecast.
void port_battle_draw_field_hud(uint32_t* pixels, int forecast);

// --- What the panel is made of ---------------------------------------------------------------------------------------

// What the terrain section shows for the cursor cell: its terrain kind, the owner shown (0 = unowned) and the unit
// slot shown (0 = none, the army panels then fill the right half).
struct BattlePanelCell {
    uint32_t kind;
    uint32_t owner;
    uint32_t unit_slot;
};
// The cursor cell of the current front; false when the cursor lies off the map.
bool battle_panel_cell(BattlePanelCell* out);
// The defence stars drawn for a terrain kind (at most four).
uint32_t battle_panel_stars(uint32_t kind);
// The icon of the repair class of a terrain kind (48, 49 or 50), 0 when no class repairs there.
uint32_t battle_panel_repair_icon(uint32_t kind);

// One entry of the movement-cost list: the movement icon, the cost and their two positions.
struct BattlePanelMove {
    uint32_t icon;
    int32_t cost;
    int32_t icon_x;
    int32_t icon_y;
    int32_t cost_x;
    int32_t cost_y;
};
inline constexpr uint32_t kBattlePanelMoveSlots = 8;
// The movement-cost list of a terrain kind for the current player; answers the number of entries.
uint32_t battle_panel_moves(uint32_t kind, BattlePanelMove out[kBattlePanelMoveSlots]);

// The army panel's counts of a player: units on its 50 usable slots; owned properties over the whole map.
uint32_t battle_panel_unit_count(uint32_t player);
uint32_t battle_panel_property_count(uint32_t player);

// One glyph of the day counter: its number (0..13) and x.
struct BattlePanelGlyph {
    uint32_t glyph;
    int32_t x;
};
inline constexpr uint32_t kBattlePanelDayGlyphs = 7;
// The glyphs of the day counter for a day, in drawing order; answers their number.
uint32_t battle_panel_day_glyphs(uint32_t day, BattlePanelGlyph out[kBattlePanelDayGlyphs]);

// Forgets the day glyphs (the module's reset).
void port_battle_panel_reset();
