/*
 * Rates and picks cells for the acting computer unit: where to stand for an attack or beside a
 * target, whether a move may end on a cell, whether an ally needs that cell more, and which enemy
 * HQ is cheapest to reach. Both neighbour searches run through one chooser, which ranks the four
 * orthogonal cells by the attack-from score. Costs come from the shared range map and danger from
 * the threat layers, so both must be filled for the acting unit before scoring. The end-of-move
 * test reads neither, only the battle state and the turn flags. Nothing here changes the battle
 * state; results go out through return values and the caller's coordinate pair.
 */
#include "game/ai/cpu_tiles.h"

#include "game/ai/cpu_data.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/attack.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstdlib>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// Threat parts of the attack-from score.
constexpr int32_t kLowThreatSum = 20;
// The threat sum is subtracted from this, so a safer cell earns more: a sum of 0 gives 768 units,
// a sum of 255 gives 513.
constexpr int32_t kThreatScale = 768;
constexpr int32_t kMovesScored = 16;
// Distances of the end-of-move test.
constexpr int32_t kBaseNearLander = 6;
constexpr int32_t kBaseNearBlackBoat = 3;
constexpr int32_t kFootGuardDistance = 3;
constexpr int32_t kPurchaseHp = 10;
// The order that may end anywhere.
constexpr uint8_t kOrderAnywhere = 7;
// The ally search around a blocking cell.
constexpr int32_t kAllyRadius = 4;
// The HQ coordinates of the PlayerRecord.
constexpr uint8_t kHqCoordMask = 0x7F;
// Larger than any signed byte the range map lookup can yield, so it doubles as the "nothing found"
// mark.
constexpr int32_t kNoHqReach = 0x7fff;

int32_t range_value(int32_t x, int32_t y)
{
    // The cast makes a stored byte of 0xFF read as -1; callers treat every negative value as
    // unreachable. The largest cost that can come back is 127.
    return static_cast<int8_t>(RangeMap_Get(x, y));
}

// Returns 1 with the best-scoring neighbour in `out`, or 0 with only `out[0]` set to kAiNoTile, so
// `out[1]` means nothing on failure. `accept` is asked only about cells on the map and filters
// before scoring.
template <class Accept> int choose_neighbour(int32_t tx, int32_t ty, int16_t out[2], Accept&& accept)
{
    out[0] = kAiNoTile;
    // Starting at 0 shuts out the -1 that marks an unusable cell.
    int32_t best = 0;
    const bool even_frame = (rules_hooks().MainLoop_GetFrameCount() & 1u) == 0;
    uint32_t index = 0;
    for (const auto& d : kNeighboursUpLeftRightDown) {
        const int32_t x = tx + d[0];
        const int32_t y = ty + d[1];
        if (!cell_index(battle(), x, y, &index) || !accept(x, y))
            continue;
        const int32_t score = AiTile_ScoreAttackFrom(x, y);
        // The frame counter's parity breaks ties. With two neighbours at 500, the later one wins
        // on an even frame and the earlier one stays on an odd frame. The parity is read once
        // before the loop, so one search applies a single rule throughout.
        if (score > best || (score == best && even_frame)) {
            best = score;
            out[0] = static_cast<int16_t>(x);
            out[1] = static_cast<int16_t>(y);
        }
    }
    return out[0] != kAiNoTile ? 1 : 0;
}

// A base of the current player at distance 1..r from (x, y).
bool own_base_near(int32_t x, int32_t y, int32_t r)
{
    const BattleState& s = battle();
    return any_cell_within(x, y, 1, r, [&](int32_t, int32_t, uint32_t index) {
        const uint32_t attribute = s.map_grid_ptr->terrain[index];
        return attribute_kind(attribute) == kKindBase && attribute_owner(attribute) == s.current_player;
    });
}

// A ready unit of the current player's team at distance 1..r from (x, y) that passes the type test.
template <class TypeTest> bool ready_teammate_near(int32_t x, int32_t y, int32_t r, TypeTest&& type_test)
{
    // The search starts at distance 1, so a unit on (x, y) itself is not counted. Teammates of
    // other players count too, as teams are compared, not owners.
    const BattleState& s = battle();
    const uint32_t team = team_of(s.current_player);
    return any_cell_within(x, y, 1, r, [&](int32_t, int32_t, uint32_t index) {
        const uint32_t slot = s.map_grid_ptr->visible_units[index];
        if (slot == 0 || team_of(slot_owner(slot)) != team)
            return false;
        const UnitRecord& unit = s.units_ptr[slot];
        return (unit.flags & kFlagActed) == 0 && type_test(unit.type);
    });
}

} // namespace

