// Production sites and their groups, and the site pickers: which free production tiles are listed, how sites are
// grouped and rated, and which site each picker chooses.
#include "ai_fixture.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_data.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_build_sites_test {
namespace {

using rules_test::CaseName;

class SitesTest : public ai_test::Fixture<> {
protected:
    void SetUp() override
    {
        ai_test::Fixture<>::SetUp();
        saved_base_class_ = cpu_data_state.gTerrainFactoryKind[kit::kBase];
        cpu_data_state.gTerrainFactoryKind[kit::kBase] = 1; // bases are ground factories
        saved_airport_ = Ov000_gGroundDeployTerrain[kit::kAirport];
        saved_port_ = Ov000_gGroundDeployTerrain[kit::kPort];
        Ov000_gGroundDeployTerrain[kit::kAirport] = 1; // airports and ports produce too
        Ov000_gGroundDeployTerrain[kit::kPort] = 1;
    }
    void TearDown() override
    {
        cpu_data_state.gTerrainFactoryKind[kit::kBase] = saved_base_class_;
        Ov000_gGroundDeployTerrain[kit::kAirport] = saved_airport_;
        Ov000_gGroundDeployTerrain[kit::kPort] = saved_port_;
        ai_test::Fixture<>::TearDown();
    }
    // Builds the battle with player 1 (computer, team 0) to move, player 2 (human, team 1) as the enemy.
    void build_sites(kit::BattleBuilder& b, uint8_t radius = 3)
    {
        build_ai(kit::TurnData(), b);
        cpu_profile_state.gAiProfile->siteRadius = radius;
        cpu_profile_state.gAiProfile->buildFlags = 0;
        state().acting_slot = 1;
    }
    // Collects and groups the sites as production does.
    void collect()
    {
        gAiEndActions.siteCount = static_cast<uint8_t>(AiSites_Collect());
        gAiEndActions.groupCount = static_cast<uint8_t>(AiSites_BuildGroups());
    }
    const AiSite& site(uint32_t k) { return cpu_build_sites_state.data_0229e5bc[k]; }

private:
    uint8_t saved_base_class_ = 0;
    uint8_t saved_airport_ = 0;
    uint8_t saved_port_ = 0;
};

kit::BattleBuilder two_armies(std::vector<std::string> rows)
{
    kit::BattleBuilder b(std::move(rows));
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    return b;
}

// Every free own production tile is listed in the order of the battle's site list: a city counts as a ground
// factory, an airport and a port by their factory class; an occupied base, an enemy base and the HQ are left out.
TEST_F(SitesTest, CollectListsFreeOwnFactories)
{
    kit::BattleBuilder b = two_armies({ "B.A.P~", "C.B.BH" });
    b.owner(0, 0, 1).owner(2, 0, 1).owner(4, 0, 1).owner(0, 1, 1).owner(2, 1, 1).owner(4, 1, 2).owner(5, 1, 1);
    b.skill(1, 2).unit(1, kit::kFoot, 2, 1).unit(2, kit::kFoot, 5, 0);
    build_sites(b);
    ASSERT_EQ(AiSites_Collect(), 4);
    EXPECT_EQ(site(0).x, 0);
    EXPECT_EQ(site(0).factoryClass, 1);
    EXPECT_EQ(site(1).x, 2);
    EXPECT_EQ(site(1).factoryClass, 2);
    EXPECT_EQ(site(2).x, 4);
    EXPECT_EQ(site(2).factoryClass, 3);
    EXPECT_EQ(site(3).x, 0);
    EXPECT_EQ(site(3).y, 1);
    EXPECT_EQ(site(3).factoryClass, 1) << "a city deploys ground units with the city skill";
    EXPECT_EQ(site(4).x, 255) << "end entry";
    EXPECT_EQ(site(0).mark, 127);
    EXPECT_EQ(site(0).group, -1);
    EXPECT_EQ(site(0).enemyDistance, 255);
    EXPECT_EQ(site(0).propertyCost, 255);
}

// No free production tile: no site, no group, and every picker answers -1.
TEST_F(SitesTest, NoFreeTileMeansNoSiteAndNoPick)
{
    kit::BattleBuilder b = two_armies({ "B...", "...." });
    b.owner(0, 0, 1).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 3, 1);
    build_sites(b);
    collect();
    EXPECT_EQ(gAiEndActions.siteCount, 0);
    EXPECT_EQ(gAiEndActions.groupCount, 0);
    const int picks[] = { AiSite_PickFirst(4), AiSite_PickMostEnemiesAnyGroup(4),
        AiSite_PickNearestToPropertyAnyGroup(4), AiSite_PickNearestFoot(4), AiSite_PickNearestFootWithProperty(4),
        AiSite_PickForLander(4), AiSite_PickNearestEnemyPenalized(4), AiSite_PickBestBalance(),
        AiSite_PickInMostThreatenedGroup(4), AiSite_PickForFootUnit(), AiBuildSlot_PickSafeSite(),
        AiSite_PickForBuild(4), AiSite_PickBlackBombAirport(), AiSite_PickRareraderuSite(), AiSite_PickAirport(),
        AiSite_PickPortAgainstSubs(), AiSite_PickPortForCruiser() };
    for (int pick : picks)
        EXPECT_EQ(pick, -1);
    EXPECT_EQ(AiSites_HasType(4), 0);
}

