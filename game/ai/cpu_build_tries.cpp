/*
 * Decides whether the computer player buys an anti-air, a fighter, a cruiser, a foot unit or a
 * transport, and at which factory. A try typically checks funds and profile, asks a site picker
 * for a factory, weighs the need against what the army owns, then queues one unit and returns 1; 0
 * means nothing was bought. Some transport tries judge one landmass at a time and mark a
 * turned-down site so that the picker offers the next. func_02090154 runs the transport tries in
 * order until one buys. The site and group tables must be built beforehand, since the tries use
 * the marks and group indexes in them.
 */
#include "game/ai/cpu_build_tries.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_choice.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_build_sites.h"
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
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <vector>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// The HP of a healthy fighter; the mech chance cap; the day mechs may come.
constexpr uint32_t kHealthyFighterHp = 50;
constexpr int32_t kMechPercentCap = 80;
constexpr uint32_t kMechFirstDay = 4;
// The whole-map flood of the transport areas.
constexpr uint32_t kSeaRingMark = 111;
// The turn state's own-domain bits.
constexpr uint8_t kOwnAirFactory = 1u << 2;
// The turn state's landmass count.
constexpr uint32_t kAiLandmassCount = 6;
// The unarmed attack kind.
constexpr int32_t kUnarmed = kAttackUnarmed;

bool can_afford(uint32_t type)
{
    return battle().players_ptr[battle().current_player].funds >= AiBuild_Price(type);
}

// Profile entries start with type 1, so type 0 must not be passed.
uint8_t weight_of(uint32_t type)
{
    return cpu_profile_state.gAiProfile->units[type - 1].buildWeight;
}

// The type must be in argument1 before the call, which is handed only the site.
int queue(uint32_t type, int site)
{
    cpu_turn_state.gUnitAction.argument1 = static_cast<uint8_t>(type);
    AiTurn_QueueBuildAtSite(site);
    return 1;
}

// kAiFarTarget cancels the request: a unit with both bits set is not waiting.
bool waiting(const UnitRecord& unit)
{
    return (unit.computer_target & (kAiSeekingSeaTransport | kAiFarTarget)) == kAiSeekingSeaTransport;
}

bool empty_transport(const UnitRecord& unit, uint32_t type)
{
    return unit.type == type && unit.cargo[0] == 0;
}

template <class Visit> void for_each_own_slot(Visit visit)
{
    BattleState& s = battle();
    uint32_t first = s.current_first_slot;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer && slot < kUnitSlotCount; ++slot)
        if (s.units_ptr[slot].type != 0)
            visit(s.units_ptr[slot]);
}

int32_t count_own(bool (*match)(const UnitRecord&))
{
    int32_t count = 0;
    for_each_own_slot([&](const UnitRecord& unit) { count += match(unit) ? 1 : 0; });
    return count;
}

bool owns_type(uint32_t type)
{
    return Ai_CountUnitsOfType(type) != 0;
}

// Fills the range map with a site's transport area: its land by foot, then one ring over water per lander move.
void build_transport_area(const AiSite& site)
{
    // The values later tell land from water: foot costs stay at or below kWholeMapMoves, and the
    // rings count up from 111, so a lander range of 6 gives 111 to 116. A mark above 127 would
    // read as negative, which means unreached, so there is room for 17 rings.
    RangeMap_FillMoves(site.x, site.y, kTypeHeavyFoot, kWholeMapMoves, 0);
    int32_t moves = Player_GetUnitMoveRange(battle().current_player, kTypeLander);
    for (int32_t k = 0; k < moves; ++k)
        RangeMap_SpreadOverSea(kSeaRingMark + static_cast<uint32_t>(k));
}

// The counts of a transport area scan.
struct AreaCounts {
    // Set when the land holds a capturable cell or an own airport. The callers then leave
    // otherFoot out of the demand, because those units still have something to do here.
    bool capturable = false;
    bool enemyVehicle = false;
    int32_t waitingFoot = 0; // W
    int32_t otherFoot = 0; // N
    int32_t waitingVehicles = 0; // V / VW
    int32_t otherVehicles = 0; // VN
    int32_t emptyLanders = 0; // EL
    int32_t emptyBoats = 0; // EB
};

