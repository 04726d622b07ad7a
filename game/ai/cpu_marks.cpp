/*
 * Prepares per-turn marks and totals, sets the service wish of the acting unit, and measures what
 * lies inside a reach area. The turn-start routines write into the shared turn state, the unit
 * records and the marks layer. The scoring and counting functions take no area of their own: they
 * read the currently selected range map, so the caller must fill it first and must not switch
 * buffers in between. Two private walkers do their work, one over cells for properties and one
 * over unit slots for units.
 */
#include "game/ai/cpu_marks.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_shared.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <cstring>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// Property scores.
constexpr int32_t kHqScore = 30;
// The phase index of the power check and its fog argument.
constexpr uint8_t kPowerCheckPhase = 3;

void set_service_mode(UnitRecord& unit, uint32_t mode)
{
    // Only the mode bits are replaced. The same word also holds the target cell and the target
    // flags, which have to survive a change of mode.
    unit.computer_target
        = static_cast<uint16_t>((unit.computer_target & ~kAiServiceModeMask) | mode << kAiServiceModeShift);
}

// Units of players 1..4 in the game standing on a cell of the current range map with a value other than -1.
template <class Fn> void for_units_in_range(Fn&& fn)
{
    BattleState& s = battle();
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) == 0)
            continue;
        const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& unit = s.units_ptr[slot];
            // Only the value -1 is rejected here, while score_properties rejects every negative
            // value.
            if (unit.type == 0 || static_cast<int8_t>(RangeMap_Get(unit.x, unit.y)) == -1)
                continue;
            // The second argument is true for allied players' units as well. Carried units are
            // passed on too, so a callback that must not count them has to test kFlagCarried
            // itself.
            fn(unit, team_of(player) == team_of(s.current_player));
        }
    }
}

int32_t score_properties(bool unclaimed_only)
{
    const BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    int32_t score = 0;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            if (static_cast<int8_t>(RangeMap_Get(x, y)) < 0)
                continue;
            const uint32_t index = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            const uint32_t attribute = s.map_grid_ptr->terrain[index];
            const uint32_t kind = attribute_kind(attribute);
            if (cpu_data_state.gTerrainIsProperty[kind] == 0 || Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 1)
                continue;
            // The HQ is scored before the claims test, so it gives its 30 points even in the
            // unclaimed-only score. With an HQ, two free properties and one claimed property in
            // reach, the full score is 33 and the unclaimed score is 32.
            if (kind == kKindHq) {
                score += kHqScore;
                continue;
            }
            // As a signed value, a site index of 128 or more turns negative and means no list
            // entry. Such a property has no claims to check and is counted.
            const int8_t site = static_cast<int8_t>(s.map_grid_ptr->site_index[index]);
            if (unclaimed_only && site >= 0 && s.sites_ptr[site].claims != 0)
                continue;
            ++score;
        }
    }
    return score;
}

} // namespace

void AiTurn_MarkReachableTiles()
{
    BattleState& s = battle();
    MapGrid& grid = *s.map_grid_ptr;
    uint8_t* marks = grid.ai_maps[kAiMarksLayer];
    // The marks layer is emptied first, then range_marks is selected so that the fill for each
    // site lands there. Filling straight into the marks layer would wipe out the areas gathered
    // from earlier sites.
    RangeMap_SetBuffer(marks);
    RangeMap_Fill(0);
    RangeMap_SetBuffer(grid.range_marks);
    uint32_t count = 0;
    for (uint32_t i = 0; i < kSiteListSize && s.sites_ptr[i].kind != kSiteListEnd; ++i) {
        const SiteEntry& site = s.sites_ptr[i];
        uint32_t index = 0;
        // A site that is already marked lies inside an earlier site's area, so it needs no fill
        // and is not counted. If three sites share one island and a fourth stands on another, two
        // fills run and the count is 2, provided one fill covers the whole island.
        if (!cell_index(s, site.x, site.y, &index) || marks[index] != 0)
            continue;
        RangeMap_FillMoves(site.x, site.y, kTypeFoot, kAiSearchMaxBudget, 0);
        const MapHeader& header = *s.map_header_ptr;
        for (int32_t y = 0; y < header.height; ++y)
            for (int32_t x = 0; x < header.width; ++x) {
                const uint32_t at = grid.row_starts[y] + static_cast<uint32_t>(x);
                if (static_cast<int8_t>(grid.range_marks[at]) >= 0)
                    marks[at] = 1;
            }
        ++count;
    }
    cpu_turn_state.gAiTurnState[kAiReachSeeds] = static_cast<uint8_t>(count);
}