// A base on an island with two own foot units: the landmass rates 1 + 2 (nothing capturable, no sea link), the
// group is a plain landmass that needs no foot unit (no enemy vehicle, no property), and the two own armed units
// take the threat below zero (0 - 2 wraps to 254).
TEST_F(SitesTest, IslandWithOwnFootUnits)
{
    kit::BattleBuilder b = two_armies({ "~~~~~~~", "~B...~~", "~~~~~~~", "~~~~~.." });
    b.owner(1, 1, 1).unit(1, kit::kFoot, 2, 1).unit(1, kit::kFoot, 3, 1).unit(2, kit::kTank, 6, 3);
    build_sites(b);
    collect();
    ASSERT_EQ(gAiEndActions.siteCount, 1);
    EXPECT_EQ(AiSite_RateLandmass(1, 1), 3);
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].flags, 0x05) << "no foot unit wanted, plain landmass";
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].threat, 254);
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].propertyCount, 0);
}

// A port on the landmass links it by sea while the profile may build sea transports: 256 + 1 foot unit + 1 = 258;
// without the build flags (and without landers) it is a plain landmass rated 2.
TEST_F(SitesTest, PortGivesASeaLink)
{
    for (uint8_t flags : { 4, 0 }) {
        kit::BattleBuilder b = two_armies({ "~B.P~", "~~~~~", "~~~.." });
        b.owner(1, 0, 1).unit(1, kit::kFoot, 2, 0).unit(2, kit::kTank, 4, 2);
        build_sites(b);
        cpu_profile_state.gAiProfile->buildFlags = flags;
        EXPECT_EQ(AiSite_RateLandmass(1, 0), flags != 0 ? 258 : 2) << "flags " << int(flags);
    }
}

// An enemy tank on the base's landmass: contested (rating 0), so the group is no plain landmass and wants no foot
// unit; the tank adds 2 to the threat.
TEST_F(SitesTest, EnemyVehicleOnTheLandmass)
{
    kit::BattleBuilder b = two_armies({ "B....", "~~~~~" });
    b.owner(0, 0, 1).unit(2, kit::kTank, 4, 0);
    build_sites(b);
    collect();
    EXPECT_EQ(AiSite_RateLandmass(0, 0), 0);
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].flags, 0x01);
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].threat, 2);
}