// Scans the transport area; `anyCell` lets enemy vehicles count on water cells too (the lander's rule).
AreaCounts scan_area(bool enemyVehiclesAnywhere)
{
    // Reads the area build_transport_area has just written; a flood in between would change every
    // count.
    BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    uint32_t ownTeam = s.players_ptr[s.current_player].team;
    AreaCounts counts;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            uint8_t value = s.range_rows[y][x];
            if (static_cast<int8_t>(value) < 0)
                continue;
            bool land = value <= kWholeMapMoves;
            uint32_t cell = s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x);
            if (land) {
                uint32_t attribute = s.map_grid_ptr->terrain[cell];
                if (Map_IsCapturableByActingUnit(x, y) == 1
                    || (attribute_kind(attribute) == kKindAirport && attribute_owner(attribute) == s.current_player))
                    counts.capturable = true;
            }
            uint32_t slot = s.map_grid_ptr->visible_units[cell];
            if (slot == 0)
                continue;
            const UnitRecord& unit = s.units_ptr[slot];
            uint32_t owner = slot_owner(slot);
            if (s.players_ptr[owner].team != ownTeam) {
                // Rings can spill onto land beside the water, so with enemyVehiclesAnywhere a
                // vehicle on a far shore counts too.
                if ((land || enemyVehiclesAnywhere) && is_ground(unit.type) && unit.type > kTypeHeavyFoot)
                    counts.enemyVehicle = true;
                continue;
            }
            if (owner != s.current_player)
                continue;
            if (land) {
                if (is_foot(unit.type))
                    ++(waiting(unit) ? counts.waitingFoot : counts.otherFoot);
                else if (waiting(unit))
                    ++counts.waitingVehicles;
                else if (is_ground(unit.type))
                    ++counts.otherVehicles;
            }
            // Empty transports count on land cells and rings alike, so one already at sea in the
            // area still reduces the need.
            if (empty_transport(unit, kTypeLander))
                ++counts.emptyLanders;
            if (empty_transport(unit, kTypeBlackBoat))
                ++counts.emptyBoats;
        }
    }
    return counts;
}

} // namespace

// Scans the unit records of the other teams still in the game, not the visible unit layer. Player
// 1's block starts at 0 and player 2's at kUnitSlotsPerPlayer.
int Ai_EnemyHasAirUnit()
{
    BattleState& s = battle();
    uint32_t ownTeam = s.players_ptr[s.current_player].team;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        if (Player_IsInGame(player) != 1 || s.players_ptr[player].team == ownTeam)
            continue;
        uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
            if (s.units_ptr[slot].type != 0 && (domain_of(s.units_ptr[slot].type) & kDomainAir) != 0)
                return 1;
    }
    return 0;
}

int Ai_HasHealthyFighter()
{
    return count_own([](const UnitRecord& unit) {
        return unit.type == kTypeFighter && (unit.status & kStatusHpMask) >= kHealthyFighterHp;
    }) != 0
        ? 1
        : 0;
}

int Ai_CountArmedShips()
{
    return count_own([](const UnitRecord& unit) {
        return (domain_of(unit.type) & kDomainSea) != 0 && UnitType_GetAttackKind(unit.type) != kUnarmed;
    });
}

// Each call adds one ring. A cell spreads only if a lander can enter it, but its neighbours are
// marked whatever their terrain. A marked cell that a lander cannot enter ends the spread there on
// the next call.
void RangeMap_SpreadOverSea(uint32_t mark)
{
    BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    MoveSearch_LoadMoveCosts(kTypeLander);
    std::vector<uint8_t> marked(static_cast<size_t>(header.width) * header.height, 0);
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int8_t value = static_cast<int8_t>(s.range_rows[y][x]);
            size_t index = static_cast<size_t>(y) * header.width + x;
            // Cells filled during this call already hold the mark. Without skipping them, the
            // scan, which runs right and down, would carry the ring across the sea in one call.
            if (value < 0 || static_cast<uint8_t>(value) == (mark & 0xFFu) || marked[index] != 0)
                continue;
            uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[s.map_grid_ptr->row_starts[y] + x]);
            if (search.cost[kind] <= 0)
                continue;
            for (const auto& step : kNeighboursLeftRightUpDown) {
                int32_t nx = x + step[0];
                int32_t ny = y + step[1];
                if (nx < 0 || ny < 0 || nx >= header.width || ny >= header.height)
                    continue;
                if (static_cast<int8_t>(s.range_rows[ny][nx]) >= 0)
                    continue;
                s.range_rows[ny][nx] = static_cast<uint8_t>(mark);
                marked[static_cast<size_t>(ny) * header.width + nx] = 1;
            }
        }
    }
}

