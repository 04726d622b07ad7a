/*
 * Chooses a production site for a given kind of purchase and returns its index in the site table,
 * or -1. Many choices go through pick_largest or pick_smallest, which share the candidate gate and
 * differ in the field they rank by. group_walk works one level up: it takes a group, looks for a
 * site in it and marks the group out when that fails. The port choices first write enemy submarine
 * reach into the aiMarks layer and then read it back at each port. Site records, group records and
 * threat layers must be filled in beforehand.
 */
#include "game/ai/cpu_build_pickers.h"

#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_danger.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/ai/cpu_view_scope.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/shared_ids.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// Start values of the largest- and smallest-value rules.
constexpr int32_t kSmallestStart = 32767;
// The penalty of a ground factory on a plain landmass for the nearest-enemy rule.
constexpr int32_t kPlainLandmassPenalty = 255;
// Threat limits of the airport and black bomb pickers, the danger limits of the port pickers.
constexpr uint32_t kBlackBombThreatLimit = 50;
// The airport and safe-site limits are inclusive and apply to the direct and the indirect layer
// separately, while the black bomb limit applies to their sum.
constexpr uint32_t kAirportThreatLimit = 39;
constexpr uint32_t kSafeSiteThreatLimit = 49;
// Both port limits are compared with what AiBuild_RateSiteDanger returns for a cruiser, not with a
// threat layer.
constexpr int32_t kSubCountDangerLimit = 59;
constexpr int32_t kSubReachDangerLimit = 39;
// The HP limits of the submarine floods.
constexpr uint32_t kSubFitHp = 20;
// Both HP limits are exclusive: a submarine counts from 21 HP, and a cruiser holds it off from 40
// HP.
constexpr uint32_t kCruiserFitHp = 39;
// The highest value that stays positive when the layer is read back as a signed byte. The search
// starts at 126, one lower, so ports no submarine can get to are never chosen.
constexpr uint8_t kNoSubReach = 127;
constexpr int32_t kSubReachStart = 126;

uint32_t site_count()
{
    return gAiEndActions.siteCount;
}

bool class_fits(const AiSite& site, uint32_t cls)
{
    return cls == kSiteAnyClass || site.factoryClass == cls;
}

// The common gate of the pickers, apart from the black bomb ones. The Zadide query stands last so
// that it runs only for sites that pass the mark and class tests.
bool candidate(uint32_t k, uint32_t cls)
{
    const AiSite& site = cpu_build_sites_state.data_0229e5bc[k];
    return site.mark <= kSiteUsableLimit && class_fits(site, cls) && AiSite_NearUnguardedZadide(site.x, site.y) == 0;
}

// Gives the byte unsigned; callers that compare submarine marks cast it to a signed byte
// themselves.
uint8_t raw_layer_at(uint32_t layer, int32_t x, int32_t y)
{
    return battle().map_grid_ptr->ai_maps[layer][battle().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x)];
}

// The candidate with the largest value (above 0; the first wins ties) among those `accept` lets through.
template <class Value, class Accept> int pick_largest(uint32_t cls, Value value, Accept accept)
{
    int best = -1;
    int32_t bestValue = 0;
    for (uint32_t k = 0; k < site_count(); ++k) {
        if (!candidate(k, cls) || !accept(cpu_build_sites_state.data_0229e5bc[k]))
            continue;
        int32_t v = value(cpu_build_sites_state.data_0229e5bc[k]);
        if (v > bestValue) {
            bestValue = v;
            best = static_cast<int>(k);
        }
    }
    return best;
}

// The candidate with the smallest value (below 32767; the first wins ties).
template <class Value, class Accept> int pick_smallest(uint32_t cls, Value value, Accept accept)
{
    int best = -1;
    int32_t bestValue = kSmallestStart;
    for (uint32_t k = 0; k < site_count(); ++k) {
        if (!candidate(k, cls) || !accept(cpu_build_sites_state.data_0229e5bc[k]))
            continue;
        int32_t v = value(cpu_build_sites_state.data_0229e5bc[k]);
        if (v < bestValue) {
            bestValue = v;
            best = static_cast<int>(k);
        }
    }
    return best;
}

bool any_site(const AiSite&)
{
    return true;
}

