/*
 * Refines an action already chosen for the computer player's acting unit. AiUnit_AdjustAction
 * rewrites the kind and arguments through its pointers: a wait becomes an attack when a target is
 * found, otherwise a capture, supply, repair, dive, surfacing or unload according to the unit's
 * type. A join goes to AiUnit_HandleUnitAtTarget instead, which lets one of the two units act
 * within the reach of the other and changes the acting unit through Ai_SwitchActingUnit where
 * needed. The range marks, the aiMarks layer, the selected range buffer and the queue cursor are
 * shared, so the order of fills and selections matters.
 */
#include "game/ai/cpu_adjust.h"

#include "game/ai/cpu_attack.h"
#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_queue.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_support.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstdlib>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// Action kinds of the upgrades.
constexpr uint8_t kKindUnload = 8;
constexpr uint8_t kKindDive = 11;
constexpr uint8_t kKindSurface = 12;
// Dive radii, the damage that makes an enemy a danger to a diver, the threat a launch cell may carry.
constexpr int32_t kStealthRadius = 10;
// Radii count steps across and down, not diagonals, so a sub looks at enemies up to 8 steps away.
constexpr int32_t kSubRadius = 8;
// The comparison is strict: a base damage of 9 is ignored, 10 is a danger.
constexpr int32_t kDiveDangerDamage = 9;
// Compared with the sum of the direct and indirect threat layers; a sum of 40 still passes, 41
// does not.
constexpr int32_t kLaunchThreat = 40;
// Flags.
constexpr uint8_t kFlagLiftedUnit = 1u << 2;
// Unit flag bit of the upgrade-free decisions and the restricted move.
constexpr uint8_t kUnitNoAdjust = kAiUnitKeepDecision;

uint32_t acting_team()
{
    return team_of(slot_owner(battle().acting_slot));
}

// The best-scoring visible enemy over the cells that pass `take`, from (x, y) with the request bits.
template <class Take>
uint32_t best_target(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t from[2], uint32_t bits, Take&& take)
{
    // The box may reach past the map, since cell_index drops the cells outside it. Slot 0 means no
    // unit, which is also the answer when nothing scores above 0.
    BattleState& s = battle();
    int32_t best = 0;
    uint32_t kept = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            uint32_t index = 0;
            if (!cell_index(s, x, y, &index) || !take(x, y))
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0 || team_of(slot_owner(slot)) == acting_team() || Map_IsTileVisible(x, y) == 0)
                continue;
            const int32_t score = AiAttack_Score(slot | bits, from);
            // Strictly greater, so among equal scores the first cell in row order wins.
            if (score > best) {
                best = score;
                kept = slot;
            }
        }
    }
    return kept;
}

bool repair_cell(const UnitRecord& unit, int32_t x, int32_t y)
{
    return Unit_CanRepairAt(&unit, x, y) == 1 || Unit_IsInvaderOnFlaggedTile(&unit, x, y) == 1;
}