// With mechPercentPerDay at 15, day 3 gives 0, day 4 gives 60, and day 6 gives 90, capped to 80.
int AiTurn_GetMechBuildPercent()
{
    uint32_t day = battle().day;
    if (day < kMechFirstDay)
        return 0;
    return std::min(kMechPercentCap, static_cast<int32_t>(day * cpu_profile_state.gAiProfile->mechPercentPerDay));
}

int Lander_CanEnterTile(uint32_t terrainKind)
{
    return UnitType_CanEnterTerrain(kTypeLander, TerrainKind { terrainKind });
}

int Ai_CountEmptyTransports(uint32_t type)
{
    int32_t count = 0;
    for_each_own_slot([&](const UnitRecord& unit) { count += empty_transport(unit, type) ? 1 : 0; });
    return count;
}

int Ai_CountFootWantingTransport()
{
    return count_own([](const UnitRecord& unit) { return is_foot(unit.type) && waiting(unit); });
}

int Ai_CountVehiclesWantingTransport()
{
    return count_own([](const UnitRecord& unit) { return unit.type > kTypeHeavyFoot && waiting(unit); });
}

// Clears the group's anti-air flag before queuing, so that the next call moves on to another group
// instead of buying a second one here.
int func_02091eb0()
{
    if ((cpu_turn_state.gAiTurnState[kAiDomainLow] & kOwnNaval) == 0 || weight_of(kTypeAntiAir) == 0
        || !can_afford(kTypeAntiAir))
        return 0;
    int site = AiBuildSlot_PickSafeSite();
    if (site < 0)
        return 0;
    AiSiteGroup& group = cpu_build_sites_state.gAiSiteGroups[cpu_build_sites_state.data_0229e5bc[site].group];
    group.flags = static_cast<uint8_t>(group.flags & ~kGroupAntiAir);
    return queue(kTypeAntiAir, site);
}

int AiTurn_TryBuildFighter()
{
    if ((cpu_turn_state.gAiTurnState[kAiDomainHigh] & kOwnAirFactory) == 0 || weight_of(kTypeFighter) == 0
        || !can_afford(kTypeFighter) || Ai_HasHealthyFighter() == 1 || Ai_EnemyHasAirUnit() == 0)
        return 0;
    // The airport picker tests the threat, so the maps must be built before the pick. They are
    // built only once the cheaper tests have passed.
    Ai_BuildFighterThreatMaps();
    int site = AiSite_PickAirport();
    return site < 0 ? 0 : queue(kTypeFighter, site);
}

namespace {

bool cruiser_allowed()
{
    return (cpu_turn_state.gAiTurnState[kAiDomainHigh] & kOwnNavalFactory) != 0 && weight_of(kTypeCruiser) != 0
        && can_afford(kTypeCruiser);
}

} // namespace

// Differs from AiTurn_TryBuildCruiser only in the picker: this one goes by how many enemy
// submarines reach a port, the other by the nearest submarine reach.
int func_02091c54()
{
    if (!cruiser_allowed())
        return 0;
    int site = AiSite_PickPortAgainstSubs();
    return site < 0 ? 0 : queue(kTypeCruiser, site);
}

int AiTurn_TryBuildCruiser()
{
    if (!cruiser_allowed())
        return 0;
    int site = AiSite_PickPortForCruiser();
    return site < 0 ? 0 : queue(kTypeCruiser, site);
}