// Returns -1 for a cell that is off the map, occupied, unreachable or dearer than the movement
// usable this turn; otherwise a sum of weighted parts. Callers must therefore test the sign before
// comparing scores.
int32_t AiTile_ScoreAttackFrom(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index) || s.map_grid_ptr->visible_units[index] != 0)
        return -1;
    const int32_t v = range_value(x, y);
    if (v < 0 || v > cpu_turn_state.gAiTurnState[kAiUsableMovement])
        return -1;
    const UnitRecord& acting = *s.acting_unit;
    const int32_t t = threat_sum(index);
    const uint32_t attribute = s.map_grid_ptr->terrain[index];
    const uint32_t kind = attribute_kind(attribute);
    const bool factory = cpu_data_state.gTerrainFactoryKind[kind] != 0;
    // Cheaper cells earn a little more: cost 0 gives 15, cost 15 gives 0, and dearer cells also
    // give 0 instead of going negative.
    int32_t score = v < kMovesScored ? 15 - v : 0;
    // A factory of the own team earns no defence part at all, while other cells get one unit on
    // top of their stars. A star value of 30 gives 30 / 10 + 1 = 4 units.
    if (!(factory && Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 1))
        score += (HwDiv32(Unit_GetTerrainStars(s.current_player, acting.type, kind), 10) + 1) * kAiTileDefenceUnit;
    if (TerrainFirepower(s.current_player, acting.type, x, y) != 0 && stats_of(acting.type).attack_kind != 0)
        score += kAiTileFirepower;
    score += (kThreatScale - t) * kAiTileThreatUnit;
    // Factories are left out even when they could repair the unit, so the bonus does not draw
    // units onto production cells.
    if (!factory && Unit_CanRepairAt(&acting, x, y) == 1)
        score += kAiTileRepairs;
    if (Unit_IsInvaderOnFlaggedTile(&acting, x, y) == 1)
        score += kAiTileFlagged;
    if (t < kLowThreatSum)
        score += kAiTileLowThreat;
    return score;
}

int FindAttackTile(int32_t tx, int32_t ty, int16_t out[2])
{
    return choose_neighbour(tx, ty, out, [](int32_t, int32_t) { return true; });
}

// Same choice as the attack search, but limited to neighbours where the acting unit's type may
// stop as a transport.
int AiUnit_FindStandTileNextTo(int32_t tx, int32_t ty, int16_t out[2])
{
    const uint32_t type = battle().acting_unit->type;
    return choose_neighbour(
        tx, ty, out, [type](int32_t x, int32_t y) { return Ai_IsTransportStopTile(type, x, y) == 1; });
}

// `tile` is both input and output: it holds the target on entry and the firing cell on success.
// For a unit that is not indirect it returns 1 and leaves the target in place. On 0 the pair is
// unchanged.
int AiUnit_FindFiringTile(int16_t tile[2])
{
    const BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    if (UnitType_GetAttackKind(acting.type) != kAttackIndirect)
        return 1;
    const int32_t range = GetUnitBaseMaxRange(s.current_player, acting.type);
    const int32_t tx = tile[0];
    const int32_t ty = tile[1];
    const MapHeader& header = *s.map_header_ptr;
    const int32_t x0 = std::max(0, tx - range);
    const int32_t x1 = std::min<int32_t>(header.width - 1, tx + range);
    const int32_t y0 = std::max(0, ty - range);
    const int32_t y1 = std::min<int32_t>(header.height - 1, ty + range);
    // Empty after clamping only when the target lies off the map by more than the range.
    if (x0 > x1 || y0 > y1)
        return 0;
    // For indirect units the attack kind field is also their minimum range.
    const int32_t min_range = stats_of(acting.type).attack_kind;
    bool found = false;
    int32_t best_x = 0;
    int32_t best_y = 0;
    // One more than the range, so the first bound is the range itself; after a hit, the bound
    // shrinks to the nearest distance found. With ranges 2 to 3, a cell at distance 3 is replaced
    // by a later one at 2, even at a higher cost, and further cells at 3 are skipped.
    int32_t best_d = range + 1;
    int32_t best_v = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t d = std::abs(x - tx) + std::abs(y - ty);
            if (d < min_range || d > std::min(range, best_d))
                continue;
            const int32_t v = range_value(x, y);
            if (v < 0 || v > kAiSearchMaxBudget)
                continue;
            // Quirk: among equally near cells a later one with the same cost wins.
            if (!found || d != best_d || v <= best_v) {
                found = true;
                best_x = x;
                best_y = y;
                best_d = d;
                best_v = v;
            }
        }
    }
    if (!found)
        return 0;
    tile[0] = static_cast<int16_t>(best_x);
    tile[1] = static_cast<int16_t>(best_y);
    return 1;
}