// Decides between diving, surfacing and leaving the wait alone. Kind is written only when the
// state has to change: a dived unit in danger and a surfaced one out of danger both keep waiting.
void dive_rule(const UnitRecord& unit, int32_t x, int32_t y, int32_t radius, uint8_t* kind)
{
    BattleState& s = battle();
    const bool dived = (unit.flags & kFlagHidden) != 0;
    // A repair place settles the matter before any enemy is looked at: the unit dives there, or
    // stays dived.
    if (repair_cell(unit, x, y)) {
        if (!dived)
            *kind = kKindDive;
        return;
    }
    bool danger = false;
    for (int32_t cy = y - radius; cy <= y + radius && !danger; ++cy) {
        for (int32_t cx = x - radius; cx <= x + radius && !danger; ++cx) {
            uint32_t index = 0;
            const int32_t d = std::abs(cx - x) + std::abs(cy - y);
            if (d < 1 || d > radius || !cell_index(s, cx, cy, &index))
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0 || team_of(slot_owner(slot)) == acting_team())
                continue;
            const UnitRecord& enemy = s.units_ptr[slot];
            const uint8_t flags = stats_of(enemy.type).kind_flags;
            // A reach below 2 is taken as an enemy that must come adjacent, so its move range
            // replaces the firing range. One step is added for the blow itself: a move range of 5
            // counts up to distance 6.
            int32_t reach = Unit_GetCoMaxRange(&enemy);
            bool counts = false;
            if (reach < 2) {
                reach = Player_GetUnitMoveRange(slot_owner(slot), enemy.type);
                counts = reach + 1 >= d;
                // For a sub, a ground enemy's plain distance is not enough, as terrain may keep it
                // from the shore. Its real moves are filled and ringed, and it counts only if the
                // ring or the moves cover (x, y). This overwrites range_marks and leaves that
                // buffer selected.
                if (counts && unit.type == kTypeSub && (flags & kDomainGround) != 0) {
                    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
                    RangeMap_FillUnitMoves(&enemy);
                    RangeMap_MarkAdjacentTiles(kAiReachRing);
                    counts = static_cast<int8_t>(RangeMap_Get(x, y)) >= 0;
                }
            } else if (unit.type == kTypeStealth || (flags & kDomainSea) != 0) {
                // An enemy firing from afar gets one extra step if the diver is a stealth or the
                // enemy is a sea unit; otherwise its range must cover the distance exactly.
                counts = reach + 1 >= d;
            } else {
                counts = reach >= d;
            }
            // Being in reach is not enough; the enemy's type must also hurt this type. The first
            // such enemy ends both loops.
            danger = counts && UnitType_BestBaseDamage(enemy.type, unit.type) > kDiveDangerDamage;
        }
    }
    if (danger) {
        if (!dived)
            *kind = kKindDive;
    } else if (dived) {
        *kind = kKindSurface;
    }
}

// The base cost table's verdict: the type's movement type enters the terrain kind unless its cost there is -1.
bool enters(uint32_t type, uint32_t kind)
{
    return UnitType_GetBaseMoveCost(UnitType { type }, TerrainKind { kind }) != -1;
}

// A launch cell must be on the map, show no unit, be enterable by the cargo's type and carry
// little enough threat. The occupancy test reads visible_units, the map as the player sees it.
bool suits_cargo(uint32_t cargo_type, int32_t x, int32_t y)
{
    const BattleState& s = battle();
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index) || s.map_grid_ptr->visible_units[index] != 0)
        return false;
    if (!enters(cargo_type, attribute_kind(s.map_grid_ptr->terrain[index])))
        return false;
    const MapGrid& grid = *s.map_grid_ptr;
    return grid.ai_maps[kDirectThreatLayer][index] + grid.ai_maps[kIndirectThreatLayer][index] <= kLaunchThreat;
}

// Numbers the directions clockwise from up: 1 up, 2 right, 3 down, 4 left. Only the four unit
// steps are passed in, so the fall-through means left.
uint8_t direction_of(int32_t dx, int32_t dy)
{
    if (dy < 0)
        return 1;
    if (dx > 0)
        return 2;
    if (dy > 0)
        return 3;
    return 4;
}

// Turns the wait of a carrying unit into an unload. Argument 1 gets the first cargo's direction
// and argument 2 the second's, with 0 for a second cargo that stays aboard.
void launch_rule(const UnitRecord& unit, int32_t x, int32_t y, uint8_t* kind, uint8_t* a1, uint8_t* a2)
{
    BattleState& s = battle();
    // Only cargo with a full tank is launched; an empty cargo place (slot 0) counts as not full.
    // The mask keeps the low seven bits of max_fuel for the comparison.
    const auto full = [&](uint32_t slot) {
        if (slot == 0)
            return false;
        const UnitRecord& cargo = s.units_ptr[slot];
        return unit_fuel(cargo) == static_cast<uint32_t>(stats_of(cargo.type).max_fuel & 0x7F);
    };
    // The first place decides for both: if its cargo is missing or short of fuel, the second is
    // not launched either.
    if (!full(unit.cargo[0]))
        return;
    func_0209c1f8();
    const uint32_t first_type = s.units_ptr[unit.cargo[0]].type;
    bool found = false;
    for (const auto& d : kNeighboursUpLeftRightDown) {
        if (suits_cargo(first_type, x + d[0], y + d[1])) {
            *kind = kKindUnload;
            *a1 = direction_of(d[0], d[1]);
            found = true;
            break;
        }
    }
    if (!found || !full(unit.cargo[1]))
        return;
    const uint32_t second_type = s.units_ptr[unit.cargo[1]].type;
    // The second cargo must not share the first one's cell. If both could go up, argument 1 is 1;
    // here up also gives 1, so it is cleared to 0 and the next cell, left, gives 4.
    for (const auto& d : kNeighboursUpLeftRightDown) {
        if (!suits_cargo(second_type, x + d[0], y + d[1]))
            continue;
        *a2 = direction_of(d[0], d[1]);
        if (*a2 != *a1)
            return;
        *a2 = 0;
    }
}