// Looks first for a group that wants foot units, then for the ground site nearest to a property,
// then for any ground factory. The two fallbacks can land in a group flagged kGroupNoFoot, so the
// flag is tested after the pick.
int AiTurn_TryBuildFootUnit()
{
    if (!can_afford(kTypeFoot))
        return 0;
    int site = AiSite_PickForFootUnit();
    if (site < 0)
        site = AiSite_PickNearestToPropertyAnyGroup(kSiteGround);
    if (site < 0)
        site = AiSite_PickFirst(kSiteGround);
    if (site < 0)
        return 0;
    AiSiteGroup& group = cpu_build_sites_state.gAiSiteGroups[cpu_build_sites_state.data_0229e5bc[site].group];
    if ((group.flags & kGroupNoFoot) != 0) {
        // A flagged group gets a unit only to keep up the army's minimum. With minNearFoot 3 and
        // minFarFoot 2, a count of 4 still buys and 5 does not.
        gAiEndActions.footClassCount = static_cast<uint8_t>(Ai_CountUnitsOfAiClass(1));
        if (gAiEndActions.footClassCount
            >= cpu_profile_state.gAiProfile->minNearFoot + cpu_profile_state.gAiProfile->minFarFoot)
            return 0;
    } else {
        // One unit answers the group's request; the flag sends the next call to another group.
        group.flags |= kGroupNoFoot;
    }
    // The number is drawn before the day test, so the generator advances even when a mech is
    // impossible.
    uint32_t roll = static_cast<uint32_t>(HwMod32(static_cast<int32_t>(Rng_Next()), 100));
    uint32_t type = kTypeFoot;
    // A mech also needs funds for two: at a price of 3000 the army must hold 6000, so one more
    // mech's price is left afterwards.
    uint32_t day = battle().day;
    if (day >= kMechFirstDay
        && roll < static_cast<uint32_t>(
               std::min(kMechPercentCap, static_cast<int32_t>(day * cpu_profile_state.gAiProfile->mechPercentPerDay)))
        && battle().players_ptr[battle().current_player].funds >= 2 * AiBuild_Price(kTypeHeavyFoot))
        type = kTypeHeavyFoot;
    return queue(type, site);
}

// Each port turned down gets kSitePassed, which the picker rejects, so the loop moves on and ends.
// Once no port is left the marks are cleared, and the caller can pick among the same ports again.
int AiTurn_TryBuildBlackBoatNearSite()
{
    bool noTransport = !owns_type(kTypeLander) && !owns_type(kTypeBlackBoat);
    for (;;) {
        int site = AiSite_PickNearestFoot(kSitePort);
        if (site < 0) {
            AiSites_ClearAllMarks();
            return 0;
        }
        AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
        if (battle().map_header_ptr->height == 0) {
            entry.mark = kSitePassed;
            continue;
        }
        build_transport_area(entry);
        AreaCounts c = scan_area(false);
        if (c.enemyVehicle) {
            entry.mark = kSitePassed;
            continue;
        }
        // Idle foot units add to the demand only where nothing is left to capture. Each empty boat
        // and the one to be built count for 3, and one empty lander is set aside per four waiting
        // vehicles. With 4 waiting vehicles, 1 empty lander and 1 empty boat, supply is 3 * (0 + 1
        // + 1) = 6.
        int32_t demand = c.waitingFoot + (c.capturable ? 0 : c.otherFoot);
        int32_t supply = 3 * (std::max(0, c.emptyLanders - c.waitingVehicles / 4) + c.emptyBoats + 1);
        if (demand >= supply)
            return queue(kTypeBlackBoat, site);
        // An army without any lander or black boat buys on a demand of 1 instead of 3.
        if (demand > 0 && noTransport) {
            queue(kTypeBlackBoat, site);
            AiSites_ClearAllMarks();
            return 1;
        }
        entry.mark = kSitePassed;
    }
}

int AiTurn_TryBuildBlackBoatTransport()
{
    if (AiProfile_HasBuildFlag(kBuildBlackBoat) != 1 || !can_afford(kTypeBlackBoat))
        return 0;
    if (AiTurn_TryBuildBlackBoatNearSite() == 1)
        return 1;
    int site = AiSite_PickNearestFoot(kSitePort);
    if (site < 0)
        site = AiSite_PickFirst(kSitePort);
    if (site < 0)
        return 0;
    int32_t waitingFoot = Ai_CountFootWantingTransport();
    if (waitingFoot == 0)
        return 0;
    // The need is now judged over the whole army. Without a lander or black boat, one waiting foot
    // unit is enough. Otherwise the bar is 4 per boat: with 1 empty boat and no empty lander, 4 *
    // (0 + 1 + 1) = 8 must wait.
    if (owns_type(kTypeLander) || owns_type(kTypeBlackBoat)) {
        int32_t landers = Ai_CountEmptyTransports(kTypeLander);
        int32_t boats = Ai_CountEmptyTransports(kTypeBlackBoat);
        int32_t vehicles = Ai_CountVehiclesWantingTransport();
        if (waitingFoot < 4 * (std::max(0, landers - vehicles / 4) + boats + 1))
            return 0;
    }
    return queue(kTypeBlackBoat, site);
}

