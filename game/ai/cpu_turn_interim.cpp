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

AiEndActions gAiEndActions;

namespace {

// The HP above which a unit no longer wants repair.
constexpr uint32_t kRepairDoneHp = 60;

UnitRecord& acting()
{
    return *port_current_battle()->acting_unit;
}

} // namespace

void AiPlayer_TryUsePower() { }

int AiCo_FrontCloserToSuper()
{
    return 0;
}

int func_0209dec0()
{
    const BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == kGameKindFreeBattle ? 1 : 0;
}

int EventScript_IsRunning()
{
    return 0;
}

void func_0208d3fc()
{
    UnitRecord& unit = acting();
    if ((unit.status & kStatusHpMask) > kRepairDoneHp)
        unit.computer_target = static_cast<uint16_t>(unit.computer_target & ~kAiServiceModeMask);
}

int AiBuild_BuyAtSite()
{
    return 0;
}

void AiEndActions_Start()
{
    const BattleState* state = port_current_battle();
    uint32_t first = state->current_first_slot;
    uint32_t count = 0;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot)
        if (state->units_ptr[slot].type != 0)
            ++count;
    gAiEndActions.unit_count = static_cast<uint8_t>(count);
}

int func_02091eb0()
{
    return 0;
}
int AiTurn_TrySiteAction()
{
    return 0;
}
int AiTurn_TryBuildFighter()
{
    return 0;
}
int func_02091c54()
{
    return 0;
}
int AiTurn_TryBuildCruiser()
{
    return 0;
}
int AiTurn_TryBuildFootUnit()
{
    return 0;
}
int func_02092134()
{
    return 0;
}
int func_02090154()
{
    return 0;
}
int func_02091904()
{
    return 0;
}
void func_02093720() { }

void port_cpu_turn_interim_reset()
{
    gAiEndActions = AiEndActions {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_turn_interim_reset)