// The acting unit's reach inside the other unit's (aiMarks), ringed.
void fill_shared_reach(const UnitRecord* other)
{
    // Leaves range_marks selected, which the caller's ring and its RangeMap_Get reads depend on.
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    RangeMap_SetBuffer(grid.ai_maps[kAiMarksLayer]);
    RangeMap_FillUnitMoves(other);
    RangeMap_SetBuffer(grid.range_marks);
    RangeMap_FillUnitMoves(s.acting_unit);
}

// Moves the acting unit to a safe cell with the other unit's reach laid out in aiMarks. The layer
// is filled here because AiUnit_AttackFromPlaceThenMove arrives without having filled it.
// range_marks is selected again before the move, so that the move's own fills do not land in
// aiMarks.
void move_within_other(const UnitRecord* other)
{
    BattleState& s = battle();
    RangeMap_SetBuffer(s.map_grid_ptr->ai_maps[kAiMarksLayer]);
    RangeMap_FillUnitMoves(other);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    AiUnit_MoveToSafestTile();
}

} // namespace

uint32_t AiUnit_FindBestAdjacentTarget(int32_t x, int32_t y)
{
    int16_t from[2] = { static_cast<int16_t>(x), static_cast<int16_t>(y) };
    // The box takes in the diagonals and the cell itself; the distance test leaves the four side
    // neighbours.
    return best_target(x - 1, y - 1, x + 1, y + 1, from, kAiScoreSafeExchange,
        [x, y](int32_t cx, int32_t cy) { return std::abs(cx - x) + std::abs(cy - y) == 1; });
}

uint32_t AiUnit_PickIndirectTarget(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    const uint32_t type = s.acting_unit->type;
    const int32_t range = GetUnitMaxRange(s.current_player, type);
    // For an indirect unit the attack_kind value doubles as its minimum range. With a minimum of 2
    // and a range of 3, the cells at distances 2 and 3 are scored.
    const int32_t min_range = stats_of(type).attack_kind;
    int16_t from[2] = { static_cast<int16_t>(x), static_cast<int16_t>(y) };
    return best_target(
        x - range, y - range, x + range, y + range, from, kAiScoreSafeExchange, [=](int32_t cx, int32_t cy) {
            const int32_t d = std::abs(cx - x) + std::abs(cy - y);
            return d >= min_range && d <= range;
        });
}

// Tries to turn the wait at (x, y) into an attack. A direct unit may strike after moving, while an
// indirect one is considered only on the cell it already stands on. Without a target kind and
// argument 1 stay untouched, which tells AiUnit_AdjustAction to go on to the other upgrades.
void AiUnit_WaitToAttack(int32_t x, int32_t y, uint8_t* kind, uint8_t* argument1)
{
    const UnitRecord& acting = *battle().acting_unit;
    const int32_t attack = UnitType_GetAttackKind(acting.type);
    uint32_t target = 0;
    if (attack == kAttackDirect)
        target = AiUnit_FindBestAdjacentTarget(x, y);
    else if (attack == kAttackIndirect && x == acting.x && y == acting.y)
        target = AiUnit_PickIndirectTarget(x, y);
    if (target != 0) {
        *kind = kAiActionAttack;
        *argument1 = static_cast<uint8_t>(target);
    }
}