// Three own armed units and no enemy in the group's reach: 0 - 3 wraps to 253, the most threatened value.
TEST_F(SitesTest, OwnArmedUnitsWrapTheThreat)
{
    kit::BattleBuilder b = two_armies({ "B....", "~~~~~", "....." });
    b.owner(0, 0, 1).unit(1, kit::kTank, 1, 0).unit(1, kit::kTank, 2, 0).unit(1, kit::kArtillery, 3, 0);
    b.unit(2, kit::kTank, 4, 2);
    build_sites(b);
    collect();
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].threat, 253);
}

// Two bases on one road share a group; each keeps the property cost of its own flood: the first from the group
// scan (5 cells to the neutral city), the second from its own flood (2 cells).
TEST_F(SitesTest, SecondSiteJoinsTheGroupWithItsOwnPropertyCost)
{
    kit::BattleBuilder b = two_armies({ "B..B.C", "~~~~~~", "~~~~~." });
    b.owner(0, 0, 1).owner(3, 0, 1).unit(2, kit::kTank, 5, 2);
    build_sites(b);
    collect();
    ASSERT_EQ(gAiEndActions.siteCount, 2);
    EXPECT_EQ(gAiEndActions.groupCount, 1);
    EXPECT_EQ(site(0).group, 0);
    EXPECT_EQ(site(1).group, 0);
    EXPECT_EQ(site(0).propertyCost, 5);
    EXPECT_EQ(site(1).propertyCost, 2);
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[0].propertyCount, 1);
}

// Within the site radius (3): an own tank takes 1 off the balance, an enemy foot unit adds 1 and an enemy tank 2;
// both enemies count and the nearest lies 2 cells away. The enemy beyond the radius only sets no distance nearer.
TEST_F(SitesTest, SurroundingsWithinTheRadius)
{
    kit::BattleBuilder b = two_armies({ "B.....", ".....~" });
    b.owner(0, 0, 1).unit(1, kit::kTank, 0, 1).unit(2, kit::kFoot, 2, 0).unit(2, kit::kTank, 3, 0);
    b.unit(2, kit::kTank, 4, 1);
    build_sites(b, 3);
    collect();
    EXPECT_EQ(site(0).balance, 2); // -1 + 1 + 2
    EXPECT_EQ(site(0).enemyCount, 2);
    EXPECT_EQ(site(0).enemyDistance, 2);
}

// At a port only units that are not ground units count; the enemy cruiser 2 cells out adds 1 (ports count 1 for
// every enemy).
TEST_F(SitesTest, PortCountsOnlyShipsAndAircraft)
{
    kit::BattleBuilder b = two_armies({ "P.~~~", "~~~~~" });
    b.owner(0, 0, 1).unit(2, kit::kTank, 1, 0).unit(2, kit::kCruiser, 2, 0);
    build_sites(b, 3);
    collect();
    ASSERT_EQ(site(0).factoryClass, 3);
    EXPECT_EQ(site(0).enemyCount, 1);
    EXPECT_EQ(site(0).balance, 1);
    EXPECT_EQ(site(0).enemyDistance, 2);
}

// Step 7: the nearest own foot unit by foot cost and the nearest own lander cargo waiting for a sea transport.
TEST_F(SitesTest, StepSevenRefreshesFootAndCargoCosts)
{
    kit::BattleBuilder b = two_armies({ "B.....", "~~~~~~", "~~~~~." });
    b.owner(0, 0, 1).unit(1, kit::kFoot, 4, 0).unit(1, kit::kTank, 2, 0).unit(1, kit::kFoot, 5, 0);
    b.unit(2, kit::kTank, 5, 2);
    build_sites(b);
    collect();
    nth(b, 1).computer_target = 0x8FFF; // seeking a sea transport
    nth(b, 2).computer_target = 0xCFFF; // seeking, but with a far target: not waiting
    EXPECT_EQ(func_02092134(), 0);
    EXPECT_EQ(site(0).footCost, 4);
    EXPECT_EQ(site(0).cargoCost, 2);
}

