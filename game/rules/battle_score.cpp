/*
 * Keeps the single match score record and zeroes it through a registered module reset.
 */
#include "game/rules/battle_score.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

BattleScoreState battle_score_state;

void port_battle_score_reset()
{
    battle_score_state = BattleScoreState {};
}
KEST_MODULE_RESET(Subsystem, port_battle_score_reset)
