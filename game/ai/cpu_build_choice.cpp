/*
 * Decides which unit the computer player builds and at which site. AiTurn_TrySiteAction picks a
 * site first and then a type for it, while func_02091904 picks a type first and then a site; both
 * finish in AiTurn_QueueBuildAtSite. The two searches share the table gAiBuildScores and set a
 * type's score to 0 once it is ruled out, so the scores must be ready before a search and are used
 * up by it. The type-first path also decides whether to hold funds back for a dearer unit.
 * AiSite_ScoreRareraderuNeed separately rates ground sites that lie beside pipes.
 */
#include "game/ai/cpu_build_choice.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_danger.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_build_weights.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/attack.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// The danger above which a site is refused.
constexpr int32_t kDangerLimit = 89;
// The landmass rating's sea-link bit, and the foot count above which no more foot units are wanted.
constexpr int32_t kSeaLink = 1 << 8;
constexpr int32_t kManyFoot = 5;
// The vehicle bits of a domain byte.
constexpr uint8_t kVehicleBits = 0x06;
// Two foot units' worth of HP tenths, kept over when saving.
constexpr uint32_t kSpareFootTenths = 20;

PlayerRecord& me()
{
    return battle().players_ptr[battle().current_player];
}

bool indirect(uint32_t type)
{
    return UnitType_GetAttackKind(type) == kAttackIndirect;
}

uint32_t funds()
{
    return me().funds;
}

uint32_t income()
{
    return static_cast<uint32_t>(me().income);
}

bool covers(uint32_t type)
{
    return funds() >= AiBuild_Price(type);
}

uint32_t count_of(uint32_t type)
{
    return static_cast<uint32_t>(Ai_CountUnitsOfType(type));
}

// Zeroing the score is what lets the caller's loop end, since select_type never returns a type
// scored 0. The marks are cleared so that sites rejected for this type are open to the next one.
void drop(uint32_t type)
{
    cpu_build_weights_state.gAiBuildScores[type] = 0;
    AiSites_ClearRejectedMarks();
}

// The type travels in argument 1, where AiTurn_QueueBuildAtSite and the purchase read it; only the
// site is returned.
int take(uint32_t type, int site)
{
    cpu_turn_state.gUnitAction.argument1 = static_cast<uint8_t>(type);
    return site;
}

// The type with the best score for the general choice by the landmass of the base; 0 for none.
uint32_t select_type(int32_t landmass)
{
    // The low byte of the rating holds the foot count and bit 8 the sea link, so the count must be
    // masked out. Five foot units are still acceptable, six are too many.
    bool manyFoot = (landmass & 0xFF) > kManyFoot;
    uint32_t best = 0;
    uint32_t chosen = 0;
    for (uint32_t t = 1; t < kUnitTypeCount; ++t) {
        uint32_t score = cpu_build_weights_state.gAiBuildScores[t];
        if (score <= best)
            continue;
        // With a sea link, or with a count of 0, ground types compete at their full score and only
        // the limits on indirect units hold them back. Otherwise the stricter ground rules further
        // down apply.
        bool contestedRules = (landmass & kSeaLink) != 0 || (landmass & 0xFF) == 0;
        if ((landmass & kSeaLink) != 0 && is_foot(t) && manyFoot)
            continue;
        if (contestedRules) {
            if (t == kTypeArtillery) {
                if (AiBuild_HasEnoughIndirectsForArtillery(landmass) == 1)
                    continue;
            } else if (is_ground(t) && indirect(t) && AiBuild_HasEnoughGroundIndirects(landmass) == 1) {
                continue;
            }
            best = score;
            chosen = t;
            continue;
        }
        if (is_ground(t)) {
            bool counts = (is_foot(t) && !manyFoot) || t == kTypeAntiAir
                || (UnitType_GetAttackKind(t) != kAttackDirect && t != kTypeArtillery);
            // Ground types count for half here: a score of 90 competes as 45 and loses to a
            // non-ground type scored 46. Direct vehicles other than the anti-air type, and foot
            // units once there are many, are left out altogether.
            if (!counts || score / 2 < best)
                continue;
            best = score / 2;
            chosen = t;
            continue;
        }
        if (t == kTypeArtillery && AiBuild_HasEnoughIndirectsForArtillery(landmass) == 1)
            continue;
        best = score;
        chosen = t;
    }
    return chosen;
}

