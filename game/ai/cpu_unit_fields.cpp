/*
 * Keeps the marks by which the computer player's units divide work over a turn, and the claims
 * built on them. A site claim lives both in the unit (order byte, target word) and as a count in
 * the site entry, so claiming and releasing touch both sides. Reach is found by flooding moves
 * into the buffer set last and reading it back through range_rows, so a new flood replaces the old
 * result there. The domain bits must be found before landmass claims are tried, since those test
 * them. Helpers that rely on the global acting unit are called inside a scope that swaps it.
 */
#include "game/ai/cpu_unit_fields.h"

#include "game/ai/cpu_data.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// The whole-landmass flood's movement, and the mark of cells next to a reached one.
constexpr int32_t kLandmassMovement = 110;
// Must stay below 128: the signed test in AiUnit_CruiserCanReachSub takes bytes 0 to 127 as in
// reach.
constexpr uint32_t kAdjacentMark = 111;
// The HP above which a finishing capture asks for a new site; the HP a strong ally needs.
constexpr uint32_t kFinishingHp = 60;
// Compared with <, so an ally at exactly 60 qualifies, while kFinishingHp is compared with <= and
// rejects exactly 60.
constexpr uint32_t kStrongAllyHp = 60;
// Capture-map weights.
constexpr uint32_t kHqClassWeight = 8;
// The weight has six bits; a larger sum would spill into the kCaptureNearMech bit.
constexpr uint32_t kWeightCap = 63;
constexpr uint32_t kWeightSaturate = 62;
// Factory domain bits: bit 0 ground, 1 air, 2 naval.
constexpr uint8_t kDomainMask = 7;

uint32_t first_slot()
{
    return battle().current_first_slot;
}

bool hq_class(uint32_t kind)
{
    return kind == kKindHq || kind == kKindAirport || kind == kKindPort || kind == kKindBase || kind == kKindTower;
}

// Reads whichever buffer was set last and checks no bounds, so x and y must lie inside the map.
uint8_t range_byte_at(int32_t x, int32_t y)
{
    return battle().range_rows[y][x];
}

// Makes a unit the acting one for the duration of the scope (slot and pointer).
class ActingScope {
public:
    // The initializers save the old unit and slot before the body overwrites them. The slot must
    // fit in a byte.
    explicit ActingScope(uint32_t slot)
        : saved_unit_(battle().acting_unit)
        , saved_slot_(battle().acting_slot)
    {
        battle().acting_unit = &battle().units_ptr[slot];
        battle().acting_slot = static_cast<uint8_t>(slot);
    }
    // Also runs when an exception such as AiDecisionExit passes through, so the previous acting
    // unit is back in place on every way out.
    ~ActingScope()
    {
        battle().acting_unit = saved_unit_;
        battle().acting_slot = saved_slot_;
    }
    // A copy would restore the saved unit a second time, at the wrong moment.
    ActingScope(const ActingScope&) = delete;
    ActingScope& operator=(const ActingScope&) = delete;

private:
    UnitRecord* saved_unit_;
    uint8_t saved_slot_;
};

// Calls `visit(slot, unit)` for every occupied slot 1..50 of the current player's block.
template <class Visit> void for_each_own_unit(Visit visit)
{
    uint32_t first = first_slot();
    // Slot 0 of the table stands for "no unit" in the map layers, so a block's units begin one
    // above its base.
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        UnitRecord& unit = battle().units_ptr[slot];
        if (unit.type != 0)
            visit(slot, unit);
    }
}

uint32_t target_col(const UnitRecord& unit)
{
    return unit.computer_target & 0x3Fu;
}

uint32_t target_row(const UnitRecord& unit)
{
    return (unit.computer_target >> 6) & 0x3Fu;
}

// Types count from 1 and the profile array from 0. Any type outside the table gives null, which
// users of gAiActiveUnitProfile have to expect.
AiUnitProfile* profile_of(uint32_t type)
{
    return type >= 1 && type <= kAiProfileUnitTypes ? &cpu_profile_state.gAiProfile->units[type - 1] : nullptr;
}

