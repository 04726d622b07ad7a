/*
 * Lists the tiles where the computer player can produce units, joins them into groups and rates
 * them by their surroundings. AiSites_Collect fills the site table, and its count must be in
 * gAiEndActions.siteCount before AiSites_BuildGroups runs, because the later passes loop up to
 * that field and not to the end entry. AiSites_BuildGroups floods the map on foot from each
 * ungrouped site, then calls AiSite_RateLandmass and AiSiteGroup_RateSurroundings. These passes
 * share one range map that each new flood overwrites, so their order matters. func_02092134 adds
 * the costs to foot units and waiting cargo, and the clearing functions bring turned-down sites
 * back for another pick.
 */
#include "game/ai/cpu_build_sites.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_pickers.h"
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
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

CpuBuildSitesState cpu_build_sites_state;

namespace {

using namespace ai_domain;

// The tag state of a turn in which a tag power was fired.
constexpr uint8_t kTagPowerFired = 1;
// The landmass rating's sea-link bit.
constexpr int kLandmassSeaLink = 1 << 8;

int32_t map_width()
{
    return battle().map_header_ptr->width;
}

int32_t map_height()
{
    return battle().map_header_ptr->height;
}

// The slot on a cell in the viewer's unit layer, 0 for none.
uint32_t slot_at(int32_t x, int32_t y)
{
    return battle().map_grid_ptr->visible_units[cell_of(x, y)];
}

bool own_team_slot(uint32_t slot)
{
    return team_of(slot_owner(slot)) == own_team();
}

// A city that takes units is treated as a ground factory; other terrain gets its class from the
// table.
uint8_t factory_class(uint32_t kind)
{
    return kind == kKindCity ? kSiteGround : cpu_data_state.gTerrainFactoryKind[attribute_kind(kind)];
}

void use_ai_marks()
{
    RangeMap_SetBuffer(battle().map_grid_ptr->ai_maps[kAiMarksLayer]);
}

void use_range_marks()
{
    RangeMap_SetBuffer(battle().map_grid_ptr->range_marks);
}

bool neighbour_holds(int32_t x, int32_t y, bool (*test)(uint32_t slot))
{
    for (const auto& step : kNeighboursLeftRightUpDown) {
        int32_t nx = x + step[0];
        int32_t ny = y + step[1];
        if (nx < 0 || ny < 0 || nx >= map_width() || ny >= map_height())
            continue;
        uint32_t slot = slot_at(nx, ny);
        if (slot != 0 && test(slot))
            return true;
    }
    return false;
}

bool is_own_team_unit(uint32_t slot)
{
    return own_team_slot(slot);
}

} // namespace

int AiProfile_HasBuildFlag(uint32_t mask)
{
    return (cpu_profile_state.gAiProfile->buildFlags & mask) != 0 ? 1 : 0;
}

int AiProfile_WantsSeaTransport()
{
    return AiProfile_HasBuildFlag(kBuildBlackBoat | kBuildLander);
}

// Rebuilds the table in site-list order and drops all earlier marks, groups and ratings. A new
// site starts free and ungrouped, with 255 in its distance and costs, which the later passes can
// only lower.
int AiSites_Collect()
{
    const BattleState& s = battle();
    uint32_t count = 0;
    for (uint32_t entry = 0; entry < kSiteListSize && s.sites_ptr[entry].kind != kSiteListEnd; ++entry) {
        const SiteEntry& site = s.sites_ptr[entry];
        // Fixed: the table holds 91 sites; a longer list stops there instead of writing past it.
        if (count >= kAiSiteLimit)
            break;
        if (Map_IsFreeDeployCity(site.x, site.y) != 1)
            continue;
        uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(site.x, site.y)]);
        cpu_build_sites_state.data_0229e5bc[count] = AiSite { site.x, site.y, factory_class(kind), kSiteFree, -1, 0, 0,
            kSiteNoCost, kSiteNoCost, kSiteNoCost, kSiteNoCost, 0 };
        ++count;
    }
    // With a full table of 91 sites the end entry goes to index 91, which the array's extra
    // element provides.
    cpu_build_sites_state.data_0229e5bc[count] = AiSite {};
    cpu_build_sites_state.data_0229e5bc[count].x = kSiteEnd;
    return static_cast<int>(count);
}

