/*
 * Chooses the cell where the acting unit ends its move and orders a wait there: nearer to a goal,
 * nearer to something to shoot at, or where the threat is lowest. Each routine fills the shared
 * range maps, scans every cell for the best candidate and hands it to AiUnit_PerformAction.
 * AiUnit_HeadForObjectTarget finds a target and leaves the walking to AiUnit_MoveTowardTile, which
 * accepts only stops passed by AiTile_IsSafeStop. AiUnit_WaitInPlace is the last resort and tries
 * the other retreats first. The fills overwrite range_marks, and the walk toward a goal also
 * overwrites the marks layer.
 */
#include "game/ai/cpu_move.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_support.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// Starting values of the candidates.
constexpr int32_t kThreatStart = 768;
// The object-hunting damage floor against target kind 4.
constexpr uint32_t kObjectTargetKind = 4;
constexpr int32_t kMoveObjectDamageFloor = 9;
constexpr uint8_t kTileHpBits = 0x7F;

// One candidate of the goal move.
struct GoalPick {
    int32_t distance;
    int32_t threat = kThreatStart;
    int32_t gap = 0;
    int32_t x = -1;
    int32_t y = -1;

    void offer(int32_t d, int32_t t, int32_t g, int32_t cx, int32_t cy)
    {
        // Distance decides first, then the lower threat, then the smaller gap, and a full tie goes
        // to the later cell. Any different distance is accepted without asking whether it is
        // smaller, so the caller must not offer a larger one. Holding distance 4 with threat 10,
        // an offer of 4 with threat 12 is refused, while 3 with threat 40 is taken.
        if (d != distance || t < threat || (t == threat && g <= gap)) {
            distance = d;
            threat = t;
            gap = g;
            x = cx;
            y = cy;
        }
    }
    bool found() const { return x >= 0; }
};

} // namespace

int AiTile_IsSafeStop(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index))
        return 0;
    const MapGrid& grid = *s.map_grid_ptr;
    const AiUnitProfile* profile = cpu_profile_state.gAiActiveUnitProfile;
    // A threat equal to the limit already rules the cell out. Without an active profile there are
    // no limits, and only the later tests apply.
    if (profile != nullptr
        && (grid.ai_maps[kDirectThreatLayer][index] >= profile->directThreatLimit
            || grid.ai_maps[kIndirectThreatLayer][index] >= profile->indirectThreatLimit))
        return 0;
    if (Ai_CanEndMoveAt(x, y) == 0)
        return 0;
    const UnitRecord& acting = *s.acting_unit;
    const uint32_t kind = attribute_kind(grid.terrain[index]);
    const uint8_t domains = presentation_tables.Ov000_gUnitStats[acting.type].kind_flags;
    // Keeps armed units that are not purely naval from stopping on a port, unless Unit_IsEnemyTile
    // answers 1 for it.
    if (domains != kDomainSea && UnitType_GetAttackKind(acting.type) != kAttackUnarmed && kind == kKindPort
        && Unit_IsEnemyTile(s.acting_slot, x, y) != 1)
        return 0;
    if (Ai_IsTileNeededByAlly(x, y) == 1)
        return 0;
    // A unit that seeks a sea transport and has no far target is refused ports and shoals and may
    // stop on other terrain.
    if ((acting.computer_target & kAiSeekingSeaTransport) != 0 && (acting.computer_target & kAiFarTarget) == 0)
        return kind == kKindPort || kind == kKindShoal ? 0 : 1;
    return 1;
}