// A player number out of range gets team 0 instead of reading past the player table.
uint8_t team_byte(uint32_t player)
{
    return is_player(player) ? battle().players_ptr[player].team : 0;
}

} // namespace

// Changes the unit only: the claim counts in the site list are not lowered here and have to be
// cleared separately.
void MapUnit_ResetAiState(UnitRecord* unit)
{
    if (unit == nullptr)
        return;
    unit->fuel = static_cast<uint8_t>(unit->fuel & ~kAiWaitedMark);
    // Bits 0-4, the order and the far-search flag, survive: 0xB3 becomes 0x13.
    unit->computer_order = static_cast<uint8_t>(unit->computer_order & ~kAiOrderClaimBits);
    unit->computer_target = kAiTargetNone;
}

void Player_ResetUnitsAiState(uint32_t player)
{
    // Uses the pointer that may be null, so a call without a battle does nothing.
    BattleState* battle_state = port_current_battle();
    if (battle_state == nullptr || !is_player(player))
        return;
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        UnitRecord& unit = battle_state->units_ptr[slot];
        if (unit.type != 0)
            MapUnit_ResetAiState(&unit);
    }
}

void AiTurn_UpdateUnitModes()
{
    for_each_own_unit([](uint32_t slot, UnitRecord& unit) {
        // ActingScope does not save this pointer, so it is not put back after the loop.
        cpu_profile_state.gAiActiveUnitProfile = profile_of(unit.type);
        ActingScope scope(slot);
        // A target word of 0x1FFF gives (0x1000 >> 12) = 1, supply wanted; modes 0 and 3 both fall
        // to the default.
        switch ((unit.computer_target & kAiServiceModeMask) >> kAiServiceModeShift) {
        case kAiServiceSupply: AiUnit_ClearSupplyWanted(); break;
        case kAiServiceRepair: func_0208d3fc(&unit); break;
        default: AiUnit_ChooseServiceWanted(); break;
        }
    });
}

void AiTurn_FindUnitDomains()
{
    BattleState& s = battle();
    uint32_t player = s.current_player;
    // Builds nine bits in three groups of ground, air and naval: bits 0-2 for anyone, 3-5 for the
    // player, 6-8 for the other side. Those nine are cleared first and the bits above them carried
    // over.
    uint32_t word
        = (cpu_turn_state.gAiTurnState[kAiDomainLow] | cpu_turn_state.gAiTurnState[kAiDomainHigh] << 8) & ~0x1FFu;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint32_t attribute = s.map_grid_ptr->terrain[s.map_grid_ptr->row_starts[y] + x];
            // The remainder keeps the factory kind inside the table. A terrain whose mask is 0
            // adds nothing to any group.
            uint32_t mask
                = cpu_data_state
                      .data_02161a64[cpu_data_state.gTerrainFactoryKind[attribute_kind(attribute)] % kAiFactoryKinds]
                & kDomainMask;
            // Neutral factories count for the other side too, since only the player's team is
            // excluded.
            if (Map_IsTileOwnedByTeamOf(player, x, y) == 0)
                word |= mask << 6;
            if (attribute_owner(attribute) == player)
                word |= mask << 3;
            word |= mask;
        }
    }
    // Copies the factory-only result into the high byte, own domains to its bits 1-3 and the other
    // side's to bits 4-6, before units are mixed into the low groups. One own ground factory gives
    // 0x009 and then 0x0209. Moving this below the unit loop would lose the distinction.
    uint32_t high = word >> 8;
    high = (high & ~0x7Eu) | ((word >> 3) & 7u) << 1 | ((word >> 6) & 7u) << 4;
    word = (word & 0xFFu) | high << 8;
    for (uint32_t owner = 1; owner <= kPlayerCount; ++owner) {
        if (Player_IsInGame(owner) == 0)
            continue;
        bool own = owner == player;
        bool enemy = team_byte(owner) != team_byte(player);
        uint32_t first = (owner - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& unit = s.units_ptr[slot];
            // The upper check protects the stats table index below.
            if (unit.type == 0 || unit.type >= kUnitTypeCount)
                continue;
            uint8_t flags = presentation_tables.Ov000_gUnitStats[unit.type].kind_flags;
            // Sea is tested before air, so a unit with both flags counts as naval. Ground units
            // add no bit, and an ally's unit sets only the "anyone" bit.
            if ((flags & kDomainSea) != 0) {
                word |= 1u << 2 | (own ? 1u << 5 : 0) | (enemy ? 1u << 8 : 0);
            } else if ((flags & kDomainAir) != 0) {
                word |= 1u << 1 | (own ? 1u << 4 : 0) | (enemy ? 1u << 7 : 0);
            }
        }
    }
    cpu_turn_state.gAiTurnState[kAiDomainLow] = static_cast<uint8_t>(word);
    cpu_turn_state.gAiTurnState[kAiDomainHigh] = static_cast<uint8_t>(word >> 8);
}

