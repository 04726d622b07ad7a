/*
 * Turns unit strengths into a build score for each unit type. HP sums are gathered first, around
 * one site or over the whole map, and both gatherers end in the same weighing step. That step sets
 * the anti-air need, subtracts from the enemy HP of each target group what the army's own units
 * can already answer, and rates candidate types against what is left. The sums, the scores and the
 * need are shared state that each run overwrites, so a site run replaces the results of a map run
 * and the other way round.
 */
#include "game/ai/cpu_build_weights.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/attack.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace ai_cpu;
using namespace rules;

CpuBuildWeightsState cpu_build_weights_state;

namespace {

using namespace ai_domain;

// The nine target groups, and "no group".
constexpr uint32_t kGroupCount = 9;
// Lies above kGroupCount on purpose: the weighing step drops ungrouped types with a plain "below
// kGroupCount" test, so this value must never become a valid group index.
constexpr uint8_t kNoGroup = 10;
// The target group of each unit type 0..26.
constexpr uint8_t kTargetGroupOf[kUnitTypeCount]
    = { kNoGroup, 0, 0, 2, kNoGroup, 2, 1, 1, 2, 1, 1, 1, 3, 3, 2, 1, 3, 3, 7, 4, 4, 5, 6, 7, 8, 7, kNoGroup };
// The group whose remaining HP counts twice on a naval map without air.
constexpr uint32_t kSeaTransportGroup = 7;
// The order table's "never built".
constexpr uint8_t kNotInOrder = 255;
// The turn state's domain bits.
constexpr uint8_t kMapNaval = 1u << 2;
// The anti-air flags of a unit type (bytes 37 and 38 of its row).
constexpr uint8_t kOwnAntiAirFlag = 0x01;
constexpr uint8_t kEnemyAirFlags = 0x03;
// The power states the weighting rates at.
constexpr uint32_t kPowerNone = 0;
// Units already owned are measured at kPowerNone, while candidates for purchase are rated at
// kPowerSuper.
constexpr uint32_t kPowerSuper = 2;
// The site flood's probe type.
constexpr uint32_t kSiteProbe = 5;

uint32_t own_team_valid()
{
    return team_of_valid(battle().current_player);
}

// The profile's unit table has no entry for type 0, hence the index type - 1. A type outside the
// table weighs 0, which AiProfile_AllowsBuild treats as forbidden.
uint8_t build_weight(uint32_t type)
{
    return type >= 1 && type <= kAiProfileUnitTypes ? cpu_profile_state.gAiProfile->units[type - 1].buildWeight : 0;
}

// Sides are split by team and not by player, so an ally's units add to the own sums. The type
// check protects the 27-entry arrays from an out-of-range index.
void add_hp(uint32_t slot, const UnitRecord& unit)
{
    if (unit.type >= kUnitTypeCount)
        return;
    uint16_t* sums = team_of_valid(slot_owner(slot)) == own_team_valid() ? cpu_build_weights_state.gAiOwnHpByType
                                                                         : cpu_build_weights_state.gAiEnemyHpByType;
    sums[unit.type] = static_cast<uint16_t>(sums[unit.type] + hp_of(unit));
}

void clear_sums()
{
    std::fill(std::begin(cpu_build_weights_state.gAiOwnHpByType), std::end(cpu_build_weights_state.gAiOwnHpByType),
        uint16_t { 0 });
    std::fill(std::begin(cpu_build_weights_state.gAiEnemyHpByType), std::end(cpu_build_weights_state.gAiEnemyHpByType),
        uint16_t { 0 });
}

} // namespace

int AiBuild_GetTargetGroup(uint32_t type)
{
    return type < kUnitTypeCount ? kTargetGroupOf[type] : kNoGroup;
}

// Gates both passes of the weighing step: a refused type is never scored, and units of it that are
// already owned do not count as an answer to the enemy either.
int AiProfile_AllowsBuild(uint32_t type)
{
    return type < kUnitTypeCount && data_ov000_022b3850[type] != kNotInOrder && type != kTypeRareraderu
            && type != kTypeSpecial && build_weight(type) != 0
        ? 1
        : 0;
}