// The group walk: `choose_group` picks among the groups not left out, `find_site` looks in it.
template <class ChooseGroup, class FindSite> int group_walk(ChooseGroup choose_group, FindSite find_site)
{
    // The walk ends because each failed group is marked out and both choosers skip marked groups,
    // so a group is searched at most once. A new chooser has to respect pickMark too, or the loop
    // could repeat the same group forever.
    func_020937dc();
    for (;;) {
        int group = choose_group();
        if (group < 0)
            return -1;
        int site = find_site(group);
        if (site >= 0)
            return site;
        cpu_build_sites_state.gAiSiteGroups[group].pickMark = kGroupPickedOut;
    }
}

// Fills the aiMarks layer with a value through the range map.
void fill_marks(uint32_t value)
{
    // Points the range map at the aiMarks layer just for the fill. The buffer has to go back to
    // range_marks afterwards, or the next flood would overwrite the marks.
    RangeMap_SetBuffer(battle().map_grid_ptr->ai_maps[kAiMarksLayer]);
    RangeMap_Fill(value);
    RangeMap_SetBuffer(battle().map_grid_ptr->range_marks);
}

template <class PerPlayer> void for_each_enemy_player(PerPlayer per_player)
{
    BattleState& s = battle();
    uint32_t team = s.players_ptr[s.current_player].team;
    // Comparing teams leaves out the current player along with the allies.
    for (uint32_t p = 1; p <= kPlayerCount; ++p)
        if (Player_IsInGame(p) == 1 && s.players_ptr[p].team != team)
            per_player(p);
}

// Calls `visit(cell index, x, y)` for every cell of the range map's flood and ring.
template <class Visit> void for_each_flood_cell(Visit visit)
{
    // Reads whatever the last flood left in the range map, so no other flood may run between the
    // fill and this walk.
    BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            if (static_cast<int8_t>(s.range_rows[y][x]) >= 0)
                visit(s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x), x, y);
}

} // namespace

void AiStep_DebugHook() { }

int AiSites_HasType(uint32_t cls)
{
    // Only the class is looked at, not the mark or the Zadide test, so a 1 here does not promise
    // that a picker will find a site.
    if (cls == kSiteAnyClass)
        return site_count() != 0 ? 1 : 0;
    for (uint32_t k = 0; k < site_count(); ++k)
        if (cpu_build_sites_state.data_0229e5bc[k].factoryClass == cls)
            return 1;
    return 0;
}

int AiSite_PickFirst(uint32_t cls)
{
    for (uint32_t k = 0; k < site_count(); ++k)
        if (candidate(k, cls))
            return static_cast<int>(k);
    return -1;
}

// Sites without enemies are never chosen, because the value must be above 0; the result is then -1
// even if usable sites exist, and AiSite_PickForBuild relies on that to move on.
int AiSite_PickMostEnemiesAnyGroup(uint32_t cls)
{
    return pick_largest(
        cls, [](const AiSite& s) { return s.enemyCount; }, any_site);
}

int AiSite_PickNearestToPropertyAnyGroup(uint32_t cls)
{
    return pick_smallest(
        cls, [](const AiSite& s) { return s.propertyCost; }, any_site);
}

int AiSite_PickNearestFoot(uint32_t cls)
{
    return pick_smallest(
        cls, [](const AiSite& s) { return s.footCost; }, any_site);
}

int AiSite_PickNearestFootWithProperty(uint32_t cls)
{
    return pick_smallest(
        cls, [](const AiSite& s) { return s.footCost; },
        [](const AiSite& s) { return s.group >= 0 && cpu_build_sites_state.gAiSiteGroups[s.group].propertyCount > 0; });
}

// The bound comes from a different field than the one tested against it: a site's footCost may not
// exceed the cargoCost of the pick so far. With foot 10 and cargo 20 the first site sets the bound
// to 20; a second with foot 15 and cargo 12 passes and lowers it to 12.
int AiSite_PickForLander(uint32_t cls)
{
    int best = -1;
    int32_t bound = kSmallestStart;
    bool cargoFirst = false;
    for (uint32_t k = 0; k < site_count(); ++k) {
        if (!candidate(k, cls))
            continue;
        const AiSite& site = cpu_build_sites_state.data_0229e5bc[k];
        if (site.footCost > bound)
            continue;
        // At equal cargoCost the earlier pick stays if its cargoCost was at least its footCost;
        // otherwise the later site replaces it.
        if (site.cargoCost == bound && cargoFirst)
            continue;
        best = static_cast<int>(k);
        bound = site.cargoCost;
        cargoFirst = site.cargoCost >= site.footCost;
    }
    return best;
}