// Each round takes the first site without a group and gives the new group every site its foot
// flood reaches. If sites 0 and 2 are joined by land and site 1 lies on an island, group 0 holds 0
// and 2, and group 1 holds 1.
int AiSites_BuildGroups()
{
    BattleState& s = battle();
    uint32_t sites = gAiEndActions.siteCount;
    uint32_t player = s.current_player;
    uint32_t groups = 0;
    for (uint32_t i = 0; i < sites; ++i) {
        AiSite& first = cpu_build_sites_state.data_0229e5bc[i];
        if (first.group != -1)
            continue;
        RangeMap_FillMoves(first.x, first.y, kTypeFoot, kWholeMapMoves, 0);
        AiSiteGroup& group = cpu_build_sites_state.gAiSiteGroups[groups];
        group.threat = 0;
        group.pickMark = 0;
        group.propertyCount = 0;
        group.flags = static_cast<uint8_t>(group.flags & ~(kGroupNoFoot | kGroupAntiAir));
        for (uint32_t k = 0; k < sites; ++k)
            if (range_at(cpu_build_sites_state.data_0229e5bc[k].x, cpu_build_sites_state.data_0229e5bc[k].y) >= 0)
                cpu_build_sites_state.data_0229e5bc[k].group = static_cast<int8_t>(groups);
        bool enemy_vehicle = false;
        bool enemy_air = false;
        bool air_cover = false;
        bool property = false;
        for (int32_t y = 0; y < map_height(); ++y) {
            for (int32_t x = 0; x < map_width(); ++x) {
                int8_t cost = range_at(x, y);
                if (cost < 0)
                    continue;
                uint32_t slot = slot_at(x, y);
                if (slot != 0) {
                    const UnitRecord& unit = s.units_ptr[slot];
                    if (own_team_slot(slot)) {
                        // Each own-team unit whose type has a non-zero maximum range takes 1 off.
                        // One armed enemy against three of them gives 2 - 3 = -1, kept as 255.
                        if (GetUnitMaxRange(player, unit.type) != 0)
                            group.threat = static_cast<uint8_t>(group.threat - 1);
                        if ((unit.type == kTypeFoot || unit.type == kTypeHeavyFoot) && hp_of(unit) > kFitHp)
                            group.flags |= kGroupNoFoot;
                        if ((unit.type == kTypeAntiAir || unit.type == kTypeFighter) && hp_of(unit) > kFitHp)
                            air_cover = true;
                    } else if (Unit_IsHarmless(&unit) != 1) {
                        group.threat = static_cast<uint8_t>(group.threat + 2);
                        if (is_ground(unit.type) && unit.type > kTypeHeavyFoot)
                            enemy_vehicle = true;
                        if ((domain_of(unit.type) & kDomainAir) != 0 && unit.type != kTypeTCopter)
                            enemy_air = true;
                    }
                }
                uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
                if (Terrain_IsProperty(attribute) && Unit_IsTileOwnedByTeam(s.current_first_slot, attribute) == 0) {
                    group.propertyCount = static_cast<uint8_t>(group.propertyCount + 1);
                    // The flood started at the group's first site, so this cost is true for that
                    // site alone. The others keep 255 and get their own flood in
                    // AiSiteGroup_RateSurroundings.
                    if (static_cast<uint8_t>(cost) < first.propertyCost)
                        first.propertyCost = static_cast<uint8_t>(cost);
                    property = true;
                }
            }
        }
        // Foot units are wanted only where a property is left to take, no enemy vehicle is in
        // reach and no fit own-team foot unit is there already; that last case set the flag during
        // the scan.
        if ((!enemy_vehicle && !property) || enemy_vehicle || map_height() == 0)
            group.flags |= kGroupNoFoot;
        if (enemy_air && !air_cover && map_height() != 0)
            group.flags |= kGroupAntiAir;
        // This call overwrites the foot flood, so it must come after the scan above. A result of 3
        // makes the landmass plain, while 0 (contested) and 256 + 3 (sea link) do not.
        int landmass = AiSite_RateLandmass(first.x, first.y);
        if ((landmass & kLandmassSeaLink) == 0 && (landmass & 0xFF) != 0)
            group.flags |= kGroupPlainLandmass;
        else
            group.flags = static_cast<uint8_t>(group.flags & ~kGroupPlainLandmass);
        AiSiteGroup_RateSurroundings(static_cast<int32_t>(groups));
        ++groups;
    }
    return static_cast<int>(groups);
}

