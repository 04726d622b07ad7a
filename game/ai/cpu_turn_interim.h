// Stand-ins of the computer player's later stages that the turn driver, the phase builders and the unit fields
// call, until those stages are built (INTERIM.md). They do the least the driver needs: no CO power is fired and
// nothing is bought.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// --- Player-level routines ----------------------------------------------------------------------------------------

// The CO power decision: fires nothing.
void AiPlayer_TryUsePower();
// 1 when the front is closer to the super power than to the CO power: 0 (no swap).
int AiCo_FrontCloserToSuper();

// --- Turn-setup marks and counts ---------------------------------------------------------------------------------

// 1 when breakable terrain cells are attack targets this turn: in a free battle (the catalog's map-type flag is not
// read yet).
int func_0209dec0();
// 1 while a campaign event script runs: none runs (0).
int EventScript_IsRunning();

// --- Service modes -------------------------------------------------------------------------------------------------

// Mode 2 (repair wanted) is cleared when the unit's HP is above 60.
void func_0208d3fc();

// --- Searches and adjustment -------------------------------------------------------------------------------------

// --- End-of-turn production ----------------------------------------------------------------------------------------

// The end-action record: the production step, the purchase step and the count of own units.
struct AiEndActions {
    uint8_t step;
    uint8_t purchase_step;
    uint8_t unit_count;
};
extern AiEndActions gAiEndActions;
// 1 while a purchase is in progress: none is (0).
int AiBuild_BuyAtSite();
// Counts the own units into the record.
void AiEndActions_Start();
// The production steps 1..9: nothing is bought (0).
int func_02091eb0();
int AiTurn_TrySiteAction();
int AiTurn_TryBuildFighter();
int func_02091c54();
int AiTurn_TryBuildCruiser();
int AiTurn_TryBuildFootUnit();
int func_02092134();
int func_02090154();
int func_02091904();
// Resets the site and group marks: there are none.
void func_02093720();

// The stand-ins' reset.
void port_cpu_turn_interim_reset();