void AiTurn_BuildCaptureMap()
{
    BattleState& s = battle();
    uint32_t player = s.current_player;
    int32_t foot_moves = Player_GetUnitMoveRange(player, kTypeFoot);
    int32_t mech_moves = Player_GetUnitMoveRange(player, kTypeHeavyFoot);
    uint8_t* capture = s.map_grid_ptr->ai_maps[kCaptureMapLayer];
    const uint32_t cells = cell_count(s);
    // Bounded by the layer's capacity as well as by the map's cell count.
    for (uint32_t cell = 0; cell < cells && cell < kMapMaxCells; ++cell)
        capture[cell] = 0;
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    // Kind 0xFF ends the list early.
    for (uint32_t i = 0; i < kSiteListSize && s.sites_ptr[i].kind != 0xFF; ++i) {
        const SiteEntry& site = s.sites_ptr[i];
        uint32_t cell;
        if (!cell_index(s, site.x, site.y, &cell)
            || Unit_IsTileOwnedByTeam(first_slot(), s.map_grid_ptr->terrain[cell]) != 0)
            continue;
        // Units do not stop this flood: it measures an infantry's turn of terrain from the site, whoever stands there.
        RangeMap_FillMoves(site.x, site.y, kTypeFoot, foot_moves, 0);
        uint32_t weight = hq_class(attribute_kind(s.map_grid_ptr->terrain[cell])) ? kHqClassWeight : 1;
        for (int32_t y = 0; y < s.map_header_ptr->height; ++y) {
            for (int32_t x = 0; x < s.map_header_ptr->width; ++x) {
                if (range_byte_at(x, y) == kUnreached)
                    continue;
                uint8_t& value = capture[s.map_grid_ptr->row_starts[y] + x];
                // Plain grid distance, ignoring terrain; it is only looked at for cells the foot
                // flood reached, so the near-mech bit never appears without the reachable bit.
                int32_t distance = (x > site.x ? x - site.x : site.x - x) + (y > site.y ? y - site.y : site.y - y);
                // Weights of all sites reaching the cell add up: 60 + 8 = 68 is stored as 63. The
                // two flag bits set by earlier sites are kept.
                uint32_t sum = (value & kCaptureWeightMask) + weight;
                value = static_cast<uint8_t>((value & ~kCaptureWeightMask) | kCaptureReachable
                    | (distance <= mech_moves ? kCaptureNearMech : 0) | (sum > kWeightSaturate ? kWeightCap : sum));
            }
        }
    }
}

