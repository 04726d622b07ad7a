/*
 * Chooses where a bomb explodes, which enemy it flies toward instead, and which neighbouring cell
 * a Zadide steps to. Bomb scores build up from one unit, through the sum around a cell, to the
 * best cell of the map. The move routines take the acting unit from battle() and share the grid's
 * range_marks as their working buffer, so one fill must be read to the end before the next
 * replaces it. A decision leaves as a call to AiUnit_PerformAction or AiUnit_MoveTowardTile; a
 * routine that finds nothing returns without giving an order.
 */
#include "game/ai/cpu_co_routines.h"

#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/attack.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstdlib>

using namespace ai_cpu;
using namespace rules;

namespace {

// Blast reach, the HP counted at most, the HP at or below which a unit is left out.
constexpr int32_t kBlastRadius = 3;
constexpr uint32_t kBlastHpCap = 51;
constexpr uint32_t kBlastHpFloor = 10;
// The bomb's fuel at or below which any gain will do, and the map whose threshold is always 1.
constexpr uint32_t kBombLowFuel = 9;
constexpr uint16_t kMapAnyBlast = 226;
// The striking rings of the move step.
constexpr uint32_t kStrikeRings[3] = { 110, 111, 112 };
constexpr uint32_t kWorthyTargetHp = 60;
constexpr int32_t kFar = 0x7FFF;
constexpr int32_t kNoCost = 255;

// Goes from slot to owner to team and compares with the current player's team, so an ally's unit
// does not count as an enemy. Callers rule out slot 0, the empty cell, first.
bool other_team(uint32_t slot)
{
    return team_of(slot_owner(slot)) != team_of(battle().current_player);
}

// The corner tie-break of the Zadide by the unit random byte: 1 when the new cell is taken.
bool corner_takes(int32_t x, int32_t y, int32_t kx, int32_t ky)
{
    // The byte falls into four bands that prefer the smallest y, the largest x, the smallest x or
    // the largest y, with the other coordinate settling equal values. With 30, a kept (4, 2) gives
    // way to (5, 7) because 5 > 4, while (3, 0) does not replace it.
    const uint8_t r = cpu_turn_state.gAiTurnState[kAiUnitRandom];
    if (r < 25)
        return y < ky || (y == ky && x <= kx);
    if (r < 50)
        return x > kx || (x == kx && y <= ky);
    if (r < 75)
        return x < kx || (x == kx && y >= ky);
    return y > ky || (y == ky && x >= kx);
}

} // namespace

int32_t AiBlackBomb_ScoreUnit(const UnitRecord* unit)
{
    const BattleState& s = battle();
    // HP is capped and then lowered by one: at 20 per HP, a unit with 100 HP scores 50 * 20 = 1000
    // and one with 30 HP scores 29 * 20 = 580. The cast precedes the subtraction so that 0 HP
    // gives -1 and does not wrap.
    const int32_t value = Unit_GetValuePerHp(s.current_player, unit->type)
        * (static_cast<int32_t>(std::min(unit_hp(*unit), kBlastHpCap)) - 1);
    const uint32_t slot = slot_of(s, unit);
    return team_of(slot_owner(slot)) != team_of(slot_owner(s.acting_slot)) ? value : -value;
}

int32_t AiBlackBomb_ScoreExplosionAt(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    int32_t sum = 0;
    // Walks a 7 by 7 square and keeps the diamond inside it: offset (2, 1) has distance 3 and
    // counts, (2, 2) has 4 and does not. The centre, at distance 0, is left out, and cells off the
    // map are skipped.
    for (int32_t cy = y - kBlastRadius; cy <= y + kBlastRadius; ++cy) {
        for (int32_t cx = x - kBlastRadius; cx <= x + kBlastRadius; ++cx) {
            uint32_t index = 0;
            const int32_t d = std::abs(cx - x) + std::abs(cy - y);
            if (d < 1 || d > kBlastRadius || !cell_index(s, cx, cy, &index))
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0)
                continue;
            const UnitRecord& unit = s.units_ptr[slot];
            // These exclusions apply to both sides, so an unarmed or nearly destroyed unit of the
            // bomb's own team does not lower the sum.
            if (unit.type == kTypeBlackBomb || unit.type == kTypeSpecial
                || UnitType_GetAttackKind(unit.type) == kAttackUnarmed || unit_hp(unit) <= kBlastHpFloor
                || Map_IsTileVisible(cx, cy) == 0)
                continue;
            sum += AiBlackBomb_ScoreUnit(&unit);
        }
    }
    return sum;
}

