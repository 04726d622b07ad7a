// Least forms of the searches and moves the finders call; replaced when the computer player's move search, firing
// tiles, map queries and moves land.
#include "game/ai/cpu_finders_pending.h"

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
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace rules;

namespace {

// Range values 0 to 110 are cells the unit can move to; marks from 111 up are cells it can only
// fire on. The tests for v > kWholeMapMoves tell the two apart.
constexpr int32_t kWholeMapMoves = 110;
// range_at reads signed bytes, so the marks 111 to 127 leave room for 17 rings; an 18th would read
// back as negative, the sign of an unreached cell.
constexpr uint32_t kRingMark = 111;
constexpr int32_t kNone = 0x7FFF;

BattleState& state()
{
    return battle();
}

// The cast turns a stored 255 into -1, which reads as unreached. Rows are indexed without a check,
// so the cell must be known to lie on the map.
int8_t range_at(int32_t x, int32_t y)
{
    return static_cast<int8_t>(state().range_rows[y][x]);
}

} // namespace

int32_t AiActingUnit_GetSearchMovement()
{
    return kWholeMapMoves;
}

// The fill must come first, since the rings grow out from the reached cells. An indirect unit gets
// one ring per cell of its maximum range, other units as many as their attack_kind value: a range
// of 3 gives marks 111, 112 and 113, an attack_kind of 0 gives none.
void AiActingUnit_MarkAttackRange(int32_t moves)
{
    BattleState& s = state();
    const UnitRecord& unit = *s.acting_unit;
    RangeMap_FillMoves(unit.x, unit.y, unit.type, moves, 0);
    int32_t rings = UnitType_GetAttackKind(unit.type) == kAttackIndirect ? GetUnitMaxRange(s.current_player, unit.type)
                                                                         : Ov000_gUnitStats[unit.type].attack_kind;
    for (int32_t i = 0; i < rings; ++i)
        RangeMap_MarkAdjacentTiles(kRingMark + static_cast<uint32_t>(i));
}

// Reads the range map left by AiActingUnit_MarkAttackRange. Ring marks count as well, so an HQ
// that can only be fired on is found, but one on a reached cell ranks ahead: 40 beats 111. On a
// tie the later player's HQ is kept.
int Ai_FindNearestEnemyHqTile(int16_t* out)
{
    BattleState& s = state();
    uint32_t team = s.players_ptr[s.current_player].team;
    int32_t best = kNone;
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        if (Player_IsInGame(p) != 1 || s.players_ptr[p].team == team || Player_HasHq(p) != 1)
            continue;
        int32_t x = s.players_ptr[p].hq_x & 0x7F;
        int32_t y = s.players_ptr[p].hq_y & 0x7F;
        uint32_t cell = 0;
        if (!cell_index(s, x, y, &cell))
            continue;
        int32_t v = range_at(x, y);
        if (v >= 0 && v <= best) {
            out[0] = static_cast<int16_t>(x);
            out[1] = static_cast<int16_t>(y);
            best = v;
        }
    }
    return best != kNone ? 1 : 0;
}

// Replaces a goal with the cell to fire from. Units that are not indirect keep the goal and get 1.
// For indirect units the smallest allowed distance to the target wins, then the lower range value.
// With a range of 3 and an attack_kind of 2, a cell at distance 3 with value 4 gives way to one at
// distance 2 with value 9, and a further one at distance 2 with value 10 is refused.
int AiUnit_FindFiringTile(int16_t* tile)
{
    BattleState& s = state();
    const UnitRecord& unit = *s.acting_unit;
    if (UnitType_GetAttackKind(unit.type) != kAttackIndirect)
        return 1;
    const MapHeader& header = *s.map_header_ptr;
    int32_t range = GetUnitBaseMaxRange(s.current_player, unit.type);
    int32_t tx = tile[0];
    int32_t ty = tile[1];
    int32_t bestD = range + 1;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for (int32_t y = std::max(0, ty - range); y <= std::min(header.height - 1, ty + range); ++y) {
        for (int32_t x = std::max(0, tx - range); x <= std::min(header.width - 1, tx + range); ++x) {
            int32_t d = Map_GetDistance(x, y, tx, ty);
            // For indirect units attack_kind serves as the least distance they can fire at.
            if (d < Ov000_gUnitStats[unit.type].attack_kind || d > std::min(range, bestD))
                continue;
            int32_t v = range_at(x, y);
            // Ring marks are cells to fire on, not to stand on.
            if (v < 0 || v > kWholeMapMoves)
                continue;
            if (bestX < 0 || d != bestD || v <= range_at(bestX, bestY)) {
                bestX = x;
                bestY = y;
                bestD = d;
            }
        }
    }
    if (bestX < 0)
        return 0;
    tile[0] = static_cast<int16_t>(bestX);
    tile[1] = static_cast<int16_t>(bestY);
    return 1;
}