// Own vehicle units (domain bits 1 or 2): direct and indirect counts.
void count_vehicles(uint32_t* direct, uint32_t* indirectCount)
{
    BattleState& s = battle();
    uint32_t first = s.current_first_slot;
    *direct = 0;
    *indirectCount = 0;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot) {
        uint32_t type = s.units_ptr[slot].type;
        if (type == 0 || (domain_of(type) & kVehicleBits) == 0)
            continue;
        // Units whose attack kind is neither direct nor indirect go into neither count.
        int32_t kind = UnitType_GetAttackKind(type);
        if (kind == kAttackDirect)
            ++*direct;
        else if (kind == kAttackIndirect)
            ++*indirectCount;
    }
}

bool co_artillery_bonus()
{
    return GetCoRangeBonus(battle().current_player, 0, 0, kTypeArtillery) > 0;
}

} // namespace

uint32_t AiBuild_Price(uint32_t type)
{
    return static_cast<uint32_t>(10 * Unit_GetValuePerHp(battle().current_player, type));
}

// Returns 1 even when no unit suits the site: the site is then marked as passed, which counts as
// progress, and 0 means that no site was left to try.
int AiTurn_TrySiteAction()
{
    int site = AiSite_PickBestBalance();
    if (site < 0)
        return 0;
    AiSite_SumNearbyUnitHp(site);
    if (AiSite_ChooseUnitToBuild(site) == -1)
        cpu_build_sites_state.data_0229e5bc[site].mark = kSitePassed;
    else
        AiTurn_QueueBuildAtSite(site);
    return 1;
}

int AiSite_ChooseUnitToBuild(int32_t site)
{
    const AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
    if (entry.factoryClass == kSitePort && (cpu_turn_state.gAiTurnState[kAiDomainLow] & kMapAir) != 0)
        return -1;
    bool tooDangerousSeen = false;
    for (;;) {
        uint32_t best = 0;
        uint32_t type = 0;
        for (uint32_t t = 1; t < kUnitTypeCount; ++t) {
            // Indirect ground units are never chosen on this path; they come only from
            // AiTurn_PickUnitToBuild.
            if (is_ground(t) && indirect(t))
                continue;
            if (cpu_build_weights_state.gAiBuildScores[t] > best) {
                best = cpu_build_weights_state.gAiBuildScores[t];
                type = t;
            }
        }
        // The loop is bound to get here or return earlier, because each pass that goes on either
        // zeroes one score or sets tooDangerousSeen, which happens once.
        if (type == 0)
            return -1;
        if (cpu_data_state.gUnitSupplyKind[type] != entry.factoryClass || !covers(type)) {
            cpu_build_weights_state.gAiBuildScores[type] = 0;
            continue;
        }
        // The first non-air type refused for danger keeps its score, so the next pass picks it
        // again and comes to the price test instead. From then on danger is no longer rated for
        // non-air types in this call, while air types are still rated every time.
        if (!tooDangerousSeen || is_air(type)) {
            if (AiBuild_RateSiteDanger(entry.x, entry.y, type) <= kDangerLimit)
                return take(type, site);
            if (is_air(type))
                cpu_build_weights_state.gAiBuildScores[type] = 0;
            else
                tooDangerousSeen = true;
            continue;
        }
        uint32_t price = AiBuild_Price(type);
        // At a dangerous site only a cheap unit is risked, one costing at most half the income or
        // half the funds. With an income of 6000 and funds of 10000, a price of 5000 passes and
        // 6000 does not.
        if (income() / 2 >= price || funds() / 2 >= price)
            return take(type, site);
        cpu_build_weights_state.gAiBuildScores[type] = 0;
    }
}

int func_02091904()
{
    AiBuild_SumUnitHp();
    int site = AiTurn_PickUnitToBuild(1);
    if (site < 0)
        return 0;
    AiTurn_QueueBuildAtSite(site);
    return 1;
}

int AiSite_RateBaseLandmass()
{
    int site = AiSite_PickForBuild(kSiteGround);
    // No available base gives the rating 0, which select_type treats like a landmass with a foot
    // count of 0.
    if (site < 0)
        return 0;
    return AiSite_RateLandmass(
        cpu_build_sites_state.data_0229e5bc[site].x, cpu_build_sites_state.data_0229e5bc[site].y);
}

int AiBuild_HasEnoughIndirectsForArtillery(int32_t landmass)
{
    uint32_t direct = 0;
    uint32_t indirectCount = 0;
    count_vehicles(&direct, &indirectCount);
    // A range bonus for artillery counts as one extra direct vehicle, so with no vehicles at all
    // the test below reads 0 >= 1 and a first artillery may be built.
    if (landmass == 0 && co_artillery_bonus())
        ++direct;
    // One indirect vehicle is enough for three direct ones: 2 against 6 is enough, 2 against 7 is
    // not. With no vehicles 0 >= 0 also counts as enough, so a direct one has to come first.
    return 3 * indirectCount >= direct ? 1 : 0;
}