// Decides by factory class which units matter to a site. A ground factory counts land units the
// range map reaches, aircraft, and ships only with the first cargo slot filled, since an empty
// ship lands nothing. A port ignores land units, and an airport counts every unit.
int AiSite_UnitCanReach(int32_t site, const UnitRecord* unit)
{
    const AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
    if (entry.factoryClass == kSiteGround) {
        if (is_ground(unit->type) && range_at(unit->x, unit->y) < 0)
            return 0;
        if ((domain_of(unit->type) & kDomainSea) != 0)
            return unit->cargo[0] != 0 ? 1 : 0;
        return 1;
    }
    if (entry.factoryClass == kSitePort)
        return is_ground(unit->type) ? 0 : 1;
    return 1;
}

// The first pass finds the nearest enemy at any distance, harmless ones included, and relies on
// the tank flood AiSite_RateLandmass left in the range map. The second counts only units within
// the profile's siteRadius and skips harmless ones.
void AiSiteGroup_RateSurroundings(int32_t group)
{
    BattleState& s = battle();
    uint32_t sites = gAiEndActions.siteCount;
    for (int32_t y = 0; y < map_height(); ++y) {
        for (int32_t x = 0; x < map_width(); ++x) {
            uint32_t slot = slot_at(x, y);
            if (slot == 0 || own_team_slot(slot))
                continue;
            const UnitRecord& unit = s.units_ptr[slot];
            for (uint32_t k = 0; k < sites; ++k) {
                AiSite& site = cpu_build_sites_state.data_0229e5bc[k];
                if (site.group != group || AiSite_UnitCanReach(static_cast<int32_t>(k), &unit) != 1)
                    continue;
                int32_t distance = Map_GetDistance(site.x, site.y, x, y);
                if (distance < site.enemyDistance)
                    site.enemyDistance = static_cast<uint8_t>(distance);
            }
        }
    }
    int32_t radius = cpu_profile_state.gAiProfile->siteRadius;
    for (uint32_t k = 0; k < sites; ++k) {
        AiSite& site = cpu_build_sites_state.data_0229e5bc[k];
        if (site.group != group)
            continue;
        // This flood goes to the aiMarks layer so that it does not replace the range map
        // AiSite_UnitCanReach reads. Its limit is the radius, so a land unit that is near but cut
        // off by water is not counted.
        use_ai_marks();
        RangeMap_FillMoves(site.x, site.y, kTypeTank, radius, 0);
        use_range_marks();
        const uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
        int32_t top = site.y - radius < 0 ? 0 : site.y - radius;
        int32_t bottom = site.y + radius > map_height() - 1 ? map_height() - 1 : site.y + radius;
        int32_t left = site.x - radius < 0 ? 0 : site.x - radius;
        int32_t right = site.x + radius > map_width() - 1 ? map_width() - 1 : site.x + radius;
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = left; x <= right; ++x) {
                if (Map_GetDistance(site.x, site.y, x, y) > radius)
                    continue;
                uint32_t slot = slot_at(x, y);
                if (slot == 0)
                    continue;
                const UnitRecord& unit = s.units_ptr[slot];
                if (AiSite_UnitCanReach(static_cast<int32_t>(k), &unit) != 1 || Unit_IsHarmless(&unit) == 1)
                    continue;
                if (is_ground(unit.type) && static_cast<int8_t>(marks[cell_of(x, y)]) < 0)
                    continue;
                if (own_team_slot(slot)) {
                    site.balance = static_cast<int8_t>(site.balance - 1);
                } else {
                    site.enemyCount = static_cast<uint8_t>(site.enemyCount + 1);
                    // At a ground factory, an enemy tank and an enemy infantry against one own
                    // tank give 2 + 1 - 1 = 2. At a port each enemy adds 1, so the balance is a
                    // plain difference in numbers.
                    bool light
                        = site.factoryClass == kSitePort || unit.type == kTypeFoot || unit.type == kTypeHeavyFoot;
                    site.balance = static_cast<int8_t>(site.balance + (light ? 1 : 2));
                }
            }
        }
        // A cost already found in AiSites_BuildGroups is kept. The other sites get a whole-map
        // flood each, and 255 remains when no such property can be walked to.
        if (site.propertyCost != kSiteNoCost)
            continue;
        RangeMap_FillMoves(site.x, site.y, kTypeFoot, kWholeMapMoves, 0);
        for (int32_t y = 0; y < map_height(); ++y) {
            for (int32_t x = 0; x < map_width(); ++x) {
                int8_t cost = range_at(x, y);
                if (cost < 0)
                    continue;
                uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
                if (Terrain_IsProperty(attribute) && Unit_IsTileOwnedByTeam(s.current_first_slot, attribute) == 0
                    && static_cast<uint8_t>(cost) < site.propertyCost)
                    site.propertyCost = static_cast<uint8_t>(cost);
            }
        }
    }
}