int AiTurn_TryBuildLanderNearSite()
{
    for (;;) {
        int site = AiSite_PickForLander(kSitePort);
        if (site < 0) {
            AiSites_ClearAllMarks();
            return 0;
        }
        AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
        if (battle().map_header_ptr->height == 0) {
            entry.mark = kSitePassed;
            continue;
        }
        build_transport_area(entry);
        AreaCounts c = scan_area(true);
        // A lander needs at least one own vehicle on this land; foot units alone are left to the
        // other transports.
        if (c.enemyVehicle || c.waitingVehicles + c.otherVehicles == 0) {
            entry.mark = kSitePassed;
            continue;
        }
        // Foot units count only beyond 4 per empty black boat. Three waiting vehicles, 6 waiting
        // foot units and 1 empty boat give 3 + 2 = 5, enough when no lander is empty; with one
        // empty lander 8 are needed.
        int32_t extra = std::max(0, c.waitingFoot + (c.capturable ? 0 : c.otherFoot) - 4 * c.emptyBoats);
        int32_t demand = c.waitingVehicles + extra;
        if (demand >= 4 * c.emptyLanders + 4) {
            queue(kTypeLander, site);
            AiSites_ClearAllMarks();
            return 1;
        }
        entry.mark = kSitePassed;
    }
}

int AiTurn_TryBuildLander()
{
    if (AiProfile_HasBuildFlag(kBuildLander) != 1 || !can_afford(kTypeLander))
        return 0;
    if (AiTurn_TryBuildLanderNearSite() == 1)
        return 1;
    int site = AiSite_PickForLander(kSitePort);
    if (site < 0)
        site = AiSite_PickFirst(kSitePort);
    if (site < 0)
        return 0;
    // At least one vehicle must be waiting, however many foot units are. If the army owns no
    // lander, that one vehicle is enough.
    int32_t vehicles = Ai_CountVehiclesWantingTransport();
    if (vehicles == 0)
        return 0;
    if (owns_type(kTypeLander)) {
        int32_t landers = Ai_CountEmptyTransports(kTypeLander);
        int32_t boats = Ai_CountEmptyTransports(kTypeBlackBoat);
        int32_t demand = vehicles + std::max(0, Ai_CountFootWantingTransport() - 4 * boats);
        if (demand < 4 * landers + 4)
            return 0;
    }
    return queue(kTypeLander, site);
}

// Ties the number of boats to the number of armed ships, whatever units are waiting: the first
// boat needs 2 armed ships, the second 5, the third 8.
int AiTurn_TryBuildBlackBoat()
{
    if (AiProfile_HasBuildFlag(kBuildBlackBoat) != 1 || !can_afford(kTypeBlackBoat))
        return 0;
    int site = AiSite_PickForBuild(kSitePort);
    if (site < 0)
        return 0;
    if (Ai_CountArmedShips() + 1 < 3 * Ai_CountUnitsOfType(kTypeBlackBoat) + 3)
        return 0;
    return queue(kTypeBlackBoat, site);
}