// Gives a wait a more useful action by unit type. Any other kind is left as it is, and types
// without a case keep waiting.
void AiUnit_UpgradeWaitAction(int32_t x, int32_t y, uint8_t* kind, uint8_t* argument1, uint8_t* argument2)
{
    if (*kind != kAiActionWait)
        return;
    BattleState& s = battle();
    const UnitRecord& unit = *s.acting_unit;
    const bool own_cell = x == unit.x && y == unit.y;
    switch (unit.type) {
    case 1:
    case kTypeHeavyFoot:
        if (Map_IsCapturableByActingUnit(x, y) == 1)
            *kind = kKindCapture;
        return;
    case kTypeApc:
        // Supply is chosen only after a move; a unit staying on its own cell just waits.
        if (own_cell)
            return;
        for (const auto& d : kNeighboursUpLeftRightDown) {
            uint32_t index = 0;
            // One neighbour in need is enough, and no direction is stored with the action.
            if (cell_index(s, x + d[0], y + d[1], &index) && Tile_HasUnitToSupply(x + d[0], y + d[1]) == 1) {
                *kind = kAiActionSupply;
                return;
            }
        }
        return;
    case kTypeBlackBoat: {
        if (own_cell)
            return;
        const UnitRecord* best = nullptr;
        for (const auto& d : kNeighboursUpLeftRightDown) {
            uint32_t index = 0;
            if (!cell_index(s, x + d[0], y + d[1], &index) || Tile_HasUnitToRepair(x + d[0], y + d[1]) == 0)
                continue;
            const UnitRecord& other = s.units_ptr[s.map_grid_ptr->visible_units[index]];
            // The neighbour with the least fuel is repaired, whatever its hit points. On equal
            // fuel the earlier one in the order up, left, right, down stays.
            if (best == nullptr || unit_fuel(other) < unit_fuel(*best))
                best = &other;
        }
        if (best != nullptr) {
            *kind = kAiActionRepair;
            *argument1 = static_cast<uint8_t>(Tile_GetDirection(x, y, best->x, best->y));
        }
        return;
    }
    case kTypeStealth: dive_rule(unit, x, y, kStealthRadius, kind); return;
    case kTypeSub: dive_rule(unit, x, y, kSubRadius, kind); return;
    case kTypeCruiser:
    case kTypeCarrier: launch_rule(unit, x, y, kind, argument1, argument2); return;
    default: return;
    }
}

// Last adjustment of the chosen action. The cell is only read; kind and the arguments may change.
void AiUnit_AdjustAction(int16_t* x, int16_t* y, uint8_t* kind, uint8_t* argument1, uint8_t* argument2)
{
    UnitRecord& unit = *battle().acting_unit;
    // Done before the keep-decision test, so a pending swap is carried out even for a decision
    // that must not change. The unload directions follow their cargo, and clearing the flag keeps
    // a later call from swapping back.
    if ((unit_flags() & kAiUnitCargoSwap) != 0) {
        std::swap(unit.cargo[0], unit.cargo[1]);
        if (*kind == kKindUnload)
            std::swap(*argument1, *argument2);
        unit_flags() = static_cast<uint8_t>(unit_flags() & ~kAiUnitCargoSwap);
    }
    if ((unit_flags() & kUnitNoAdjust) != 0)
        return;
    if (*kind == kAiActionWait) {
        // A restricted move skips the search for an attack but may still be upgraded below.
        if ((unit_flags() & kAiUnitRestrictedMove) == 0) {
            AiUnit_WaitToAttack(*x, *y, kind, argument1);
            if (*kind != kAiActionWait)
                return;
        }
        AiUnit_UpgradeWaitAction(*x, *y, kind, argument1, argument2);
        return;
    }
    if (*kind == kAiActionJoin)
        AiUnit_HandleUnitAtTarget(*x, *y);
}

