#include "game/ai/cpu_attack_score.h"

#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <optional>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// The threat at or below which an attack tile counts as safe, and the most its bonus adds.
constexpr int32_t kSafeDirectThreat = 50;
constexpr int32_t kSafeBonusMax = 800;
// A teammate within this distance of the target may take the attack over.
constexpr int32_t kTeammateRadius = 4;
constexpr int32_t kTeammateMargin = 2000;
// Costs are per 100 HP: a loss of n HP is worth n x cost / kHpPerCost.
constexpr int32_t kHpPerCost = 100;
// Option refusals: a safe exchange loses at most kSafeExchangeMaxLoss; a heavy hit takes at least kHeavyHitMin, a
// solid one at least kSolidHitMin.
constexpr int32_t kSafeExchangeMaxLoss = 9;
constexpr int32_t kHeavyHitMin = 30;
constexpr int32_t kSolidHitMin = 20;
// Worth tests: the gain must reach this percentage of the reference type's cost.
constexpr int32_t kWorthyPercent = 60;
constexpr int32_t kWorthyForHeavyPercent = 40;
// A hit of at most kScratchMax HP is a scratch; a destroyed target of at most kLowHpMax HP was nearly gone anyway;
// an attacker losing at least kOwnHeavyLossMin HP pays dearly.
constexpr int32_t kScratchMax = 10;
constexpr int32_t kLowHpMax = 10;
constexpr int32_t kOwnHeavyLossMin = 70;
// Bonus percentage of the target's cost for destroying a target that stands where it could be repaired.
constexpr int32_t kRepairSpotPercent = 20;
// Weights of a capture under way by the terrain it takes, and their factor when it ends next turn; a target that
// destroys below kCaptureScaleHp HP has its gain scaled up to that HP.
constexpr int32_t kCaptureHqWeight = 8;
constexpr int32_t kCaptureBaseWeight = 4;
constexpr int32_t kCaptureSiteWeight = 2;
constexpr int32_t kCaptureOtherWeight = 1;
constexpr int32_t kCaptureEndingHqFactor = 4;
constexpr int32_t kCaptureEndingFactor = 2;
constexpr int32_t kCaptureScaleHp = 50;
// Weights by the target's attack kind; a destroyed target of another kind has its gain scaled up to kOtherScaleHp HP
// and gains kOtherBonusPercent of its cost.
constexpr int32_t kDirectWeight = 2;
constexpr int32_t kIndirectWeight = 3;
constexpr int32_t kOtherWeight = 2;
constexpr int32_t kOtherScaleHp = 80;
constexpr int32_t kOtherBonusPercent = 50;
// The loss counts double against the gain; an attacker whose best base damage is at most kNegligibleDamage and that
// survives attacks anyway, at no expense.
constexpr int32_t kLossWeight = 2;
constexpr int32_t kNegligibleDamage = 1;
// The gain rises by (threatened units x gain) / 32; the score is (weighted gain - expense) / 8.
constexpr int32_t kReachShift = 5;
constexpr int32_t kScoreShift = 3;

int32_t type_cost(uint32_t type)
{
    return stats_of(type).cost_div10;
}

bool holds_capture_points(const UnitRecord& unit)
{
    return (unit.status & kStatusCaptureMask) != 0;
}

uint32_t kind_under(const UnitRecord& unit)
{
    uint32_t index = 0;
    if (!cell_index(battle(), unit.x, unit.y, &index))
        return 0;
    return attribute_kind(battle().map_grid_ptr->terrain[index]);
}

// The larger of the two weapons' values of one CO slot.
int32_t slot_damage(
    uint32_t slot, uint32_t attacker, uint32_t target, uint32_t power_state, uint32_t weapon, uint32_t hidden)
{
    return Co_GetSlotChartDamage(battle().current_player, slot, power_state, attacker, target, weapon, hidden);
}

int32_t best_damage(uint32_t attacker, uint32_t target, uint32_t power_state, uint32_t hidden)
{
    return std::max(slot_damage(0, attacker, target, power_state, kChartRowPrimary, hidden),
        slot_damage(0, attacker, target, power_state, kChartRowSecondary, hidden));
}

int32_t pair_best_damage(uint32_t attacker, uint32_t target, uint32_t power_state, uint32_t hidden)
{
    const BattleState& s = battle();
    bool partner = is_player(s.current_player) && co_id(s.players_ptr[s.current_player].co_slot[1]) != 0;
    int32_t best = 0;
    for (uint32_t weapon : { kChartRowPrimary, kChartRowSecondary }) {
        int32_t value = slot_damage(0, attacker, target, power_state, weapon, hidden);
        if (partner)
            value = (value + slot_damage(1, attacker, target, power_state, weapon, hidden)) >> 1;
        best = std::max(best, value);
    }
    return best;
}

