// Least forms of the map queries and power check that production calls; replaced when the computer player's map
// queries and CO power decision land.
#include "game/ai/cpu_build_pending.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/data/native_presentation.h"

using namespace rules;

namespace {

// Counts the current player's units (slots first + 1 .. first + 50) that `match` accepts.
template <class Match> int count_own(Match match)
{
    const BattleState& state = battle();
    uint32_t first = state.current_first_slot;
    int count = 0;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = state.units_ptr[slot];
        if (unit.type != 0 && match(unit))
            ++count;
    }
    return count;
}

} // namespace

int Ai_CountUnitsOfType(uint32_t type)
{
    return count_own([type](const UnitRecord& unit) { return unit.type == type; });
}

int Ai_CountUnitsOfAiClass(uint32_t aiClass)
{
    return count_own([aiClass](const UnitRecord& unit) {
        return unit.type < kUnitTypeCount && Ov000_gUnitStats[unit.type].ai_category == aiClass;
    });
}

int Ai_HasEnemyWithin(int32_t x, int32_t y, int32_t radius)
{
    const BattleState& state = battle();
    uint32_t team = state.players_ptr[state.current_player].team;
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = state.units_ptr[slot];
        uint32_t owner = slot_owner(slot);
        if (unit.type == 0 || owner > kPlayerCount || (unit.flags & kFlagCarried) != 0)
            continue;
        if (state.players_ptr[owner].team != team && Map_GetDistance(x, y, unit.x, unit.y) <= radius)
            return 1;
    }
    return 0;
}

int AiPlayer_FrontCoNearerToSuper()
{
    return 0;
}
