#include "game/ai/cpu_turn_interim.h"

#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation.h"

using namespace rules;

namespace {

// Every unit decision: wait on the unit's own cell.
void wait_where_standing()
{
    const UnitRecord* unit = port_current_battle()->acting_unit;
    AiUnit_PerformAction(unit->x, unit->y, kAiActionWait, 0, 0);
}

UnitRecord& acting()
{
    return *port_current_battle()->acting_unit;
}

} // namespace

void AiZadide_Act()
{
    wait_where_standing();
}
void AiFoot_ContinueCapture()
{
    wait_where_standing();
}
void AiBlackBomb_Explode()
{
    wait_where_standing();
}
void AiClass3_Act()
{
    wait_where_standing();
}
void AiBlackBoat_Act()
{
    wait_where_standing();
}
void AiUnit_ActByOrderGroup()
{
    wait_where_standing();
}
void AiFoot_MoveAndCapture()
{
    wait_where_standing();
}
void AiFoot_MoveAndAttack()
{
    wait_where_standing();
}
void AiUnit_ActByOrderFog()
{
    wait_where_standing();
}
void AiUnit_ActByOrder()
{
    wait_where_standing();
}
void AiIndirect_MoveByOrder()
{
    wait_where_standing();
}
void AiEmptyTransport_Act()
{
    wait_where_standing();
}
void AiTransport_Unload()
{
    wait_where_standing();
}
void AiLoadedTransport_Act()
{
    wait_where_standing();
}
void AiSeaTransport_Act()
{
    wait_where_standing();
}
void AiBlackBomb_Act()
{
    wait_where_standing();
}

void AiTurn_MarkReachableTiles() { }
void AiTurn_ClearUnitMarks() { }
void Ai_ClearTransportsSentToUnit() { }
void AiTurn_CountCaptureTargets() { }

int func_0209dec0()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kGameKindFreeBattle ? 1 : 0;
}

int EventScript_IsRunning()
{
    return 0;
}

void AiUnit_ClearSupplyWanted()
{
    UnitRecord& unit = acting();
    unit.computer_target = static_cast<uint16_t>(unit.computer_target & ~kAiServiceModeMask);
}

void AiUnit_ChooseServiceWanted()
{
    UnitRecord& unit = acting();
    if (gAiActiveUnitProfile == nullptr || unit.type == 0 || unit.type >= kUnitTypeCount)
        return;
    uint32_t mode = 0;
    uint32_t max_fuel = Ov000_gUnitStats[unit.type].max_fuel & 0x7Fu;
    uint32_t ammo = (unit.status & kStatusAmmoMask) >> kStatusAmmoShift;
    if ((unit.status & kStatusHpMask) < gAiActiveUnitProfile->hpLimit)
        mode = kAiServiceRepair;
    else if ((Ov000_gUnitStats[unit.type].max_ammo != 0 && ammo == 0)
        || (unit.fuel & 0x7Fu) * 100u < max_fuel * gAiActiveUnitProfile->fuelPercentLimit)
        mode = kAiServiceSupply;
    unit.computer_target
        = static_cast<uint16_t>((unit.computer_target & ~kAiServiceModeMask) | mode << kAiServiceModeShift);
}

int32_t AiUnit_GetSearchMovement(const UnitRecord* unit)
{
    return Unit_GetUsableMovement(unit);
}

void AiUnit_AdjustAction(uint8_t*, uint8_t*, uint8_t*) { }

void AiEndActions_BuildThreatMaps() { }