// The penalty changes the ranking but excludes nothing: a plain-landmass factory at distance 10
// scores 265 and loses to a site at 200, yet still wins when it is the only candidate.
int AiSite_PickNearestEnemyPenalized(uint32_t cls)
{
    return pick_smallest(
        cls,
        [](const AiSite& s) {
            bool plain = s.factoryClass == kSiteGround && s.group >= 0
                && (cpu_build_sites_state.gAiSiteGroups[s.group].flags & kGroupPlainLandmass) != 0;
            return s.enemyDistance + (plain ? kPlainLandmassPenalty : 0);
        },
        any_site);
}

int AiSite_PickNearestEnemy(uint32_t cls, int32_t group)
{
    return pick_smallest(
        cls, [](const AiSite& s) { return s.enemyDistance; }, [group](const AiSite& s) { return s.group == group; });
}

int AiSite_PickMostEnemies(uint32_t cls, int32_t group)
{
    return pick_largest(
        cls, [](const AiSite& s) { return s.enemyCount; }, [group](const AiSite& s) { return s.group == group; });
}

int AiSite_PickNearestToProperty(uint32_t cls, int32_t group)
{
    return pick_smallest(
        cls, [](const AiSite& s) { return s.propertyCost; }, [group](const AiSite& s) { return s.group == group; });
}

int AiSite_PickBestBalance()
{
    return pick_largest(
        kSiteAnyClass, [](const AiSite& s) { return s.balance; }, any_site);
}

// Groups are tried from the highest threat down, the lower index first on equal threat. Groups
// with threat 0 are never tried, and a site needs an enemyCount above 0, so -1 is a normal result.
int AiSite_PickInMostThreatenedGroup(uint32_t cls)
{
    return group_walk(
        [] {
            int best = -1;
            uint32_t threat = 0;
            for (uint32_t g = 0; g < gAiEndActions.groupCount; ++g) {
                if (cpu_build_sites_state.gAiSiteGroups[g].pickMark != kGroupPickedOut
                    && cpu_build_sites_state.gAiSiteGroups[g].threat > threat) {
                    threat = cpu_build_sites_state.gAiSiteGroups[g].threat;
                    best = static_cast<int>(g);
                }
            }
            return best;
        },
        [cls](int group) { return AiSite_PickMostEnemies(cls, group); });
}

// Takes groups in index order, not by rank, and within the first suitable one the ground factory
// with the lowest propertyCost.
int AiSite_PickForFootUnit()
{
    return group_walk(
        [] {
            for (uint32_t g = 0; g < gAiEndActions.groupCount; ++g)
                if (cpu_build_sites_state.gAiSiteGroups[g].pickMark != kGroupPickedOut
                    && (cpu_build_sites_state.gAiSiteGroups[g].flags & kGroupNoFoot) == 0)
                    return static_cast<int>(g);
            return -1;
        },
        [](int group) { return AiSite_PickNearestToProperty(kSiteGround, group); });
}

int AiBuildSlot_PickSafeSite()
{
    return group_walk(
        [] {
            for (uint32_t g = 0; g < gAiEndActions.groupCount; ++g)
                if (cpu_build_sites_state.gAiSiteGroups[g].pickMark != kGroupPickedOut
                    && (cpu_build_sites_state.gAiSiteGroups[g].flags & kGroupAntiAir) != 0)
                    return static_cast<int>(g);
            return -1;
        },
        [](int group) {
            // This result serves only as a test that a usable ground factory of the group has
            // enemies counted; the site itself is chosen by enemy distance below.
            if (AiSite_PickMostEnemies(kSiteGround, group) < 0)
                return -1;
            int site = AiSite_PickNearestEnemy(kSiteGround, group);
            if (site < 0)
                return -1;
            const AiSite& s = cpu_build_sites_state.data_0229e5bc[site];
            // Only the site nearest the enemy is tested. If either layer is above 49 there, the
            // whole group is given up and its other sites are not tried.
            bool safe = raw_layer_at(kDirectThreatLayer, s.x, s.y) <= kSafeSiteThreatLimit
                && raw_layer_at(kIndirectThreatLayer, s.x, s.y) <= kSafeSiteThreatLimit;
            return safe ? site : -1;
        });
}

