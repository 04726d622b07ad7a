// The computer player's production sites: at the start of every end-of-turn production the free production tiles
// of the army are listed, joined into groups that foot units can walk between, and rated by what lies around them
// (enemies in reach, own units, unowned properties, the kind of landmass). The site pickers and the production
// decisions read only these two tables.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// One production site.
struct AiSite {
    uint8_t x;
    uint8_t y;
    uint8_t factoryClass; // 1 ground factory, 2 airport, 3 port (pickers take 4 for any)
    uint8_t mark; // kSiteFree, or one of the marks below; pickers accept marks up to 252
    int8_t group; // index into gAiSiteGroups; -1 while not grouped
    int8_t balance; // -1 per own-team unit, +1 or +2 per enemy within the site radius
    uint8_t enemyCount; // enemies counted within the site radius
    uint8_t enemyDistance; // Manhattan distance to the nearest enemy that counts for the site; 255 none
    uint8_t propertyCost; // foot cost to the nearest property not of the own team; 255 none
    uint8_t footCost; // foot cost to the nearest own infantry or mech; 255 none
    uint8_t cargoCost; // foot cost to the nearest own unit waiting for a sea transport; 255 none
    uint8_t rareraderuNeed; // the need the rareraderu rating writes (a signed value kept as a byte)
};
static_assert(sizeof(AiSite) == 12);

// One group of sites reachable on foot from one another.
struct AiSiteGroup {
    uint8_t threat; // 2 per armed enemy, -1 per own ranged unit in the group's foot reach (wraps, read unsigned)
    uint8_t pickMark; // 255 = left out by the current group walk
    uint8_t propertyCount; // properties not of the own team within the group's foot reach
    uint8_t flags; // kGroupNoFoot, kGroupAntiAir, kGroupPlainLandmass
};

// Sizes of the tables: at most 91 sites and an end entry; one group per site.
inline constexpr uint32_t kAiSiteLimit = 91;
inline constexpr uint32_t kAiSiteGroupSlots = 96;
// Site marks.
inline constexpr uint8_t kSiteFree = 127;
inline constexpr uint8_t kSiteUsableLimit = 252;
inline constexpr uint8_t kSiteQueued = 253;
inline constexpr uint8_t kSitePassed = 254;
inline constexpr uint8_t kSiteRefused = 255;
// The end entry's x.
inline constexpr uint8_t kSiteEnd = 255;
// "None" of the site distances and costs.
inline constexpr uint8_t kSiteNoCost = 255;
// Group flags.
inline constexpr uint8_t kGroupNoFoot = 1u << 0;
inline constexpr uint8_t kGroupAntiAir = 1u << 1;
inline constexpr uint8_t kGroupPlainLandmass = 1u << 2;
inline constexpr uint8_t kGroupPickedOut = 255;
// Factory classes.
inline constexpr uint8_t kSiteGround = 1;
inline constexpr uint8_t kSiteAirport = 2;
inline constexpr uint8_t kSitePort = 3;
inline constexpr uint8_t kSiteAnyClass = 4;
// Profile build flags.
inline constexpr uint32_t kBuildRareraderu = 1u << 0;
inline constexpr uint32_t kBuildBlackBomb = 1u << 1;
inline constexpr uint32_t kBuildBlackBoat = 1u << 2;
inline constexpr uint32_t kBuildLander = 1u << 3;

// The site table (ended by an entry whose x is kSiteEnd) and the group table.
struct CpuBuildSitesState {
    AiSite data_0229e5bc[kAiSiteLimit + 1] {};
    AiSiteGroup gAiSiteGroups[kAiSiteGroupSlots] {};
};
extern CpuBuildSitesState cpu_build_sites_state;

// Rebuilds the site table from the battle's site list; the number of sites.
int AiSites_Collect();
// Groups and rates the sites; the number of groups.
int AiSites_BuildGroups();
// Enemy distance, balance, enemy count and missing property cost of the sites of group g.
void AiSiteGroup_RateSurroundings(int32_t group);
// 1 when the unit on the map counts for the site (reads the range map as it stands).
int AiSite_UnitCanReach(int32_t site, const UnitRecord* unit);
// The landmass of a cell: 0 contested; bit 8 a sea link; else 1 + the own infantry and mech on it when nothing
// capturable was met.
int AiSite_RateLandmass(int32_t x, int32_t y);
// End-of-turn step 7: the foot and cargo costs of every site not queued; 0 (it never buys).
int func_02092134();
// 1 when an enemy Zadide stands next to the cell and no own-team unit stands next to that Zadide.
int AiSite_NearUnguardedZadide(int32_t x, int32_t y);
// 1 when one of the four neighbours holds an own-team unit.
int AiTile_HasAdjacentOwnTeamUnit(int32_t x, int32_t y);
// The cell holds a Zadide of another team / an own-team unit.
int AiTile_HasEnemyZadide(int32_t x, int32_t y);
int AiTile_HasOwnTeamUnit(int32_t x, int32_t y);

// Marks 254 and 255 back to free.
void AiSites_ClearAllMarks();
// Marks 255 back to free.
void AiSites_ClearRejectedMarks();
// The pick marks of groups 0 .. group count - 1 cleared.
void func_020937dc();
// func_020937dc and AiSites_ClearAllMarks.
void func_02093720();

// 1 when the mask shares a bit with the profile's build flags.
int AiProfile_HasBuildFlag(uint32_t mask);
// 1 when the profile may build black boats or landers.
int AiProfile_WantsSeaTransport();

// The tables' reset.
void port_cpu_build_sites_reset();
