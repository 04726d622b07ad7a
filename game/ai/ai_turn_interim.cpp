#include "game/ai/ai_turn_interim.h"

#include "game/rules/combat.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/shell/hw_math.h"

uint8_t data_0229d8c8[kCpuTurnRecordSize];

void PortRetailAi_DailyQueue(int32_t x, int32_t y, int32_t amount, int32_t flag)
{
    (void)x;
    (void)y;
    (void)amount;
    (void)flag;
}

int32_t Unit_CapturePoints(const UnitRecord* unit)
{
    const BattleState& state = rules::battle();
    uint32_t owner = rules::slot_owner(rules::slot_of(state, unit));
    int32_t shown = Combat_DisplayHp(static_cast<int32_t>(rules::unit_hp(*unit)));
    return HwDiv32(shown * Player_GetCaptureRate(owner), 100) + CaptureIncrease(owner, 0);
}