// Goes from the most specific rule to the loosest. The group rule is used only with two or more
// groups, and each later rule drops a demand: first the group threat, then the need for counted
// enemies, and at last any ranking. The result is -1 only when no candidate of the class exists.
int AiSite_PickForBuild(uint32_t cls)
{
    if (gAiEndActions.groupCount > 1) {
        int site = AiSite_PickInMostThreatenedGroup(cls);
        if (site >= 0)
            return site;
    }
    int site = AiSite_PickMostEnemiesAnyGroup(cls);
    if (site >= 0)
        return site;
    site = AiSite_PickNearestEnemyPenalized(cls);
    if (site >= 0)
        return site;
    return AiSite_PickFirst(cls);
}

namespace {

// The black bomb airports: class 2, mark at most 252, direct + indirect threat at most 50 (no Zadide test).
template <class Better> int pick_black_bomb_airport(int32_t start, Better better)
{
    int best = -1;
    int32_t bestValue = start;
    for (uint32_t k = 0; k < site_count(); ++k) {
        const AiSite& s = cpu_build_sites_state.data_0229e5bc[k];
        if (s.mark > kSiteUsableLimit || s.factoryClass != kSiteAirport)
            continue;
        // The two layers are added before the test: 30 direct and 20 indirect pass, 30 and 21 do
        // not.
        if (static_cast<uint32_t>(raw_layer_at(kDirectThreatLayer, s.x, s.y))
                + raw_layer_at(kIndirectThreatLayer, s.x, s.y)
            > kBlackBombThreatLimit)
            continue;
        int32_t v = better(s);
        // The start value also sets the direction: 0 looks for the largest value, anything else
        // for the smallest. Both comparisons are strict, so the first site wins ties.
        if ((start == 0 && v > bestValue) || (start != 0 && v < bestValue)) {
            bestValue = v;
            best = static_cast<int>(k);
        }
    }
    return best;
}

} // namespace

int AiSite_PickBlackBombAirportMostEnemies()
{
    return pick_black_bomb_airport(0, [](const AiSite& s) { return s.enemyCount; });
}

int AiSite_PickBlackBombAirportNearestEnemy()
{
    return pick_black_bomb_airport(kSmallestStart, [](const AiSite& s) { return s.enemyDistance; });
}

// The distance rule is used when no airport that passes the threat test has an enemy counted.
int AiSite_PickBlackBombAirport()
{
    int site = AiSite_PickBlackBombAirportMostEnemies();
    return site >= 0 ? site : AiSite_PickBlackBombAirportNearestEnemy();
}

// Reads the need stored in the site records, so the scoring has to run first; if no need is above
// 0, the result is -1.
int AiSite_PickRareraderuSite()
{
    return pick_largest(
        kSiteGround, [](const AiSite& s) { return s.rareraderuNeed; }, any_site);
}

int AiSite_PickAirport()
{
    int best = -1;
    int32_t enemies = 0;
    int32_t distance = kSmallestStart;
    for (uint32_t k = 0; k < site_count(); ++k) {
        if (!candidate(k, kSiteAirport))
            continue;
        const AiSite& s = cpu_build_sites_state.data_0229e5bc[k];
        if (raw_layer_at(kDirectThreatLayer, s.x, s.y) > kAirportThreatLimit
            || raw_layer_at(kIndirectThreatLayer, s.x, s.y) > kAirportThreatLimit)
            continue;
        // More enemies win, then the shorter distance, and on a full tie the later site. As the
        // search starts at 0 enemies and the largest distance, an airport without counted enemies
        // can still be chosen.
        if (s.enemyCount > enemies || (s.enemyCount == enemies && s.enemyDistance <= distance)) {
            best = static_cast<int>(k);
            enemies = s.enemyCount;
            distance = s.enemyDistance;
        }
    }
    return best;
}