// Where the score goes on after the target-specific rules.
enum class Stage { DestroyedBonus, FootTargets, AttackKind };

} // namespace

void Combat_SimulateChecked(uint32_t attacker_slot, uint32_t defender_slot, const int16_t tile[2])
{
    if (defender_slot == 0) {
        port_task_fault("original AI combat requested an empty defender slot");
        return;
    }
    Combat_SimulateBattle(attacker_slot, defender_slot, tile);
}

int Unit_CanBeAttackedBy(const UnitRecord* unit, const UnitRecord* attacker)
{
    switch (unit->type) {
    case 1:
    case 2:
    case 7:
    case 18:
    case 20:
    case 23: return 0;
    default: break;
    }
    // The attacker's attack classes cover the unit's class exactly where its damage chart holds a value for it.
    return UnitType_BestBaseDamage(attacker->type, unit->type) > 0 ? 1 : 0;
}

int32_t Ai_BestDamage(uint32_t attacker, uint32_t target, uint32_t power_state)
{
    return best_damage(attacker, target, power_state, 0);
}

int32_t Ai_BestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t power_state)
{
    return best_damage(attacker, target, power_state, 1);
}

int32_t Ai_CoPairBestDamage(uint32_t attacker, uint32_t target, uint32_t power_state)
{
    return pair_best_damage(attacker, target, power_state, 0);
}

int32_t Ai_CoPairBestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t power_state)
{
    return pair_best_damage(attacker, target, power_state, 1);
}

int32_t AiAttack_CountTeamUnitsInFireRange(const UnitRecord* target)
{
    const BattleState& s = battle();
    const uint32_t owner = slot_owner(slot_of(s, target));
    const int32_t range = GetUnitMaxRange(owner, target->type);
    const int32_t min_range = stats_of(target->type).attack_kind;
    const uint32_t team = team_of(s.current_player);
    int32_t count = 0;
    any_cell_within(target->x, target->y, min_range, range, [&](int32_t, int32_t, uint32_t index) {
        const uint32_t slot = s.map_grid_ptr->visible_units[index];
        if (slot != 0 && team_of(slot_owner(slot)) == team && Unit_CanBeAttackedBy(&s.units_ptr[slot], target) == 1)
            ++count;
        return false;
    });
    return 3 * count;
}

int32_t AiAttack_CountTeamUnitsInReach(const UnitRecord* target)
{
    const int32_t kind = UnitType_GetAttackKind(target->type);
    if (kind == kAttackIndirect)
        return AiAttack_CountTeamUnitsInFireRange(target);
    if (kind != kAttackDirect)
        return 0;
    const BattleState& s = battle();
    const uint32_t owner = slot_owner(slot_of(s, target));
    const int32_t moves = Player_GetUnitMoveRange(owner, target->type);
    const uint32_t team = team_of(s.current_player);
    int32_t count = 0;
    any_cell_within(target->x, target->y, 0, moves, [&](int32_t, int32_t, uint32_t index) {
        const uint32_t slot = s.map_grid_ptr->visible_units[index];
        if (slot != 0 && team_of(slot_owner(slot)) == team && Unit_CanBeAttackedBy(&s.units_ptr[slot], target) == 1)
            count += (stats_of(s.units_ptr[slot].type).kind_flags & kDomainAir) != 0 ? 2 : 1;
        return false;
    });
    const UnitRecord* acting = s.acting_unit;
    if (acting != nullptr && Unit_CanBeAttackedBy(acting, target) == 1)
        return count + ((stats_of(acting->type).kind_flags & kDomainAir) != 0 ? 2 : 1);
    return count;
}

