#include "game/rules/strike_target.h"

#include "game/rules/attack.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_shared.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"

using namespace rules;

StrikeScorersState strike_scorers;

namespace {

// HP at or below which a unit scores only a small constant (one shown HP).
constexpr int32_t kLowHp = 10;
// The small constants of the funds and HP scorers.
constexpr int32_t kSmallFunds = 2;
constexpr int32_t kSmallHp = 1;
// The least net funds damage worth a strike of kind 0.
constexpr int32_t kNetFundsFloor = 9000;
// Strike kinds and their hit.
constexpr uint32_t kStrikeKindCount = 6;
constexpr int32_t kHitNormal = 30;
constexpr int32_t kHitHeavy = 80;
// The fixed cell of kinds without one: no map cell.
constexpr int32_t kNoCell = -1;

struct StrikeKind {
    StrikeUnitScorer unit; // null: funds or HP damage, drawn at random
    StrikeSiteScorer site;
    int32_t hit;
    int32_t start;
    bool fixed_cell; // the incoming site is the acting unit's cell
};
const StrikeKind kStrikeKinds[kStrikeKindCount] = {
    { StrikeScore_FundsDamage, StrikeSiteScore_NetFunds, kHitNormal, 0, true },
    { nullptr, StrikeSiteScore_OwnTimes2, kHitNormal, kStrikeNoScore, false },
    { nullptr, StrikeSiteScore_OwnTimes2, kHitHeavy, kStrikeNoScore, false },
    { StrikeScore_FundsDamage, StrikeSiteScore_OwnTimes4, kHitNormal, kStrikeNoScore, false },
    { StrikeScore_HpDamage, StrikeSiteScore_OwnTimes4, kHitNormal, kStrikeNoScore, false },
    { StrikeScore_InfantryDamage, StrikeSiteScore_OwnTimes4, kHitNormal, kStrikeNoScore, false },
};

int32_t add32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t sub32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The HP a strike of `hit` removes: it leaves at least 1.
int32_t strike_loss(const UnitRecord* unit, int32_t hit)
{
    int32_t most = static_cast<int32_t>(unit_hp(*unit)) - 1;
    return hit < most ? hit : most;
}

bool capturing(const UnitRecord* unit)
{
    return (unit->status & kStatusCaptureMask) != 0;
}

// own or enemy with the other term weighted: enemy - weight x own, or the lowest score when no enemy is hit.
int32_t own_weighted(int32_t own, int32_t enemy, int32_t weight)
{
    return enemy == 0 ? kStrikeNoScore : sub32(enemy, mul32(weight, own));
}

// The funds and HP scorers: 0 for type 26; `small` for a unit at 10 HP or less and for an unarmed enemy; else
// weight x the HP removed, halved for an own unarmed unit.
int32_t weighted_damage(const UnitRecord* unit, int32_t hit, uint32_t enemy, int32_t small, int32_t weight)
{
    if (unit->type == kTypeSpecial)
        return 0;
    if (static_cast<int32_t>(unit_hp(*unit)) <= kLowHp)
        return small;
    bool unarmed = UnitType_GetAttackKind(unit->type) == kAttackUnarmed;
    if (enemy != 0 && unarmed)
        return small;
    int32_t score = mul32(weight, strike_loss(unit, hit));
    return enemy == 0 && unarmed ? HwDiv32(score, 2) : score;
}

} // namespace

int Strike_FindBestSite(int16_t site[2], uint32_t player, uint32_t mode, uint32_t kind)
{
    if (kind >= kStrikeKindCount || player > kPlayerCount)
        return 0;
    const StrikeKind& rule = kStrikeKinds[kind];
    strike_scorers.gStrikeUnitScore = rule.unit;
    if (strike_scorers.gStrikeUnitScore == nullptr)
        strike_scorers.gStrikeUnitScore = Rng_Range(0, 1) == 0 ? StrikeScore_FundsDamage : StrikeScore_HpDamage;
    strike_scorers.gStrikeSiteScore = rule.site;
    int32_t fixed_x = rule.fixed_cell ? site[0] : kNoCell;
    int32_t fixed_y = rule.fixed_cell ? site[1] : kNoCell;

    const BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    int32_t best = rule.start;
    for (int32_t y = 0; y < header.height && y < static_cast<int32_t>(kMapMaxSide); ++y)
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t score = Strike_ScoreSite(player, x, y, kStrikeRadius, rule.hit, mode, fixed_x, fixed_y);
            if (score > best) {
                site[0] = static_cast<int16_t>(x);
                site[1] = static_cast<int16_t>(y);
                best = score;
            }
        }
    strike_scorers.gStrikeUnitScore = nullptr;
    strike_scorers.gStrikeSiteScore = nullptr;
    return best != rule.start ? 1 : 0;
}

