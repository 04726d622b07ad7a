/*
 * Zeroes the current battle's power panel side and slide, and does nothing without a battle.
 */
#include "game/effects/effects_interim.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"

void port_power_reset()
{
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return;
    state->power_panel_side = 0;
    state->power_panel_slide = 0;
}
