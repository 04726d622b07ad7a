/*
 * Chooses what the acting computer unit attacks and from which cell. Each routine scans cells and
 * reads a cell first as an object or breakable cell, then as an enemy unit, and keeps the two
 * kinds of pick apart so that a unit target wins at the end. Unit targets are ranked by
 * AiAttack_Score, objects by an HP rule. The combat calculations leave their results in the shared
 * fighters of the battle state, so a result must be read before the next calculation. A decision
 * is handed over without coming back; a plain return means no attack was chosen.
 */
#include "game/ai/cpu_attack.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_support.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstdlib>

using namespace ai_cpu;
using namespace rules;

namespace {

// No object kept yet.
constexpr int32_t kNoObject = 255;
// The target kind of a breakable cell.
constexpr uint32_t kCellTargetKind = 6;
// An object hit below this damage is left alone unless it dies.
constexpr int32_t kAttackObjectDamageFloor = 10;
// The map without the submarine hunt.
constexpr uint16_t kMapNoSubHunt = 238;
// AI modes.
constexpr uint8_t kAiModeTwo = 2;
// The health of the indirect flags.
constexpr uint32_t kBaseFlagHp = 80;
constexpr uint32_t kGroundFlagHp = 70;

// Both threats must lie strictly below the profile's limits, so a threat equal to its limit makes
// the cell unsafe. Without a profile there are no limits and the cell passes.
bool cell_safe(int32_t x, int32_t y)
{
    const AiUnitProfile* p = cpu_profile_state.gAiActiveUnitProfile;
    return p == nullptr
        || (layer_at(kDirectThreatLayer, x, y) < p->directThreatLimit
            && layer_at(kIndirectThreatLayer, x, y) < p->indirectThreatLimit);
}

// The object target of a cell: its kind J and HP K.
bool object_target(int32_t x, int32_t y, uint32_t* kind, int32_t* hp)
{
    const BattleState& s = battle();
    const uint8_t flags = cpu_turn_state.gAiTurnState[kAiTurnFlags];
    // The map object is tried first. One with 0 HP falls through to the terrain test, which may
    // still find a breakable cell there.
    if ((flags & kAiTurnObjectTargets) != 0) {
        const MapObject* object = Map_GetObjectAt(x, y);
        if (object != nullptr && object->hp != 0) {
            *kind = MapObject_Kind(*object);
            *hp = object->hp;
            return true;
        }
    }
    uint32_t index = 0;
    // A breakable cell with a visible unit on it is not reported, which leaves the cell to the
    // caller's unit branch.
    if ((flags & kAiTurnTerrainTargets) != 0 && cell_index(s, x, y, &index) && (s.tile_hp[index] & kTileHpMask) != 0
        && s.map_grid_ptr->visible_units[index] == 0) {
        *kind = kCellTargetKind;
        *hp = s.tile_hp[index] & kTileHpMask;
        return true;
    }
    return false;
}

// An estimate that ignores the firing cell: the acting unit's HP times its best damage to the
// kind, per 100. At 60 HP and a damage of 55 it gives 60 x 55 / 100 = 33.
int32_t expected_damage(uint32_t kind)
{
    const UnitRecord& acting = *battle().acting_unit;
    return HwDiv32(static_cast<int32_t>(unit_hp(acting)) * Unit_BestDamageToTargetKind(&acting, kind), 100);
}

// Runs the real calculation from the given cell and overwrites the attacker's entry in fighters.
// It can still reject a target that passed the estimate.
bool damages_object(uint32_t kind, const int16_t from[2])
{
    BattleState& s = battle();
    Combat_CalcDamageToTarget(s.acting_slot, kind, from);
    return s.fighters[0].damage != 0;
}

// The HP rule of a kept object B: a weaker hit takes a lower-HP object, a killing hit one of at least B's HP.
bool object_qualifies(int32_t m, int32_t k, int32_t kept)
{
    // With kept at 255, a hit of 40 on 99 HP qualifies (99 <= 255) and kept becomes 99. The same
    // hit on 60 HP then lowers it to 60. After that a hit of 70 takes an object of 65 HP (60 <= 65
    // <= 70), but not one of 50 or 80.
    return m < kept ? k <= kept : (kept <= k && k <= m);
}

// A visible unit of another team on the cell: its slot, else 0. Every attack decision reads "visible" alike: the
// viewer's unit layer holds the unit, and the current player sees the cell and the unit on it (a dived unit is seen
// only next to a unit of the player's team or on one of its tiles).
uint32_t enemy_slot_at(int32_t x, int32_t y)
{
    const BattleState& s = battle();
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index))
        return 0;
    const uint32_t slot = s.map_grid_ptr->visible_units[index];
    if (slot == 0 || team_of(slot_owner(slot)) == team_of(s.current_player) || Map_IsTileVisible(x, y) == 0)
        return 0;
    return slot;
}