// Decides by exclusion, so the order of the tests matters: the free order comes first, even before
// the map bounds check, then occupied cells, plain terrain, team properties and finally properties
// the team does not own.
int Ai_CanEndMoveAt(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    if ((acting.computer_order & kAiOrderMask) == kOrderAnywhere)
        return 1;
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index))
        return 0;
    if (s.map_grid_ptr->visible_units[index] != 0)
        return 0;
    const uint32_t attribute = s.map_grid_ptr->terrain[index];
    const uint32_t kind = attribute_kind(attribute);
    if (cpu_data_state.gTerrainIsProperty[kind] == 0)
        return 1;
    if (Unit_IsTileOwnedByTeam(s.current_first_slot, attribute) == 1) {
        if (cpu_data_state.gTerrainFactoryKind[kind] == 0)
            return 1;
        // A unit on a service errand may stop on a factory that supplies its kind. This must
        // precede the port and ship tests below, which would otherwise refuse it.
        if (cpu_data_state.gUnitSupplyKind[acting.type] == cpu_data_state.gTerrainSupplyKind[kind]
            && (cpu_turn_state.gAiTurnState[kAiTurnFlags] & kAiTurnServiceErrand) != 0)
            return 1;
        // Keeps the player's own port free while a full 10 HP Battleship is affordable: at a value
        // of 2000 per HP, from 20000 funds up. Since other types are refused below anyway, this
        // only changes the answer for Landers and Black Boats.
        if (kind == kKindPort && attribute_owner(attribute) == s.current_player
            && s.players_ptr[s.current_player].funds
                >= static_cast<uint32_t>(kPurchaseHp * Unit_GetValuePerHp(s.current_player, kTypeBattleship)))
            return 0;
        if (acting.type == kTypeLander)
            return own_base_near(x, y, kBaseNearLander) ? 1 : 0;
        if (acting.type == kTypeBlackBoat)
            return own_base_near(x, y, kBaseNearBlackBoat) ? 1 : 0;
        return 0;
    }
    // From here the property is not the team's. Foot units may always stop on it; others must
    // leave it while a ready foot unit of the team is within 3 cells.
    if (acting.type == kTypeFoot || acting.type == kTypeHeavyFoot)
        return 1;
    if (ready_teammate_near(
            x, y, kFootGuardDistance, [](uint32_t type) { return type == kTypeFoot || type == kTypeHeavyFoot; }))
        return 0;
    if (kind == kKindPort) {
        // The search radius is a Lander's movement for the current player, used for Black Boats as
        // well.
        const int32_t moves = GetUnitMovement(s.current_player, kTypeLander);
        if (ready_teammate_near(
                x, y, moves, [](uint32_t type) { return type == kTypeBlackBoat || type == kTypeLander; }))
            return 0;
    }
    return 1;
}