void AiTurn_ClearUnitMarks()
{
    BattleState& s = battle();
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) == 0)
            continue;
        const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            UnitRecord& unit = s.units_ptr[slot];
            if (unit.type == 0)
                continue;
            // This runs for the units of every player in the game, not just the current one. The
            // marks share their bytes with the target, the order and the fuel, so each is masked
            // out and the remaining bits stay.
            unit.computer_target
                = static_cast<uint16_t>(unit.computer_target & ~(kAiFarTarget | kAiSeekingSeaTransport));
            unit.computer_order = static_cast<uint8_t>(unit.computer_order & ~kAiClaimRequest);
            unit.fuel = static_cast<uint8_t>(unit.fuel & ~kAiWaitedMark);
        }
    }
}

void Ai_ClearTransportsSentToUnit()
{
    cpu_transport_state = CpuTransportState {};
}

void AiTurn_CountCaptureTargets()
{
    const BattleState& s = battle();
    // Player 0 is counted separately because the loop starts at player 1. Players on the current
    // player's own team add nothing.
    uint32_t total = Player_CountPropertiesPlusOne(0);
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) == 1 && team_of(player) != team_of(s.current_player))
            total += Player_CountPropertiesPlusOne(player);
    cpu_turn_state.gAiTurnState[kAiCaptureTargets] = static_cast<uint8_t>(total);
}

void AiUnit_ChooseServiceWanted()
{
    UnitRecord& unit = *battle().acting_unit;
    const AiUnitProfile* profile = cpu_profile_state.gAiActiveUnitProfile;
    if (profile == nullptr || unit.type == 0 || unit.type >= kUnitTypeCount)
        return;
    // The order sets the priority: low HP asks for repair and returns, so an empty weapon or low
    // fuel cannot replace that wish with supply. When no limit is crossed, the mode from before is
    // left as it was.
    if (unit_hp(unit) < profile->hpLimit) {
        set_service_mode(unit, kAiServiceRepair);
        return;
    }
    // A type has ammunition when its maximum ammunition (the low four bits of its byte) is not 0.
    if (max_ammo(unit.type) != 0 && unit_ammo(unit) == 0) {
        set_service_mode(unit, kAiServiceSupply);
        return;
    }
    // Fuel is compared as a share of the type's maximum: 35 of 70 gives 50. The test below is
    // strict, so a limit of 50 does not yet ask for supply.
    const uint8_t percent = static_cast<uint8_t>(
        HwDiv32(static_cast<int32_t>(unit_fuel(unit)) * 100, static_cast<int32_t>(max_fuel(unit.type))));
    if (percent < profile->fuelPercentLimit)
        set_service_mode(unit, kAiServiceSupply);
}

void AiUnit_ClearSupplyWanted()
{
    UnitRecord& unit = *battle().acting_unit;
    const bool armed = unit_ammo(unit) != 0 || max_ammo(unit.type) == 0;
    // Mode 0 is written whatever the mode was, a repair wish included, so calling this after
    // AiUnit_ChooseServiceWanted can erase what that function just set. The half is a whole-number
    // division: with a maximum of 99 it is 49, and 50 fuel is enough.
    if (armed && unit_fuel(unit) > max_fuel(unit.type) / 2)
        set_service_mode(unit, 0);
}