// Works on plain distance: the type is ignored and terrain is not counted. With a budget of 5 an
// enemy 5 cells away counts and one 6 away does not. It leaves the range map alone, which the
// scans that call it rely on.
int Ai_HasEnemyWithinMoves(int32_t x, int32_t y, uint32_t, int32_t budget)
{
    BattleState& s = state();
    uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        uint32_t owner = slot_owner(slot);
        if (unit.type == 0 || owner > kPlayerCount || (unit.flags & kFlagCarried) != 0)
            continue;
        if (s.players_ptr[owner].team != team && Map_GetDistance(x, y, unit.x, unit.y) <= budget)
            return 1;
    }
    return 0;
}

void AiUnit_MoveTowardTile(int32_t x, int32_t y)
{
    BattleState& s = state();
    const UnitRecord& unit = *s.acting_unit;
    // Replaces the whole-map fill that found the goal with the unit's own moves, so the loop sees
    // only cells it can reach now.
    RangeMap_FillUnitMoves(&unit);
    const MapHeader& header = *s.map_header_ptr;
    // Starting from the present distance means that only a strictly nearer cell is taken; a unit
    // that cannot get nearer gets no action at all. Among equally near cells the first in row
    // order stays, the opposite of lowest_cell.
    int32_t best = Map_GetDistance(unit.x, unit.y, x, y);
    int32_t bestX = -1;
    int32_t bestY = -1;
    for (int32_t cy = 0; cy < header.height; ++cy) {
        for (int32_t cx = 0; cx < header.width; ++cx) {
            int8_t v = range_at(cx, cy);
            uint32_t cell = s.map_grid_ptr->row_starts[cy] + static_cast<uint32_t>(cx);
            if (v < 0 || v > kWholeMapMoves
                || (s.map_grid_ptr->visible_units[cell] != 0 && (cx != unit.x || cy != unit.y)))
                continue;
            int32_t d = Map_GetDistance(cx, cy, x, y);
            if (d < best) {
                best = d;
                bestX = cx;
                bestY = cy;
            }
        }
    }
    if (bestX >= 0)
        AiUnit_PerformAction(static_cast<int16_t>(bestX), static_cast<int16_t>(bestY), kAiActionWait, 0, 0);
}

int Player_CanSeeUnitAt(uint32_t, int32_t x, int32_t y)
{
    return state().map_header_ptr->fog == 0 || Map_IsTileVisible(x, y) == 1 ? 1 : 0;
}

void Ai_ClearActingUnitTarget()
{
    UnitRecord& unit = *state().acting_unit;
    if (unit.type <= kTypeHeavyFoot)
        unit.computer_target = static_cast<uint16_t>((unit.computer_target & ~kAiTargetCellBits) | 0x0FFF);
}

uint8_t gAiTransportsSentToUnit[64];

namespace {

constexpr int32_t kCaptureDone = 20;
constexpr int16_t kNoTile = 9999;

} // namespace

int Unit_CaptureTurnsLeft(const UnitRecord* unit)
{
    if ((unit->status & kStatusHpMask) == 0)
        return kCaptureDone;
    int32_t stored = unit->status >> kStatusCaptureShift;
    int32_t points = Unit_CapturePoints(unit);
    // Without this case the loop below would never end for 0 points.
    if (points <= 0)
        return stored >= kCaptureDone ? 0 : kCaptureDone;
    int32_t turns = 0;
    // Counts whole turns: 10 stored and 4 points per turn pass 14 and 18 and reach 22, which gives
    // 3. A capture already at 20 gives 0.
    while (stored + turns * points < kCaptureDone)
        ++turns;
    return turns;
}

int FindAttackTile(int32_t tx, int32_t ty, int16_t* out)
{
    BattleState& s = state();
    static constexpr int32_t kSteps[4][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };
    out[0] = kNoTile;
    const UnitRecord& me = *s.acting_unit;
    // The first usable neighbour wins, in the order smaller y, smaller x, larger x, larger y;
    // range values are not compared.
    for (const auto& step : kSteps) {
        int32_t x = tx + step[0];
        int32_t y = ty + step[1];
        uint32_t cell = 0;
        if (!cell_index(s, x, y, &cell))
            continue;
        int8_t v = range_at(x, y);
        uint32_t slot = s.map_grid_ptr->visible_units[cell];
        if (v < 0 || v > kWholeMapMoves || (slot != 0 && (x != me.x || y != me.y)))
            continue;
        out[0] = static_cast<int16_t>(x);
        out[1] = static_cast<int16_t>(y);
        return 1;
    }
    return 0;
}

