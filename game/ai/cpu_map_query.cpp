/*
 * Answers yes-or-no, count and best-site questions for the computer player by scanning the map
 * grid or the current player's unit slots. Most area questions pass a small test to
 * any_cell_within and turn its result into 1 or 0. The capture-site questions also run range-map
 * fills, so they overwrite shared buffers: Ai_FindCaptureSiteNear calls Ai_IsCaptureSiteTaken,
 * which uses the marks layer as scratch space and then selects the range_marks buffer again. A
 * caller that still needs the marks layer must read it before asking.
 */
#include "game/ai/cpu_map_query.h"

#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// An Infantry's reach from a site in one turn, and the mech's distance that still counts as taking it.
constexpr int32_t kCaptureReach = 3;
constexpr int32_t kMechTakingDistance = 3;
// The reach of the capture-site search.
constexpr int32_t kFullReach = 110;
// The target cell of the target word, 63 = none.
constexpr uint16_t kTargetCoordMask = 63;
constexpr uint32_t kTargetYShift = 6;
// Capture-site weights by terrain kind.
constexpr int32_t kWeightHq = 5;
constexpr int32_t kWeightBase = 4;
constexpr int32_t kWeightSilo = 3;
constexpr int32_t kWeightAirport = 2;
constexpr int32_t kWeightPortOrTower = 1;

// The current player's occupied slots, in order.
template <class Fn> void for_own_units(Fn&& fn)
{
    BattleState& s = battle();
    if (!is_player(s.current_player))
        return;
    // Player numbers start at 1 and each player owns a block of kUnitSlotsPerPlayer slots. The
    // first entry of a block is skipped, so player 1 starts at slot 1 and slot 0 stays free to
    // mean no unit.
    const uint32_t first = (s.current_player - 1u) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
        if (s.units_ptr[slot].type != 0)
            fn(s.units_ptr[slot]);
}

int32_t site_weight(uint32_t kind)
{
    switch (kind) {
    case kKindHq: return kWeightHq;
    case kKindBase: return kWeightBase;
    case kKindSilo: return kWeightSilo;
    case kKindAirport: return kWeightAirport;
    case kKindPort:
    case kKindTower: return kWeightPortOrTower;
    default: return 0;
    }
}

bool targets_cell(const UnitRecord& unit, int32_t x, int32_t y)
{
    // The low six bits hold x and the next six hold y: the cell (5, 3) is stored as 5 + 3 * 64 =
    // 197. The bits above these are ignored here.
    return (unit.computer_target & kTargetCoordMask) == x
        && ((unit.computer_target >> kTargetYShift) & kTargetCoordMask) == y;
}

} // namespace

uint32_t Tile_GetDirection(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Both horizontal tests come before the vertical ones, so from (2, 2) to (3, 9) the answer is
    // kAiDirRight although the vertical difference is larger.
    if (x0 > x1)
        return kAiDirLeft;
    if (x0 < x1)
        return kAiDirRight;
    if (y0 < y1)
        return kAiDirDown;
    if (y0 > y1)
        return kAiDirUp;
    return kAiDirSame;
}

int Ai_IsCaptureSiteTaken(int32_t x, int32_t y)
{
    BattleState& s = battle();
    uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    // The fill writes to whichever buffer is selected, so the marks layer is selected first to
    // leave range_marks untouched. The closing RangeMap_SetBuffer must run on every path, or later
    // range queries would read this scratch fill.
    RangeMap_SetBuffer(marks);
    RangeMap_FillMoves(x, y, kTypeFoot, kCaptureReach, 1);
    int answer = 0;
    uint32_t site = 0;
    // A capture already under way on the site itself settles the question, and the search of the
    // surrounding cells is then skipped.
    if (cell_index(s, x, y, &site)) {
        const uint32_t slot = s.map_grid_ptr->visible_units[site];
        if (slot != 0 && slot_owner(slot) == s.current_player && (s.units_ptr[slot].status & kStatusCaptureMask) != 0)
            answer = 1;
    }
    if (answer == 0) {
        any_cell_within(x, y, 0, kCaptureReach, [&](int32_t cx, int32_t cy, uint32_t index) {
            // The visited box is wider than the real reach. A negative mark means that the fill
            // did not get there, for example because of terrain, so a unit on that cell does not
            // count.
            if (static_cast<int8_t>(marks[index]) < 0)
                return false;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0)
                return false;
            const UnitRecord& unit = s.units_ptr[slot];
            if (!targets_cell(unit, x, y))
                return false;
            // A foot unit counts anywhere inside the filled reach. For the heavy foot type the
            // comparison is strict: distance 2 counts, distance 3 does not.
            if (unit.type == kTypeFoot
                || (unit.type == kTypeHeavyFoot && Map_GetDistance(cx, cy, x, y) < kMechTakingDistance))
                answer = 1;
            return answer == 1;
        });
    }
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    return answer;
}