// Floods the landmass by tank and answers 0 at the first sign of contest: a seam, an enemy base,
// an enemy vehicle, or an enemy Rareraderu in the ring around it. The flood and its ring stay in
// the range map even after an early return, and AiSiteGroup_RateSurroundings depends on them.
int AiSite_RateLandmass(int32_t x, int32_t y)
{
    BattleState& s = battle();
    RangeMap_FillMoves(x, y, kTypeTank, kWholeMapMoves, 0);
    RangeMap_MarkAdjacentTiles(kRingMark);
    if (map_height() == 0)
        return 1;
    bool sea = false;
    bool capture = false;
    int count = 0;
    for (int32_t cy = 0; cy < map_height(); ++cy) {
        for (int32_t cx = 0; cx < map_width(); ++cx) {
            int8_t value = range_at(cx, cy);
            if (value < 0)
                continue;
            uint32_t attribute = s.map_grid_ptr->terrain[cell_of(cx, cy)];
            uint32_t kind = attribute_kind(attribute);
            if (kind == kKindSeam)
                return 0;
            uint32_t slot = slot_at(cx, cy);
            // Ring cells lie just outside the tank's reach, so their ports and foot units must not
            // be credited to the landmass. The seam test above does cover them.
            if (static_cast<uint8_t>(value) == kRingMark) {
                if (slot != 0 && !own_team_slot(slot) && s.units_ptr[slot].type == kTypeRareraderu)
                    return 0;
                continue;
            }
            if (kind == kKindBase && Unit_IsEnemyTile(s.current_first_slot, cx, cy) == 1)
                return 0;
            // A port is a sea link when a lander exists or the profile may build sea transport. A
            // shoal can build nothing, so without a lander it also needs an own naval factory.
            if (!sea) {
                if (kind == kKindPort)
                    sea = Ai_CountUnitsOfType(kTypeLander) != 0 || AiProfile_WantsSeaTransport() == 1;
                else if (kind == kKindShoal)
                    sea = Ai_CountUnitsOfType(kTypeLander) != 0
                        || ((cpu_turn_state.gAiTurnState[kAiDomainHigh] & kOwnNavalFactory) != 0
                            && AiProfile_WantsSeaTransport() == 1);
            }
            if (slot == 0)
                continue;
            const UnitRecord& unit = s.units_ptr[slot];
            if (Map_IsCapturableByActingUnit(cx, cy) == 1)
                capture = true;
            if (slot_owner(slot) == s.current_player && (unit.type == kTypeFoot || unit.type == kTypeHeavyFoot))
                ++count;
            else if (!own_team_slot(slot) && is_ground(unit.type) && unit.type > kTypeHeavyFoot)
                return 0;
        }
    }
    // When a capture was found the foot count is dropped. Otherwise three own foot units and a sea
    // link give 256 + 3 + 1 = 260; the added 1 keeps a landmass without foot units apart from a
    // contested one.
    if (capture)
        return sea ? kLandmassSeaLink + 1 : 1;
    return (sea ? kLandmassSeaLink : 0) + count + 1;
}