// Units choose in slot order, and each claim is counted at once, so a later unit passes over sites
// taken by an earlier one.
void AiTurn_ClaimCaptureTargets()
{
    for_each_own_unit([](uint32_t slot, UnitRecord& unit) {
        if ((unit.type != kTypeFoot && unit.type != kTypeHeavyFoot) || (unit.computer_order & kAiClaimRequest) == 0)
            return;
        BattleState& s = battle();
        ActingScope scope(slot);
        RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
        // Units of other teams stop this flood, as they stop the unit's own moves.
        RangeMap_FillMoves(unit.x, unit.y, unit.type, AiUnit_GetSearchMovement(&unit), 1);
        int32_t best_x = -1;
        int32_t best_y = 0;
        uint32_t best_value = kUnreached;
        for (int32_t y = 0; y < s.map_header_ptr->height; ++y) {
            for (int32_t x = 0; x < s.map_header_ptr->width; ++x) {
                uint8_t value = range_byte_at(x, y);
                uint8_t site = s.map_grid_ptr->site_index[s.map_grid_ptr->row_starts[y] + x];
                if (value == kUnreached || site >= kSiteListSize || s.sites_ptr[site].claims != 0
                    || Map_IsSiloOrCapturableTile(x, y) == 0)
                    continue;
                // Quirk: a later cell at an equal range replaces the earlier one.
                if (value <= best_value) {
                    best_value = value;
                    best_x = x;
                    best_y = y;
                }
            }
        }
        // Nothing found: the request stays set and the target word is unchanged.
        if (best_x < 0)
            return;
        ++s.sites_ptr[s.map_grid_ptr->site_index[s.map_grid_ptr->row_starts[best_y] + best_x]].claims;
        // Only the twelve cell bits are replaced; x 5, y 3 is stored as 5 + 3 * 64 = 197, and the
        // service mode stays.
        unit.computer_target = static_cast<uint16_t>((unit.computer_target & ~kAiTargetCellBits)
            | static_cast<uint32_t>(best_x) | static_cast<uint32_t>(best_y) << 6);
        // The search may look further than the unit can move now. With usable movement 3, a site
        // at range 7 becomes a far target and the request stays, so AiTurn_ReleaseCaptureClaims
        // can give it back; at range 2 the request is dropped and the claim stands.
        if (Unit_GetUsableMovement(&unit) < static_cast<int32_t>(best_value))
            unit.computer_target
                = static_cast<uint16_t>((unit.computer_target | kAiFarTarget) & ~kAiSeekingSeaTransport);
        else
            unit.computer_order = static_cast<uint8_t>(unit.computer_order & ~kAiClaimRequest);
    });
}

void AiTurn_ReleaseCaptureClaims()
{
    for_each_own_unit([](uint32_t, UnitRecord& unit) {
        if ((unit.type != kTypeFoot && unit.type != kTypeHeavyFoot) || (unit.computer_order & kAiClaimRequest) == 0)
            return;
        BattleState& s = battle();
        // Without a target, the cell the unit stands on is used instead.
        bool targeted = target_col(unit) != kAiTargetNoX;
        int32_t x = targeted ? static_cast<int32_t>(target_col(unit)) : unit.x;
        int32_t y = targeted ? static_cast<int32_t>(target_row(unit)) : unit.y;
        uint32_t cell;
        if (cell_index(s, x, y, &cell)) {
            uint8_t site = s.map_grid_ptr->site_index[cell];
            // An unsigned count must not go below zero, and a site index outside the list means
            // there is no site on the cell.
            if (site < kSiteListSize && s.sites_ptr[site].claims > 0)
                --s.sites_ptr[site].claims;
        }
        // Setting all twelve bits makes x and y 63, no target; unlike MapUnit_ResetAiState, the
        // service mode and bits 14-15 are kept.
        unit.computer_target = static_cast<uint16_t>(unit.computer_target | kAiTargetCellBits);
        unit.computer_order = static_cast<uint8_t>(unit.computer_order & ~kAiClaimRequest);
    });
}

void AiUnit_MarkFinishingCapture(uint32_t kind)
{
    UnitRecord* unit = battle().acting_unit;
    // The null test has to come before the HP and capture tests, which use the unit. A unit at 60
    // HP does not ask, one at 61 can.
    if (kind != kKindCapture || unit == nullptr || unit_hp(*unit) <= kFinishingHp || Unit_CaptureCompletes(unit) == 0)
        return;
    unit->computer_order = static_cast<uint8_t>(unit->computer_order | kAiClaimRequest);
}