uint32_t AiBlackBomb_GetStartScore()
{
    const BattleState& s = battle();
    if (s.map_header_ptr->map_id == kMapAnyBlast)
        return 1;
    const uint32_t value = static_cast<uint32_t>(Unit_GetValuePerHp(s.current_player, kTypeBlackBomb));
    // Half of what the bomb itself is worth at its present HP: 100 HP at 25 per HP gives 2500 / 2
    // = 1250.
    return (value * unit_hp(*s.acting_unit)) >> 1;
}

void AiBlackBomb_ChooseExplosionTile()
{
    BattleState& s = battle();
    const UnitRecord& bomb = *s.acting_unit;
    int32_t threshold = unit_fuel(bomb) > kBombLowFuel ? static_cast<int32_t>(AiBlackBomb_GetStartScore()) : 1;
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillUnitMoves(&bomb);
    int32_t cx = -1, cy = -1;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            // Marks are read as signed bytes, and a negative one means the bomb cannot reach the
            // cell.
            if (static_cast<int8_t>(s.map_grid_ptr->range_marks[index]) < 0
                || s.map_grid_ptr->visible_units[index] != 0)
                continue;
            const int32_t f = AiBlackBomb_ScoreExplosionAt(x, y);
            // The threshold rises with each accepted cell. Because equality is accepted, a sum
            // equal to the starting threshold is enough, and of two cells with the same sum the
            // later one in row order wins.
            if (f >= threshold) {
                cx = x;
                cy = y;
                threshold = std::max(threshold, f);
            }
        }
    }
    if (cx >= 0)
        AiUnit_PerformAction(static_cast<int16_t>(cx), static_cast<int16_t>(cy), kAiActionExplode, 0, 0);
}

void AiBlackBomb_MoveTowardEnemy()
{
    BattleState& s = battle();
    const UnitRecord& bomb = *s.acting_unit;
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillUnitMoves(&bomb);
    // The rings must follow the fill because they extend the cells it reached. The test below
    // takes a mark of 0 or more as already within striking distance.
    for (uint32_t ring : kStrikeRings)
        RangeMap_MarkAdjacentTiles(ring);
    const int32_t floor_value = Unit_GetValuePerHp(s.current_player, kTypeBlackBomb) >> 2;
    int32_t near_any = kFar, near_target = kFar;
    int32_t ax = -1, ay = -1, tx = -1, ty = -1;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) == 0 || team_of(player) == team_of(s.current_player))
            continue;
        // Each player owns a block of slots whose first entry is passed over; for player 1 that is
        // slot 0, which stands for an empty cell.
        const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& u = s.units_ptr[slot];
            if (u.type == 0)
                continue;
            const int32_t d = Map_GetDistance(bomb.x, bomb.y, u.x, u.y);
            // Updated before the filters below, so the fallback is the nearest enemy of any kind.
            // The strict comparison keeps the first one found at equal distance.
            if (d < near_any) {
                near_any = d;
                ax = u.x;
                ay = u.y;
            }
            const bool striking = static_cast<int8_t>(RangeMap_Get(u.x, u.y)) >= 0;
            if (striking || (u.flags & kFlagCarried) != 0 || unit_hp(u) <= kWorthyTargetHp
                || Unit_GetValuePerHp(s.current_player, u.type) < floor_value)
                continue;
            if (d < near_target) {
                near_target = d;
                tx = u.x;
                ty = u.y;
            }
        }
    }
    if (tx >= 0)
        AiUnit_MoveTowardTile(tx, ty);
    else if (ax >= 0)
        AiUnit_MoveTowardTile(ax, ay);
}