int AiTile_IsFreeForUnitType(int32_t x, int32_t y, uint32_t type)
{
    const BattleState& s = battle();
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index) || s.map_grid_ptr->visible_units[index] != 0)
        return 0;
    // Any cost of 0 or more lets the type in, 0 included.
    return UnitType_GetBaseMoveCost(UnitType { type }, attribute_kind(s.map_grid_ptr->terrain[index])) >= 0 ? 1 : 0;
}

int32_t Ai_ScoreReachableEnemyProperties()
{
    return score_properties(false);
}

int32_t Ai_ScoreReachableUnclaimedEnemyProperties()
{
    return score_properties(true);
}

int32_t Ai_CountTeamFootUnitsInRange()
{
    int32_t count = 0;
    for_units_in_range([&](const UnitRecord& unit, bool own_team) {
        // A carried unit is left out because it is not standing on the map cell itself.
        if (own_team && unit.type <= kTypeHeavyFoot && (unit.flags & kFlagCarried) == 0)
            ++count;
    });
    return count;
}

int32_t Ai_CountTeamArmedGroundUnitsInRange()
{
    int32_t count = 0;
    for_units_in_range([&](const UnitRecord& unit, bool own_team) {
        const UnitTypeStats& stats = stats_of(unit.type);
        // Four conditions pick the unit: own team, above the foot types, not carried, and a ground
        // unit with an attack. An attack_kind of 0 marks a type without one.
        if (own_team && unit.type > kTypeHeavyFoot && (unit.flags & kFlagCarried) == 0
            && (stats.kind_flags & kDomainGround) != 0 && stats.attack_kind != 0)
            ++count;
    });
    return count;
}

int32_t Ai_CountEnemyGroundUnitsInRange()
{
    int32_t count = 0;
    for_units_in_range([&](const UnitRecord& unit, bool own_team) {
        if (!own_team && (unit.flags & kFlagCarried) == 0 && (stats_of(unit.type).kind_flags & kDomainGround) != 0)
            ++count;
    });
    return count;
}

int Ai_TeamFootOrEnemyVehicleInRange()
{
    int found = 0;
    for_units_in_range([&](const UnitRecord& unit, bool own_team) {
        // Carried units are not filtered out here, unlike in the three counts above. An enemy of
        // type 1 or 2 does not set the result, and neither does a vehicle of the own team.
        if ((stats_of(unit.type).kind_flags & kDomainGround) == 0)
            return;
        if ((own_team && unit.type <= kTypeHeavyFoot) || (!own_team && unit.type >= 3))
            found = 1;
    });
    return found;
}

int32_t Unit_CaptureTurnsLeft(const UnitRecord* unit)
{
    // A unit without HP cannot capture, and kCaptureDone serves as the answer for never.
    if (unit_hp(*unit) == 0)
        return kCaptureDone;
    const int32_t stored = static_cast<int32_t>((unit->status & kStatusCaptureMask) >> kStatusCaptureShift);
    // Enough points are already stored, so no further turn is needed. This comes before the points
    // are worked out and holds even for a unit that would add none.
    if (stored >= kCaptureDone)
        return 0;
    const int32_t points = Unit_CapturePoints(unit);
    // Fixed: a unit that adds no points never completes; the count stops at 20 instead of looping forever.
    if (points <= 0)
        return kCaptureDone;
    int32_t turns = 0;
    // Counts whole turns, so a partly used last turn is a full one. With 5 points stored and 10
    // added per turn the total goes 5, 15, 25, which takes 2 turns to pass 20.
    for (int32_t total = stored; total < kCaptureDone; total += points)
        ++turns;
    return turns;
}

int func_02098e7c(uint32_t argument)
{
    const MapHeader& header = *battle().map_header_ptr;
    // Rain counts as fog even when the map itself has none.
    const bool fog = header.fog != 0 || header.weather == kWeatherRain;
    // Only the argument 1 asks for fog. With any other value the phase index alone decides.
    if (argument == 1 && !fog)
        return 0;
    return cpu_turn_state.gAiTurnState[kAiPhaseIndex] == kPowerCheckPhase ? 1 : 0;
}
