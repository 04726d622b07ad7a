// Stand-ins of battle-rule operations that are not built yet (INTERIM.md).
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