void AiZadide_MoveToTarget()
{
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    const UnitRecord& self = *s.acting_unit;
    RangeMap_SetBuffer(grid.range_marks);
    RangeMap_FillMoves(self.x, self.y, kTypeSpecial, kAiSearchMaxBudget, 0);
    // A signed-byte mark is at most 127, so 255 lets the first reachable enemy win on cost alone.
    int32_t best_cost = kNoCost;
    int32_t best_value = 0;
    int32_t tx = kAiNoTile, ty = 0;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            const uint32_t index = grid.row_starts[y] + static_cast<uint32_t>(x);
            const int32_t c = static_cast<int8_t>(grid.range_marks[index]);
            const uint32_t slot = grid.visible_units[index];
            if (c < 0 || c > best_cost || slot == 0 || !other_team(slot))
                continue;
            const UnitRecord& u = s.units_ptr[slot];
            const int32_t value
                = static_cast<int32_t>(unit_hp(u)) * presentation_tables.Ov000_gUnitStats[u.type].cost_div10;
            bool take = c < best_cost;
            // Value matters only between enemies of equal cost: 80 HP * 7 = 560 beats 100 HP * 5 =
            // 500, even if the second was found first.
            if (c == best_cost)
                take = value > best_value || (value == best_value && corner_takes(x, y, tx, ty));
            if (take) {
                best_cost = c;
                best_value = value;
                tx = x;
                ty = y;
            }
        }
    }
    if (tx == kAiNoTile)
        return;
    // Refills the same buffer from the target, so the marks now measure the way back to it. If the
    // Zadide's own cell gets a negative mark, no neighbour passes the cost test and no order is
    // given.
    RangeMap_FillMoves(tx, ty, kTypeSpecial, kAiSearchMaxBudget, 0);
    int32_t best = static_cast<int8_t>(RangeMap_Get(self.x, self.y));
    int32_t sx = kAiNoTile, sy = 0;
    for (const auto& d : kNeighboursUpLeftRightDown) {
        const int32_t x = self.x + d[0];
        const int32_t y = self.y + d[1];
        uint32_t index = 0;
        if (!cell_index(s, x, y, &index))
            continue;
        const int32_t c = static_cast<int8_t>(grid.range_marks[index]);
        if (c < 0 || c > best)
            continue;
        const uint32_t slot = grid.visible_units[index];
        // An empty cell qualifies only with zero in both threat layers; an enemy's cell qualifies
        // whatever the threat, and a cell held by the unit's own team is refused.
        const bool free_and_safe = slot == 0 && grid.ai_maps[kDirectThreatLayer][index] == 0
            && grid.ai_maps[kIndirectThreatLayer][index] == 0;
        if (!free_and_safe && !(slot != 0 && other_team(slot)))
            continue;
        // Quirk: a step that gets no closer is settled by the corner rule against the empty choice (9999, 0).
        if (c < best || corner_takes(x, y, sx, sy)) {
            // At equal cost against (9999, 0), random bytes 50 to 74 accept the cell, 25 to 49
            // refuse it, 0 to 24 accept it only in row 0, and 75 up only below row 0.
            best = c;
            sx = x;
            sy = y;
        }
    }
    if (sx == kAiNoTile)
        return;
    // Cells of the unit's own team were refused above, so an occupied cell here holds an enemy to
    // consume.
    const bool occupied = grid.visible_units[grid.row_starts[sy] + static_cast<uint32_t>(sx)] != 0;
    AiUnit_PerformAction(
        static_cast<int16_t>(sx), static_cast<int16_t>(sy), occupied ? kAiActionConsume : kAiActionWait, 0, 0);
}
