/*
 * Sends a computer unit that is hurt, low on fuel or marked for service to a place where it gets
 * help, and lets supply units serve a neighbour. The routines that choose a cell work alike: they
 * flood the acting unit's movement into the shared range map, scan the reached cells for the best
 * candidate and hand over an action. That handover does not return, so the order of calls is the
 * order of preference, and a routine that comes back leaves the decision open. Turn flags and
 * service modes must therefore be updated before it. Each new flood into the range map replaces
 * the last one.
 */
#include "game/ai/cpu_support.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/strike_target.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// Health marks of the service routines.
constexpr uint32_t kRetreatHp = 90;
constexpr uint32_t kJoinHp = 50;
constexpr uint32_t kFullHp = 100;
// The first candidate's fuel is compared with this value, so a unit holding more than 100 is not
// served.
constexpr uint32_t kSupplyFuelStart = 100;
// Service modes.
constexpr uint32_t kModeNone = 0;
constexpr uint32_t kModeSupply = 1;
constexpr uint32_t kModeRepair = 2;
// The strike-site scoring of a silo launch.
constexpr uint32_t kStrikeSeenOnly = 1;
constexpr uint32_t kStrikeSilo = 0;

// The usable movement stored in the turn state separates cells reachable this turn (range value up
// to it) from those that take several turns.
int32_t usable()
{
    return cpu_turn_state.gAiTurnState[kAiUsableMovement];
}

uint32_t service_mode(const UnitRecord& unit)
{
    return (unit.computer_target & kAiServiceModeMask) >> kAiServiceModeShift;
}

void clear_service_mode(UnitRecord& unit)
{
    unit.computer_target = static_cast<uint16_t>(unit.computer_target & ~kAiServiceModeMask);
}

bool flagged(const UnitRecord& unit, int32_t x, int32_t y)
{
    return Unit_IsInvaderOnFlaggedTile(&unit, x, y) == 1;
}

// A flagged cell counts as a service cell even where Unit_CanRepairAt says no, so callers that
// need real repair ask Unit_CanRepairAt directly.
bool service_repair_cell(const UnitRecord& unit, int32_t x, int32_t y)
{
    return Unit_CanRepairAt(&unit, x, y) == 1 || flagged(unit, x, y);
}

// repair_cell for a cell inside the map: a quick refusal first, since a repair cell is one of the unit owner's
// own cells or a flagged one.
bool repair_cell_at(const UnitRecord& unit, int32_t x, int32_t y, uint32_t index)
{
    const BattleState& s = battle();
    const uint32_t owner = slot_owner(slot_of(s, &unit) & 0xFFu);
    if (attribute_owner(s.map_grid_ptr->terrain[index]) != owner && (s.tile_hp[index] & kTileCrystalRange) == 0)
        return false;
    return service_repair_cell(unit, x, y);
}

// Ground types qualify by HP alone. For the others the limit is half the tank, rounded down: with
// a maximum of 99 the limit is 49, so fuel 48 qualifies and 49 does not. AiUnit_NeedsService makes
// the same test and must stay in step.
bool retreat_condition(const UnitRecord& unit)
{
    if (unit_hp(unit) <= kRetreatHp)
        return true;
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
    return (stats.kind_flags & kDomainGround) == 0
        && unit_fuel(unit) < static_cast<uint32_t>((stats.max_fuel & 0x7F) / 2);
}

// Ranks a cell of a factory kind one full move worse. With usable movement 6, such a cell at range
// 3 ranks 9 and loses to another repair cell at range 8.
int32_t production_penalty(uint32_t index)
{
    return cpu_data_state.gTerrainFactoryKind[attribute_kind(battle().map_grid_ptr->terrain[index])] != 0 ? usable()
                                                                                                          : 0;
}

