#include "game/ai/cpu_attack_score.h"

#include "game/ai/cpu_domains.h"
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
#include <cstdlib>

using namespace rules;

namespace {

using namespace ai_domain;

// AI modes of the PlayerRecord.
constexpr uint8_t kAiModeCautious = 0;
constexpr uint8_t kAiModeLower = 3;
// The threat at or below which an attack tile counts as safe, and the most its bonus adds.
constexpr int32_t kSafeDirectThreat = 50;
constexpr int32_t kSafeBonusMax = 800;
// A teammate nearer than this to the target may take the attack over.
constexpr int32_t kTeammateRadius = 4;
constexpr int32_t kTeammateMargin = 2000;

BattleState& state()
{
    return *port_current_battle();
}

int32_t cost_of(uint32_t type)
{
    return stats_of(type).cost_div10;
}

uint32_t team_of(uint32_t player)
{
    return is_player(player) ? state().players_ptr[player].team : 0;
}

uint8_t ai_mode()
{
    const BattleState& s = state();
    return is_player(s.current_player) ? s.players_ptr[s.current_player].computer_mode : 0;
}

bool holds_capture_points(const UnitRecord& unit)
{
    return (unit.status & kStatusCaptureMask) != 0;
}

uint32_t kind_under(const UnitRecord& unit)
{
    uint32_t index = 0;
    if (!cell_index(state(), unit.x, unit.y, &index))
        return 0;
    return attribute_kind(state().map_grid_ptr->terrain[index]);
}

uint8_t layer_at(uint32_t layer, int32_t x, int32_t y)
{
    uint32_t index = 0;
    if (!cell_index(state(), x, y, &index))
        return 0;
    return state().map_grid_ptr->ai_maps[layer][index];
}

// The larger of the two weapons' values of one CO slot.
int32_t slot_damage(
    uint32_t slot, uint32_t attacker, uint32_t target, uint32_t power_state, uint32_t weapon, uint32_t hidden)
{
    return Co_GetSlotChartDamage(state().current_player, slot, power_state, attacker, target, weapon, hidden);
}

int32_t best_damage(uint32_t attacker, uint32_t target, uint32_t power_state, uint32_t hidden)
{
    return std::max(slot_damage(0, attacker, target, power_state, kChartRowPrimary, hidden),
        slot_damage(0, attacker, target, power_state, kChartRowSecondary, hidden));
}

int32_t pair_best_damage(uint32_t attacker, uint32_t target, uint32_t power_state, uint32_t hidden)
{
    const BattleState& s = state();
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
    const BattleState& s = state();
    const uint32_t owner = slot_owner(slot_of(s, target));
    const int32_t range = GetUnitMaxRange(owner, target->type);
    const int32_t min_range = stats_of(target->type).attack_kind;
    const uint32_t team = team_of(s.current_player);
    int32_t count = 0;
    for (int32_t y = target->y - range; y <= target->y + range; ++y) {
        for (int32_t x = target->x - range; x <= target->x + range; ++x) {
            uint32_t index = 0;
            if (!cell_index(s, x, y, &index))
                continue;
            const int32_t d = std::abs(x - target->x) + std::abs(y - target->y);
            if (d < min_range || d > range)
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0 || team_of(slot_owner(slot)) != team)
                continue;
            if (Unit_CanBeAttackedBy(&s.units_ptr[slot], target) == 1)
                ++count;
        }
    }
    return 3 * count;
}

int32_t AiAttack_CountTeamUnitsInReach(const UnitRecord* target)
{
    const int32_t kind = UnitType_GetAttackKind(target->type);
    if (kind == kAttackIndirect)
        return AiAttack_CountTeamUnitsInFireRange(target);
    if (kind != kAttackDirect)
        return 0;
    const BattleState& s = state();
    const uint32_t owner = slot_owner(slot_of(s, target));
    const int32_t moves = Player_GetUnitMoveRange(owner, target->type);
    const uint32_t team = team_of(s.current_player);
    int32_t count = 0;
    for (int32_t y = target->y - moves; y <= target->y + moves; ++y) {
        for (int32_t x = target->x - moves; x <= target->x + moves; ++x) {
            uint32_t index = 0;
            if (!cell_index(s, x, y, &index))
                continue;
            if (std::abs(x - target->x) + std::abs(y - target->y) > moves)
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0 || team_of(slot_owner(slot)) != team)
                continue;
            const UnitRecord& unit = s.units_ptr[slot];
            if (Unit_CanBeAttackedBy(&unit, target) != 1)
                continue;
            count += (stats_of(unit.type).kind_flags & kDomainAir) != 0 ? 2 : 1;
        }
    }
    const UnitRecord* acting = s.acting_unit;
    if (acting != nullptr && Unit_CanBeAttackedBy(acting, target) == 1)
        return count + ((stats_of(acting->type).kind_flags & kDomainAir) != 0 ? 2 : 1);
    return count;
}