int AiBuild_HasEnoughGroundIndirects(int32_t landmass)
{
    uint32_t direct = 0;
    uint32_t indirectCount = 0;
    count_vehicles(&direct, &indirectCount);
    // With the bonus, indirect vehicles may grow until they equal the direct ones, and having none
    // is never enough.
    if (landmass == 0 && co_artillery_bonus())
        return indirectCount > 0 && indirectCount >= direct ? 1 : 0;
    return 2 * indirectCount >= direct ? 1 : 0;
}

int AiBuild_ShouldSaveFunds(uint32_t price)
{
    const AiEndActionsState& actions = gAiEndActions;
    // Only one savings target is held at a time, so a later and dearer type cannot replace it.
    if (actions.savingsTarget != 0)
        return 0;
    uint32_t reserve = actions.repairReserve;
    // Quirk: unsigned throughout; a reserve above the income wraps the difference and says "no saving".
    if (income() - reserve >= price)
        return 0;
    // Two incomes less the reserve must reach the price; a unit further away than that is not
    // saved for.
    if (2 * income() - reserve < price)
        return 0;
    uint32_t spare = kSpareFootTenths * static_cast<uint32_t>(Unit_GetValuePerHp(battle().current_player, kTypeFoot));
    // What remains must also pay for two full foot units. With income 8000, reserve 1000, price
    // 12000 and a foot unit's tenth worth 100, the test is 14000 < 7000 + funds, so funds must be
    // above 7000.
    return price + spare < income() + funds() - reserve ? 1 : 0;
}

int AiBuild_WantsBlackBombInstead(uint32_t type)
{
    if (AiProfile_HasBuildFlag(kBuildBlackBomb) != 1)
        return 0;
    // For a given type, at least one unit of it must already be owned before a Black Bomb may take
    // its place. Type 0 asks the general question and needs only an airport and no Black Bomb
    // owned.
    if (type != 0)
        return AiSite_PickBlackBombAirport() >= 0 && count_of(kTypeBlackBomb) == 0 && count_of(type) != 0 ? 1 : 0;
    return AiSites_HasType(kSiteAirport) == 1 && count_of(kTypeBlackBomb) == 0 ? 1 : 0;
}

int Ai_WantsBlackBomb(uint32_t type)
{
    if (!covers(kTypeBlackBomb))
        return 0;
    return AiBuild_WantsBlackBombInstead(type);
}

int AiBuild_WantsRareraderuInstead(uint32_t type)
{
    return AiProfile_HasBuildFlag(kBuildRareraderu) == 1 && AiSite_PickRareraderuSite() >= 0
            && count_of(kTypeRareraderu) < count_of(type)
        ? 1
        : 0;
}

int AiBuild_CanAffordRareraderuInstead(uint32_t type)
{
    return covers(kTypeRareraderu) ? AiBuild_WantsRareraderuInstead(type) : 0;
}