// Hands the turn from the first unit to the second. The acting unit is kept off visible_units and
// carries the lifted flag, so the first is put back on its cell before the second is taken off.
void Ai_SwitchActingUnit(uint32_t first_slot, uint32_t second_slot)
{
    BattleState& s = battle();
    UnitRecord& first = s.units_ptr[first_slot];
    first.flags = static_cast<uint8_t>(first.flags & ~kFlagLiftedUnit);
    uint32_t index = 0;
    if (cell_index(s, first.x, first.y, &index))
        s.map_grid_ptr->visible_units[index] = static_cast<uint8_t>(first_slot);
    UnitRecord& second = s.units_ptr[second_slot];
    s.acting_unit = &second;
    s.acting_slot = static_cast<uint8_t>(second_slot);
    second.flags = static_cast<uint8_t>(second.flags | kFlagLiftedUnit);
    if (cell_index(s, second.x, second.y, &index))
        s.map_grid_ptr->visible_units[index] = 0;
    s.origin_x = second.x;
    s.origin_y = second.y;
    // Each switch draws a new random number, so going to the partner and back moves the random
    // sequence on by two. The usable movement must be renewed too, as it belongs to the unit.
    cpu_turn_state.gAiTurnState[kAiUnitRandom] = static_cast<uint8_t>(HwMod32(static_cast<int32_t>(Rng_Next()), 100));
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = static_cast<uint8_t>(Unit_GetUsableMovement(&second));
}

// Settles which of two joining units makes use of its action first. The unit on the target cell
// must still be able to act and must not be under a hold order; otherwise the join stands
// unchanged.
void AiUnit_HandleUnitAtTarget(int32_t x, int32_t y)
{
    BattleState& s = battle();
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index))
        return;
    const uint32_t other_slot = s.map_grid_ptr->visible_units[index];
    if (other_slot == 0)
        return;
    UnitRecord& other = s.units_ptr[other_slot];
    if ((other.flags & kFlagActed) != 0 || (other.computer_order & kAiOrderMask) == kOrderHold)
        return;
    // Set before either unit acts, so adjustments made on the way do not search for another
    // attack.
    unit_flags() = static_cast<uint8_t>(unit_flags() | kAiUnitRestrictedMove);
    UnitRecord& joining = *s.acting_unit;
    const uint32_t joining_slot = s.acting_slot;
    const bool capturing = (other.status & kStatusCaptureMask) != 0;
    // The weaker partner, or one of equal strength, waits while the joining unit acts: a partner
    // with 4 against 7 takes this way, one with 8 against 7 the other. A partner in the middle of
    // a capture never does.
    if (!capturing && unit_hp(other) <= unit_hp(joining)) {
        *cpu_queue_state.gAiQueueCursor = static_cast<uint8_t>(other_slot);
        // The partner's slot is written to the queue first, then the cursor steps back for the
        // nested action and forward again afterwards. The two steps must stay paired on every way
        // out.
        --cpu_queue_state.gAiQueueCursor;
        const int32_t attack = UnitType_GetAttackKind(other.type);
        if (attack == kAttackDirect)
            AiUnit_PickDirectAttackInReachOf(&other);
        else if (attack == kAttackIndirect)
            AiUnit_AttackFromPlaceThenMove(&other);
        ++cpu_queue_state.gAiQueueCursor;
        return;
    }
    // Here the partner becomes the acting unit, so the joining unit is now the one whose reach
    // limits the attack and the move.
    Ai_SwitchActingUnit(joining_slot, other_slot);
    --cpu_queue_state.gAiQueueCursor;
    if (capturing)
        AiUnit_PerformAction(other.x, other.y, kKindCapture, 0, 0);
    const int32_t attack = UnitType_GetAttackKind(joining.type);
    if (attack == kAttackDirect)
        AiUnit_PickDirectAttackInReachOf(&joining);
    else if (attack == kAttackIndirect)
        AiUnit_AttackFromPlaceThenMove(&joining);
    // Makes the joining unit the acting one again, so the caller finds the unit it started with.
    Ai_SwitchActingUnit(other_slot, joining_slot);
    ++cpu_queue_state.gAiQueueCursor;
}