int AiUnit_ClaimLandmass()
{
    BattleState& s = battle();
    UnitRecord* unit = s.acting_unit;
    // Needs an own ground factory (high bit 1) and an own naval factory or sea unit (low bit 5),
    // both from AiTurn_FindUnitDomains. Only direct-attack ground units without a claim go on, so
    // the acting unit cannot count its own claim below.
    if (unit == nullptr || unit->type == 0 || unit->type >= kUnitTypeCount
        || (cpu_turn_state.gAiTurnState[kAiDomainHigh] & (1u << 1)) == 0
        || (cpu_turn_state.gAiTurnState[kAiDomainLow] & (1u << 5)) == 0
        || (presentation_tables.Ov000_gUnitStats[unit->type].kind_flags & kDomainGround) == 0
        || UnitType_GetAttackKind(unit->type) != kAttackDirect || (unit->computer_order & kAiLandmassClaim) != 0)
        return 0;
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    // Units do not stop this flood: a landmass is terrain.
    RangeMap_FillMoves(unit->x, unit->y, kTypeTank, kLandmassMovement, 0);
    uint32_t properties = 0;
    uint32_t claims = 0;
    uint32_t foot_claims = 0;
    for (int32_t y = 0; y < s.map_header_ptr->height; ++y) {
        for (int32_t x = 0; x < s.map_header_ptr->width; ++x) {
            if (range_byte_at(x, y) == kUnreached)
                continue;
            uint32_t cell = s.map_grid_ptr->row_starts[y] + x;
            uint32_t attribute = s.map_grid_ptr->terrain[cell];
            if (Terrain_IsPropertyNotSilo(attribute) != 0) {
                // An own base on the landmass can supply it with units, so no claim is made.
                if (attribute_kind(attribute) == kKindBase && attribute_owner(attribute) == s.current_player)
                    return 0;
                ++properties;
            }
            uint32_t slot = s.map_grid_ptr->all_units[cell];
            if (slot != 0 && slot_owner(slot) == s.current_player
                && (s.units_ptr[slot].computer_order & kAiLandmassClaim) != 0) {
                // Foot claims are counted in both totals, which keeps claims - foot_claims from
                // wrapping below zero.
                ++claims;
                if (s.units_ptr[slot].type == kTypeFoot || s.units_ptr[slot].type == kTypeHeavyFoot)
                    ++foot_claims;
            }
        }
    }
    if (properties == 0)
        return 0;
    // Foot units look at foot claims alone. Others count every claim up to 3 properties, but only
    // non-foot claims from 4 on. With 5 properties and one foot claim, a second foot unit and a
    // tank can both still claim; with 2 properties, neither can.
    bool covered;
    if (unit->type == kTypeFoot || unit->type == kTypeHeavyFoot)
        covered = (properties <= 3 && foot_claims >= 1) || (properties >= 4 && foot_claims >= 2);
    else
        covered = (properties <= 3 && claims >= 1) || (properties >= 4 && properties <= 6 && claims > foot_claims)
            || (properties >= 7 && claims - foot_claims >= 2);
    if (!covered)
        unit->computer_order = static_cast<uint8_t>(unit->computer_order | kAiLandmassClaim);
    // Units that already held the claim left earlier, so 1 means that this call made it.
    return (unit->computer_order & kAiLandmassClaim) != 0 ? 1 : 0;
}

int func_020a3dfc(uint32_t type, uint32_t terrain)
{
    static constexpr uint8_t kBaseTypes[] = { 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 17, 19, 21 };
    static constexpr uint8_t kPortTypes[] = { 9, 12, 17, 19, 21, 22, 24, 25 };
    static constexpr uint8_t kAirportTypes[] = { 9, 12, 14, 15, 16, 25 };
    auto listed = [type](const auto& list) {
        for (uint8_t t : list)
            if (t == type)
                return true;
        return false;
    };
    switch (attribute_kind(terrain)) {
    // The bound equals the largest entry of the list; adding a higher type to a list needs its
    // bound raised too, or the type is never matched.
    case kKindBase: return type <= 21 && listed(kBaseTypes) ? 1 : 0;
    case kKindPort: return type <= 25 && listed(kPortTypes) ? 1 : 0;
    case kKindAirport: return type <= 25 && (listed(kAirportTypes) || listed(kPortTypes)) ? 1 : 0;
    default: return 0;
    }
}