int32_t AiAttack_Score(uint32_t arg, const int16_t tile[2])
{
    BattleState& s = state();
    Combat_SimulateChecked(s.acting_slot, arg & kAiScoreTargetMask, tile);
    const Combatant& attacker = s.fighters[0];
    const Combatant& defender = s.fighters[1];
    if (attacker.weapon == kWeaponNone || attacker.unit == nullptr || defender.unit == nullptr)
        return 0;
    const UnitRecord& a = *attacker.unit;
    const UnitRecord& t = *defender.unit;
    const int32_t h_a = attacker.hp;
    const int32_t h_t = defender.hp;
    const int32_t d_a = attacker.hp_lost;
    const int32_t d_t = defender.hp_lost;
    const int32_t a_hp = static_cast<int32_t>(unit_hp(a));
    const int32_t t_hp = static_cast<int32_t>(unit_hp(t));
    const int32_t a_cost = cost_of(a.type);
    const int32_t t_cost = cost_of(t.type);
    const int32_t t_kind = UnitType_GetAttackKind(t.type);
    const uint8_t mode = ai_mode();
    const uint32_t a_slot = s.acting_slot;

    if ((arg & kAiScoreSafeExchange) != 0 && (d_a > 9 || h_a == 0))
        return 0;
    if ((arg & kAiScoreNeedsHeavyHit) != 0 && (t_kind == kAttackUnarmed || (h_t != 0 && d_t <= 29)))
        return 0;

    int32_t loss = HwDiv32((a_hp - h_a) * a_cost, 100);
    int32_t gain = HwDiv32((t_hp - h_t) * t_cost, 100);
    int32_t mult = 1;
    const uint32_t t_terrain = kind_under(t);
    Stage stage = Stage::FootTargets;
    bool matchups = true;

    // A target about to take an HQ that is neutral or ours: straight to the matchups.
    const bool rescue = holds_capture_points(t) && t_terrain == kKindHq && Unit_IsEnemyTile(a_slot, t.x, t.y) == 0
        && Unit_CaptureEndsNextTurn(&t) == 1;
    if (rescue) {
        if (t.type == kTypeHeavyTank) {
            gain = 2 * gain;
            matchups = false;
            stage = h_t == 0 ? Stage::DestroyedBonus : Stage::AttackKind;
        }
    } else {
        if ((arg & kAiScoreWorthy) != 0 && (t_kind == kAttackUnarmed || gain < HwDiv32(cost_of(kTypeTank) * 60, 100)))
            return 0;
        if ((arg & kAiScoreWorthyForHeavy) != 0 && a.type != kTypeRecon && a.type > kTypeHeavyFoot) {
            if (t_kind == kAttackUnarmed)
                return 0;
            const int32_t ref = a_cost < cost_of(kTypeAssaultTank) ? cost_of(kTypeTank) : cost_of(kTypeAssaultTank);
            if (gain < HwDiv32(ref * 40, 100))
                return 0;
            if (h_t != 0 && d_t <= 19)
                return 0;
            if (mode == kAiModeLower)
                return 0;
        }
        bool special_targets = true;
        if ((arg & kAiScoreNoWeakHits) != 0) {
            if (t.type == kTypeSub) {
                special_targets = false;
            } else if (mode != kAiModeCautious) {
                if (h_t != 0 && d_t <= 19)
                    return 0;
                if (t_kind == kAttackUnarmed && (stats_of(t.type).kind_flags & kDomainSea) != 0)
                    return 0;
            }
        }
        bool general = true;
        if (special_targets && t.type == kTypeSpecial) {
            if (h_t == 0)
                return kAiScoreMax;
            const int32_t a_kind = UnitType_GetAttackKind(a.type);
            if (a_kind == kAttackIndirect || a.type == kTypeFoot || a.type == kTypeHeavyFoot)
                return 1;
            return mode == kAiModeCautious ? 1 : -1;
        }
        if (special_targets && t.type == kTypeHeavyTank) {
            general = false;
            matchups = false;
            if (h_t != 0 && t_hp - h_t > 10) {
                gain = 2 * gain;
                stage = Stage::AttackKind;
            } else if (h_t != 0) {
                if (Unit_CanRepairAt(&t, t.x, t.y) == 1)
                    gain >>= 2;
                if (a_hp - h_a > 69 && mode != kAiModeCautious)
                    gain >>= 1;
                gain = 2 * gain;
                stage = Stage::AttackKind;
            } else if (t_hp > 10) {
                gain = 2 * gain;
                stage = Stage::DestroyedBonus;
            } else {
                if (a_hp - h_a > 69 && mode != kAiModeCautious)
                    gain >>= 1;
                gain = 2 * gain;
                stage = Stage::DestroyedBonus;
            }
        }
        if (general) {
            if (h_t != 0 && t_hp - h_t < 11)
                gain >>= 2;
            if (a_hp - h_a > 69 && mode != kAiModeCautious)
                gain >>= 2;
        }
    }

    if (matchups) {
        if ((a.type == kTypeFighter && t.type == kTypeFighter)
            || (a.type == kTypeBomber && (t.type == kTypeAntiAir || t.type == kTypeCruiser))) {
            gain = gain + (gain >> 1);
            loss >>= 1;
        }
        stage = h_t == 0 ? Stage::DestroyedBonus : Stage::FootTargets;
    }

    if (stage == Stage::DestroyedBonus) {
        if (Unit_CanRepairAt(&t, t.x, t.y) == 1)
            gain += HwDiv32(t_cost * 20, 100);
        stage = Stage::FootTargets;
    }
    if (stage == Stage::FootTargets) {
        if (t.type == kTypeFoot)
            gain = 2 * gain;
        else if (t.type == kTypeHeavyFoot)
            gain = (3 * gain) >> 1;
        if (holds_capture_points(t)) {
            mult = Unit_IsEnemyTile(a_slot, t.x, t.y);
            if (mult != 1) {
                switch (t_terrain) {
                case kKindHq: mult = 8; break;
                case kKindBase: mult = 4; break;
                case kKindAirport:
                case kKindPort:
                case kKindTower: mult = 2; break;
                default: mult = 1; break;
                }
                if (Unit_CaptureEndsNextTurn(&t) == 1) {
                    if (h_t == 0 && t_hp <= 49)
                        gain = HwDiv32(gain * 50, t_hp);
                    mult = t_terrain == kKindHq ? 4 * mult : 2 * mult;
                }
            }
        }
    }
    // By the target's attack kind.
    if (t_kind == kAttackUnarmed) {
        if (t.cargo[0] == 0)
            gain >>= 2;
        else if (h_t != 0)
            gain >>= 1;
    } else if (t_kind == kAttackDirect) {
        mult = 2 * mult;
    } else if (t_kind == kAttackIndirect) {
        mult = 3 * mult;
    } else if (h_t != 0) {
        gain >>= 1;
    } else {
        if (t_hp <= 79)
            gain = HwDiv32(gain * 80, t_hp);
        mult = 2 * mult;
        gain += HwDiv32(t_cost * 50, 100);
    }

    int32_t expense = 2 * loss;
    if (gain * mult < expense) {
        if (UnitType_BestBaseDamage(a.type, t.type) <= 1 && h_a != 0)
            expense = 0;
        else
            return 0;
    }
    gain += (AiAttack_CountTeamUnitsInReach(&t) * gain) >> 5;
    if (layer_at(kDirectThreatLayer, tile[0], tile[1]) <= kSafeDirectThreat
        && layer_at(kIndirectThreatLayer, tile[0], tile[1]) == 0 && (a.flags & kFlagHidden) == 0)
        gain += std::min(t_cost, kSafeBonusMax);
    int32_t score = (gain * mult - expense) >> 3;
    if (score == 0)
        score = 1;
    if (static_cast<uint32_t>(score) > static_cast<uint32_t>(kAiScoreMax))
        score = kAiScoreMax;
    return score;
}