int Ai_FindCaptureSiteNear(int32_t x, int32_t y, int32_t r, int16_t out[2])
{
    BattleState& s = battle();
    int32_t best = -1;
    any_cell_within(x, y, 0, r, [&](int32_t cx, int32_t cy, uint32_t index) {
        if (Map_IsSiloOrCapturableTile(cx, cy) == 0)
            return false;
        const uint8_t site = s.map_grid_ptr->site_index[index];
        // The size test keeps a cell without a list entry from indexing past sites_ptr. The claims
        // test comes before Ai_IsCaptureSiteTaken because that call runs a range fill, which an
        // unclaimed site does not need.
        if (site < kSiteListSize && s.sites_ptr[site].claims != 0 && Ai_IsCaptureSiteTaken(cx, cy) == 1)
            return false;
        const int32_t weight = site_weight(attribute_kind(s.map_grid_ptr->terrain[index]));
        // Starting from -1 lets a site of weight 0 be chosen when nothing better is near. A base
        // (4) replaces a silo (3), and an airport (2) visited after that changes nothing.
        if (weight >= best) {
            best = weight;
            out[0] = static_cast<int16_t>(cx);
            out[1] = static_cast<int16_t>(cy);
        }
        // Answering false for a good site as well keeps the scan going, since a later cell may
        // weigh more.
        return false;
    });
    return best >= 0 ? 1 : 0;
}

int AiUnit_CanReachCaptureSite(const UnitRecord* unit)
{
    BattleState& s = battle();
    // Fills and reads the currently selected buffer, so the caller decides which layer is
    // overwritten. The bytes are cast to signed before the test because unreached cells are
    // negative.
    RangeMap_FillMoves(unit->x, unit->y, unit->type, kFullReach, 0);
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            if (static_cast<int8_t>(RangeMap_Get(x, y)) >= 0 && Map_IsSiloOrCapturableTile(x, y) == 1)
                return 1;
    return 0;
}

void Ai_ClearActingUnitTarget()
{
    UnitRecord* unit = battle().acting_unit;
    if (unit == nullptr || unit->type > kTypeHeavyFoot)
        return;
    // Setting all the target-cell bits gives the coordinate value 63 that stands for no target.
    // The other bits of the word are kept.
    unit->computer_target = static_cast<uint16_t>((unit->computer_target & ~kAiTargetCellBits) | kAiTargetCellBits);
}

int32_t Ai_CountUnitsOfType(uint32_t type)
{
    int32_t count = 0;
    for_own_units([&](const UnitRecord& unit) { count += unit.type == type ? 1 : 0; });
    return count;
}

int32_t Ai_CountUnitsOfAiClass(uint32_t ai_class)
{
    int32_t count = 0;
    for_own_units([&](const UnitRecord& unit) {
        // The type is checked against kUnitTypeCount first because it indexes the stats table.
        count += unit.type < kUnitTypeCount && presentation_tables.Ov000_gUnitStats[unit.type].ai_category == ai_class
            ? 1
            : 0;
    });
    return count;
}

int Ai_HasEnemyWithin(int32_t x, int32_t y, int32_t r)
{
    const BattleState& s = battle();
    const uint32_t team = team_of(s.current_player);
    return any_cell_within(x, y, 0, r,
               [&](int32_t, int32_t, uint32_t index) {
                   const uint32_t slot = s.map_grid_ptr->visible_units[index];
                   // Teams are compared instead of players, so an ally's unit is not an enemy. The
                   // centre cell belongs to the searched area too.
                   return slot != 0 && team_of(slot_owner(slot)) != team;
               })
        ? 1
        : 0;
}

int Ai_HasVisibleEnemyWithin(int32_t x, int32_t y, int32_t r)
{
    const BattleState& s = battle();
    const uint32_t team = team_of(s.current_player);
    return any_cell_within(x, y, 0, r,
               [&](int32_t cx, int32_t cy, uint32_t index) {
                   const uint32_t slot = s.map_grid_ptr->visible_units[index];
                   // Both tests must pass: the player has to see the cell, and the unit standing
                   // there has to be visible as well.
                   return slot != 0 && team_of(slot_owner(slot)) != team
                       && Player_CanSeeUnitAt(s.current_player, cx, cy) == 1
                       && Unit_IsVisibleToCurrentPlayer(slot) == 1;
               })
        ? 1
        : 0;
}

int Ai_HasOwnBaseWithin(int32_t x, int32_t y, int32_t r)
{
    const BattleState& s = battle();
    return any_cell_within(x, y, 0, r,
               [&](int32_t, int32_t, uint32_t index) {
                   const uint32_t attribute = s.map_grid_ptr->terrain[index];
                   return attribute_kind(attribute) == kKindBase && attribute_owner(attribute) == s.current_player;
               })
        ? 1
        : 0;
}

int Ai_IsTransportStopTile(uint32_t type, int32_t x, int32_t y)
{
    uint32_t index = 0;
    if (!cell_index(battle(), x, y, &index))
        return 0;
    const TerrainKind kind = attribute_kind(battle().map_grid_ptr->terrain[index]);
    // A movement type enters the kind when its base cost there is not 255.
    const bool foot_enters = UnitType_GetBaseMoveCost(kTypeFoot, kind) != -1;
    const bool own_enters = UnitType_GetBaseMoveCost(UnitType { type }, kind) != -1;
    // Three rules apply. Types 7 and 20 depend only on whether foot units can enter, types 18 and
    // 23 need both foot units and themselves to enter, and types 22 and 25 depend only on their
    // own movement. Any other type is refused everywhere.
    switch (type) {
    case 7:
    case 20: return foot_enters ? 1 : 0;
    case 18:
    case 23: return foot_enters && own_enters ? 1 : 0;
    case 22:
    case 25: return own_enters ? 1 : 0;
    default: return 0;
    }
}