void AiUnit_MoveTowardTile(int32_t tx, int32_t ty)
{
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    const UnitRecord& acting = *s.acting_unit;
    const uint8_t* goal = grid.ai_maps[kAiMarksLayer];
    // Two fills are compared: the marks layer spreads out from the goal with the unit's own
    // movement type, and range_marks holds what the unit can reach this turn. The buffer must be
    // switched between them, or the second fill would destroy the first.
    RangeMap_SetBuffer(grid.ai_maps[kAiMarksLayer]);
    RangeMap_FillMoves(tx, ty, acting.type, kAiSearchMaxBudget, 0);
    RangeMap_SetBuffer(grid.range_marks);
    RangeMap_FillUnitMoves(&acting);

    uint32_t own = 0;
    int32_t start = kFarAway;
    // If the unit could stay where it is, its own goal value becomes the limit, so no chosen cell
    // lies farther from the goal than the present one. Otherwise kFarAway leaves the choice open
    // to cells farther away.
    if (cell_index(s, acting.x, acting.y, &own) && AiTile_IsSafeStop(acting.x, acting.y) == 1)
        start = static_cast<int8_t>(goal[own]);
    GoalPick general { start };
    GoalPick hidden { start };
    const bool diver = acting.type == kTypeStealth || acting.type == kTypeSub;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = grid.row_starts[y] + static_cast<uint32_t>(x);
            if (static_cast<int8_t>(grid.range_marks[index]) < 0)
                continue;
            const int32_t d = static_cast<int8_t>(goal[index]);
            // The cheap distance test comes first and spares the longer stop test. It also keeps
            // the rule that GoalPick::offer depends on, since general's distance never exceeds
            // hidden's.
            if (d > general.distance || AiTile_IsSafeStop(x, y) == 0)
                continue;
            const int32_t t = threat_sum(index);
            const int32_t gap = Map_AxisDistanceGap(tx, ty, x, y);
            // Stealth and sub units keep a second candidate limited to cells that are not enemy
            // tiles and have no visible enemy within distance 1.
            if (diver && Unit_IsEnemyTile(s.acting_slot, x, y) != 1 && Ai_HasVisibleEnemyWithin(x, y, 1) != 1)
                hidden.offer(d, t, gap, x, y);
            general.offer(d, t, gap, x, y);
        }
    }
    // The hidden cell is tried first even if the general one is closer to the goal. The general
    // candidate is the fallback.
    if (hidden.found())
        AiUnit_PerformAction(static_cast<int16_t>(hidden.x), static_cast<int16_t>(hidden.y), kAiActionWait, 0, 0);
    if (general.found())
        AiUnit_PerformAction(static_cast<int16_t>(general.x), static_cast<int16_t>(general.y), kAiActionWait, 0, 0);
}

void AiUnit_HeadForObjectTarget()
{
    BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    if (Unit_BestDamageToTargetKind(&acting, kObjectTargetKind) <= kMoveObjectDamageFloor)
        return;
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillMoves(acting.x, acting.y, acting.type, kAiSearchMaxBudget, 1);
    // Widens the reach to neighbouring cells, so that a target on a cell the unit cannot enter
    // still passes the negative test below.
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    const uint8_t flags = cpu_turn_state.gAiTurnState[kAiTurnFlags];
    const MapHeader& header = *s.map_header_ptr;
    int32_t best = kFarAway;
    int16_t target[2] = { -1, -1 };
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            if (static_cast<int8_t>(s.map_grid_ptr->range_marks[index]) < 0)
                continue;
            bool candidate = false;
            // The low seven bits of tile_hp separate two kinds of target. At zero the cell may
            // hold a map object with HP left, and otherwise the terrain itself can be hit. Each
            // kind needs its own turn flag.
            if ((s.tile_hp[index] & kTileHpBits) == 0) {
                const MapObject* object = (flags & kAiTurnObjectTargets) != 0 ? Map_GetObjectAt(x, y) : nullptr;
                candidate = object != nullptr && object->hp != 0;
            } else {
                candidate = (flags & kAiTurnTerrainTargets) != 0;
            }
            if (!candidate)
                continue;
            const int32_t r = AiTile_GetLowestAdjacentReach(x, y);
            // The strict comparison keeps the first cell in row order when several targets are
            // equally near.
            if (r < best) {
                best = r;
                target[0] = static_cast<int16_t>(x);
                target[1] = static_cast<int16_t>(y);
            }
        }
    }
    // The walk begins only when a target was found and AiUnit_FindFiringTile does not answer 0 for
    // it.
    if (target[0] < 0 || AiUnit_FindFiringTile(target) == 0)
        return;
    AiUnit_MoveTowardTile(target[0], target[1]);
}