// The low byte of the request is the target's slot; the second argument plays no part, so the
// score does not depend on where the unit attacks from.
int AiAttack_Score(uint32_t request, const int16_t*)
{
    BattleState& s = state();
    const UnitRecord& target = s.units_ptr[request & 0xFFu];
    return Co_GetSlotChartDamage(s.current_player, 0, 0, s.acting_unit->type, target.type, 0, 0);
}

int AiUnit_TeammateOutdamages(uint32_t)
{
    return 0;
}

void RangeMap_FillMovesOverTurns(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    BattleState& s = state();
    RangeMap_FillMoves(x, y, type, budget, 0);
    int32_t movement = std::max<int32_t>(1, UnitType_GetMovement(type));
    const MapHeader& header = *s.map_header_ptr;
    uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    for (int32_t cy = 0; cy < header.height; ++cy) {
        for (int32_t cx = 0; cx < header.width; ++cx) {
            int8_t v = range_at(cx, cy);
            uint32_t cell = s.map_grid_ptr->row_starts[cy] + static_cast<uint32_t>(cx);
            // Rounds up to whole turns: with a movement of 6, value 6 is turn 1 and value 7 is (7
            // + 5) / 6 = 2. Value 0 would give 0 and is raised to 1; 255 marks an unreached cell.
            marks[cell] = v < 0 ? 255 : static_cast<uint8_t>(std::max(1, (v + movement - 1) / movement));
        }
    }
}

int AiUnit_CanReachCaptureSite(const UnitRecord* unit)
{
    BattleState& s = state();
    // Overwrites the shared range map, so a caller that still needs an earlier fill must redo it.
    // The whole-map budget makes the answer cover sites many turns away, and sites with a unit on
    // them count too.
    RangeMap_FillMoves(unit->x, unit->y, unit->type, kWholeMapMoves, 0);
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t cy = 0; cy < header.height; ++cy)
        for (int32_t cx = 0; cx < header.width; ++cx)
            if (range_at(cx, cy) >= 0 && Map_IsSiloOrCapturableTile(cx, cy) == 1)
                return 1;
    return 0;
}

namespace {

constexpr int16_t kNoCell = 9999;
constexpr uint32_t kBoardingFoot = 1;

bool enters(uint32_t type, uint32_t kind)
{
    return UnitType_CanEnterTerrain(type, kind) == 1;
}

} // namespace

int func_020a507c(int32_t x, int32_t y, int32_t steps)
{
    BattleState& s = state();
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t cy = 0; cy < header.height; ++cy)
        for (int32_t cx = 0; cx < header.width; ++cx)
            if (Map_GetDistance(x, y, cx, cy) <= steps && Map_IsSiloOrCapturableTile(cx, cy) == 1
                && s.map_grid_ptr->visible_units[s.map_grid_ptr->row_starts[cy] + static_cast<uint32_t>(cx)] == 0)
                return 1;
    return 0;
}

int func_020a50d4(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    BattleState& s = state();
    uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        uint32_t owner = slot_owner(slot);
        if (unit.type == 0 || owner > kPlayerCount || (unit.flags & kFlagCarried) != 0
            || s.players_ptr[owner].team == team)
            continue;
        // The extra cell covers a strike on a neighbour: a budget of 5 takes in enemies up to 6
        // away. A base damage of 1 is not enough to count.
        if (Map_GetDistance(x, y, unit.x, unit.y) <= budget + 1 && UnitType_BestBaseDamage(type, unit.type) > 1)
            return 1;
    }
    return 0;
}

// Looks at terrain only; whether the cell is free or reachable is for the caller to test, as
// AiUnit_FindStandTileNextTo does. Where kBoardingFoot is tested, the access of type 1 stands for
// all passengers.
int Ai_IsTransportStopTile(uint32_t type, int32_t x, int32_t y)
{
    BattleState& s = state();
    uint32_t cell = 0;
    if (!cell_index(s, x, y, &cell))
        return 0;
    uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell]);
    switch (type) {
    case 7:
    case 20: return enters(kBoardingFoot, kind) ? 1 : 0;
    case 18:
    case 23: return enters(kBoardingFoot, kind) && enters(type, kind) ? 1 : 0;
    case 22:
    case 25: return enters(type, kind) ? 1 : 0;
    default: return 0;
    }
}

