/*
 * Estimates how much damage enemy units could do to a unit of a given type placed on a site. For
 * aircraft it first floods the range map from the site to total the HP of friendly fighters in
 * reach, and that cover decides how rule_for sorts enemy stealths and fighters. Each enemy in the
 * window is then either tested as a ranged shooter from where it stands or flooded from its own
 * cell to see whether it gets next to the site. The floods share one range map, so each result is
 * read before the next flood starts.
 */
#include "game/ai/cpu_build_danger.h"

#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_view_scope.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// The window around the site, the ring mark, the cover that makes enemy aircraft shooters.
constexpr int32_t kWindow = 9;
// Cover up to this total keeps enemy stealths and fighters under CounterAir; from 100 on they fall
// through to Shooter and count only with a range above 1.
constexpr uint32_t kAirCoverHp = 99;
enum class Rule { Mover, CounterAir, Shooter };

// The byte is read as signed: a negative value means that neither the flood nor the ring got to
// the cell.
bool reached(int32_t x, int32_t y)
{
    return static_cast<int8_t>(battle().range_rows[y][x]) >= 0;
}

// Base damage shrinks with the enemy's HP: a base of 80 from an enemy at 50 HP gives 4000 / 100 =
// 40.
int32_t damage_against(const UnitRecord& enemy, uint32_t type)
{
    return HwDiv32(UnitType_BestBaseDamage(enemy.type, type) * static_cast<int32_t>(enemy.status & kStatusHpMask), 100);
}

Rule rule_for(uint32_t type, uint32_t enemy, uint32_t cover)
{
    bool air = is_air(type);
    if (cover <= kAirCoverHp && (enemy == kTypeStealth || enemy == kTypeFighter) && air)
        return Rule::CounterAir;
    if (air && (enemy == kTypeAntiAir || enemy == kTypeCruiser))
        return Rule::Mover;
    if (type == kTypeBlackBoat && enemy == kTypeCruiser)
        return Rule::Mover;
    if ((type == kTypeBattleship || type == kTypeCarrier) && enemy == kTypeSub)
        return Rule::Mover;
    return Rule::Shooter;
}

} // namespace

int AiBuild_RateSiteDanger(int32_t x, int32_t y, uint32_t type)
{
    BattleState& s = battle();
    AiViewScope view;
    const MapHeader& header = *s.map_header_ptr;
    uint32_t ownTeam = s.players_ptr[s.current_player].team;
    uint32_t cover = 0;
    if (is_air(type)) {
        RangeMap_FillMoves(x, y, kTypeFighter, Player_GetUnitMoveRange(s.current_player, kTypeFighter), 1);
        RangeMap_MarkAdjacentTiles(kRingMark);
        if (header.height == 0)
            return 0;
        for (int32_t cy = 0; cy < header.height; ++cy) {
            for (int32_t cx = 0; cx < header.width; ++cx) {
                uint32_t slot = s.map_grid_ptr->visible_units[cell_of(cx, cy)];
                if (slot == 0 || !reached(cx, cy))
                    continue;
                const UnitRecord& unit = s.units_ptr[slot];
                // Teams are compared, not owners, so allied fighters add cover too; two at 50 HP
                // cover as much as one at 100.
                if (unit.type == kTypeFighter && s.players_ptr[slot_owner(slot)].team == ownTeam)
                    cover += unit.status & kStatusHpMask;
            }
        }
    }
    int32_t top = std::max(0, y - kWindow);
    int32_t bottom = std::min(header.height - 1, y + kWindow);
    int32_t left = std::max(0, x - kWindow);
    int32_t right = std::min(header.width - 1, x + kWindow);
    int32_t total = 0;
    int32_t airMaximum = 0;
    for (int32_t cy = top; cy <= bottom; ++cy) {
        for (int32_t cx = left; cx <= right; ++cx) {
            int32_t distance = Map_GetDistance(x, y, cx, cy);
            if (distance < 1 || distance > kWindow)
                continue;
            uint32_t cell = cell_of(cx, cy);
            uint32_t slot = s.map_grid_ptr->all_units[cell];
            if (slot == 0)
                continue;
            // Quirk: the team comes from the viewer's layer, so a unit the viewer does not see counts as player 1's.
            uint32_t owner = slot_owner(s.map_grid_ptr->visible_units[cell]);
            if (s.players_ptr[owner].team == ownTeam)
                continue;
            const UnitRecord& enemy = s.units_ptr[slot];
            Rule rule = rule_for(type, enemy.type, cover);
            if (rule == Rule::Shooter) {
                int32_t range = Unit_GetCoMaxRange(&enemy);
                // The distance is taken from the enemy's present cell, with attack_kind as the
                // lower bound: a range of 3 and an attack_kind of 2 hit at distances 2 and 3 but
                // not at 1.
                if (range > 1 && distance <= range
                    && distance >= presentation_tables.Ov000_gUnitStats[enemy.type].attack_kind)
                    total += damage_against(enemy, type);
                continue;
            }
            s.viewing_player = static_cast<uint16_t>(owner);
            RangeMap_FillMoves(cx, cy, enemy.type, Player_GetUnitMoveRange(owner, enemy.type), 1);
            RangeMap_MarkAdjacentTiles(kRingMark);
            // The ring lets the site count when the enemy can only get beside it, not onto it.
            if (!reached(x, y))
                continue;
            int32_t damage = damage_against(enemy, type);
            if (rule == Rule::Mover) {
                if ((type == kTypeStealth || type == kTypeBomber) && enemy.type == kTypeAntiAir)
                    damage /= 2;
                total += damage;
            } else if (type == kTypeStealth || type == kTypeFighter) {
                // Against a stealth or a fighter only the strongest counter-air attacker counts:
                // 55 and 40 add 55 here, but would add 95 for a bomber.
                airMaximum = std::max(airMaximum, damage);
            } else {
                total += damage;
            }
        }
    }
    return total + airMaximum;
}