void AiUnit_MoveToSafestTile()
{
    // AiUnit_WaitInPlace sets the waiting flag and calls the repair retreat itself, so this test
    // avoids trying it twice.
    if ((unit_flags() & kAiUnitWaiting) == 0)
        AiUnit_RetreatToRepair();
    const uint8_t flags = unit_flags();
    if ((flags & kAiUnitRestrictedMove) != 0 && (flags & kAiUnitRepairHere) != 0)
        return;
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    const UnitRecord& acting = *s.acting_unit;
    RangeMap_SetBuffer(grid.range_marks);
    RangeMap_FillUnitMoves(&acting);
    const bool restricted = (flags & kAiUnitRestrictedMove) != 0;
    const bool waiting = (flags & kAiUnitWaiting) != 0;
    int32_t best_threat = kFarAway;
    int32_t best_stars = -1;
    int32_t best_cost = kFarAway;
    int32_t best_x = -1;
    int32_t best_y = -1;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = grid.row_starts[y] + static_cast<uint32_t>(x);
            const int32_t cost = static_cast<int8_t>(grid.range_marks[index]);
            if (cost < 0)
                continue;
            // A restricted unit may use only cells that the marks layer already allows, so the
            // caller must have filled that layer beforehand. Cells outside it are also erased from
            // range_marks.
            if (restricted && static_cast<int8_t>(grid.ai_maps[kAiMarksLayer][index]) < 0) {
                grid.range_marks[index] = kRangeUnreached;
                continue;
            }
            if (grid.visible_units[index] != 0 || Ai_IsTileNeededByAlly(x, y) == 1 || Ai_CanEndMoveAt(x, y) == 0)
                continue;
            const int32_t t = threat_sum(index);
            // A waiting unit ignores terrain cover: all its cells get 0 stars, and the movement
            // cost breaks a tie in threat.
            const int32_t stars = waiting
                ? 0
                : Unit_GetTerrainStars(s.current_player, acting.type, attribute_kind(grid.terrain[index]));
            // Lower threat wins outright, then more stars, then a cost that is no higher. A cell
            // with threat 10 and no stars beats one with threat 12 and 3 stars.
            bool take = t < best_threat;
            if (t == best_threat)
                take = stars > best_stars || (stars == best_stars && cost <= best_cost);
            if (take) {
                best_threat = t;
                best_stars = stars;
                best_cost = cost;
                best_x = x;
                best_y = y;
            }
        }
    }
    if (best_x < 0 || (restricted && best_x == acting.x && best_y == acting.y))
        return;
    // Dropping the target cell matters for foot units: Ai_IsCaptureSiteTaken would otherwise still
    // count this one as heading for its site.
    Ai_ClearActingUnitTarget();
    AiUnit_PerformAction(static_cast<int16_t>(best_x), static_cast<int16_t>(best_y), kAiActionWait, 0, 0);
}

void AiUnit_WaitInPlace()
{
    // The flag has to be set before the calls below, because AiUnit_MoveToSafestTile reads it to
    // skip its own repair retreat and to ignore terrain stars.
    unit_flags() = static_cast<uint8_t>(unit_flags() | kAiUnitWaiting);
    AiUnit_RetreatToRepair();
    AiUnit_MoveToSafestTile();
    func_020b81b0();
    Ai_ClearActingUnitTarget();
    const UnitRecord& acting = *battle().acting_unit;
    // The final fallback uses the unit's own coordinates, so it needs no reachable or free cell to
    // have been found.
    AiUnit_PerformAction(acting.x, acting.y, kAiActionWait, 0, 0);
}
