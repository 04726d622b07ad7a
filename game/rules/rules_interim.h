// Stand-ins of operations of later battle-rule, battle-view and screen-context modules that preparation, units,
// vision and movement call, until those modules are built (INTERIM.md). Where the later module's rule is a
// few lines and fully known it is done here as that module will do it; otherwise the stand-in takes the neutral
// form: no CO effect, no presentation, nothing to reset. The module that lands takes its functions out of here.
#pragma once

#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/victory.h"

#include <cstdint>

struct UnitRecord;

// --- Funds (income of one property): built (funds.h) ---------------------------------------------------------------

// --- Two-front battles (the match layer: built, victory.h) ---------------------------------------------------------

// Resets the two-front control; not built yet, nothing to reset.
void port_two_front_reset();

// --- CO modifiers and skills: built (co_modifiers.h, powers.h) ------------------------------------------------------

// --- Properties, deployment: built (map_objects.h) ------------------------------------------------------------

// --- Battle view ----------------------------------------------------------------------------------------------

// The battle command layer's selection reset; the command layer is not built yet, nothing to clear.
void port_battle_cancel();
// Loads the player's greyed army palette row; the map view is not built yet, nothing to load.
void Palette_LoadPlayerArmyBgRow(uint32_t player);
// Resets the corner information panel; not built yet, nothing to reset.
void port_corner_panel_reset();