// Calls fn(x, y, index, range value) for the cells with a range value of 0 or more, row by row.
template <class Fn> void for_reached(Fn&& fn)
{
    BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            // The signed cast turns the unreached mark 255 into -1, which the test below drops.
            // The mark is read just before the call, so a callback may rewrite the cell it is
            // given.
            const int32_t r = static_cast<int8_t>(s.map_grid_ptr->range_marks[index]);
            if (r >= 0)
                fn(x, y, index, r);
        }
    }
}

// The buffer is set on each call because other routines point the range-map functions at an AI
// layer; without it the flood would land there.
void fill_reach()
{
    BattleState& s = battle();
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillUnitMoves(s.acting_unit);
}

// Floods with the search budget instead of one turn's movement, so that cells several turns away
// get a range value too. Callers compare that value with usable() to tell the two apart.
void fill_over_turns()
{
    BattleState& s = battle();
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillMoves(acting().x, acting().y, acting().type, kAiSearchMaxBudget, 1);
}

// Ends the unit's decision. What a1 and a2 hold depends on the kind: the target slot for an
// attack, the strike site for a silo, the direction for a repair.
[[noreturn]] void hand_over_service(int32_t x, int32_t y, uint8_t kind, uint8_t a1 = 0, uint8_t a2 = 0)
{
    AiUnit_PerformAction(static_cast<int16_t>(x), static_cast<int16_t>(y), kind, a1, a2);
}

// The repair-cell choice of the two service modes: the smallest rank g wins, the later cell on a tie.
struct RankPick {
    int32_t g = kFarAway;
    int32_t x = -1, y = -1, r = 0;
    void offer(int32_t rank, int32_t cx, int32_t cy, int32_t range)
    {
        if (rank <= g) {
            g = rank;
            x = cx;
            y = cy;
            r = range;
        }
    }
};

// The served-unit choice of the supply class and the Black Boat.
void serve_adjacent(int (*needs)(int32_t, int32_t), uint8_t kind, bool with_direction)
{
    BattleState& s = battle();
    fill_reach();
    // The ring adds the cells just outside the movement, where a unit to be served may stand
    // although the acting unit cannot enter its cell.
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    uint32_t kept_fuel = kSupplyFuelStart;
    UnitRecord* served = nullptr;
    int16_t cell[2] = { 0, 0 };
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t) {
        const uint32_t slot = s.map_grid_ptr->visible_units[index];
        if (slot == 0 || needs(x, y) == 0)
            return;
        UnitRecord& unit = s.units_ptr[slot];
        if (service_mode(unit) != kModeSupply || unit_fuel(unit) > kept_fuel)
            return;
        // The standing cell is looked up before the candidate is kept, so a needier unit that
        // cannot be approached does not displace one that can.
        int16_t from[2];
        if (FindAttackTile(x, y, from) == 0)
            return;
        kept_fuel = unit_fuel(unit);
        served = &unit;
        cell[0] = from[0];
        cell[1] = from[1];
    });
    if (served == nullptr)
        return;
    // The request is cleared on the served unit, not the acting one, and before the handover;
    // otherwise the unit would still ask for supply afterwards.
    clear_service_mode(*served);
    const uint8_t direction
        = with_direction ? static_cast<uint8_t>(Tile_GetDirection(cell[0], cell[1], served->x, served->y)) : 0;
    hand_over_service(cell[0], cell[1], kind, direction);
}

} // namespace

// Runs the steps in order of preference: join, silo, then the errand for the unit's mode. Joining
// is tried even without a service mode, since it depends on HP alone. A unit on a flagged cell
// skips it and so is not drawn away from there.
void func_020af5f8()
{
    UnitRecord& unit = acting();
    if (!flagged(unit, unit.x, unit.y))
        AiUnit_JoinDamagedUnit();
    const uint32_t mode = service_mode(unit);
    if (mode == kModeNone)
        return;
    if (unit.type <= kTypeHeavyFoot)
        AiUnit_LaunchSilo();
    // Set only once join and silo have been passed over, so the action handed over below is known
    // as a service errand. AiUnit_TryAttackBeforeRepair takes the flag back if it finds an attack.
    cpu_turn_state.gAiTurnState[kAiTurnFlags]
        = static_cast<uint8_t>(cpu_turn_state.gAiTurnState[kAiTurnFlags] | kAiTurnServiceErrand);
    AiStep_DebugHook();
    if (mode == kModeSupply)
        AiUnit_GoToSupply();
    else if (mode == kModeRepair)
        AiUnit_HeadForRepairTile();
}