// Does not return, so callers need no return after it and whatever follows runs only when no
// hand-over took place. The target is cleared before the action is performed.
[[noreturn]] void hand_over(int32_t x, int32_t y, uint8_t kind, uint8_t a1, uint8_t a2 = 0)
{
    Ai_ClearActingUnitTarget();
    AiUnit_PerformAction(static_cast<int16_t>(x), static_cast<int16_t>(y), kind, a1, a2);
}

// The own cell's attack decision of the indirect and adjacent routines.
struct InPlace {
    // Scores of 0 are refused and negative ones fall below this start value, so target stays 0
    // until a positive score is accepted.
    int32_t best = 0;
    uint32_t target = 0;
    int32_t kept = kNoObject;
    int32_t ox = 0, oy = 0;
};

// The object is reached only without a unit target, because the first hand-over does not come
// back. With neither pick the caller simply returns.
void finish_in_place(const InPlace& pick)
{
    const UnitRecord& acting = *battle().acting_unit;
    if (pick.target != 0)
        hand_over(acting.x, acting.y, kAiActionAttack, static_cast<uint8_t>(pick.target));
    if (pick.kept != kNoObject)
        hand_over(
            acting.x, acting.y, kAiActionAttackObject, static_cast<uint8_t>(pick.ox), static_cast<uint8_t>(pick.oy));
}

} // namespace

void AiUnit_PlanAttack()
{
    const int32_t kind = UnitType_GetAttackKind(battle().acting_unit->type);
    if (kind == kAttackDirect)
        AiUnit_PickDirectAttack();
    else if (kind == kAttackIndirect)
        Ai_PlanIndirectAttack();
}