namespace {

// The simulated exchange the score works from.
struct Exchange {
    const UnitRecord& attacker;
    const UnitRecord& target;
    int32_t attacker_after; // HP after the exchange
    int32_t target_after;
    int32_t attacker_lost; // HP lost in it
    int32_t target_lost;
    int32_t attacker_hp; // HP before it
    int32_t target_hp;
    int32_t attacker_cost;
    int32_t target_cost;
    int32_t target_kind; // the target's attack kind
    uint8_t mode; // the AI mode of the current player
    uint32_t attacker_slot;
};

// The running values of the score.
struct Tally {
    int32_t loss; // funds value of the attacker's loss
    int32_t gain; // funds value of the target's loss, with bonuses
    int32_t mult; // weight of the gain
    Stage stage; // where the score goes on after the target-specific rules
    bool matchups; // the air matchups apply
};

// The attacker loses at least kOwnHeavyLossMin HP outside the cautious AI mode.
bool heavy_own_loss(const Exchange& x)
{
    return x.attacker_hp - x.attacker_after >= kOwnHeavyLossMin && x.mode != kAiModeCautious;
}

// The refusals of the safe-exchange and heavy-hit options.
bool refused_by_exchange(uint32_t arg, const Exchange& x)
{
    if ((arg & kAiScoreSafeExchange) != 0 && (x.attacker_lost > kSafeExchangeMaxLoss || x.attacker_after == 0))
        return true;
    return (arg & kAiScoreNeedsHeavyHit) != 0
        && (x.target_kind == kAttackUnarmed || (x.target_after != 0 && x.target_lost < kHeavyHitMin));
}

// A target about to take an HQ that is neutral or ours.
bool is_rescue(const Exchange& x, uint32_t terrain)
{
    return holds_capture_points(x.target) && terrain == kKindHq
        && Unit_IsEnemyTile(x.attacker_slot, x.target.x, x.target.y) == 0 && Unit_CaptureEndsNextTurn(&x.target) == 1;
}

// The rescue of an HQ: a heavy tank capturing it counts double and goes straight on (no matchups).
void rescue_rules(const Exchange& x, Tally& tally)
{
    if (x.target.type != kTypeHeavyTank)
        return;
    tally.gain = 2 * tally.gain;
    tally.matchups = false;
    tally.stage = x.target_after == 0 ? Stage::DestroyedBonus : Stage::AttackKind;
}

// The refusals of the worth options.
bool refused_as_unworthy(uint32_t arg, const Exchange& x, int32_t gain)
{
    if ((arg & kAiScoreWorthy) != 0
        && (x.target_kind == kAttackUnarmed || gain < HwDiv32(type_cost(kTypeTank) * kWorthyPercent, kHpPerCost)))
        return true;
    if ((arg & kAiScoreWorthyForHeavy) == 0 || x.attacker.type == kTypeRecon || x.attacker.type <= kTypeHeavyFoot)
        return false;
    if (x.target_kind == kAttackUnarmed)
        return true;
    const int32_t ref
        = x.attacker_cost < type_cost(kTypeAssaultTank) ? type_cost(kTypeTank) : type_cost(kTypeAssaultTank);
    if (gain < HwDiv32(ref * kWorthyForHeavyPercent, kHpPerCost))
        return true;
    if (x.target_after != 0 && x.target_lost < kSolidHitMin)
        return true;
    return x.mode == kAiModeLower;
}

// The refusals of the no-weak-hits option outside the cautious AI mode: a weak hit that leaves the target alive, an
// unarmed naval target.
bool refused_as_weak(const Exchange& x)
{
    if (x.mode == kAiModeCautious)
        return false;
    if (x.target_after != 0 && x.target_lost < kSolidHitMin)
        return true;
    return x.target_kind == kAttackUnarmed && (stats_of(x.target.type).kind_flags & kDomainSea) != 0;
}

// The score of an attack on a Zadide: the highest when destroyed, else 1, or -1 (AI mode not 0, attacker neither
// foot nor indirect).
int32_t zadide_score(const Exchange& x)
{
    if (x.target_after == 0)
        return kAiScoreMax;
    const int32_t attackerKind = UnitType_GetAttackKind(x.attacker.type);
    if (attackerKind == kAttackIndirect || x.attacker.type == kTypeFoot || x.attacker.type == kTypeHeavyFoot)
        return 1;
    return x.mode == kAiModeCautious ? 1 : -1;
}

// A heavy tank target counts double, less where it can repair or the attacker pays dearly; no matchups.
void heavy_tank_rules(const Exchange& x, Tally& tally)
{
    tally.matchups = false;
    if (x.target_after != 0 && x.target_hp - x.target_after > kScratchMax) {
        tally.gain = 2 * tally.gain;
        tally.stage = Stage::AttackKind;
    } else if (x.target_after != 0) {
        if (Unit_CanRepairAt(&x.target, x.target.x, x.target.y) == 1)
            tally.gain >>= 2;
        if (heavy_own_loss(x))
            tally.gain >>= 1;
        tally.gain = 2 * tally.gain;
        tally.stage = Stage::AttackKind;
    } else if (x.target_hp > kLowHpMax) {
        tally.gain = 2 * tally.gain;
        tally.stage = Stage::DestroyedBonus;
    } else {
        if (heavy_own_loss(x))
            tally.gain >>= 1;
        tally.gain = 2 * tally.gain;
        tally.stage = Stage::DestroyedBonus;
    }
}

// Other targets: a quarter of the gain for a scratch, and a quarter again when the attacker pays dearly.
void general_rules(const Exchange& x, Tally& tally)
{
    if (x.target_after != 0 && x.target_hp - x.target_after <= kScratchMax)
        tally.gain >>= 2;
    if (heavy_own_loss(x))
        tally.gain >>= 2;
}

// The rules by target: a rescue, the refusals of the options, Zadide, heavy tanks and the rest. A score when they
// settle it, else none.
std::optional<int32_t> target_rules(uint32_t arg, const Exchange& x, uint32_t terrain, Tally& tally)
{
    if (is_rescue(x, terrain)) {
        rescue_rules(x, tally);
        return std::nullopt;
    }
    if (refused_as_unworthy(arg, x, tally.gain))
        return 0;
    bool specialTargets = true;
    if ((arg & kAiScoreNoWeakHits) != 0) {
        if (x.target.type == kTypeSub)
            specialTargets = false;
        else if (refused_as_weak(x))
            return 0;
    }
    if (specialTargets && x.target.type == kTypeSpecial)
        return zadide_score(x);
    if (specialTargets && x.target.type == kTypeHeavyTank) {
        heavy_tank_rules(x, tally);
        return std::nullopt;
    }
    general_rules(x, tally);
    return std::nullopt;
}

// Fighter against fighter and bomber against anti-air or cruiser: half as much again gained, half the loss.
void matchup_rules(const Exchange& x, Tally& tally)
{
    const uint32_t attacker = x.attacker.type;
    const uint32_t target = x.target.type;
    if ((attacker == kTypeFighter && target == kTypeFighter)
        || (attacker == kTypeBomber && (target == kTypeAntiAir || target == kTypeCruiser))) {
        tally.gain = tally.gain + (tally.gain >> 1);
        tally.loss >>= 1;
    }
    tally.stage = x.target_after == 0 ? Stage::DestroyedBonus : Stage::FootTargets;
}

// Foot targets count double, mech targets half as much again; a capture under way weighs by what it would take,
// more when it ends next turn.
void foot_target_rules(const Exchange& x, uint32_t terrain, Tally& tally)
{
    const UnitRecord& t = x.target;
    if (t.type == kTypeFoot)
        tally.gain = 2 * tally.gain;
    else if (t.type == kTypeHeavyFoot)
        tally.gain = (3 * tally.gain) >> 1;
    if (!holds_capture_points(t))
        return;
    tally.mult = Unit_IsEnemyTile(x.attacker_slot, t.x, t.y);
    if (tally.mult == 1)
        return;
    switch (terrain) {
    case kKindHq: tally.mult = kCaptureHqWeight; break;
    case kKindBase: tally.mult = kCaptureBaseWeight; break;
    case kKindAirport:
    case kKindPort:
    case kKindTower: tally.mult = kCaptureSiteWeight; break;
    default: tally.mult = kCaptureOtherWeight; break;
    }
    if (Unit_CaptureEndsNextTurn(&t) == 1) {
        if (x.target_after == 0 && x.target_hp < kCaptureScaleHp)
            tally.gain = HwDiv32(tally.gain * kCaptureScaleHp, x.target_hp);
        tally.mult = terrain == kKindHq ? kCaptureEndingHqFactor * tally.mult : kCaptureEndingFactor * tally.mult;
    }
}

// By the target's attack kind: unarmed targets count less (a quarter when empty), armed ones weigh more.
void attack_kind_rules(const Exchange& x, Tally& tally)
{
    if (x.target_kind == kAttackUnarmed) {
        if (x.target.cargo[0] == 0)
            tally.gain >>= 2;
        else if (x.target_after != 0)
            tally.gain >>= 1;
    } else if (x.target_kind == kAttackDirect) {
        tally.mult = kDirectWeight * tally.mult;
    } else if (x.target_kind == kAttackIndirect) {
        tally.mult = kIndirectWeight * tally.mult;
    } else if (x.target_after != 0) {
        tally.gain >>= 1;
    } else {
        if (x.target_hp < kOtherScaleHp)
            tally.gain = HwDiv32(tally.gain * kOtherScaleHp, x.target_hp);
        tally.mult = kOtherWeight * tally.mult;
        tally.gain += HwDiv32(x.target_cost * kOtherBonusPercent, kHpPerCost);
    }
}

// The score from the tally: 0 when the weighted gain does not cover the expense (unless the attacker can barely hurt
// the target and survives), raised by the own units the target threatens and by a safe attack tile, then 1..max.
int32_t final_score(const Exchange& x, const int16_t tile[2], Tally& tally)
{
    int32_t expense = kLossWeight * tally.loss;
    if (tally.gain * tally.mult < expense) {
        if (UnitType_BestBaseDamage(x.attacker.type, x.target.type) <= kNegligibleDamage && x.attacker_after != 0)
            expense = 0;
        else
            return 0;
    }
    tally.gain += (AiAttack_CountTeamUnitsInReach(&x.target) * tally.gain) >> kReachShift;
    if (layer_at(kDirectThreatLayer, tile[0], tile[1]) <= kSafeDirectThreat
        && layer_at(kIndirectThreatLayer, tile[0], tile[1]) == 0 && (x.attacker.flags & kFlagHidden) == 0)
        tally.gain += std::min(x.target_cost, kSafeBonusMax);
    int32_t score = (tally.gain * tally.mult - expense) >> kScoreShift;
    if (score == 0)
        score = 1;
    if (static_cast<uint32_t>(score) > static_cast<uint32_t>(kAiScoreMax))
        score = kAiScoreMax;
    return score;
}

} // namespace