// Differs from func_020af5f8 in the modes it serves: a unit in repair mode comes back from here
// with its mode untouched and the chain goes on.
void AiUnit_SeekSupply()
{
    UnitRecord& unit = acting();
    if (!flagged(unit, unit.x, unit.y))
        AiUnit_JoinDamagedUnit();
    if (service_mode(unit) != kModeSupply)
        return;
    if (unit.type <= kTypeHeavyFoot)
        AiUnit_LaunchSilo();
    cpu_turn_state.gAiTurnState[kAiTurnFlags]
        = static_cast<uint8_t>(cpu_turn_state.gAiTurnState[kAiTurnFlags] | kAiTurnServiceErrand);
    AiStep_DebugHook();
    AiUnit_GoToSupply();
}

// Compares threat first and movement cost second, the later cell winning a full tie. A cell with
// threat 20 at cost 6 beats one with threat 30 at cost 2. Returns without a decision if the unit
// is fit or no cell qualifies.
void AiUnit_RetreatToRepair()
{
    UnitRecord& unit = acting();
    if (!retreat_condition(unit))
        return;
    func_020b81a8();
    fill_reach();
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    const bool restricted = (unit_flags() & kAiUnitRestrictedMove) != 0;
    int32_t best_threat = kFarAway;
    int32_t best_cost = kFarAway;
    int32_t bx = -1, by = -1;
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t r) {
        // Under restricted movement the marks layer acts as a mask: a cell with a negative mark is
        // also erased from the range map, so later readers of the map do not see it as reachable.
        if (restricted && static_cast<int8_t>(grid.ai_maps[kAiMarksLayer][index]) < 0) {
            grid.range_marks[index] = kRangeUnreached;
            return;
        }
        if (grid.visible_units[index] != 0 || !repair_cell_at(unit, x, y, index) || Ai_IsTileNeededByAlly(x, y) == 1
            || Ai_CanEndMoveAt(x, y) == 0)
            return;
        const int32_t t = threat_sum(index);
        if (t < best_threat || (t == best_threat && r <= best_cost)) {
            best_threat = t;
            best_cost = r;
            bx = x;
            by = y;
        }
    });
    if (bx < 0)
        return;
    // A restricted unit already on its best cell does not end its decision here. The flag records
    // that this cell repairs it, and the chain goes on.
    if (restricted && bx == unit.x && by == unit.y) {
        unit_flags() = static_cast<uint8_t>(unit_flags() | kAiUnitRepairHere);
        return;
    }
    Ai_ClearActingUnitTarget();
    hand_over_service(bx, by, kAiActionWait);
}

