#include "game/rules/battle_score.h"

#include <cstring>

BattleScoreRecord data_022a7a9c;

void BattleScore_Reset()
{
    std::memset(&data_022a7a9c, 0, sizeof(data_022a7a9c));
}