int32_t AiAttack_Score(uint32_t arg, const int16_t tile[2])
{
    BattleState& s = battle();
    Combat_SimulateChecked(s.acting_slot, arg & kAiScoreTargetMask, tile);
    const Combatant& attacker = s.fighters[0];
    const Combatant& defender = s.fighters[1];
    if (attacker.weapon == kWeaponNone || attacker.unit == nullptr || defender.unit == nullptr)
        return 0;
    const UnitRecord& a = *attacker.unit;
    const UnitRecord& t = *defender.unit;
    const Exchange x { a, t, attacker.hp, defender.hp, attacker.hp_lost, defender.hp_lost,
        static_cast<int32_t>(unit_hp(a)), static_cast<int32_t>(unit_hp(t)), type_cost(a.type), type_cost(t.type),
        UnitType_GetAttackKind(t.type), ai_mode(), s.acting_slot };
    if (refused_by_exchange(arg, x))
        return 0;

    Tally tally { HwDiv32((x.attacker_hp - x.attacker_after) * x.attacker_cost, kHpPerCost),
        HwDiv32((x.target_hp - x.target_after) * x.target_cost, kHpPerCost), 1, Stage::FootTargets, true };
    const uint32_t terrain = kind_under(t);
    if (const std::optional<int32_t> settled = target_rules(arg, x, terrain, tally))
        return *settled;
    if (tally.matchups)
        matchup_rules(x, tally);
    if (tally.stage == Stage::DestroyedBonus) {
        if (Unit_CanRepairAt(&t, t.x, t.y) == 1)
            tally.gain += HwDiv32(x.target_cost * kRepairSpotPercent, kHpPerCost);
        tally.stage = Stage::FootTargets;
    }
    if (tally.stage == Stage::FootTargets)
        foot_target_rules(x, terrain, tally);
    attack_kind_rules(x, tally);
    return final_score(x, tile, tally);
}