// The acting unit's own cell counts as free, so staying put is allowed. Terrain and reach are not
// tested here.
int Ai_CanEndMoveAt(int32_t x, int32_t y)
{
    BattleState& s = state();
    uint32_t cell = 0;
    if (!cell_index(s, x, y, &cell))
        return 0;
    uint32_t slot = s.map_grid_ptr->visible_units[cell];
    return slot == 0 || slot == s.acting_slot ? 1 : 0;
}

int Ai_IsTileNeededByAlly(int32_t, int32_t)
{
    return 0;
}

// Needs the range map filled for the acting unit. The first neighbour in kSteps order that suits
// the type, is reached and is free wins, whatever its range value; on failure out[0] is 9999.
int AiUnit_FindStandTileNextTo(int32_t tx, int32_t ty, int16_t* out)
{
    BattleState& s = state();
    static constexpr int32_t kSteps[4][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };
    out[0] = kNoCell;
    const UnitRecord& me = *s.acting_unit;
    for (const auto& step : kSteps) {
        int32_t x = tx + step[0];
        int32_t y = ty + step[1];
        uint32_t cell = 0;
        if (!cell_index(s, x, y, &cell) || Ai_IsTransportStopTile(me.type, x, y) != 1)
            continue;
        int8_t v = range_at(x, y);
        uint32_t slot = s.map_grid_ptr->visible_units[cell];
        if (v < 0 || v > kWholeMapMoves || (slot != 0 && slot != s.acting_slot))
            continue;
        out[0] = static_cast<int16_t>(x);
        out[1] = static_cast<int16_t>(y);
        return 1;
    }
    return 0;
}

int Ai_IsCaptureSiteTaken(int32_t x, int32_t y)
{
    BattleState& s = state();
    uint32_t cell = 0;
    if (!cell_index(s, x, y, &cell))
        return 0;
    uint32_t slot = s.map_grid_ptr->visible_units[cell];
    return slot != 0 && Unit_IsCurrentPlayers(slot) == 1 && (s.units_ptr[slot].status >> kStatusCaptureShift) != 0 ? 1
                                                                                                                   : 0;
}

// The tests run in a fixed order: smaller y, larger x, larger y, smaller x. Off the straight lines
// the first match wins: from (3, 3), the cell (5, 1) gives 1, (5, 5) gives 2 and (1, 5) gives 3.
int Tile_GetDirection(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (y1 < y0)
        return 1;
    if (x1 > x0)
        return 2;
    if (y1 > y0)
        return 3;
    if (x1 < x0)
        return 4;
    return 0;
}

// Kind outranks distance: within r, a base at the edge with weight 4 beats an airport next door
// with weight 2. At equal weight the later cell in row order wins.
int Ai_FindCaptureSiteNear(int32_t x, int32_t y, int32_t r, int16_t* out)
{
    BattleState& s = state();
    const MapHeader& header = *s.map_header_ptr;
    // Starts below 0 so that kinds with weight 0 can still be chosen.
    int32_t best = -1;
    for (int32_t cy = std::max(0, y - r); cy <= std::min(header.height - 1, y + r); ++cy) {
        for (int32_t cx = std::max(0, x - r); cx <= std::min(header.width - 1, x + r); ++cx) {
            if (Map_GetDistance(x, y, cx, cy) > r || Map_IsSiloOrCapturableTile(cx, cy) != 1)
                continue;
            uint32_t cell = s.map_grid_ptr->row_starts[cy] + static_cast<uint32_t>(cx);
            uint8_t index = s.map_grid_ptr->site_index[cell];
            if (index < kSiteListSize && s.sites_ptr[index].claims != 0 && Ai_IsCaptureSiteTaken(cx, cy) == 1)
                continue;
            int32_t weight = 0;
            switch (attribute_kind(s.map_grid_ptr->terrain[cell])) {
            case kKindHq: weight = 5; break;
            case kKindBase: weight = 4; break;
            case kKindSilo: weight = 3; break;
            case kKindAirport: weight = 2; break;
            case kKindPort:
            case kKindTower: weight = 1; break;
            default: break;
            }
            if (weight >= best) {
                best = weight;
                out[0] = static_cast<int16_t>(cx);
                out[1] = static_cast<int16_t>(cy);
            }
        }
    }
    return best >= 0 ? 1 : 0;
}

int Ai_HasOwnBaseWithin(int32_t x, int32_t y, int32_t r)
{
    BattleState& s = state();
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t cy = 0; cy < header.height; ++cy) {
        for (int32_t cx = 0; cx < header.width; ++cx) {
            uint32_t attribute = s.map_grid_ptr->terrain[s.map_grid_ptr->row_starts[cy] + static_cast<uint32_t>(cx)];
            if (Map_GetDistance(x, y, cx, cy) <= r && attribute_kind(attribute) == kKindBase
                && attribute_owner(attribute) == s.current_player)
                return 1;
        }
    }
    return 0;
}