void AiUnit_PickDirectAttack()
{
    BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    // Worked out once, before the scan, and added to the score request of each unit target.
    const uint32_t sub_hunt
        = AiUnit_CruiserCanReachSub() == 1 && s.map_header_ptr->map_id != kMapNoSubHunt ? kAiScoreSubHunt : 0;
    // The order matters: the buffer is selected, the unit's moves are filled in, then the marks
    // are widened to neighbouring cells. The scan and the neighbour count below both read these
    // marks.
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillUnitMoves(&acting);
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    const AiUnitProfile* profile = cpu_profile_state.gAiActiveUnitProfile;

    int32_t best = 0;
    // A negative x means that no unit attack has been chosen yet; the object branch tests for it.
    int16_t fire[2] = { -1, -1 };
    uint32_t target = 0;
    int32_t kept = kNoObject;
    int16_t object_cell[2] = { 0, 0 };
    int16_t object_fire[2] = { 0, 0 };
    bool leave_room = false;

    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            // Read as a signed byte, a mark of 255 becomes -1 and the cell is skipped as out of
            // reach.
            if (static_cast<int8_t>(RangeMap_Get(x, y)) < 0)
                continue;
            uint32_t j = 0;
            int32_t k = 0;
            int16_t from[2];
            if (object_target(x, y, &j, &k)) {
                const int32_t m = expected_damage(j);
                // A hit of 8 on an object of 40 HP is dropped, but the same hit on 5 HP goes on
                // because it destroys the object.
                if (m < kAttackObjectDamageFloor && k > m)
                    continue;
                // FindAttackTile must succeed first, since it fills in the firing cell from which
                // the damage is then calculated.
                if (FindAttackTile(x, y, from) == 0 || !damages_object(j, from))
                    continue;
                if (!object_qualifies(m, k, kept))
                    continue;
                // An object that would survive the hit, in this mode. Units above the foot types
                // then need a safe firing cell, while foot units go on regardless.
                const bool lasting = m < kept && ai_mode() == kAiModeLower && k > m;
                if (lasting) {
                    if (acting.type > kTypeHeavyFoot && !cell_safe(from[0], from[1]))
                        continue;
                } else if (ai_mode() == kAiModeTwo) {
                    // Quirk: the count is of the best unit attack's firing cell, not the object's.
                    const int32_t n = fire[0] < 0 ? 0 : Ai_CountReachableAdjacentTiles(fire[0], fire[1]);
                    if (n >= 2 && acting.type > kTypeHeavyFoot && profile != nullptr
                        && layer_at(kIndirectThreatLayer, from[0], from[1]) >= profile->indirectThreatLimit)
                        continue;
                }
                // The HP to beat changes only when the unit may really stop on the firing cell;
                // otherwise an unusable object would shut out later ones.
                if (Ai_CanEndMoveAt(from[0], from[1]) == 1) {
                    kept = k;
                    object_cell[0] = static_cast<int16_t>(x);
                    object_cell[1] = static_cast<int16_t>(y);
                    object_fire[0] = from[0];
                    object_fire[1] = from[1];
                }
                continue;
            }
            const uint32_t slot = enemy_slot_at(x, y);
            if (slot == 0)
                continue;
            if (FindAttackTile(x, y, from) == 0)
                continue;
            const UnitRecord& t = s.units_ptr[slot];
            uint32_t threatened = 0;
            // Indirect threat at the limit sets the request bit for whatever target is there.
            // Direct threat alone sets it only against an unarmed target without cargo. In both
            // cases a strong ally in reach of the firing cell keeps the bit off.
            if (profile != nullptr
                && layer_at(kIndirectThreatLayer, from[0], from[1]) >= profile->indirectThreatLimit) {
                threatened = AiTile_HasStrongAllyInReach(from[0], from[1], &t) == 0 ? kAiScoreThreatenedCell : 0;
            } else if (profile != nullptr
                && layer_at(kDirectThreatLayer, from[0], from[1]) >= profile->directThreatLimit && t.cargo[0] == 0
                && UnitType_GetAttackKind(t.type) == kAttackUnarmed) {
                threatened = AiTile_HasStrongAllyInReach(from[0], from[1], &t) == 0 ? kAiScoreThreatenedCell : 0;
            }
            const int32_t score = AiAttack_Score(slot | threatened | sub_hunt, from);
            // An equal score replaces the earlier pick, so ties go to the cell scanned last, the
            // lower row and then the higher x.
            if (score == 0 || score < best)
                continue;
            // Must directly follow the scoring call, because it reads the defender's HP and loss
            // which that simulation left in fighters.
            if (AiUnit_TeammateOutdamages(&t) == 1) {
                // Counts the target's neighbouring cells from which it could still be attacked: on
                // the map, in reach and not held by a unit that has already acted. A cell held by
                // a unit yet to act counts as open, the acting unit's own included.
                int32_t open = 0;
                bool own_cell_counted = false;
                for (const auto& d : kNeighboursUpDownLeftRight) {
                    const int32_t nx = t.x + d[0];
                    const int32_t ny = t.y + d[1];
                    uint32_t near = 0;
                    if (!cell_index(s, nx, ny, &near) || static_cast<int8_t>(RangeMap_Get(nx, ny)) < 0)
                        continue;
                    const uint32_t there = s.map_grid_ptr->visible_units[near];
                    if (there != 0 && (s.units_ptr[there].flags & kFlagActed) != 0)
                        continue;
                    ++open;
                    own_cell_counted = own_cell_counted || (nx == acting.x && ny == acting.y);
                }
                // With one open cell the target is left to the stronger teammate; with two, both
                // fit and this unit may attack. If the single open cell is the one this unit
                // stands on, it has to move off, which leave_room records.
                if (open <= 1) {
                    leave_room = leave_room || own_cell_counted;
                    continue;
                }
            }
            // Set only after the teammate test, so a target that was passed over does not raise
            // the score later ones must reach.
            best = score;
            fire[0] = from[0];
            fire[1] = from[1];
            target = slot;
        }
    }
    if (target != 0)
        hand_over(fire[0], fire[1], kAiActionAttack, static_cast<uint8_t>(target));
    if (kept != kNoObject)
        hand_over(object_fire[0], object_fire[1], kAiActionAttackObject, static_cast<uint8_t>(object_cell[0]),
            static_cast<uint8_t>(object_cell[1]));
    // Reached only when neither a unit nor an object was chosen, so an attack elsewhere takes
    // precedence over clearing the cell.
    if (leave_room)
        AiUnit_MoveToSafestTile();
}

