// Least forms of the map queries and power check that production calls; replaced when the computer player's map
// queries and CO power decision land.
#include "game/ai/cpu_build_pending.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/combat.h"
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
    // Slot `first` itself is not a unit of this player, so counting starts one above it; the
    // second bound keeps the index inside the unit table whatever `first` holds.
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
        // The type is checked against the table size first because it indexes the stats table
        // directly.
        return unit.type < kUnitTypeCount && Ov000_gUnitStats[unit.type].ai_category == aiClass;
    });
}

// Walks the unit table and not a map layer, so units the current player cannot see count as well.
// The radius is inclusive: at radius 3 an enemy at distance 3 gives 1.
int Ai_HasEnemyWithin(int32_t x, int32_t y, int32_t radius)
{
    const BattleState& state = battle();
    uint32_t team = state.players_ptr[state.current_player].team;
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = state.units_ptr[slot];
        uint32_t owner = slot_owner(slot);
        // The owner check has to come before players_ptr is indexed with it below. Carried units
        // are left out, as they do not stand on the map themselves.
        if (unit.type == 0 || owner > kPlayerCount || (unit.flags & kFlagCarried) != 0)
            continue;
        if (state.players_ptr[owner].team != team && Map_GetDistance(x, y, unit.x, unit.y) <= radius)
            return 1;
    }
    return 0;
}

namespace {

// The larger weapon's chart damage of a CO slot, scaled by its firepower.
int32_t slot_best(uint32_t slot, uint32_t attacker, uint32_t target, uint32_t powerState, uint32_t hidden)
{
    uint32_t player = battle().current_player;
    int32_t primary = Co_GetSlotChartDamage(player, slot, powerState, attacker, target, 0, hidden);
    int32_t secondary = Co_GetSlotChartDamage(player, slot, powerState, attacker, target, 1, hidden);
    return primary > secondary ? primary : secondary;
}

// Averages the two COs for each weapon row and only then takes the better row. With 80 and 60 for
// the primary and 30 and 90 for the secondary, the rows give 70 and 60, so the result is 70;
// averaging each CO's best weapon would give 85 instead.
int32_t pair_best(uint32_t attacker, uint32_t target, uint32_t powerState, uint32_t hidden)
{
    uint32_t player = battle().current_player;
    // A zero low byte in the second CO slot means there is no partner, and slot 0 is then used
    // unaveraged.
    bool partner = (battle().players_ptr[player].co_slot[1] & 0xFFu) != 0;
    int32_t best = 0;
    for (uint32_t row = 0; row < 2; ++row) {
        int32_t value = Co_GetSlotChartDamage(player, 0, powerState, attacker, target, row, hidden);
        if (partner)
            value = (value + Co_GetSlotChartDamage(player, 1, powerState, attacker, target, row, hidden)) >> 1;
        if (value > best)
            best = value;
    }
    return best;
}

} // namespace

int32_t Ai_BestDamage(uint32_t attacker, uint32_t target, uint32_t powerState)
{
    return slot_best(0, attacker, target, powerState, 0);
}

int32_t Ai_BestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t powerState)
{
    return slot_best(0, attacker, target, powerState, 1);
}

// Without a partner this gives the same value as Ai_BestDamage, as long as the chart damage is not
// negative.
int32_t Ai_CoPairBestDamage(uint32_t attacker, uint32_t target, uint32_t powerState)
{
    return pair_best(attacker, target, powerState, 0);
}

int32_t Ai_CoPairBestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t powerState)
{
    return pair_best(attacker, target, powerState, 1);
}

void Ai_BuildFighterThreatMaps() { }

void func_0209b2b0(uint32_t) { }