struct ZadideCase {
    const char* name;
    bool guard; // an own unit next to the Zadide
    uint8_t tag_state;
    int want;
};

class ZadideGuardTest : public SitesTest, public kest_test::TableRow<ZadideCase> { };

// An enemy Zadide next to the site makes the site unusable unless an own unit stands next to the Zadide or a tag
// power was fired this turn.
KEST_TABLE_TEST(ZadideGuardTest, SiteNextToAZadide)
{
    const ZadideCase& c = table_row();
    kit::BattleBuilder b = two_armies({ "B...", "...." });
    b.owner(0, 0, 1).unit(2, kit::kSpecial, 1, 0);
    if (c.guard)
        b.unit(1, kit::kTank, 2, 0);
    build_sites(b);
    player(1).power_used = c.tag_state;
    collect();
    EXPECT_EQ(AiSite_NearUnguardedZadide(0, 0), c.want);
    EXPECT_EQ(AiSite_PickFirst(4), c.want == 1 ? -1 : 0);
}

KEST_TABLE(Sites, ZadideGuardTest,
    kest_test::table_values(ZadideCase { "Unguarded", false, 0, 1 }, ZadideCase { "Guarded", true, 0, 0 },
        ZadideCase { "TagTurn", false, 1, 0 }),
    CaseName());

} // namespace
} // namespace cpu_build_sites_test

namespace cpu_build_sites_test {
namespace {

// The pickers over hand-written site tables on an empty map (threat layers 0, no Zadide).
class PickersTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        kit::BattleBuilder b = two_armies({ "..........", ".........." });
        build_sites(b);
    }
    // Site k: cell (k, 0), the class, mark, group and rated values given.
    void put(uint32_t k, uint8_t cls, uint8_t mark, int8_t group, uint8_t enemies, uint8_t distance,
        uint8_t property = 255, uint8_t foot = 255, uint8_t cargo = 255, int8_t balance = 0)
    {
        cpu_build_sites_state.data_0229e5bc[k] = AiSite { static_cast<uint8_t>(k), 0, cls, mark, group, balance,
            enemies, distance, property, foot, cargo, 0 };
        cpu_build_sites_state.data_0229e5bc[k + 1].x = kSiteEnd;
        gAiEndActions.siteCount = static_cast<uint8_t>(k + 1);
    }
    void groups(std::initializer_list<AiSiteGroup> list)
    {
        uint32_t g = 0;
        for (const AiSiteGroup& group : list)
            cpu_build_sites_state.gAiSiteGroups[g++] = group;
        gAiEndActions.groupCount = static_cast<uint8_t>(g);
    }
    void threat(uint32_t layer, uint32_t x, uint8_t value)
    {
        state().map_grid_ptr->ai_maps[layer][state().map_grid_ptr->row_starts[0] + x] = value;
    }
};

// Two airports with 2 enemies each, both 5 away: the later one wins; one with more enemies wins outright; an airport
// whose threat is above 39 is passed over.
TEST_F(PickersTest, AirportPicksTheLastOfEqualSites)
{
    groups({ AiSiteGroup {} });
    put(0, 2, 127, 0, 2, 5);
    put(1, 2, 127, 0, 2, 5);
    EXPECT_EQ(AiSite_PickAirport(), 1);
    put(2, 2, 127, 0, 3, 9);
    EXPECT_EQ(AiSite_PickAirport(), 2);
    threat(kIndirectThreatLayer, 2, 40);
    EXPECT_EQ(AiSite_PickAirport(), 1);
}

