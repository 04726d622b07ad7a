#include "game/ai/cpu_unit_fields.h"

#include "game/rules/battle_fronts.h"

void MapUnit_ResetAiState(UnitRecord* unit)
{
    if (unit == nullptr)
        return;
    unit->fuel = static_cast<uint8_t>(unit->fuel & ~kAiWaitedMark);
    unit->computer_order = static_cast<uint8_t>(unit->computer_order & ~kAiOrderClaimBits);
    unit->computer_target = kAiTargetNone;
}

void Player_ResetUnitsAiState(uint32_t player)
{
    BattleState* state = port_current_battle();
    if (state == nullptr || player < 1 || player > kPlayerCount)
        return;
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        UnitRecord& unit = state->units_ptr[slot];
        if (unit.type != 0)
            MapUnit_ResetAiState(&unit);
    }
}