// Adds 1 to each cell that a submarine of this player can get to or beside in one turn, so
// overlapping reaches add up: a cell within reach of three submarines holds 3. The layer must be
// zeroed before the first player.
void Ai_AddSubReach(uint32_t player)
{
    BattleState& s = battle();
    s.viewing_player = static_cast<uint16_t>(player);
    uint32_t ownTeam = s.players_ptr[s.current_player].team;
    uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        const UnitRecord& sub = s.units_ptr[slot];
        if (sub.type != kTypeSub)
            continue;
        RangeMap_FillMoves(sub.x, sub.y, kTypeSub, Player_GetUnitMoveRange(player, kTypeSub), 1);
        RangeMap_MarkAdjacentTiles(kRingMark);
        // The whole flood is searched before anything is marked, because one cruiser of the own
        // team anywhere in it cancels the submarine's entire reach.
        bool cruiserNear = false;
        for_each_flood_cell([&](uint32_t cell, int32_t, int32_t) {
            uint32_t other = s.map_grid_ptr->visible_units[cell];
            if (other != 0 && s.units_ptr[other].type == kTypeCruiser
                && s.players_ptr[slot_owner(other)].team == ownTeam)
                cruiserNear = true;
        });
        if (cruiserNear)
            continue;
        for_each_flood_cell(
            [&](uint32_t cell, int32_t, int32_t) { marks[cell] = static_cast<uint8_t>(marks[cell] + 1); });
    }
}

void Ai_CountEnemySubReach()
{
    AiViewScope view;
    fill_marks(0);
    for_each_enemy_player(Ai_AddSubReach);
}

// Keeps for each cell the lowest move cost of any counted submarine over the whole map, not just
// one turn. Unlike in Ai_AddSubReach, only cruisers of the current player hold a submarine off,
// not those of allies.
void Ai_MarkEnemySubReach(uint32_t player)
{
    BattleState& s = battle();
    s.viewing_player = static_cast<uint16_t>(player);
    uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        const UnitRecord& sub = s.units_ptr[slot];
        if (sub.type != kTypeSub || (sub.status & kStatusHpMask) <= kSubFitHp)
            continue;
        RangeMap_FillMoves(sub.x, sub.y, kTypeSub, kWholeMapMoves, 0);
        RangeMap_MarkAdjacentTiles(kRingMark);
        bool cruiserNear = false;
        for_each_flood_cell([&](uint32_t cell, int32_t, int32_t) {
            uint32_t other = s.map_grid_ptr->visible_units[cell];
            if (other != 0 && slot_owner(other) == s.current_player && s.units_ptr[other].type == kTypeCruiser
                && (s.units_ptr[other].status & kStatusHpMask) > kCruiserFitHp)
                cruiserNear = true;
        });
        if (cruiserNear)
            continue;
        for_each_flood_cell([&](uint32_t cell, int32_t x, int32_t y) {
            uint8_t cost = s.range_rows[y][x];
            // Costs 12 and then 7 leave 7 in the cell. Starting from 127 lets the first submarine
            // that gets there set the value.
            if (cost <= marks[cell])
                marks[cell] = cost;
        });
    }
}

void Ai_BuildEnemySubReachMap()
{
    AiViewScope view;
    fill_marks(kNoSubReach);
    for_each_enemy_player(Ai_MarkEnemySubReach);
}

int AiSite_PickPortAgainstSubs()
{
    Ai_CountEnemySubReach();
    int best = -1;
    int32_t count = 0;
    for (uint32_t k = 0; k < site_count(); ++k) {
        if (!candidate(k, kSitePort))
            continue;
        const AiSite& s = cpu_build_sites_state.data_0229e5bc[k];
        int32_t c = static_cast<int8_t>(raw_layer_at(kAiMarksLayer, s.x, s.y));
        // The danger rating floods the map for many enemies, so it runs only for ports that would
        // beat the best count so far. Those floods use the range map and leave the aiMarks layer
        // intact for the next port.
        if (c > count && AiBuild_RateSiteDanger(s.x, s.y, kTypeCruiser) <= kSubCountDangerLimit) {
            best = static_cast<int>(k);
            count = c;
        }
    }
    return best;
}

int AiSite_PickPortForCruiser()
{
    Ai_BuildEnemySubReachMap();
    int best = -1;
    int32_t reach = kSubReachStart;
    for (uint32_t k = 0; k < site_count(); ++k) {
        if (!candidate(k, kSitePort))
            continue;
        const AiSite& s = cpu_build_sites_state.data_0229e5bc[k];
        int32_t r = static_cast<int8_t>(raw_layer_at(kAiMarksLayer, s.x, s.y));
        // The lowest submarine cost wins, and the later port on a tie. A port with cost 5 and
        // danger 39 is accepted; with danger 40 it is passed over, and the search keeps its
        // previous bound.
        if (r <= reach && AiBuild_RateSiteDanger(s.x, s.y, kTypeCruiser) <= kSubReachDangerLimit) {
            best = static_cast<int>(k);
            reach = r;
        }
    }
    return best;
}