// Multiplies by reach and divides by 8, so a reach of 8 leaves the value unchanged. Indirect types
// use their maximum range, plus 4 and less the type's attack_kind, in place of movement. For
// example, value 80 with a move range of 6 gives 480 >> 3 = 60, and a recon would end at 30.
int32_t AiBuild_ScaleByReach(int32_t value, uint32_t type, uint32_t powerState)
{
    int32_t reach = UnitType_GetAttackKind(type) == kAttackIndirect
        ? CurrentPlayer_GetUnitMaxRange(type, powerState) + 4 - presentation_tables.Ov000_gUnitStats[type].attack_kind
        : CurrentPlayer_GetUnitMoveRange(type, powerState);
    int32_t scaled = (value * reach) >> 3;
    if (type == kTypeRecon)
        scaled >>= 1;
    return scaled;
}

void AiSite_SumNearbyUnitHp(int32_t site)
{
    BattleState& s = battle();
    clear_sums();
    const AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
    int32_t radius = cpu_profile_state.gAiProfile->siteRadius;
    // Must run before the scan, which reads the flood's result from range_rows.
    RangeMap_FillMoves(entry.x, entry.y, kSiteProbe, radius, 0);
    const MapHeader& header = *s.map_header_ptr;
    int32_t top = std::max(0, entry.y - radius);
    int32_t bottom = std::min(header.height - 1, entry.y + radius);
    int32_t left = std::max(0, entry.x - radius);
    int32_t right = std::min(header.width - 1, entry.x + radius);
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            // The loops cover a square clipped to the map; this test cuts it down to the cells
            // within the radius.
            if (Map_GetDistance(entry.x, entry.y, x, y) > radius)
                continue;
            uint32_t slot = s.map_grid_ptr->visible_units[s.map_grid_ptr->row_starts[y] + x];
            if (slot == 0)
                continue;
            const UnitRecord& unit = s.units_ptr[slot];
            // A negative cell was not reached by the flood, so a ground unit there is left out
            // even when it is close by. Other units count by distance alone.
            if (is_ground(unit.type) && static_cast<int8_t>(s.range_rows[y][x]) < 0)
                continue;
            add_hp(slot, unit);
        }
    }
    AiBuild_WeighUnitTypes();
}

// Walks the unit table directly instead of the visible-unit grid that the site form uses. Each
// player owns a block of kUnitSlotsPerPlayer slots, and its units start at the block's second slot
// because slot 0 means "no unit".
void AiBuild_SumUnitHp()
{
    BattleState& s = battle();
    clear_sums();
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) != 1)
            continue;
        uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
            if (s.units_ptr[slot].type != 0)
                add_hp(slot, s.units_ptr[slot]);
    }
    AiBuild_WeighUnitTypes();
}

// Keeps two balances: enemy aircraft over cells a cruiser can enter against own cruisers, and all
// other enemy aircraft against own anti-air units. The larger balance picks land (1 or 3) or sea
// (2 or 4), and the higher value of each pair means flagged enemy air HP exceeds own flagged HP.
// With three enemy aircraft over land, one over sea and one own anti-air unit, land is 2 and sea
// is 1, so the answer is 1 or 3.
int AiBuild_PickAntiAir_part_0()
{
    BattleState& s = battle();
    int32_t land = 0;
    int32_t sea = 0;
    int32_t hp = 0;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) != 1)
            continue;
        bool own = team_of_valid(player) == own_team_valid();
        uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& unit = s.units_ptr[slot];
            if (unit.type == 0 || unit.type >= kUnitTypeCount)
                continue;
            const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
            if (own) {
                if (unit.type == kTypeAntiAir)
                    --land;
                if (unit.type == kTypeCruiser)
                    --sea;
                if ((stats.unk_25[0] & kOwnAntiAirFlag) != 0)
                    hp -= static_cast<int32_t>(hp_of(unit));
                continue;
            }
            if (!is_air(unit.type))
                continue;
            uint32_t attribute = 0;
            uint32_t cell = 0;
            if (cell_index(s, unit.x, unit.y, &cell))
                attribute = s.map_grid_ptr->terrain[cell];
            // An aircraft standing on an airport its own player holds is ignored, both in the
            // balances and in the HP.
            if (attribute_kind(attribute) == kKindAirport && attribute_owner(attribute) == player)
                continue;
            if (UnitType_CanEnterTerrain(kTypeCruiser, attribute_kind(attribute)) == 1)
                ++sea;
            else
                ++land;
            // T copters still count in the land or sea balance but add no HP, so they cannot raise
            // the need to 3 or 4 by themselves.
            if (unit.type != kTypeTCopter && (stats.unk_25[1] & kEnemyAirFlags) != 0)
                hp += static_cast<int32_t>(hp_of(unit));
        }
    }
    if (land < 0 && sea < 0)
        return 0;
    if (land > sea)
        return hp > 0 ? 3 : 1;
    if (land < sea)
        return hp > 0 ? 4 : 2;
    return 0;
}