void Ai_PlanIndirectAttack()
{
    BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    uint32_t flags = 0;
    // At most one option bit results, and a unit under the hold order gets none, so it accepts
    // weaker attacks. Worthy refuses unarmed targets and small gains, except when an HQ is being
    // rescued; the heavy-hit bit refuses unarmed targets and survivors that lose under 30 HP.
    if ((acting.computer_order & kAiOrderMask) != kOrderHold) {
        uint32_t index = 0;
        if (cell_index(s, acting.x, acting.y, &index)) {
            const uint32_t attribute = s.map_grid_ptr->terrain[index];
            const bool own_side = Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 1;
            const uint32_t kind = attribute_kind(attribute);
            // The comparison is strict: a unit with exactly 80 HP on its base fails here and goes
            // on to the factory test.
            if (own_side && kind == kKindBase && unit_hp(acting) > kBaseFlagHp)
                flags = kAiScoreWorthy;
            else if (own_side && cpu_data_state.gTerrainFactoryKind[kind] != 0)
                flags = kAiScoreNeedsHeavyHit;
            else if ((presentation_tables.Ov000_gUnitStats[acting.type].kind_flags & kDomainGround) != 0
                && unit_hp(acting) <= kGroundFlagHp)
                flags = Map_IsOwnedNonRepairTile(acting.x, acting.y) == 0 ? kAiScoreNeedsHeavyHit : 0;
        }
    }
    const int32_t range = GetUnitMaxRange(s.current_player, acting.type);
    // For indirect units the attack_kind field serves as the minimum range.
    const int32_t min_range = presentation_tables.Ov000_gUnitStats[acting.type].attack_kind;
    const MapHeader& header = *s.map_header_ptr;
    const int16_t own[2] = { static_cast<int16_t>(acting.x), static_cast<int16_t>(acting.y) };
    InPlace pick;
    for (int32_t y = std::max(0, acting.y - range); y <= std::min<int32_t>(header.height - 1, acting.y + range); ++y) {
        for (int32_t x = std::max(0, acting.x - range); x <= std::min<int32_t>(header.width - 1, acting.x + range);
             ++x) {
            // The loops cover a square clipped to the map, and this distance cuts it to a ring.
            // With ranges 2 to 3, an offset of (1, 0) is too near and (3, 1), at distance 4, too
            // far.
            const int32_t d = std::abs(x - acting.x) + std::abs(y - acting.y);
            if (d < min_range || d > range)
                continue;
            uint32_t j = 0;
            int32_t k = 0;
            if (object_target(x, y, &j, &k)) {
                const int32_t m = expected_damage(j);
                if (m < kAttackObjectDamageFloor && k > m)
                    continue;
                if (!damages_object(j, own) || !object_qualifies(m, k, pick.kept))
                    continue;
                // Unlike in the direct routine, foot types are not exempt here, and the cell
                // tested is the unit's own.
                if (m < pick.kept && ai_mode() == kAiModeLower && k > m && !cell_safe(acting.x, acting.y))
                    continue;
                if (Ai_CanEndMoveAt(acting.x, acting.y) == 1) {
                    pick.kept = k;
                    pick.ox = x;
                    pick.oy = y;
                }
                continue;
            }
            const uint32_t slot = enemy_slot_at(x, y);
            if (slot == 0)
                continue;
            const int32_t score = AiAttack_Score(slot | flags, own);
            if (score == 0 || score < pick.best)
                continue;
            pick.best = score;
            pick.target = slot;
        }
    }
    finish_in_place(pick);
}

// Takes weaker hits than the other routines: it has no damage floor for objects, no threat check
// and no option bits in the score request.
void AiUnit_AttackAdjacent()
{
    BattleState& s = battle();
    const UnitRecord& acting = *s.acting_unit;
    const int16_t own[2] = { static_cast<int16_t>(acting.x), static_cast<int16_t>(acting.y) };
    InPlace pick;
    for (int32_t y = acting.y - 1; y <= acting.y + 1; ++y) {
        for (int32_t x = acting.x - 1; x <= acting.x + 1; ++x) {
            uint32_t index = 0;
            // The loops are not clipped to the map, so cell_index rejects cells beyond the edge.
            // Distance 1 leaves the four straight neighbours out of the block of nine.
            if (!cell_index(s, x, y, &index) || std::abs(x - acting.x) + std::abs(y - acting.y) != 1)
                continue;
            uint32_t j = 0;
            int32_t k = 0;
            if (object_target(x, y, &j, &k)) {
                const int32_t m = expected_damage(j);
                if (damages_object(j, own) && object_qualifies(m, k, pick.kept)) {
                    pick.kept = k;
                    pick.ox = x;
                    pick.oy = y;
                }
                continue;
            }
            const uint32_t slot = enemy_slot_at(x, y);
            if (slot == 0)
                continue;
            const int32_t score = AiAttack_Score(slot, own);
            if (score == 0 || score < pick.best)
                continue;
            pick.best = score;
            pick.target = slot;
        }
    }
    finish_in_place(pick);
}