namespace {

constexpr int32_t kUnloadUnlimited = 82;
constexpr int32_t kHqPropertyScore = 30;
constexpr uint8_t kGroundKinds = 0x07;

// Reads the range map as the caller filled it, and ring marks count as in range. Carried units are
// passed on too, so a visitor must filter them itself if they should not count.
template <class Visit> void for_each_ranged_unit(Visit visit)
{
    BattleState& s = state();
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        if (Player_IsInGame(p) != 1)
            continue;
        uint32_t first = (p - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& unit = s.units_ptr[slot];
            uint32_t cell = 0;
            if (unit.type == 0 || !cell_index(s, unit.x, unit.y, &cell) || range_at(unit.x, unit.y) == -1)
                continue;
            visit(unit, s.players_ptr[p].team == s.players_ptr[s.current_player].team);
        }
    }
}

bool ground(uint32_t type)
{
    return type < kUnitTypeCount && (Ov000_gUnitStats[type].kind_flags & kGroundKinds) != 0;
}

int score_properties(bool unclaimedOnly)
{
    BattleState& s = state();
    const MapHeader& header = *s.map_header_ptr;
    int score = 0;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            if (range_at(x, y) < 0)
                continue;
            uint32_t cell = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            uint32_t attribute = s.map_grid_ptr->terrain[cell];
            if (Terrain_IsProperty(attribute) == 0 || Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 1)
                continue;
            // The HQ is scored before the claim test, so a claimed HQ still counts. An HQ and
            // three other properties, one of them claimed, score 33, or 32 when only unclaimed
            // ones count.
            if (attribute_kind(attribute) == kKindHq) {
                score += kHqPropertyScore;
                continue;
            }
            uint8_t index = s.map_grid_ptr->site_index[cell];
            if (unclaimedOnly && index < kSiteListSize && s.sites_ptr[index].claims != 0)
                continue;
            score += 1;
        }
    }
    return score;
}

} // namespace

int32_t AiUnit_GetUnloadMovement(const UnitRecord* unit)
{
    return unit == nullptr || unit->type == 0 ? kWholeMapMoves : kUnloadUnlimited;
}

int Ai_ScoreReachableEnemyProperties()
{
    return score_properties(false);
}

int Ai_ScoreReachableUnclaimedEnemyProperties()
{
    return score_properties(true);
}

int Ai_CountTeamFootUnitsInRange()
{
    int count = 0;
    for_each_ranged_unit([&](const UnitRecord& unit, bool team) {
        count += team && unit.type <= kTypeHeavyFoot && (unit.flags & kFlagCarried) == 0 ? 1 : 0;
    });
    return count;
}

int Ai_CountTeamArmedGroundUnitsInRange()
{
    int count = 0;
    for_each_ranged_unit([&](const UnitRecord& unit, bool team) {
        count += team && unit.type > kTypeHeavyFoot && (unit.flags & kFlagCarried) == 0 && ground(unit.type)
                && Ov000_gUnitStats[unit.type].attack_kind != 0
            ? 1
            : 0;
    });
    return count;
}

int Ai_CountEnemyGroundUnitsInRange()
{
    int count = 0;
    for_each_ranged_unit([&](const UnitRecord& unit, bool team) {
        count += !team && (unit.flags & kFlagCarried) == 0 && ground(unit.type) ? 1 : 0;
    });
    return count;
}

int Ai_TeamFootOrEnemyVehicleInRange()
{
    int found = 0;
    for_each_ranged_unit([&](const UnitRecord& unit, bool team) {
        // Carried units count here, unlike in the three counts above. The visit cannot stop early,
        // so a further match just sets the flag again.
        if (ground(unit.type) && ((team && unit.type <= kTypeHeavyFoot) || (!team && unit.type >= 3)))
            found = 1;
    });
    return found;
}

int AiTile_IsFreeForUnitType(int32_t x, int32_t y, uint32_t type)
{
    BattleState& s = state();
    uint32_t cell = 0;
    // Any unit blocks the cell, the acting one included, unlike in Ai_CanEndMoveAt.
    if (!cell_index(s, x, y, &cell) || s.map_grid_ptr->visible_units[cell] != 0)
        return 0;
    return UnitType_CanEnterTerrain(type, attribute_kind(s.map_grid_ptr->terrain[cell]));
}