// Takes the best-scored type, finds a site for it, then checks price, substitutes and savings; a
// type that fails is dropped and the next best is tried. Returns the site with the type in
// argument 1, or -1 when the scores run out. With maySave 0 it sets no savings target but still
// respects one already set.
int AiTurn_PickUnitToBuild(uint32_t maySave)
{
    if (AiSite_PickFirst(kSiteAnyClass) == -1)
        return -1;
    int32_t landmass = AiSite_RateBaseLandmass();
    AiEndActionsState& actions = gAiEndActions;
    for (;;) {
        uint32_t type = select_type(landmass);
        if (type == 0)
            return -1;
        int site = -1;
        for (;;) {
            site = AiSite_PickForBuild(cpu_data_state.gUnitSupplyKind[type]);
            if (site < 0)
                break;
            AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
            // Only airports and ports are rated for danger; a ground site is accepted as it comes.
            if ((entry.factoryClass == kSiteAirport || entry.factoryClass == kSitePort)
                && AiBuild_RateSiteDanger(entry.x, entry.y, type) > kDangerLimit) {
                // The mark makes the next pick turn to another site; without it this inner loop
                // would be offered the same one again.
                entry.mark = kSiteRefused;
                continue;
            }
            AiSites_ClearRejectedMarks();
            break;
        }
        if (site < 0) {
            drop(type);
            continue;
        }
        uint32_t price = AiBuild_Price(type);
        if (funds() < price) {
            // The target is the part that next turn's income will not cover: reserve 1000 + price
            // 12000 - income 8000 keeps back 5000. The dear type is then dropped, so the search
            // can still spend what lies above the target on a cheaper one.
            if (maySave == 1 && AiBuild_ShouldSaveFunds(price) == 1)
                actions.savingsTarget = actions.repairReserve + price - income();
            drop(type);
            continue;
        }
        if (covers(kTypeBlackBomb) && AiProfile_HasBuildFlag(kBuildBlackBomb) == 1 && AiSite_PickBlackBombAirport() >= 0
            && count_of(kTypeBlackBomb) == 0 && count_of(type) >= 1)
            return take(kTypeBlackBomb, AiSite_PickBlackBombAirport());
        if (actions.savingsTarget != 0) {
            if (AiBuild_CanAffordRareraderuInstead(type) == 1)
                return take(kTypeRareraderu, AiSite_PickRareraderuSite());
        } else if (AiProfile_HasBuildFlag(kBuildRareraderu) == 1 && AiSite_PickRareraderuSite() >= 0
            && count_of(type) > count_of(kTypeRareraderu)) {
            uint32_t rareraderuPrice = AiBuild_Price(kTypeRareraderu);
            if (funds() >= rareraderuPrice)
                return take(kTypeRareraderu, AiSite_PickRareraderuSite());
            if (maySave == 1 && AiBuild_ShouldSaveFunds(rareraderuPrice) == 1) {
                actions.savingsTarget = actions.repairReserve + rareraderuPrice - income();
                // The type keeps its score, so the next pass picks it again, now with a target
                // set, and goes on to the savings test below.
                continue;
            }
        }
        bool buy;
        // While saving, the first two types to come this far may break into the savings if none of
        // that type is owned yet. The allowance is used up even when the type turns out to be
        // unaffordable beside the target or already owned.
        if (actions.savingsTarget != 0 && actions.savingOverrides > 0) {
            actions.savingOverrides = static_cast<uint8_t>(actions.savingOverrides - 1);
            buy = count_of(type) == 0 || funds() >= actions.savingsTarget + price;
        } else {
            buy = funds() >= actions.savingsTarget + price;
        }
        if (buy)
            return take(type, site);
        drop(type);
    }
}

void AiSite_ScoreRareraderuNeed()
{
    BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    uint32_t ownTeam = s.players_ptr[s.current_player].team;
    for (uint32_t k = 0; k < gAiEndActions.siteCount; ++k) {
        AiSite& site = cpu_build_sites_state.data_0229e5bc[k];
        // Queued sites and other classes keep the need they had, as do the sites without a pipe or
        // seam beside them.
        if (site.factoryClass != kSiteGround || site.mark == kSiteQueued)
            continue;
        bool nearPipe = false;
        for (const auto& step : kNeighboursLeftRightUpDown) {
            uint32_t cell = 0;
            if (!cell_index(s, site.x + step[0], site.y + step[1], &cell))
                continue;
            uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell]);
            nearPipe = nearPipe || kind == kKindPipe || kind == kKindSeam;
        }
        if (!nearPipe)
            continue;
        RangeMap_FillMoves(site.x, site.y, kTypeRareraderu, kWholeMapMoves, 1);
        int32_t rings = UnitType_GetMaxRange(kTypeRareraderu);
        // Each pass widens the filled area by one ring, up to the weapon's maximum range, so the
        // map covers the tiles that can be fired on as well as those that can be reached.
        for (int32_t ring = 0; ring < rings; ++ring)
            RangeMap_MarkAdjacentTiles(kRingMark + static_cast<uint32_t>(ring));
        int32_t own = 0;
        int32_t pressure = 0;
        for (int32_t y = 0; y < header.height; ++y) {
            for (int32_t x = 0; x < header.width; ++x) {
                int8_t value = static_cast<int8_t>(s.range_rows[y][x]);
                uint32_t slot = s.map_grid_ptr->visible_units[s.map_grid_ptr->row_starts[y] + x];
                if (value < 0 || slot == 0)
                    continue;
                const UnitRecord& unit = s.units_ptr[slot];
                uint32_t owner = slot_owner(slot);
                if (owner == s.current_player) {
                    // Own units count only on tiles with a movement value, not on those added as
                    // firing rings.
                    if (unit.type == kTypeRareraderu && value <= kWholeMapMoves)
                        ++own;
                } else if (s.players_ptr[owner].team != ownTeam && UnitType_GetMaxRange(unit.type) != 0) {
                    // An enemy of the same type weighs as much as four other armed enemies;
                    // unarmed ones add nothing.
                    pressure += unit.type == kTypeRareraderu ? 4 : 1;
                }
            }
        }
        // Adding 4 rounds to the nearest whole unit for each 8 points of pressure: 11 gives 1 and
        // 12 gives 2, so with one already owned a pressure of 12 leaves a need of 1.
        site.rareraderuNeed = static_cast<uint8_t>((pressure + 4) / 8 - own);
    }
}