int AiTile_HasStrongAllyInReach(int32_t x, int32_t y, const UnitRecord* target)
{
    BattleState& s = battle();
    const UnitRecord* acting = s.acting_unit;
    if (acting == nullptr || target == nullptr || cpu_profile_state.gAiActiveUnitProfile == nullptr)
        return 0;
    // Floods into the marks layer so that a range map held in range_marks is not overwritten.
    RangeMap_SetBuffer(s.map_grid_ptr->ai_maps[kAiMarksLayer]);
    // Units of other teams stop this flood, as they stop the acting unit's own moves.
    RangeMap_FillMoves(x, y, acting->type, cpu_turn_state.gAiTurnState[kAiUsableMovement], 1);
    uint32_t acting_slot = slot_of(s, acting);
    int found = 0;
    for (int32_t cy = 0; cy < s.map_header_ptr->height && found == 0; ++cy) {
        for (int32_t cx = 0; cx < s.map_header_ptr->width; ++cx) {
            if (range_byte_at(cx, cy) == kUnreached)
                continue;
            uint32_t cell = s.map_grid_ptr->row_starts[cy] + cx;
            uint32_t slot = s.map_grid_ptr->visible_units[cell];
            if (slot == 0 || slot == acting_slot)
                continue;
            const UnitRecord& ally = s.units_ptr[slot];
            // The ally must be on the acting unit's team, have base damage against the target and
            // attack directly; foot types and recons never count.
            if (team_byte(slot_owner(slot)) != team_byte(slot_owner(acting_slot))
                || UnitType_BestBaseDamage(ally.type, target->type) == 0
                || UnitType_GetAttackKind(ally.type) != kAttackDirect || ally.type <= kTypeHeavyFoot
                || ally.type == kTypeRecon || unit_hp(ally) < kStrongAllyHp)
                continue;
            // An ally that has already acted counts only where indirect threat on its cell reaches
            // the acting unit's limit: with a limit of 20, threat 20 counts and 19 does not.
            if ((ally.flags & kFlagActed) == 0
                || s.map_grid_ptr->ai_maps[kIndirectThreatLayer][cell]
                    >= cpu_profile_state.gAiActiveUnitProfile->indirectThreatLimit) {
                found = 1;
                break;
            }
        }
    }
    // Later range reads expect range_marks, so the buffer is switched back whether or not an ally
    // was found.
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    return found;
}

int AiUnit_CruiserCanReachSub()
{
    BattleState& s = battle();
    const UnitRecord* unit = s.acting_unit;
    if (unit == nullptr || unit->type != kTypeCruiser)
        return 0;
    RangeMap_SetBuffer(s.map_grid_ptr->ai_maps[kAiMarksLayer]);
    RangeMap_FillMoves(unit->x, unit->y, unit->type, AiUnit_GetSearchMovement(unit), 1);
    // Extends the result by one cell, so a submarine beside a reachable cell is found as well as
    // one on it.
    RangeMap_MarkAdjacentTiles(kAdjacentMark);
    int found = 0;
    for (uint32_t owner = 1; owner <= kPlayerCount && found == 0; ++owner) {
        if (Player_IsInGame(owner) == 0 || team_byte(owner) == team_byte(s.current_player))
            continue;
        uint32_t first = (owner - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            // Submarines are taken from the unit records, not from the visible-unit layer, so one
            // that is not shown there still counts.
            const UnitRecord& sub = s.units_ptr[slot];
            // Carried units are skipped, and the position is checked against the map before
            // range_byte_at, which has no check of its own.
            if (sub.type == kTypeSub && (sub.flags & kFlagCarried) == 0 && sub.x < s.map_header_ptr->width
                && sub.y < s.map_header_ptr->height && static_cast<int8_t>(range_byte_at(sub.x, sub.y)) >= 0) {
                found = 1;
                break;
            }
        }
    }
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    return found;
}
