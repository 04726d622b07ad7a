/*
 * Both queries only read or return a constant; without a current battle the first answers 0.
 */
#include "game/ai/cpu_turn_interim.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"

int func_0209dec0()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kGameKindFreeBattle ? 1 : 0;
}

int EventScript_IsRunning()
{
    return 0;
}