// Uses the same threat-first choice as AiUnit_RetreatToRepair, but breaks ties by the distance
// from the order's site, so the unit stays close to its task. It overwrites the marks layer with
// the flood from that site.
void AiUnit_RetreatTowardSite()
{
    UnitRecord& unit = acting();
    if (!retreat_condition(unit))
        return;
    func_020b81a8();
    int16_t site[2] = { static_cast<int16_t>(unit.x), static_cast<int16_t>(unit.y) };
    // The site is reset on failure so that the flood starts from the unit's own cell, whatever the
    // call left in the array.
    if (AiUnit_PickOrderSite(site) == 0) {
        site[0] = unit.x;
        site[1] = unit.y;
    }
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    // This flood must come before fill_reach, which points the buffer back at the range map; in
    // the other order the scan would read the site's distances as the unit's reach.
    RangeMap_SetBuffer(grid.ai_maps[kAiMarksLayer]);
    RangeMap_FillMoves(site[0], site[1], unit.type, kAiSearchMaxBudget, 0);
    fill_reach();
    int32_t best_threat = kFarAway;
    int32_t best_distance = kFarAway;
    int32_t bx = -1, by = -1;
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t) {
        if (grid.visible_units[index] != 0 || !repair_cell_at(unit, x, y, index) || Ai_IsTileNeededByAlly(x, y) == 1
            || Ai_CanEndMoveAt(x, y) == 0)
            return;
        int32_t d = static_cast<int8_t>(grid.ai_maps[kAiMarksLayer][index]);
        // A cell the site's flood did not reach counts as the farthest possible, so it stays
        // eligible but loses any tie in threat to a nearer one.
        if (d < 0)
            d = kAiSearchMaxBudget;
        const int32_t t = threat_sum(index);
        if (t < best_threat || (t == best_threat && d <= best_distance)) {
            best_threat = t;
            best_distance = d;
            bx = x;
            by = y;
        }
    });
    if (bx < 0)
        return;
    Ai_ClearActingUnitTarget();
    hand_over_service(bx, by, kAiActionWait);
}

// Looks for the healthiest partner whose HP added to the unit's own does not exceed 100, so none
// is lost. At 40 HP, partners of 55, 60 and 70 give 60, because 70 would make 110. Loaded units
// are left out on both sides.
void AiUnit_JoinDamagedUnit()
{
    UnitRecord& unit = acting();
    if (unit_hp(unit) > kJoinHp || unit.cargo[0] != 0)
        return;
    fill_reach();
    BattleState& s = battle();
    const uint32_t first = s.current_first_slot;
    UnitRecord* best = nullptr;
    // A player's slots start at first + 1. Empty slots need no test of their own: their type 0
    // differs from the acting unit's type.
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        UnitRecord& u = s.units_ptr[slot];
        if (u.type != unit.type || &u == &unit || (u.flags & kFlagCarried) != 0 || u.cargo[0] != 0)
            continue;
        if (static_cast<int8_t>(RangeMap_Get(u.x, u.y)) < 0 || unit_hp(u) > kRetreatHp || flagged(u, u.x, u.y)
            || unit_hp(unit) + unit_hp(u) > kFullHp)
            continue;
        // Equal HP lets the later slot win.
        if (best == nullptr || unit_hp(u) >= unit_hp(*best))
            best = &u;
    }
    if (best == nullptr)
        return;
    // Tried only when a partner exists. If the launch happens, it ends the decision and the
    // service mode stays set for later; the partner is already chosen, so the new flood does no
    // harm to it.
    if (unit.type <= kTypeHeavyFoot)
        AiUnit_LaunchSilo();
    clear_service_mode(unit);
    hand_over_service(best->x, best->y, kAiActionJoin);
}

// Takes the free silo with the highest movement cost in reach, the first one on a tie. Starting at
// -1 lets a silo on the unit's own cell, at cost 0, qualify. Without a strike site the routine
// returns and the caller goes on.
void AiUnit_LaunchSilo()
{
    fill_reach();
    BattleState& s = battle();
    int32_t best_cost = -1;
    int16_t silo[2] = { -1, -1 };
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t r) {
        if (attribute_kind(s.map_grid_ptr->terrain[index]) != kKindSilo || s.map_grid_ptr->visible_units[index] != 0)
            return;
        if (r > best_cost) {
            best_cost = r;
            silo[0] = static_cast<int16_t>(x);
            silo[1] = static_cast<int16_t>(y);
        }
    });
    if (silo[0] < 0)
        return;
    int16_t site[2] = { silo[0], silo[1] };
    if (Strike_FindBestSite(site, s.current_player, kStrikeSeenOnly, kStrikeSilo) != 1)
        return;
    hand_over_service(silo[0], silo[1], kAiActionSilo, static_cast<uint8_t>(site[0]), static_cast<uint8_t>(site[1]));
}