// Only lowers footCost and cargoCost, so it relies on the 255 that AiSites_Collect wrote. Queued
// sites are skipped, as they take no second unit.
int func_02092134()
{
    BattleState& s = battle();
    for (uint32_t k = 0; k < gAiEndActions.siteCount; ++k) {
        AiSite& site = cpu_build_sites_state.data_0229e5bc[k];
        if (site.mark == kSiteQueued)
            continue;
        RangeMap_FillMoves(site.x, site.y, kTypeFoot, kWholeMapMoves, 0);
        for (int32_t y = 0; y < map_height(); ++y) {
            for (int32_t x = 0; x < map_width(); ++x) {
                int8_t cost = range_at(x, y);
                uint32_t slot = slot_at(x, y);
                if (cost < 0 || slot == 0 || slot_owner(slot) != s.current_player)
                    continue;
                const UnitRecord& unit = s.units_ptr[slot];
                if ((unit.type == kTypeFoot || unit.type == kTypeHeavyFoot)
                    && static_cast<uint8_t>(cost) < site.footCost)
                    site.footCost = static_cast<uint8_t>(cost);
                // A unit whose kAiFarTarget bit is set is not waiting, even with the sea-transport
                // bit set. Its cost is measured on foot, for vehicles too.
                bool waiting
                    = (unit.computer_target & (kAiSeekingSeaTransport | kAiFarTarget)) == kAiSeekingSeaTransport;
                if (unit.type < kUnitTypeSlots && cpu_data_state.gUnitFitsLander[unit.type] != 0 && waiting
                    && static_cast<uint8_t>(cost) < site.cargoCost)
                    site.cargoCost = static_cast<uint8_t>(cost);
            }
        }
    }
    return 0;
}

int AiTile_HasAdjacentOwnTeamUnit(int32_t x, int32_t y)
{
    return neighbour_holds(x, y, is_own_team_unit) ? 1 : 0;
}

// One unguarded Zadide is enough, even if another one nearby is guarded. The guard is looked for
// around the Zadide, so it may stand two cells from the site. In a turn in which a tag power was
// fired the test is switched off.
int AiSite_NearUnguardedZadide(int32_t x, int32_t y)
{
    BattleState& s = battle();
    if (s.players_ptr[s.current_player].power_used == kTagPowerFired)
        return 0;
    for (const auto& step : kNeighboursLeftRightUpDown) {
        int32_t nx = x + step[0];
        int32_t ny = y + step[1];
        if (nx < 0 || ny < 0 || nx >= map_width() || ny >= map_height())
            continue;
        if (AiTile_HasEnemyZadide(nx, ny) == 1 && AiTile_HasAdjacentOwnTeamUnit(nx, ny) == 0)
            return 1;
    }
    return 0;
}

int AiTile_HasEnemyZadide(int32_t x, int32_t y)
{
    uint32_t slot = slot_at(x, y);
    return slot != 0 && !own_team_slot(slot) && battle().units_ptr[slot].type == kTypeSpecial ? 1 : 0;
}

int AiTile_HasOwnTeamUnit(int32_t x, int32_t y)
{
    uint32_t slot = slot_at(x, y);
    return slot != 0 && own_team_slot(slot) ? 1 : 0;
}

// Queued sites (253) keep their mark, so the pickers go on rejecting them and a factory is not
// used twice.
void AiSites_ClearAllMarks()
{
    for (uint32_t k = 0; k < gAiEndActions.siteCount; ++k)
        if (cpu_build_sites_state.data_0229e5bc[k].mark > kSiteQueued)
            cpu_build_sites_state.data_0229e5bc[k].mark = kSiteFree;
}

// Leaves passed sites (254) out as well as queued ones, for when only refusals should be tried
// again.
void AiSites_ClearRejectedMarks()
{
    for (uint32_t k = 0; k < gAiEndActions.siteCount; ++k)
        if (cpu_build_sites_state.data_0229e5bc[k].mark == kSiteRefused)
            cpu_build_sites_state.data_0229e5bc[k].mark = kSiteFree;
}

void func_020937dc()
{
    for (uint32_t g = 0; g < gAiEndActions.groupCount; ++g)
        cpu_build_sites_state.gAiSiteGroups[g].pickMark = 0;
}

void func_02093720()
{
    func_020937dc();
    AiSites_ClearAllMarks();
}

// Zeroed data alone would read as a site at column 0, so the first entry gets the end mark to make
// the table empty.
void port_cpu_build_sites_reset()
{
    cpu_build_sites_state = CpuBuildSitesState {};
    cpu_build_sites_state.data_0229e5bc[0].x = kSiteEnd;
}
KEST_MODULE_RESET(Subsystem, port_cpu_build_sites_reset)
