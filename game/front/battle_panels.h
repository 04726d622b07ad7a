// The pictures the battle menus borrow from the front end: the slowly scrolling map wallpaper behind the battle's
// menu screens, the rules panel of the running battle in the Versus setup's own layout, and the arrows of the unit
// roster and of the rules rows. A battle can be drawn while the front end is closed, so each service loads the
// front-end art it needs first.
#pragma once

#include "game/front/versus.h"

#include <cstdint>

struct BattleState;

// The map wallpaper over the whole buffer at vertical scroll (clock / 2) mod 320, the same on both screens, the
// selector skin loaded first when it is not; transparent pixels take the wallpaper's colour 0. 0, or -1 when the
// skin cannot be loaded or the wallpaper not rendered.
int port_front_battle_background(uint32_t* pixels, uint32_t clock);

// The nine rules of a battle in the order of the rules rows: fog, weather (4 when the weather is random), land,
// funds per property (mod 10,000), day limit, property goal, CO powers, battle animations (mod 5), computer level.
VersusRules battle_rules_of(const BattleState& state);

// The text id of the help line of rule row `row` (0..8) with the battle's rules: 0x7F000000 + n, n by the row: 26;
// 28, 30, 29, 31 or 27 by the weather (clear, snow, rain, sand, random); 32 + land; 36 to 39 for funds, days, goal
// and powers; 40 + the battle animations; 45 + the computer level.
uint32_t battle_rules_help(uint32_t row, const VersusRules& rules);

// The rules panel of the current front's battle on the upper screen (`upper` 1: heading, the players' panels,
// portraits and icons, the help line of the selected row) or the lower one (the nine rule rows, the selected row's
// marks and the back button), over the map wallpaper; the front end's common art is loaded first while the front end
// is closed. A row outside 0..8 marks no row and shows no help. 0, or -1 when art is missing or there is no battle.
int port_front_battle_rules(uint32_t* pixels, int upper, int row);

// The roster's 32 x 32 arrow (`which` 0 the first, else the second) at (x, y), the common art loaded first while the
// front end is closed; 0, or the loader's failure (-1 for a missing buffer).
int port_front_roster_arrow(uint32_t* pixels, int32_t x, int32_t y, int which);

// The rules rows' 16 x 16 arrow (`which` 0 the up arrow, else the down arrow) at (x, y); it loads nothing.
void port_front_settings_arrow(uint32_t* pixels, int32_t x, int32_t y, int which);