int AiUnit_TeammateOutdamages(const UnitRecord* target)
{
    const BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    const uint8_t flags = stats_of(acting.type).kind_flags;
    if ((flags & (kDomainGround | kDomainSea)) == 0 || UnitType_GetAttackKind(acting.type) != kAttackDirect)
        return 0;
    if (s.fighters[1].hp == 0 || s.fighters[1].hp_lost >= 30)
        return 0;
    const int32_t own = static_cast<int32_t>(unit_hp(acting)) * Ai_BestDamage(acting.type, target->type, 0);
    return any_cell_within(target->x, target->y, 0, kTeammateRadius,
               [&](int32_t x, int32_t y, uint32_t index) {
                   const uint32_t slot = s.map_grid_ptr->visible_units[index];
                   if ((x == acting.x && y == acting.y) || slot == 0 || slot_owner(slot) != s.current_player)
                       return false;
                   const UnitRecord& u = s.units_ptr[slot];
                   if (UnitType_GetAttackKind(u.type) == kAttackIndirect
                       || (stats_of(u.type).kind_flags & kDomainAir) != 0 || (u.flags & kFlagActed) != 0
                       || holds_capture_points(u))
                       return false;
                   return own + kTeammateMargin
                       < static_cast<int32_t>(unit_hp(u)) * Ai_BestDamage(u.type, target->type, 0);
               })
        ? 1
        : 0;
}
