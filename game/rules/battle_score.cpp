#include "game/rules/battle_score.h"

#include "game/shell/base/module_resets.h"

#include <cstring>

BattleScoreRecord data_022a7a9c;

void port_battle_score_reset()
{
    std::memset(&data_022a7a9c, 0, sizeof(data_022a7a9c));
}
KEST_MODULE_RESET(Subsystem, port_battle_score_reset)