int AiBuild_PickAntiAir()
{
    return (cpu_turn_state.gAiTurnState[kAiDomainLow] & kOwnNaval) != 0 ? AiBuild_PickAntiAir_part_0() : 0;
}

int32_t AiBuild_RateAttackerVsTarget(uint32_t attacker, uint32_t target)
{
    // Against foot types an anti-air unit is rated as a tank, and the substitution also covers the
    // reach and the build weight below. The anti-air need adjustments still test the real
    // attacker.
    uint32_t rated = attacker == kTypeAntiAir && target <= kTypeHeavyFoot ? kTypeTank : attacker;
    int32_t damage;
    // Foot damage is halved. A submarine counts half of the surfaced damage plus the full dived
    // damage, which favours attackers that can hit it under water.
    if (target == kTypeFoot)
        damage = Ai_CoPairBestDamage(rated, kTypeFoot, kPowerSuper) / 2;
    else if (target == kTypeSub)
        damage = Ai_CoPairBestDamage(rated, kTypeSub, kPowerSuper) / 2
            + Ai_CoPairBestDamageVsDived(rated, kTypeSub, kPowerSuper);
    else
        damage = Ai_BestDamage(rated, target, kPowerSuper);
    if (is_ground(rated) && is_sea(target)) {
        damage /= 2;
        if (is_sea(rated))
            damage *= 2;
    } else if (!is_ground(rated) && is_sea(rated) && is_sea(target)) {
        damage *= 2;
    }
    // Read from shared state, so the need has to be set before this function is called; the
    // weighing step does that first.
    uint8_t need = gAiEndActions.antiAirNeed;
    if (attacker == kTypeSub && target == kTypeBattleship) {
        damage *= is_air(kTypeBattleship) ? 4 : 2;
    } else if (is_air(target)) {
        if (attacker == kTypeFighter) {
            damage *= 4;
        } else {
            // Against aircraft, the need moves the factor of 2 for anti-air and cruisers. It falls
            // to 1 when the need points to the other domain and one is already owned, and rises to
            // 4 when the need is the urgent value for its own domain.
            damage *= 2;
            if (attacker == kTypeAntiAir) {
                if ((need == 2 || need == 4) && Ai_CountUnitsOfType(kTypeAntiAir) != 0)
                    damage /= 2;
                else if (need == 3)
                    damage *= 2;
            } else if (attacker == kTypeCruiser) {
                if ((need == 1 || need == 3) && Ai_CountUnitsOfType(kTypeCruiser) != 0)
                    damage /= 2;
                else if (need == 4)
                    damage *= 2;
            }
        }
    }
    // The build weight acts as a percentage. Scaled damage of 150 with a weight of 50 rates 75.
    return HwDiv32(AiBuild_ScaleByReach(damage, rated, kPowerSuper) * build_weight(rated), 100);
}