// Returns 1 when stopping on (x, y) would get in the way of a friend: either a teammate on an
// adjacent port or shoal waiting for sea transport, or an own direct-fire unit that needs the last
// open cell beside an enemy. The range map must hold the acting unit's costs.
int Ai_IsTileNeededByAlly(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    const MapGrid& grid = *s.map_grid_ptr;
    const uint32_t team = team_of(s.current_player);
    const UnitRecord& acting = *s.acting_unit;
    if ((cpu_turn_state.gAiTurnState[kAiDomainLow] & kOwnNaval) != 0) {
        for (const auto& d : kNeighboursUpDownLeftRight) {
            uint32_t index = 0;
            if (!cell_index(s, x + d[0], y + d[1], &index))
                continue;
            const uint32_t kind = attribute_kind(grid.terrain[index]);
            const uint32_t slot = grid.visible_units[index];
            if ((kind != kKindPort && kind != kKindShoal) || slot == 0 || team_of(slot_owner(slot)) != team)
                continue;
            // A seeker whose target is marked as far does not reserve the cell.
            const uint16_t word = s.units_ptr[slot].computer_target;
            if ((word & kAiSeekingSeaTransport) != 0 && (word & kAiFarTarget) == 0)
                return 1;
        }
    }
    const uint8_t acting_flags = stats_of(acting.type).kind_flags;
    for (const auto& d : kNeighboursUpDownLeftRight) {
        const int32_t nx = x + d[0];
        const int32_t ny = y + d[1];
        uint32_t index = 0;
        if (!cell_index(s, nx, ny, &index))
            continue;
        const uint32_t slot = grid.visible_units[index];
        const bool object_cell = (cpu_turn_state.gAiTurnState[kAiTurnFlags] & kAiTurnTerrainTargets) == 0
            && (s.tile_hp[index] & kTileHpMask) != 0;
        if (slot == 0 && !object_cell)
            continue;
        // An empty cell with tile HP counts as holding a unit of player 1.
        const uint32_t owner = slot != 0 ? slot_owner(slot) : 1;
        if (team_of(owner) == team)
            continue;
        // Counts the cells beside the enemy that are empty and reachable for the acting unit. With
        // exactly one left, taking it would close off the approach; with two or more, an ally
        // still has another.
        int32_t open = 0;
        for (const auto& e : kNeighboursUpDownLeftRight) {
            uint32_t around = 0;
            if (cell_index(s, nx + e[0], ny + e[1], &around) && range_value(nx + e[0], ny + e[1]) >= 0
                && grid.visible_units[around] == 0)
                ++open;
        }
        if (open != 1)
            continue;
        const bool ally_needs_it = any_cell_within(x, y, 1, kAllyRadius, [&](int32_t cx, int32_t cy, uint32_t at) {
            const uint32_t ally_slot = grid.visible_units[at];
            if (ally_slot == 0 || slot_owner(ally_slot) != s.current_player)
                return false;
            const UnitRecord& ally = s.units_ptr[ally_slot];
            if ((cx == acting.x && cy == acting.y) || (ally.flags & kFlagActed) != 0
                || UnitType_GetAttackKind(ally.type) != kAttackDirect)
                return false;
            // Allies carrying the waited mark, a bit kept in the fuel field, are ignored unless
            // the acting unit already stands on (x, y).
            if (!((acting.x == x && acting.y == y) || (ally.fuel & kAiWaitedMark) == 0))
                return false;
            const uint8_t ally_flags = stats_of(ally.type).kind_flags;
            // Foot types are excluded by their low type numbers, and the ally must share the
            // ground or sea domain with the acting unit, so a tank does not yield to a ship.
            return ally.type > kTypeHeavyFoot
                && (((acting_flags & kDomainGround) != 0 && (ally_flags & kDomainGround) != 0)
                    || ((acting_flags & kDomainSea) != 0 && (ally_flags & kDomainSea) != 0));
        });
        if (ally_needs_it)
            return 1;
    }
    return 0;
}

// Nearest means the lowest range map cost, not distance. An HQ the map does not reach is skipped,
// and when none is left it returns 0 with `out` untouched.
int Ai_FindNearestEnemyHqTile(int16_t out[2])
{
    const BattleState& s = battle();
    const uint32_t team = team_of(s.current_player);
    int32_t best = kNoHqReach;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) == 0 || team_of(player) == team || Player_HasHq(player) == 0)
            continue;
        const int32_t hx = s.players_ptr[player].hq_x & kHqCoordMask;
        const int32_t hy = s.players_ptr[player].hq_y & kHqCoordMask;
        const int32_t v = range_value(hx, hy);
        // `<=` lets the higher player number win a tie: with players 2 and 3 both at cost 12, the
        // HQ of player 3 is returned.
        if (v >= 0 && v <= best) {
            out[0] = static_cast<int16_t>(hx);
            out[1] = static_cast<int16_t>(hy);
            best = v;
        }
    }
    return best != kNoHqReach ? 1 : 0;
}