// The simple pickers: first wins ties of a smallest or largest value; marks above 252 and other classes are passed
// over.
TEST_F(PickersTest, SimplePickers)
{
    groups({ AiSiteGroup { 0, 0, 0, 0 }, AiSiteGroup { 0, 0, 2, 0 } });
    put(0, 1, 254, 0, 9, 1, 1, 1, 1, 9); // passed over: marked 254
    put(1, 1, 127, 0, 2, 6, 4, 7, 3, 2);
    put(2, 2, 127, 1, 5, 6, 4, 2, 9, -3);
    put(3, 1, 127, 1, 5, 3, 2, 2, 9, 2);
    EXPECT_EQ(AiSite_PickFirst(4), 1);
    EXPECT_EQ(AiSite_PickFirst(2), 2);
    EXPECT_EQ(AiSite_PickFirst(3), -1);
    EXPECT_EQ(AiSite_PickMostEnemiesAnyGroup(4), 2);
    EXPECT_EQ(AiSite_PickNearestToPropertyAnyGroup(4), 3);
    EXPECT_EQ(AiSite_PickNearestFoot(4), 2);
    EXPECT_EQ(AiSite_PickNearestFoot(1), 3);
    EXPECT_EQ(AiSite_PickNearestFootWithProperty(1), 3) << "site 1's group has no property";
    EXPECT_EQ(AiSite_PickBestBalance(), 1);
    EXPECT_EQ(AiSite_PickNearestEnemy(4, 0), 1);
    EXPECT_EQ(AiSite_PickMostEnemies(4, 1), 2);
    EXPECT_EQ(AiSite_PickNearestToProperty(1, 1), 3);
    EXPECT_EQ(AiSites_HasType(3), 0);
    EXPECT_EQ(AiSites_HasType(2), 1);
}

// A ground factory on a plain landmass counts 255 more for the nearest-enemy rule.
TEST_F(PickersTest, PlainLandmassPenalty)
{
    groups({ AiSiteGroup { 0, 0, 0, kGroupPlainLandmass }, AiSiteGroup {} });
    put(0, 1, 127, 0, 0, 3);
    put(1, 2, 127, 1, 0, 100);
    EXPECT_EQ(AiSite_PickNearestEnemyPenalized(4), 1);
    EXPECT_EQ(AiSite_PickForBuild(4), 1) << "no enemies counted: the nearest-enemy rule decides";
}

// The group walk takes the most threatened group first; when all its sites are marked 254 it moves on to the next.
// A single group skips the walk and takes the most enemies anywhere.
TEST_F(PickersTest, GroupWalkMovesOnToTheNextGroup)
{
    groups({ AiSiteGroup { 4, 0, 0, 0 }, AiSiteGroup { 2, 0, 0, 0 }, AiSiteGroup { 253, 0, 0, 0 } });
    put(0, 1, 254, 2, 3, 1);
    put(1, 1, 127, 0, 1, 4);
    put(2, 1, 127, 1, 7, 4);
    EXPECT_EQ(AiSite_PickInMostThreatenedGroup(4), 1) << "group 2 (253) has no usable site, group 0 (4) next";
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[2].pickMark, 255);
    EXPECT_EQ(AiSite_PickForBuild(4), 1);
    gAiEndActions.groupCount = 1;
    EXPECT_EQ(AiSite_PickForBuild(4), 2) << "one group: most enemies";
}

// The foot-unit walk takes the first group that wants foot units and its site nearest to a property; the safe-site
// walk the first group wanting anti-air, at its site nearest to the enemy when that cell's threat is at most 49.
TEST_F(PickersTest, FootAndSafeSiteWalks)
{
    groups({ AiSiteGroup { 0, 0, 1, kGroupNoFoot }, AiSiteGroup { 0, 0, 1, kGroupAntiAir },
        AiSiteGroup { 0, 0, 1, kGroupAntiAir } });
    put(0, 1, 127, 0, 1, 2, 1);
    put(1, 1, 127, 1, 0, 1, 6);
    put(2, 1, 127, 1, 2, 4, 3);
    put(3, 1, 127, 2, 1, 2, 3);
    EXPECT_EQ(AiSite_PickForFootUnit(), 2);
    EXPECT_EQ(AiBuildSlot_PickSafeSite(), 1) << "nearest enemy in group 1";
    threat(kDirectThreatLayer, 1, 50);
    EXPECT_EQ(AiBuildSlot_PickSafeSite(), 3) << "group 1 fails on the threat, group 2 next";
}