// For direct attackers only. It returns when no target scores above 0, so that
// AiUnit_HeadForRepairTile can go on with the repair; an attack takes the unit out of its service
// errand.
void AiUnit_TryAttackBeforeRepair()
{
    UnitRecord& unit = acting();
    if (UnitType_GetAttackKind(unit.type) != kAttackDirect)
        return;
    fill_reach();
    // Enemies stand on cells the unit cannot enter, so the reach is widened by the ring that makes
    // them visible to the scan.
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    BattleState& s = battle();
    const uint32_t team = s.players_ptr[s.current_player].team;
    int32_t best = 0;
    uint32_t target = 0;
    int16_t fire[2] = { 0, 0 };
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t) {
        const uint32_t slot = s.map_grid_ptr->visible_units[index];
        if (slot == 0 || s.players_ptr[slot_owner(slot)].team == team || Map_IsTileVisible(x, y) == 0)
            return;
        int16_t from[2];
        if (FindAttackTile(x, y, from) == 0)
            return;
        const int32_t score = AiAttack_Score(slot | kAiScoreNeedsHeavyHit, from);
        if (score == 0 || score < best)
            return;
        // Where a teammate would do more damage, the unit attacks only if a second place beside
        // the target remains. A neighbour cell counts when it is reached and is empty or holds a
        // unit that has not acted yet. Three reached neighbours with one acted unit leave 2, and
        // the attack is allowed; with two such units only 1 is left and the target is passed over.
        if (AiUnit_TeammateOutdamages(&s.units_ptr[slot]) == 1) {
            int32_t open = 0;
            for (const auto& d : kNeighboursUpDownLeftRight) {
                uint32_t near = 0;
                if (!cell_index(s, x + d[0], y + d[1], &near)
                    || static_cast<int8_t>(RangeMap_Get(x + d[0], y + d[1])) < 0)
                    continue;
                const uint32_t there = s.map_grid_ptr->visible_units[near];
                if (there == 0 || (s.units_ptr[there].flags & kFlagActed) == 0)
                    ++open;
            }
            if (open <= 1)
                return;
        }
        best = score;
        target = slot;
        fire[0] = from[0];
        fire[1] = from[1];
    });
    if (target == 0)
        return;
    // Both the errand flag and the unit's mode go before the attack is handed over, as nothing
    // after that call runs.
    cpu_turn_state.gAiTurnState[kAiTurnFlags]
        = static_cast<uint8_t>(cpu_turn_state.gAiTurnState[kAiTurnFlags] & ~kAiTurnServiceErrand);
    clear_service_mode(unit);
    hand_over_service(fire[0], fire[1], kAiActionAttack, static_cast<uint8_t>(target));
}

// Ranks repair cells by range plus the factory penalty over several turns. The stricter tests
// apply only to cells within this turn's movement, since threats and claims may have changed by
// the time a farther one is reached.
void AiUnit_HeadForRepairTile()
{
    AiUnit_TryAttackBeforeRepair();
    UnitRecord& unit = acting();
    fill_over_turns();
    BattleState& s = battle();
    const MapGrid& grid = *s.map_grid_ptr;
    const AiUnitProfile* profile = cpu_profile_state.gAiActiveUnitProfile;
    RankPick pick;
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t r) {
        if (grid.visible_units[index] != 0 || !repair_cell_at(unit, x, y, index)
            || AiUnit_HasFuelForTile(x, y, usable()) == 0)
            return;
        int32_t g = r + production_penalty(index);
        if (r <= usable()) {
            if (Ai_IsTileNeededByAlly(x, y) == 1)
                return;
            // Without a profile there are no threat limits. With one, exceeding either limit is
            // enough to refuse the cell.
            if (profile != nullptr
                && (grid.ai_maps[kDirectThreatLayer][index] > profile->directThreatLimit
                    || grid.ai_maps[kIndirectThreatLayer][index] > profile->indirectThreatLimit))
                return;
            // Rank 0 puts a flagged cell reachable this turn ahead of nearer ones; a farther one
            // keeps its ordinary rank.
            if (flagged(unit, x, y))
                g = 0;
        }
        pick.offer(g, x, y, r);
    });
    if (pick.x < 0)
        return;
    Ai_ClearActingUnitTarget();
    if (pick.r <= usable())
        hand_over_service(pick.x, pick.y, kAiActionWait);
    // The chosen cell is more than a turn away. A unit that is already being repaired where it
    // stands, and is told to keep its decision, waits there instead of setting out.
    if (Unit_CanRepairAt(&unit, unit.x, unit.y) == 1 && (unit_flags() & kAiUnitKeepDecision) != 0)
        hand_over_service(unit.x, unit.y, kAiActionWait);
    AiUnit_MoveTowardTile(pick.x, pick.y);
}