void AiBuild_WeighUnitTypes()
{
    uint8_t low = cpu_turn_state.gAiTurnState[kAiDomainLow];
    gAiEndActions.antiAirNeed = static_cast<uint8_t>((low & kOwnNaval) != 0 ? AiBuild_PickAntiAir_part_0() : 0);
    std::fill(std::begin(cpu_build_weights_state.gAiBuildScores), std::end(cpu_build_weights_state.gAiBuildScores), 0u);
    uint8_t need = gAiEndActions.antiAirNeed;

    int32_t remaining[kGroupCount] = {};
    for (uint32_t type = 1; type < kUnitTypeCount; ++type)
        if (kTargetGroupOf[type] < kGroupCount)
            remaining[kTargetGroupOf[type]] += cpu_build_weights_state.gAiEnemyHpByType[type];
    if ((low & kMapNaval) != 0 && (low & kMapAir) == 0)
        remaining[kSeaTransportGroup] *= 2;

    // First pass: each owned type's damage, scaled by reach, is taken off every group still
    // non-zero, without sharing its HP out between groups. With 100 own HP, damage 55 and move
    // range 6, 5500 becomes 4125 and 41 HP is removed. A group may go below zero, which means it
    // is more than answered.
    for (uint32_t attacker = 1; attacker < kUnitTypeCount; ++attacker) {
        if (AiProfile_AllowsBuild(attacker) != 1)
            continue;
        for (uint32_t group = 0; group < kGroupCount; ++group) {
            if (remaining[group] == 0)
                continue;
            uint32_t target = cpu_data_state.gAiTargetGroupType[group];
            int32_t damage = target == kTypeSub ? Ai_BestDamageVsDived(attacker, kTypeSub, kPowerNone)
                                                : Ai_BestDamage(attacker, target, kPowerNone);
            int32_t value
                = AiBuild_ScaleByReach(damage * cpu_build_weights_state.gAiOwnHpByType[attacker], attacker, kPowerNone);
            if (is_air(target)
                && ((attacker == kTypeAntiAir && (need == 2 || need == 4))
                    || (attacker == kTypeCruiser && (need == 1 || need == 3))))
                value /= 2;
            remaining[group] -= value / 100;
        }
    }

    // The sign of the remainders chooses how the second pass scores: unanswered groups first, then
    // the least over-answered ones, then plain unit value when every remainder is zero.
    bool anyPositive = false;
    bool anyNegative = false;
    int32_t smallest = 0;
    for (int32_t value : remaining) {
        anyPositive = anyPositive || value > 0;
        anyNegative = anyNegative || value < 0;
        smallest = std::min(smallest, value);
    }
    for (uint32_t attacker = 1; attacker < kUnitTypeCount; ++attacker) {
        if (AiProfile_AllowsBuild(attacker) != 1)
            continue;
        if (attacker == kTypeAntiAir && (low & kMapAir) == 0)
            continue;
        uint32_t score = 0;
        uint32_t divisor = 4;
        if (anyPositive) {
            for (uint32_t group = 0; group < kGroupCount; ++group)
                if (remaining[group] > 0)
                    score += static_cast<uint32_t>(remaining[group])
                        * static_cast<uint32_t>(
                            AiBuild_RateAttackerVsTarget(attacker, cpu_data_state.gAiTargetGroupType[group]));
            divisor = 8;
        } else if (anyNegative) {
            // With nothing left unanswered, remainders are shifted so that the most over-answered
            // group weighs 1. Remainders of -30 and -10 become weights 1 and 21; groups at exactly
            // 0 are left out.
            for (uint32_t group = 0; group < kGroupCount; ++group)
                if (remaining[group] != 0)
                    score += static_cast<uint32_t>(remaining[group] - smallest + 1)
                        * static_cast<uint32_t>(
                            AiBuild_RateAttackerVsTarget(attacker, cpu_data_state.gAiTargetGroupType[group]));
        } else {
            // With no group to aim at, only types that can damage foot units get a score; the
            // others keep the 0 set at the start.
            if (Ai_BestDamage(attacker, kTypeFoot, kPowerNone) <= 0)
                continue;
            score = static_cast<uint32_t>(Unit_GetValuePerHp(battle().current_player, attacker));
        }
        // Every unit of the type already owned trims the score by a quarter, or by an eighth when
        // groups are unanswered, to spread purchases over types. At a quarter, 400 with two owned
        // goes to 300 and then 225. Integer division stops the trimming once the score is below
        // the divisor, so a non-zero score never reaches 0 here.
        int owned = Ai_CountUnitsOfType(attacker);
        for (int n = 0; n < owned; ++n)
            score -= score / divisor;
        cpu_build_weights_state.gAiBuildScores[attacker] = score;
    }
}

// Clears the sums and scores only; the anti-air need is held in gAiEndActions and is not touched.
void port_cpu_build_weights_reset()
{
    cpu_build_weights_state = CpuBuildWeightsState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_build_weights_reset)