// Runs only for an army without a port site. The area is the land walked from the airport, with no
// water rings, so foot units elsewhere do not count.
int AiTurn_TryBuildTCopterForFoot()
{
    if (AiSites_HasType(kSitePort) == 1)
        return 0;
    BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    uint32_t ownTeam = s.players_ptr[s.current_player].team;
    for (;;) {
        int site = AiSite_PickNearestFoot(kSiteAirport);
        if (site < 0) {
            AiSites_ClearAllMarks();
            return 0;
        }
        AiSite& entry = cpu_build_sites_state.data_0229e5bc[site];
        RangeMap_FillMoves(entry.x, entry.y, kTypeHeavyFoot, kWholeMapMoves, 0);
        bool passed = false;
        int32_t emptyCopters = 0;
        int32_t foot = 0;
        for (int32_t y = 0; y < header.height && !passed; ++y) {
            for (int32_t x = 0; x < header.width && !passed; ++x) {
                uint32_t slot = s.map_grid_ptr->visible_units[s.map_grid_ptr->row_starts[y] + x];
                if (static_cast<int8_t>(s.range_rows[y][x]) < 0 || slot == 0)
                    continue;
                const UnitRecord& unit = s.units_ptr[slot];
                uint32_t owner = slot_owner(slot);
                if (Map_IsCapturableByActingUnit(x, y) == 1
                    || (s.players_ptr[owner].team != ownTeam && unit.type > kTypeHeavyFoot
                        && GetUnitMaxRange(s.current_player, unit.type) != 0)) {
                    passed = true;
                    continue;
                }
                if (owner != s.current_player)
                    continue;
                if (empty_transport(unit, kTypeTCopter))
                    ++emptyCopters;
                if (is_foot(unit.type))
                    ++foot;
            }
        }
        // Three foot units are needed with no empty copter, six with one.
        if (!passed && foot >= 3 * emptyCopters + 3) {
            queue(kTypeTCopter, site);
            AiSites_ClearAllMarks();
            return 1;
        }
        entry.mark = kSitePassed;
    }
}

int AiTurn_TryBuildTCopter()
{
    if (!can_afford(kTypeTCopter))
        return 0;
    // A last day of 0 means no limit, and the limit holds only with a single landmass. With 10,
    // day 10 still builds and day 11 does not.
    uint32_t lastDay = cpu_profile_state.gAiProfile->tcopterLastDay;
    if (cpu_turn_state.gAiTurnState[kAiLandmassCount] == 1 && lastDay != 0 && lastDay < battle().day)
        return 0;
    if (AiTurn_TryBuildTCopterForFoot() == 1)
        return 1;
    int site = AiSite_PickNearestFoot(kSiteAirport);
    if (site < 0)
        site = AiSite_PickFirst(kSiteAirport);
    // The foot count is the divisor below, so zero must stop here. It has to be refreshed before
    // this call, as func_02090154 does.
    if (site < 0 || gAiEndActions.footClassCount == 0)
        return 0;
    if (HwDiv32(Ai_CountUnitsOfType(kTypeTCopter) * 100, gAiEndActions.footClassCount)
        >= cpu_profile_state.gAiProfile->tcopterPercentLimit)
        return 0;
    return queue(kTypeTCopter, site);
}

int AiTurn_TryBuildApc()
{
    if (!can_afford(kTypeApc))
        return 0;
    uint32_t lastDay = cpu_profile_state.gAiProfile->apcLastDay;
    if (lastDay != 0 && lastDay < battle().day)
        return 0;
    int site = AiSite_PickNearestFootWithProperty(kSiteGround);
    if (site < 0 || gAiEndActions.footClassCount == 0)
        return 0;
    // T-copters count as carriers too, so owning them lowers the number of APCs. One of each to 10
    // foot units makes 20 percent, which a limit of 20 already refuses.
    int32_t carriers = Ai_CountUnitsOfType(kTypeApc) + Ai_CountUnitsOfType(kTypeTCopter);
    if (HwDiv32(carriers * 100, gAiEndActions.footClassCount) >= cpu_profile_state.gAiProfile->apcPercentLimit)
        return 0;
    return queue(kTypeApc, site);
}

// Buys at most one transport per call, in a fixed order of preference; a purchase also skips the
// black bomb and rareraderu steps.
int func_02090154()
{
    gAiEndActions.footClassCount = static_cast<uint8_t>(Ai_CountUnitsOfAiClass(1));
    if (AiTurn_TryBuildTCopter() == 1 || AiTurn_TryBuildLander() == 1 || AiTurn_TryBuildBlackBoatTransport() == 1
        || AiTurn_TryBuildBlackBoat() == 1 || AiTurn_TryBuildApc() == 1)
        return 1;
    // Drops passed and refused marks and the groups' pick marks, so that the black bomb step can
    // consider every site not queued.
    func_02093720();
    if (Ai_WantsBlackBomb(0) == 1)
        func_0209b2b0(1);
    // Writes the need that AiSite_PickRareraderuSite compares, so it must run before that pick.
    AiSite_ScoreRareraderuNeed();
    return 0;
}