int AiUnit_TeammateOutdamages(const UnitRecord* target)
{
    const BattleState& s = state();
    const UnitRecord& acting = *s.acting_unit;
    const uint8_t flags = stats_of(acting.type).kind_flags;
    if ((flags & (kDomainGround | kDomainSea)) == 0 || UnitType_GetAttackKind(acting.type) != kAttackDirect)
        return 0;
    if (s.fighters[1].hp == 0 || s.fighters[1].hp_lost >= 30)
        return 0;
    const int32_t own = static_cast<int32_t>(unit_hp(acting)) * Ai_BestDamage(acting.type, target->type, 0);
    for (int32_t y = target->y - kTeammateRadius; y <= target->y + kTeammateRadius; ++y) {
        for (int32_t x = target->x - kTeammateRadius; x <= target->x + kTeammateRadius; ++x) {
            uint32_t index = 0;
            if (!cell_index(s, x, y, &index) || (x == acting.x && y == acting.y))
                continue;
            const uint32_t slot = s.map_grid_ptr->visible_units[index];
            if (slot == 0 || slot_owner(slot) != s.current_player)
                continue;
            const UnitRecord& u = s.units_ptr[slot];
            if (UnitType_GetAttackKind(u.type) == kAttackIndirect || (stats_of(u.type).kind_flags & kDomainAir) != 0
                || (u.flags & kFlagActed) != 0 || holds_capture_points(u))
                continue;
            if (own + kTeammateMargin < static_cast<int32_t>(unit_hp(u)) * Ai_BestDamage(u.type, target->type, 0))
                return 1;
        }
    }
    return 0;
}