// Looks for a direct attack from a cell that both the acting unit and the other can reach,
// performs the best one, then moves within the other's reach.
void AiUnit_PickDirectAttackInReachOf(const UnitRecord* other)
{
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    fill_shared_reach(other);
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            // Cells the acting unit reaches but the other does not are dropped. Marks are read as
            // signed bytes, negative meaning unreached.
            const uint32_t index = grid.row_starts[y] + static_cast<uint32_t>(x);
            if (static_cast<int8_t>(grid.range_marks[index]) >= 0
                && static_cast<int8_t>(grid.ai_maps[kAiMarksLayer][index]) < 0)
                grid.range_marks[index] = kRangeUnreached;
        }
    }
    // Ringed only after the cut, so that the enemies tested below stand in or beside the shared
    // cells, not beside dropped ones.
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    int32_t best = 0;
    uint32_t target = 0;
    int16_t fire[2] = { 0, 0 };
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = grid.row_starts[y] + static_cast<uint32_t>(x);
            if (static_cast<int8_t>(grid.range_marks[index]) < 0)
                continue;
            const uint32_t slot = grid.visible_units[index];
            if (slot == 0 || team_of(slot_owner(slot)) == acting_team() || Map_IsTileVisible(x, y) == 0)
                continue;
            int16_t from[2];
            if (FindAttackTile(x, y, from) == 0)
                continue;
            const int32_t score = AiAttack_Score(slot | kAiScoreNeedsHeavyHit | kAiScoreSafeExchange, from);
            // A score of 0 is refused, but an equal one replaces the earlier, so the last of equal
            // targets wins, unlike in best_target.
            if (score == 0 || score < best)
                continue;
            // When a teammate would do more damage, the target is taken only if at least two of
            // its sides are open, leaving room for that teammate. A side counts as open when it is
            // marked and either empty or held by a unit that has not acted. With one open side the
            // target is passed over.
            if (AiUnit_TeammateOutdamages(&s.units_ptr[slot]) == 1) {
                int32_t open = 0;
                for (const auto& d : kNeighboursUpLeftRightDown) {
                    uint32_t near = 0;
                    if (!cell_index(s, x + d[0], y + d[1], &near)
                        || static_cast<int8_t>(RangeMap_Get(x + d[0], y + d[1])) < 0)
                        continue;
                    const uint32_t there = grid.visible_units[near];
                    if (there == 0 || (s.units_ptr[there].flags & kFlagActed) == 0)
                        ++open;
                }
                if (open <= 1)
                    continue;
            }
            best = score;
            target = slot;
            fire[0] = from[0];
            fire[1] = from[1];
        }
    }
    if (target != 0)
        AiUnit_PerformAction(fire[0], fire[1], kAiActionAttack, static_cast<uint8_t>(target), 0);
    move_within_other(other);
}

// The indirect counterpart: the acting unit fires from where it stands, so the other unit's reach
// plays no part in choosing the target and matters only for the move that follows.
void AiUnit_AttackFromPlaceThenMove(const UnitRecord* other)
{
    BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    const int32_t range = GetUnitMaxRange(s.current_player, acting.type);
    const int32_t min_range = stats_of(acting.type).attack_kind;
    const int16_t own[2] = { static_cast<int16_t>(acting.x), static_cast<int16_t>(acting.y) };
    int32_t best = 0;
    uint32_t target = 0;
    for (int32_t y = acting.y - range; y <= acting.y + range; ++y) {
        for (int32_t x = acting.x - range; x <= acting.x + range; ++x) {
            uint32_t index = 0;
            const int32_t d = std::abs(x - acting.x) + std::abs(y - acting.y);
            if (d < min_range || d > range || !cell_index(s, x, y, &index))
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0 || team_of(slot_owner(slot)) == acting_team() || Map_IsTileVisible(x, y) == 0)
                continue;
            const int32_t score = AiAttack_Score(slot | kAiScoreNeedsHeavyHit | kAiScoreSafeExchange, own);
            // As in the direct search, 0 is refused and the last of equal scores is kept.
            if (score == 0 || score < best)
                continue;
            best = score;
            target = slot;
        }
    }
    if (target != 0)
        AiUnit_PerformAction(own[0], own[1], kAiActionAttack, static_cast<uint8_t>(target), 0);
    // Also reached when no target was found, so the unit still gets its move.
    move_within_other(other);
}
