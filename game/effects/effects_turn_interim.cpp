#include "game/effects/effects_turn_interim.h"

#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/shell/base/fault_latch.h"

using namespace rules;

namespace {

// Armies of the day banner.
constexpr uint8_t kFirstArmy = 1;
constexpr uint8_t kLastArmy = 5;
// Slots of a player block that Player_RefreshUnits walks (the block's first 51).
constexpr uint32_t kRefreshedSlots = kUnitSlotsUsedPerPlayer + 1;

bool on_map(const UnitRecord& unit)
{
    return unit.type != 0 && (unit.flags & kFlagCarried) == 0;
}

} // namespace

void port_day_banner_start()
{
    const BattleState& state = battle();
    uint8_t army = is_player(state.current_player) ? state.players_ptr[state.current_player].army : 0;
    if (army < kFirstArmy || army > kLastArmy) {
        port_diagnostic("Day banner: player %u has army %u, not in %u..%u", static_cast<unsigned>(state.current_player),
            static_cast<unsigned>(army), static_cast<unsigned>(kFirstArmy), static_cast<unsigned>(kLastArmy));
        port_task_fault("day banner army invalid");
    }
}

void port_power_start_turn()
{
    Player_EndPower(battle().current_player);
}

void port_power_refresh_units()
{
    BattleState& state = battle();
    uint32_t first = state.current_first_slot & kSlotPlayerMask;
    bool paralysed[kRefreshedSlots];
    for (uint32_t index = 0; index < kRefreshedSlots; ++index) {
        const UnitRecord& unit = state.units_ptr[first + index];
        paralysed[index] = on_map(unit) && (unit.flags & kFlagParalysed) != 0;
    }
    Player_RefreshUnits();
    BattleState& after = battle();
    for (uint32_t index = 0; index < kRefreshedSlots; ++index) {
        UnitRecord& unit = after.units_ptr[first + index];
        if (paralysed[index] && on_map(unit))
            unit.flags = static_cast<uint8_t>(unit.flags | kFlagActed | kFlagParalysed);
    }
}