// The lander rule: the foot cost bounds the walk, equal cargo costs keep a choice made with cargo at or beyond foot.
TEST_F(PickersTest, LanderRule)
{
    groups({ AiSiteGroup {} });
    put(0, 3, 127, 0, 0, 0, 255, 5, 5); // B = 5, F = 1
    put(1, 3, 127, 0, 0, 0, 255, 4, 5); // cargo = B with F: kept
    put(2, 3, 127, 0, 0, 0, 255, 6, 1); // foot above B: passed over
    EXPECT_EQ(AiSite_PickForLander(3), 0);
    put(3, 3, 127, 0, 0, 0, 255, 2, 1); // B = 1, F = 0
    put(4, 3, 127, 0, 0, 0, 255, 1, 1); // cargo = B without F: taken
    EXPECT_EQ(AiSite_PickForLander(3), 4);
}

// The rareraderu need is read unsigned: a need stored as -1 ranks above every positive one. The black bomb airport
// ignores the Zadide test and allows direct plus indirect threat up to 50.
TEST_F(PickersTest, RareraderuAndBlackBombAirports)
{
    groups({ AiSiteGroup {} });
    put(0, 1, 127, 0, 0, 0);
    put(1, 1, 127, 0, 0, 0);
    put(2, 2, 127, 0, 1, 8);
    put(3, 2, 127, 0, 0, 4);
    cpu_build_sites_state.data_0229e5bc[0].rareraderuNeed = 5;
    cpu_build_sites_state.data_0229e5bc[1].rareraderuNeed = 0xFF;
    EXPECT_EQ(AiSite_PickRareraderuSite(), 1);
    EXPECT_EQ(AiSite_PickBlackBombAirport(), 2);
    threat(kDirectThreatLayer, 2, 30);
    threat(kIndirectThreatLayer, 2, 21);
    EXPECT_EQ(AiSite_PickBlackBombAirport(), 3) << "51 at the first: the nearest-enemy variant";
}

// Two ports that an enemy submarine reaches at cost 3 each: the reach rule takes the second, the count rule (one
// submarine each) the first. Own cruisers in the submarine's reach make it pass over.
TEST_F(SitesTest, PortsAgainstSubmarines)
{
    kit::BattleBuilder b = two_armies({ "P~~~~~P", "......." });
    b.owner(0, 0, 1).owner(6, 0, 1).unit(2, 24, 3, 0);
    build_sites(b);
    collect();
    ASSERT_EQ(gAiEndActions.siteCount, 2);
    EXPECT_EQ(AiSite_PickPortForCruiser(), 1);
    EXPECT_EQ(state().map_grid_ptr->ai_maps[kAiMarksLayer][0], 3);
    EXPECT_EQ(AiSite_PickPortAgainstSubs(), 0);
    EXPECT_EQ(state().map_grid_ptr->ai_maps[kAiMarksLayer][0], 1);
    EXPECT_EQ(state().viewing_player, 1) << "the view player is restored";
}

TEST_F(SitesTest, OwnCruiserNearTheSubmarineLeavesThePortsAlone)
{
    kit::BattleBuilder b = two_armies({ "P~~~~~P", "......." });
    b.owner(0, 0, 1).owner(6, 0, 1).unit(2, 24, 3, 0).unit(1, 22, 4, 0);
    build_sites(b);
    collect();
    EXPECT_EQ(AiSite_PickPortForCruiser(), -1);
    EXPECT_EQ(AiSite_PickPortAgainstSubs(), -1);
}

} // namespace
} // namespace cpu_build_sites_test