int32_t Strike_ScoreSite(uint32_t player, int32_t cx, int32_t cy, int32_t radius, int32_t hit, uint32_t mode,
    int32_t fixed_x, int32_t fixed_y)
{
    if (strike_scorers.gStrikeUnitScore == nullptr || strike_scorers.gStrikeSiteScore == nullptr) {
        port_task_fault("strike scored without a strike search");
        return 0;
    }
    BattleState& state = battle();
    const MapGrid& grid = *state.map_grid_ptr;
    uint32_t team = player <= kPlayerCount ? state.players_ptr[player].team : 0;
    int32_t own = 0;
    int32_t enemy = 0;
    // Fixed: a radius beyond the largest map reaches no further cell.
    int32_t reach = radius < static_cast<int32_t>(2 * kMapMaxSide) ? radius : 2 * kMapMaxSide;
    for (int32_t dy = -reach; dy <= reach; ++dy) {
        int32_t across = reach - (dy < 0 ? -dy : dy);
        for (int32_t dx = -across; dx <= across; ++dx) {
            int32_t x = cx + dx;
            int32_t y = cy + dy;
            uint32_t cell;
            if (!cell_index(state, x, y, &cell))
                continue;
            const UnitRecord* unit = nullptr;
            if (x == fixed_x && y == fixed_y)
                unit = state.acting_unit;
            else if (grid.all_units[cell] != 0)
                unit = &state.units_ptr[grid.all_units[cell]];
            if (unit == nullptr || unit->type == 0)
                continue;
            if (mode == 1 && Map_IsTileVisible(x, y) == 0)
                continue;
            uint32_t owner = slot_owner(slot_of(state, unit));
            if (owner <= kPlayerCount && state.players_ptr[owner].team == team)
                own = add32(own, strike_scorers.gStrikeUnitScore(unit, hit, 0));
            else
                enemy = add32(enemy, strike_scorers.gStrikeUnitScore(unit, hit, 1));
        }
    }
    uint32_t centre;
    if (cell_index(state, cx, cy, &centre) && grid.all_units[centre] != 0
        && state.players_ptr[slot_owner(grid.all_units[centre])].team != team)
        enemy = add32(enemy, 1);
    return strike_scorers.gStrikeSiteScore(own, enemy);
}

int32_t StrikeScore_FundsDamage(const UnitRecord* unit, int32_t hit, uint32_t enemy)
{
    return weighted_damage(unit, hit, enemy, kSmallFunds, UnitType_GetCostDiv10(unit->type));
}

int32_t StrikeScore_HpDamage(const UnitRecord* unit, int32_t hit, uint32_t enemy)
{
    return weighted_damage(unit, hit, enemy, kSmallHp, 1);
}

int32_t StrikeScore_InfantryDamage(const UnitRecord* unit, int32_t hit, uint32_t enemy)
{
    if (unit->type == kTypeSpecial)
        return 0;
    if (static_cast<int32_t>(unit_hp(*unit)) <= kLowHp)
        return 1;
    int32_t loss = strike_loss(unit, hit);
    if (UnitType_GetAttackKind(unit->type) == kAttackUnarmed)
        return enemy != 0 ? 1 : HwDiv32(loss, 2);
    if (enemy == 0)
        return loss;
    if (unit->type == kTypeFoot || unit->type == kTypeHeavyFoot)
        return mul32(capturing(unit) ? 8 : 4, loss);
    return capturing(unit) ? mul32(2, loss) : loss;
}

int32_t StrikeSiteScore_NetFunds(int32_t own, int32_t enemy)
{
    int32_t net = sub32(enemy, own);
    return net < kNetFundsFloor ? 0 : net;
}

int32_t StrikeSiteScore_OwnTimes2(int32_t own, int32_t enemy)
{
    return own_weighted(own, enemy, 2);
}

int32_t StrikeSiteScore_OwnTimes4(int32_t own, int32_t enemy)
{
    return own_weighted(own, enemy, 4);
}