// A suitable transport or an APC found in the scan ends the decision at once, so scan order
// decides between them. The ranked repair cells matter only if the whole scan finds neither.
void AiUnit_GoToSupply()
{
    UnitRecord& unit = acting();
    fill_over_turns();
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    BattleState& s = battle();
    const MapGrid& grid = *s.map_grid_ptr;
    RankPick pick;
    for_reached([&](int32_t x, int32_t y, uint32_t index, int32_t r) {
        const uint32_t slot = grid.visible_units[index];
        if (slot != 0) {
            const UnitRecord& other = s.units_ptr[slot];
            if (other.type == kTypeCruiser || other.type == kTypeCarrier) {
                // Boarding needs a cargo entry for this unit's type, read at type + 1, and an
                // empty second cargo place. The ship must also be within this turn's movement.
                const uint8_t* list = presentation_tables.Ov000_gUnitStats[other.type].cargo_rules;
                if (r <= usable() && list != nullptr && list[unit.type + 1] != 0 && other.cargo[1] == 0)
                    hand_over_service(x, y, kAiActionBoard);
            } else if (other.type == kTypeApc && (other.flags & kFlagActed) != 0) {
                // Only an APC that has already acted is used, so it will not drive off again this
                // turn; the unit waits on a cell beside it.
                int16_t from[2];
                if (FindAttackTile(x, y, from) == 1)
                    hand_over_service(from[0], from[1], kAiActionWait);
            }
            return;
        }
        if (!repair_cell_at(unit, x, y, index) || AiUnit_HasFuelForTile(x, y, usable()) == 0
            || Ai_IsTileNeededByAlly(x, y) == 1)
            return;
        // Here a flagged cell ranks 0 at any distance, unlike in AiUnit_HeadForRepairTile, where
        // it must be within this turn's movement.
        pick.offer(flagged(unit, x, y) ? 0 : r + production_penalty(index), x, y, r);
    });
    if (pick.x < 0)
        return;
    Ai_ClearActingUnitTarget();
    if (pick.r > usable())
        AiUnit_MoveTowardTile(pick.x, pick.y);
    else
        hand_over_service(pick.x, pick.y, kAiActionWait);
}

void AiClass3_SupplyUnit()
{
    serve_adjacent(Tile_HasUnitToSupply, kAiActionSupply, false);
}

// Passes the direction to the served unit along with the action. The candidates are still units in
// supply mode, although the cell test asks for units to repair.
void AiBlackBoat_RepairUnit()
{
    serve_adjacent(Tile_HasUnitToRepair, kAiActionRepair, true);
}

// A plain query on the acting unit that changes nothing. With a maximum fuel of 60, a unit that is
// not a ground type answers 1 from 29 downwards.
int AiUnit_NeedsService()
{
    const UnitRecord& unit = acting();
    if (unit_hp(unit) <= kRetreatHp)
        return 1;
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
    if ((stats.kind_flags & kDomainGround) != 0)
        return 0;
    return unit_fuel(unit) < static_cast<uint32_t>((stats.max_fuel & 0x7F) / 2) ? 1 : 0;
}
