#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace range_map_test {
namespace {

using rules_test::CaseName;

class RangeMapTest : public rules_test::Fixture<> {
protected:
    // The range map as characters: 255 '.', 0..9 digits, other values '+'.
    std::vector<std::string> ranges()
    {
        return picture(state().map_grid_ptr->range_marks, [](uint8_t value) {
            return value == 255 ? '.' : value <= 9 ? static_cast<char>('0' + value) : '+';
        });
    }
    void set_range(uint32_t x, uint32_t y, uint8_t value) { state().range_rows[y][x] = value; }
};

std::vector<std::string> plain_map(uint32_t width, uint32_t height)
{
    return std::vector<std::string>(height, std::string(width, '.'));
}

// A unit with 3 movement points on open plain of cost 1 reaches exactly the diamond of radius 3.
TEST_F(RangeMapTest, OpenGroundGivesTheDiamondOfTheMovementPoints)
{
    kit::BattleBuilder battle(plain_map(9, 9));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kFoot, 4, 4);
    build(battle);
    fill_for(battle.slot(0));

    // The kit's foot has 3 movement points: each cell holds its cost, 255 ('.') out of reach.
    EXPECT_EQ(ranges(),
        std::vector<std::string>({ ".........", "....3....", "...323...", "..32123..", ".3210123.", "..32123..",
            "...323...", "....3....", "........." }));
    EXPECT_EQ(search.width, 9);
    EXPECT_EQ(search.height, 9);
    EXPECT_EQ(search.movement_points, 3);
}

// Costs of one movement type along a corridor: each cell holds the sum of the entering costs up to it, until the
// budget runs out or a cell cannot be entered.
struct CorridorCase {
    const char* name;
    uint8_t type;
    const char* corridor; // the unit stands on the first cell
};

class CorridorTest : public rules_test::Fixture<kest_test::TableTest<CorridorCase>> { };

KEST_TABLE_TEST(CorridorTest, EachCellCostsTheSumOfItsEnteringCosts)
{
    const CorridorCase& c = table_row();
    kit::BattleBuilder battle({ c.corridor });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, c.type, 0, 0);
    build(battle);
    fill_for(battle.slot(0));

    const kit::RulesUnitType& stats = kit::rules_unit_types()[c.type];
    int32_t total = 0;
    bool blocked = false;
    for (uint32_t x = 0; x < battle.width(); ++x) {
        int8_t cost = kit::rules_move_cost(stats.move_type, kit::picture_kind(c.corridor[x]));
        if (x > 0) {
            blocked = blocked || cost < 0 || total + cost > stats.movement;
            total += cost;
        }
        uint8_t want = x == 0 ? 0 : blocked ? 255 : static_cast<uint8_t>(total);
        EXPECT_EQ(RangeMap_Get(static_cast<int32_t>(x), 0), want) << c.name << " cell " << x;
    }
}

KEST_TABLE(MovementTypes, CorridorTest,
    kest_test::table_values(CorridorCase { "FootThroughForestAndMountain", kit::kFoot, ".FM...." },
        CorridorCase { "FootStopsAtSea", kit::kFoot, "..~...." },
        CorridorCase { "BootsClimbMountains", kit::kHeavyFoot, ".MM...." },
        CorridorCase { "TreadsSlowInForest", kit::kTank, ".FF=..." },
        CorridorCase { "TreadsStopAtMountain", kit::kTank, "...M..." },
        CorridorCase { "TiresPayTwoOnPlain", kit::kScout, "...=...." },
        CorridorCase { "AirCrossesSea", kit::kFighter, ".~~M~~~~~~" },
        CorridorCase { "ShipsStayAtSea", kit::kCruiser, "~~R~~.~" },
        CorridorCase { "ShipsEnterPorts", kit::kCruiser, "~P~~" }),
    CaseName());

// Cells of allied units are reachable and passable; cells of visible enemies are not, except for unit type 26.
struct BlockCase {
    const char* name;
    uint8_t mover;
    uint8_t other_team; // team of player 2, whose unit stands on cell 1
    const char* want; // the corridor's range values
};

class BlockingTest : public rules_test::Fixture<kest_test::TableTest<BlockCase>> { };

KEST_TABLE_TEST(BlockingTest, OnlyVisibleUnitsOfAnotherTeamBlock)
{
    const BlockCase& c = table_row();
    kit::BattleBuilder battle({ "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, c.other_team).unit(1, c.mover, 0, 0);
    battle.unit(2, kit::kFoot, 1, 0);
    build(battle);
    fill_for(battle.slot(0));

    std::vector<std::string> got = picture(state().map_grid_ptr->range_marks,
        [](uint8_t value) { return value == 255 ? '.' : static_cast<char>('0' + value); });
    EXPECT_EQ(got, std::vector<std::string>({ c.want }));
}

KEST_TABLE(Units, BlockingTest,
    kest_test::table_values(BlockCase { "AllyIsPassed", kit::kFoot, 0, "0123.." },
        BlockCase { "EnemyBlocks", kit::kFoot, 1, "0....." },
        BlockCase { "SpecialTypePassesEnemies", kit::kSpecial, 1, "012345" }),
    CaseName());

// A fill asked again after the map changed (here an enemy stepping off the route, there a road turned to sea) is
// flooded afresh rather than copied from the earlier fill with the same start and settings.
TEST_F(RangeMapTest, AFillAskedAgainFollowsTheChangedMap)
{
    kit::BattleBuilder battle({ "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 0, 0).unit(2, kit::kFoot, 2, 0);
    build(battle);
    fill_for(battle.slot(0));
    EXPECT_EQ(ranges(), std::vector<std::string>({ "01...." }));
    fill_for(battle.slot(0));
    EXPECT_EQ(ranges(), std::vector<std::string>({ "01...." })) << "the same map again";

    state().units_ptr[battle.slot(1)].x = 5;
    Map_RebuildUnitTiles();
    fill_for(battle.slot(0));
    EXPECT_EQ(ranges(), std::vector<std::string>({ "0123.." })) << "the enemy left the route";

    // Cell 2 becomes sea, which foot cannot enter.
    uint8_t& terrain = state().map_grid_ptr->terrain[2];
    terrain = static_cast<uint8_t>((terrain & ~31u) | kit::picture_kind('~'));
    fill_for(battle.slot(0));
    EXPECT_EQ(ranges(), std::vector<std::string>({ "01...." })) << "the road turned to sea";
}

// The flood gives the same map whether the range-map rows follow each other in one block (as RangeMap_SetBuffer
// lays them) or lie elsewhere in any order.
TEST_F(RangeMapTest, TheFloodIsTheSameOverAnyRowLayout)
{
    kit::BattleBuilder battle({ ".F...", "..M..", ".....", "F...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 2, 2).unit(2, kit::kFoot, 3, 1);
    build(battle);
    fill_for(battle.slot(0));
    // Foot pays 1 for plain and forest and 2 for the mountain on (2, 1); the enemy on (3, 1) blocks, so (4, 1) is
    // reached round it from below (2 + 1) and (3, 0) would cost 4.
    const std::vector<std::string> want = { ".33..", "322.3", "21012", "32123" };
    std::vector<std::string> block = ranges();

    uint8_t rows[4][8] = {};
    for (uint32_t y = 0; y < 4; ++y)
        state().range_rows[y] = rows[3 - y];
    RangeMap_FillMoves(2, 2, kit::kFoot, 3, 1);
    std::vector<std::string> scattered;
    for (uint32_t y = 0; y < 4; ++y) {
        std::string row;
        for (uint32_t x = 0; x < 5; ++x)
            row += rows[3 - y][x] == 255 ? '.' : rows[3 - y][x] <= 9 ? static_cast<char>('0' + rows[3 - y][x]) : '+';
        scattered.push_back(row);
    }
    EXPECT_EQ(block, want);
    EXPECT_EQ(scattered, want);
}

// A hidden enemy on the route does not change the movement map; the walk is cut one cell before it and the
// destination becomes that cell, with its range value as the cost.
TEST_F(RangeMapTest, WalkStopsBeforeAHiddenEnemy)
{
    kit::BattleBuilder battle({ "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(true);
    battle.unit(1, kit::kFoot, 0, 0).unit(2, kit::kSub, 3, 0).flags(1u << 5);
    battle.build();
    CurrentPlayer_SyncState();
    Map_RebuildUnitTiles();
    ASSERT_EQ(cell(state().map_grid_ptr->visible_units, 3, 0), 0) << "the enemy must be unseen";
    ASSERT_EQ(cell(state().map_grid_ptr->all_units, 3, 0), battle.slot(1));
    fill_for(battle.slot(0));
    EXPECT_EQ(ranges(), std::vector<std::string>({ "0123.." }));

    uint8_t path[kPathCapacity];
    ASSERT_EQ(RangeMap_TracePath(3, 0, path, sizeof(path)), 3);
    EXPECT_EQ(state().destination_cost, 3);
    EXPECT_EQ(
        std::vector<uint8_t>(path, path + 4), std::vector<uint8_t>({ kStepEast, kStepEast, kStepEast, kStepEnd }));

    EXPECT_EQ(UnitPath_StopAtEnemy(0, 0, kit::kFoot, path, kStepEnd, sizeof(path)), 1);
    EXPECT_EQ(std::vector<uint8_t>(path, path + 4),
        std::vector<uint8_t>({ kStepEast, kStepEast, kStepForcedStop, kStepEnd }));
    EXPECT_EQ(state().destination_x, 2);
    EXPECT_EQ(state().destination_y, 0);
    EXPECT_EQ(state().destination_cost, 2);
}

TEST_F(RangeMapTest, StopAtEnemyLeavesOtherPathsAlone)
{
    kit::BattleBuilder battle({ "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0);
    battle.unit(1, kit::kFoot, 0, 0).unit(3, kit::kFoot, 2, 0).unit(2, kit::kFoot, 4, 0);
    build(battle);

    uint8_t through_ally[] = { kStepEast, kStepEast, kStepEast, kStepEnd, 0 };
    EXPECT_EQ(UnitPath_StopAtEnemy(0, 0, kit::kFoot, through_ally, kStepEnd, sizeof(through_ally)), 0);
    EXPECT_EQ(through_ally[2], kStepEast);

    uint8_t into_enemy[] = { kStepEast, kStepEast, kStepEast, kStepEast, kStepEndAlt };
    EXPECT_EQ(UnitPath_StopAtEnemy(0, 0, kit::kSpecial, into_enemy, kStepEnd, sizeof(into_enemy)), 0)
        << "unit type 26 is never stopped";
    EXPECT_EQ(into_enemy[3], kStepEast);

    uint8_t empty[] = { kStepEndAlt };
    EXPECT_EQ(UnitPath_StopAtEnemy(0, 0, kit::kFoot, empty, kStepEnd, sizeof(empty)), 0);

    // Without an end code inside the buffer the walk stops at the buffer's end.
    uint8_t unended[] = { kStepEast, kStepWest, kStepEast };
    EXPECT_EQ(UnitPath_StopAtEnemy(0, 0, kit::kFoot, unended, kStepEnd, sizeof(unended)), 0);
}

// Movement points: the type's points, but never more than fuel / fuel rate; the rate is 2 in snow unless CO 4
// commands with CO effects on. A move burns its cost times the rate, at most the fuel left; type 26 burns none.
struct FuelCase {
    const char* name;
    uint8_t type;
    uint8_t fuel;
    uint8_t weather;
    uint32_t co;
    bool co_effects;
    int32_t want_points;
    int32_t cost;
    int32_t want_burn;
};

class FuelTest : public rules_test::Fixture<kest_test::TableTest<FuelCase>> { };

KEST_TABLE_TEST(FuelTest, PointsAndBurnFollowFuelAndWeather)
{
    const FuelCase& c = table_row();
    kit::BattleBuilder battle(plain_map(8, 8));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).weather(c.weather).co_effects(c.co_effects);
    battle.co(1, c.co).unit(1, c.type, 3, 3).fuel(c.fuel).flags(0);
    battle.build();
    UnitRecord& mover = unit(battle.slot(0));
    mover.fuel = static_cast<uint8_t>(c.fuel | 0x80); // bit 7 belongs to the computer player and stays

    EXPECT_EQ(Unit_GetMovePoints(&mover), c.want_points);
    EXPECT_EQ(Unit_GetFuelUsed(&mover, c.cost), c.want_burn);
    Unit_SubtractMoveFuel(&mover, c.cost);
    EXPECT_EQ(mover.fuel, static_cast<uint8_t>(0x80 | (c.fuel - c.want_burn)));
}

KEST_TABLE(Fuel, FuelTest,
    kest_test::table_values(FuelCase { "ClearFullTank", kit::kTank, 70, kWeatherClear, 1, true, 6, 4, 4 },
        FuelCase { "ClearFuelBelowPoints", kit::kTank, 5, kWeatherClear, 1, true, 5, 4, 4 },
        FuelCase { "SnowHalvesFuelPoints", kit::kTank, 9, kWeatherSnow, 1, true, 4, 4, 8 },
        FuelCase { "SnowWithFiveFuel", kit::kTank, 5, kWeatherSnow, 1, true, 2, 2, 4 },
        FuelCase { "SnowUnderCo4", kit::kTank, 9, kWeatherSnow, 4, true, 6, 4, 4 },
        FuelCase { "SnowCo4WithoutCoEffects", kit::kTank, 9, kWeatherSnow, 4, false, 4, 4, 8 },
        FuelCase { "BurnCappedByFuel", kit::kTank, 3, kWeatherSnow, 1, true, 1, 4, 3 },
        FuelCase { "SpecialBurnsNothing", kit::kSpecial, 40, kWeatherSnow, 1, true, 6, 6, 0 }),
    CaseName());

TEST_F(RangeMapTest, FuelBoundsTheSearch)
{
    kit::BattleBuilder battle(plain_map(9, 9));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kTank, 4, 4).fuel(2);
    build(battle);
    fill_for(battle.slot(0));
    // Two fuel: the tank's 6 movement points stop at cost 2.
    EXPECT_EQ(ranges(),
        std::vector<std::string>({ ".........", ".........", "....2....", "...212...", "..21012..", "...212...",
            "....2....", ".........", "........." }));
}

// Entering costs come from the viewing player's table: its commanding CO (CO record 0 with CO effects off), its
// power state and its move-cost selector; a missing or short table gives the default costs.
struct CostTableCase {
    const char* name;
    bool co_effects;
    uint32_t power_state;
    uint8_t selector;
    uint8_t type;
    uint8_t kind;
    int8_t want;
};

class CostTableTest : public rules_test::Fixture<kest_test::TableTest<CostTableCase>> { };

KEST_TABLE_TEST(CostTableTest, TheViewingPlayersTableDecides)
{
    const CostTableCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co_effects(c.co_effects);
    battle.co(2, 9, c.power_state).move_cost_selector(2, c.selector);
    battle.build();
    state().viewing_player = 2; // the owner of the unit moved would be player 1: the viewer decides
    MoveSearch_LoadMoveCosts(UnitType { c.type });
    EXPECT_EQ(search.cost[c.kind], c.want);
}

KEST_TABLE(Tables, CostTableTest,
    kest_test::table_values(CostTableCase { "Default", true, 0, 0, kit::kTank, kit::kForest,
                                kit::rules_move_cost(kit::kMoveTread, kit::kForest) },
        CostTableCase { "CoPower", true, 1, 0, kit::kTank, kit::kForest, kit::kPowerForestTreadCost },
        CostTableCase { "SuperPower", true, 2, 0, kit::kFoot, kit::kMountain, kit::kSuperMountainFootCost },
        CostTableCase {
            "CoEffectsOffStillUsesThePowerState", false, 1, 0, kit::kTank, kit::kForest, kit::kPowerForestTreadCost },
        CostTableCase { "SelectorOne", true, 0, 1, kit::kScout, kit::kPlain, kit::kModeOnePlainTiresCost },
        CostTableCase { "SelectorTwoHasNoTable", true, 0, 2, kit::kScout, kit::kPlain,
            kit::rules_move_cost(kit::kMoveTires, kit::kPlain) },
        CostTableCase { "SelectorThreeTableTooShort", true, 0, 3, kit::kScout, kit::kPlain,
            kit::rules_move_cost(kit::kMoveTires, kit::kPlain) },
        CostTableCase { "Impassable", true, 0, 0, kit::kCruiser, kit::kPlain, -1 }),
    CaseName());

TEST_F(RangeMapTest, TerrainEntryUsesTheDefaultTable)
{
    kit::BattleBuilder battle(plain_map(2, 2));
    battle.player(1, kit::kHuman, 0).co(1, 9, 1).build();
    EXPECT_EQ(UnitType_CanEnterTerrain(UnitType { kit::kFoot }, TerrainKind { kit::kPlain }), 1);
    EXPECT_EQ(UnitType_CanEnterTerrain(UnitType { kit::kFoot }, TerrainKind { kit::kSea }), 0);
    EXPECT_EQ(UnitType_CanEnterTerrain(UnitType { kit::kCruiser }, TerrainKind { kit::kSea | 0x60u }), 1)
        << "only the low five bits are the kind";
    EXPECT_EQ(UnitType_CanEnterTerrain(UnitType { kit::kTank }, TerrainKind { kit::kMountain }), 0);
}

// The CO movement bonus: the class record of the type's category and, except for category 0, of its combat class;
// nothing for category 6 or with CO effects off. With a tag partner the two bonuses are averaged.
TEST_F(RangeMapTest, CoMovementBonusComesFromTheClassRecords)
{
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).co(1, kit::kBonusCo, 0).co(2, kit::kBonusCo, 1);
    battle.build();
    // The kit's tank moves 6; the bonus CO adds 2 to category 1 (3 in its CO power) and 1 to combat class 7.
    EXPECT_EQ(GetUnitMovement(1, kit::kTank), 9) << "6 + 2 + 1";
    EXPECT_EQ(GetUnitMovement(2, kit::kTank), 10) << "6 + 3 + 1";
    EXPECT_EQ(Player_GetUnitMoveRange(2, kit::kTank), 9) << "the move range ignores the power";
    EXPECT_EQ(GetUnitMovement(1, kit::kFoot), 3) << "category 0: the type's own";
    EXPECT_EQ(GetUnitMovement(1, kit::kSpecial), 6) << "category 6: the type's own";

    state().players_ptr[1].co_slot[1] = 1; // a partner without bonus
    EXPECT_EQ(CurrentPlayer_GetUnitMoveRange(kit::kTank, 0), 7) << "6 + (2 + 1) / 2";

    state().rules.co_effects_on = 0;
    EXPECT_EQ(GetUnitMovement(1, kit::kTank), 6);
}

TEST_F(RangeMapTest, CombatClassesAndAttackAbility)
{
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).unit(1, kit::kTank, 0, 0).unit(1, kit::kArtillery, 1, 0);
    battle.unit(1, kit::kFoot, 2, 0).unit(1, kit::kTank, 3, 0).ammo(0).build();
    EXPECT_EQ(GetUnitCombatClass(kit::kTank), 7);
    EXPECT_EQ(GetUnitCombatClass(kit::kArtillery), 8);
    EXPECT_EQ(GetUnitCombatClass(kit::kCopter), 10);
    EXPECT_EQ(GetUnitCombatClass(5), 9);

    EXPECT_EQ(Unit_CanAttackDirect(&unit(battle.slot(0))), 1);
    EXPECT_EQ(Unit_CanAttackIndirect(&unit(battle.slot(0))), 0);
    EXPECT_EQ(Unit_CanAttackDirect(&unit(battle.slot(1))), 0);
    EXPECT_EQ(Unit_CanAttackIndirect(&unit(battle.slot(1))), 1);
    EXPECT_EQ(Unit_CanAttackDirect(&unit(battle.slot(2))), 1) << "attacks without ammunition";
    EXPECT_EQ(Unit_CanAttackDirect(&unit(battle.slot(3))), 0) << "no ammunition left";

    // The CO-effects-off range rule: an indirect range above 2 loses 1 in sand.
    EXPECT_EQ(CurrentPlayer_GetUnitMaxRange(kit::kRockets, 0), 5) << "the kit's rockets reach 5";
    state().map_header_ptr->weather = kWeatherSand;
    EXPECT_EQ(CurrentPlayer_GetUnitMaxRange(kit::kRockets, 0), 4);
    EXPECT_EQ(CurrentPlayer_GetUnitMaxRange(kit::kArtillery, 0), 2) << "range 3 drops to 2";
}

// Ties between equally cheap ways back are drawn with one random number each: two candidates by bit 14, three by
// the remainder of 3, four by the low two bits; candidates in the order E, W, N, S.
// A seed, the generator state after the trace and the path it gives.
struct TieDraw {
    uint32_t seed, state_after;
    uint8_t first, second;
};

// The generator steps s -> ((4s + 3)(4s + 2) mod 2^32) / 4.
TEST_F(RangeMapTest, TwoWayTieDrawsOneRandomNumber)
{
    // From (1, 1) the cheaper neighbours are W (0, 1) and N (1, 0): bit 14 clear takes W (the path goes S, E),
    // set takes N (E, S).
    const TieDraw kDraws[] = {
        { 0u, 1u, kStepSouth, kStepEast }, // 3 x 2 / 4 = 1
        { 1u, 10u, kStepSouth, kStepEast }, { 5u, 126u, kStepSouth, kStepEast },
        { 1000u, 4005001u, kStepSouth, kStepEast },
        { 0x12345u, 765293246u, kStepEast, kStepSouth }, // 0x2D9D72BE: bit 14 set
        { 0xBEEFu, 966936368u, kStepEast, kStepSouth }, // 0x39A24730: bit 14 set
    };
    for (const TieDraw& d : kDraws) {
        SCOPED_TRACE("seed " + std::to_string(d.seed));
        kit::BattleBuilder battle(plain_map(5, 5));
        battle.player(1, kit::kHuman, 0).unit(1, kit::kFoot, 0, 0);
        build(battle);
        fill_for(battle.slot(0));
        Rng_SetState(d.seed);
        uint8_t path[kPathCapacity];
        ASSERT_EQ(RangeMap_TracePath(1, 1, path, sizeof(path)), 2);
        EXPECT_EQ(hw_rng.gRngState, d.state_after) << "exactly one draw";
        EXPECT_EQ(std::vector<uint8_t>(path, path + 3), std::vector<uint8_t>({ d.first, d.second, kStepEnd }));
        EXPECT_EQ(state().destination_cost, 2);
    }
}

TEST_F(RangeMapTest, ThreeAndFourWayTiesUseTheirOwnDraws)
{
    kit::BattleBuilder battle(plain_map(3, 3));
    battle.player(1, kit::kHuman, 0).build();
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);

    // Three ways: the centre (1, 1) costs 2; E, W and N cost 1 and each has the start value 0 beside it on one
    // side only; S is unreached.
    //   0 1 .        (0,0)=0 (1,0)=1
    //   1 2 1        (0,1)=1 (2,1)=1
    //   0 . 0        (0,2)=0 (2,2)=0
    // Candidates E (2,1), W (0,1), N (1,0), picked by the draw's remainder by 3. W has two zeros beside it (N and
    // S of it): a second draw, by bit 14, picks N (path S, E) or S (path N, E).
    const TieDraw kThreeWays[] = {
        { 2u, 27u, kStepNorth, kStepWest }, // 27 % 3 = 0: E
        { 3u, 11077u, kStepSouth, kStepEast }, // 52 % 3 = 1: W, then 11077 (bit 14 clear): N
        { 4u, 29326u, kStepNorth, kStepEast }, // 85 % 3 = 1: W, then 29326 (bit 14 set): S
        { 77u, 24102u, kStepNorth, kStepWest }, // 24102 % 3 = 0: E
        { 4000u, 76109738u, kStepNorth, kStepEast }, // 64020001 % 3 = 1: W, then bit 14 set: S
        { 0x12345u, 765293246u, kStepEast, kStepSouth }, // 765293246 % 3 = 2: N
    };
    for (const TieDraw& d : kThreeWays) {
        SCOPED_TRACE("three ways, seed " + std::to_string(d.seed));
        RangeMap_Fill(255);
        set_range(0, 0, 0);
        set_range(1, 0, 1);
        set_range(0, 1, 1);
        set_range(1, 1, 2);
        set_range(2, 1, 1);
        set_range(0, 2, 0);
        set_range(2, 2, 0);
        Rng_SetState(d.seed);
        uint8_t path[kPathCapacity];
        ASSERT_EQ(RangeMap_TracePath(1, 1, path, sizeof(path)), 2);
        EXPECT_EQ(hw_rng.gRngState, d.state_after);
        EXPECT_EQ(std::vector<uint8_t>(path, path + 3), std::vector<uint8_t>({ d.first, d.second, kStepEnd }));
    }

    // Four ways: the centre costs 2, its four neighbours 1, the corners 0. The first draw's low two bits pick the
    // neighbour E, W, N or S (the step into the centre W, E, S or N); the second draw's bit 14 picks its corner:
    // N or S of an E or W neighbour (first step S or N), E or W of an N or S neighbour (first step W or E).
    const TieDraw kFourWays[] = {
        { 6u, 123376u, kStepEast, kStepNorth }, // 175 & 3 = 3: S; 123376 bit 14 set: W corner
        { 7u, 216457u, kStepNorth, kStepWest }, // 232 & 3 = 0: E; bit 14 set: S corner
        { 8u, 354322u, kStepNorth, kStepEast }, // 297 & 3 = 1: W; bit 14 set: S corner
        { 9u, 549451u, kStepEast, kStepSouth }, // 370 & 3 = 2: N; bit 14 set: W corner
        { 31u, 64020001u, kStepNorth, kStepWest }, // 4000 & 3 = 0: E; bit 14 set: S corner
        { 999u, 311329641u, kStepSouth, kStepWest }, // 3997000 & 3 = 0: E; bit 14 clear: N corner
    };
    for (const TieDraw& d : kFourWays) {
        SCOPED_TRACE("four ways, seed " + std::to_string(d.seed));
        RangeMap_Fill(1);
        for (uint32_t x : { 0u, 2u })
            for (uint32_t y : { 0u, 2u })
                set_range(x, y, 0);
        set_range(1, 1, 2);
        Rng_SetState(d.seed);
        uint8_t path[kPathCapacity];
        ASSERT_EQ(RangeMap_TracePath(1, 1, path, sizeof(path)), 2);
        EXPECT_EQ(hw_rng.gRngState, d.state_after) << "one draw per tie";
        EXPECT_EQ(std::vector<uint8_t>(path, path + 3), std::vector<uint8_t>({ d.first, d.second, kStepEnd }));
    }
}

// Tracing from a cell the search did not reach, or a route longer than the path buffer, ends cleanly with an
// empty path; the destination cost is still that of the cell (255 unreached, 0 off the map).
TEST_F(RangeMapTest, TraceRefusesUnreachedCellsAndOverlongRoutes)
{
    // A winding corridor of 44 steps from (0, 0) to (0, 8).
    kit::BattleBuilder battle({ "..........", "~~~~~~~~~.", "..........", ".~~~~~~~~~", "..........", "~~~~~~~~~.",
        "..........", ".~~~~~~~~~", ".........." });
    battle.player(1, kit::kHuman, 0).unit(1, kit::kFoot, 0, 0);
    build(battle);
    state().viewing_player = 1;
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_FillMoves(0, 0, kit::kFoot, 60, 1);
    ASSERT_EQ(RangeMap_Get(0, 8), 44);
    ASSERT_EQ(RangeMap_Get(3, 6), 39);
    ASSERT_EQ(RangeMap_Get(3, 1), 255);

    state().destination_cost = 77;
    uint8_t path[64];
    uint32_t seed = hw_rng.gRngState;
    EXPECT_EQ(RangeMap_TracePath(3, 1, path, sizeof(path)), -1) << "a sea cell the search never reached";
    EXPECT_EQ(path[0], kStepEnd);
    EXPECT_EQ(hw_rng.gRngState, seed);
    EXPECT_EQ(state().destination_cost, 255);
    state().destination_cost = 77;
    EXPECT_EQ(RangeMap_TracePath(-1, 0, path, sizeof(path)), -1);
    EXPECT_EQ(state().destination_cost, 0);
    state().destination_cost = 77;
    EXPECT_EQ(RangeMap_TracePath(0, 9, path, sizeof(path)), -1);
    EXPECT_EQ(state().destination_cost, 0);
    EXPECT_EQ(RangeMap_TracePath(0, 8, path, sizeof(path)), -1) << "44 steps exceed the 39 a path holds";
    EXPECT_EQ(path[0], kStepEnd);
    EXPECT_EQ(state().destination_cost, 44);

    uint8_t short_buffer[10];
    EXPECT_EQ(RangeMap_TracePath(9, 0, short_buffer, sizeof(short_buffer)), 9) << "9 steps and the end fit";
    EXPECT_EQ(RangeMap_TracePath(9, 2, short_buffer, sizeof(short_buffer)), -1) << "11 steps do not fit 10 bytes";
    EXPECT_EQ(short_buffer[0], kStepEnd);

    ASSERT_EQ(RangeMap_TracePath(3, 6, path, sizeof(path)), 39);
    EXPECT_EQ(path[39], kStepEnd);
    EXPECT_EQ(state().destination_cost, 39);
    int32_t x = 0, y = 0;
    for (uint32_t step = 0; step < 39; ++step) {
        x += path[step] == kStepEast ? 1 : path[step] == kStepWest ? -1 : 0;
        y += path[step] == kStepSouth ? 1 : path[step] == kStepNorth ? -1 : 0;
        ASSERT_NE(kit::picture_kind('~'), state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[y] + x])
            << "step " << step << " leads into the sea";
    }
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 6);
}

struct ZeroCostTrace {
    const char* name;
    const char* row; // the foot unit stands on (0, 0); '=' costs 0
    int32_t x; // the destination (x, 0)
    uint32_t seed, state_after;
    uint32_t capacity;
    int32_t steps;
    std::vector<uint8_t> path;
};

class ZeroCostTraceTest : public rules_test::Fixture<kest_test::TableTest<ZeroCostTrace>> { };

// Roads of cost 0 after a plain of cost 1 give a real movement map in which a cell has no strictly cheaper
// neighbour: each road cell costs 1, like the plain before it. The trace still takes the least neighbour each time
// and goes on up to the start; two least neighbours are drawn between by bit 14 of one random number (clear: the
// first in the order E, W, N, S), so on two roads the trace may walk back and forth, and a way back longer than the
// path (capacity 4 holds 3 steps) ends with an empty path. Every trace sets the destination cost, 1.
KEST_TABLE_TEST(ZeroCostTraceTest, TakesTheLeastNeighbourUpToThePathsLimit)
{
    const ZeroCostTrace& c = table_row();
    rules_test::BaseCost road(kit::kFoot, kit::kRoad, 0); // a terrain of cost 0 is passable
    kit::BattleBuilder battle({ c.row });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kFoot, 0, 0);
    build(battle);
    fill_for(battle.slot(0));
    ASSERT_EQ(RangeMap_Get(c.x, 0), 1);
    ASSERT_EQ(RangeMap_Get(c.x - 1, 0), 1) << "no strictly cheaper neighbour";
    Rng_SetState(c.seed);
    state().destination_cost = 77;
    uint8_t path[kPathCapacity];
    EXPECT_EQ(RangeMap_TracePath(c.x, 0, path, c.capacity), c.steps);
    EXPECT_EQ(std::vector<uint8_t>(path, path + c.path.size()), c.path);
    EXPECT_EQ(hw_rng.gRngState, c.state_after);
    EXPECT_EQ(state().destination_cost, 1);
}

// The generator steps s -> ((4s + 3)(4s + 2) mod 2^32) / 4: 77 -> 24102 (bit 14 set); 4 -> 85 (clear) -> 29326
// (set).
KEST_TABLE(Paths, ZeroCostTraceTest,
    kest_test::table_values(
        ZeroCostTrace { "OneRoad", "..=.", 2, 5, 5, kPathCapacity, 2, { kStepEast, kStepEast, kStepEnd } },
        ZeroCostTrace { "TwoRoadsStraightBack", "..==.", 3, 77, 24102, kPathCapacity, 3,
            { kStepEast, kStepEast, kStepEast, kStepEnd } },
        ZeroCostTrace { "TwoRoadsOnceBackAndForth", "..==.", 3, 4, 29326, kPathCapacity, 5,
            { kStepEast, kStepEast, kStepEast, kStepWest, kStepEast, kStepEnd } },
        ZeroCostTrace { "LongerThanThePath", "..==.", 3, 4, 85, 4, -1, { kStepEnd } }),
    CaseName());

// A road of cost 0 beside the unit's cell takes the start's value 0. The way back from a cell beyond it goes on
// through the road to the unit's own cell, so that the path begins where the unit stands: the road's cell has one
// least neighbour, the start, and nothing is drawn.
TEST_F(RangeMapTest, TraceEndsAtTheActingUnitsCellPastARoadOfCostZero)
{
    rules_test::BaseCost road(kit::kFoot, kit::kRoad, 0);
    kit::BattleBuilder battle({ ".=.." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).unit(1, kit::kFoot, 0, 0);
    build(battle);
    fill_for(battle.slot(0));
    state().acting_slot = static_cast<uint8_t>(battle.slot(0));
    state().acting_unit = &unit(battle.slot(0));
    ASSERT_EQ(RangeMap_Get(1, 0), 0) << "the road shares the start's value";
    ASSERT_EQ(RangeMap_Get(2, 0), 1);
    Rng_SetState(5);
    uint8_t path[kPathCapacity];
    EXPECT_EQ(RangeMap_TracePath(2, 0, path, sizeof(path)), 2);
    EXPECT_EQ(std::vector<uint8_t>(path, path + 3), std::vector<uint8_t>({ kStepEast, kStepEast, kStepEnd }));
    EXPECT_EQ(hw_rng.gRngState, 5u);
    EXPECT_EQ(state().destination_cost, 1);
}

TEST(PathCodes, ReverseAndPack)
{
    uint8_t path[kPathCapacity] = { kStepEast, kStepSouth, kStepWest };
    EXPECT_EQ(UnitPath_ReverseSteps(path, 3, sizeof(path)), 0);
    EXPECT_EQ(
        std::vector<uint8_t>(path, path + 4), std::vector<uint8_t>({ kStepWest, kStepSouth, kStepEast, kStepEnd }));
    EXPECT_EQ(UnitPath_ReverseSteps(path, 40, sizeof(path)), -1) << "more than 39 steps";
    EXPECT_EQ(UnitPath_ReverseSteps(path, 4, 4), -1) << "no room for the end code";
    EXPECT_EQ(path[3], kStepEnd);

    const uint8_t steps[kPackedSteps] = { 0, 1, 2, 3, 4, 255, 10, 3, 2, 1, 0, 255 };
    uint8_t packed[kPackedBytes];
    PackNibblePairs(steps, packed);
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + kPackedBytes),
        std::vector<uint8_t>({ 0x01, 0x23, 0x4F, 0xA3, 0x21, 0x0F }));
    uint8_t unpacked[kPackedSteps];
    UnpackNibblePairs(packed, unpacked);
    EXPECT_EQ(
        std::vector<uint8_t>(unpacked, unpacked + kPackedSteps), std::vector<uint8_t>(steps, steps + kPackedSteps));
}

// Attack previews.
TEST_F(RangeMapTest, AttackRangeMarksTheRingBetweenTheRanges)
{
    kit::BattleBuilder battle(plain_map(9, 9));
    battle.player(1, kit::kHuman, 0).unit(1, kit::kArtillery, 4, 4).unit(1, kit::kTank, 1, 1);
    build(battle);
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);

    RangeMap_Fill(200);
    RangeMap_MarkAttackRange(4, 4, &unit(battle.slot(0)));
    // The artillery reaches 2 to 3 cells: 1 there, 255 ('.') within 1, the 200 ('+') of the fill beyond.
    auto marks = [this] {
        return picture(state().map_grid_ptr->range_marks, [](uint8_t value) {
            return value == 255 ? '.' : value == 1 ? '1' : value == 200 ? '+' : '?';
        });
    };
    EXPECT_EQ(marks(),
        std::vector<std::string>({ "+++++++++", "++++1++++", "+++111+++", "++11.11++", "+11...11+", "++11.11++",
            "+++111+++", "++++1++++", "+++++++++" }));

    RangeMap_Fill(200);
    RangeMap_MarkAttackRange(1, 1, &unit(battle.slot(1)));
    // The tank: the four cells next to it and its own.
    EXPECT_EQ(marks(),
        std::vector<std::string>({ "+1+++++++", "111++++++", "+1+++++++", "+++++++++", "+++++++++", "+++++++++",
            "+++++++++", "+++++++++", "+++++++++" }));

    RangeMap_Fill(7);
    RangeMap_FillDiamond(4, 4, -1, 9);
    EXPECT_EQ(RangeMap_Get(4, 4), 7) << "a negative radius writes nothing";
    RangeMap_FillDiamond(0, 0, 100, 9);
    EXPECT_EQ(RangeMap_Get(8, 8), 9) << "a large radius is clipped to the map";
}

// The cells a direct attacker could strike: the neighbours of every reachable empty cell.
TEST_F(RangeMapTest, DirectAttackPreviewStrikesFromReachableEmptyCells)
{
    kit::BattleBuilder battle(plain_map(7, 7));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kit::kFoot, 3, 3).unit(2, kit::kFoot, 4, 3);
    build(battle);
    fill_for(battle.slot(0));
    ASSERT_EQ(RangeMap_Get(4, 3), 255) << "the enemy's cell is not reachable";
    RangeMap_MarkDirectAttackRange();
    // The foot reaches the diamond of radius 3 but the enemy's cell and the two behind it; 'X' marks the cells next
    // to a reached cell other than the unit's own (bit 6 set), '.' the rest (255).
    EXPECT_EQ(picture(state().map_grid_ptr->range_marks,
                  [](uint8_t value) { return value == 255       ? '.'
                                          : (value & 0x40) != 0 ? 'X'
                                                                : '?'; }),
        std::vector<std::string>({ "..XXX..", ".XXXXX.", "XXXXXXX", "XXXXXX.", "XXXXXXX", ".XXXXX.", "..XXX.." }));
    EXPECT_NE(RangeMap_Get(4, 3) & 0x40, 0) << "the enemy is in reach";
}

// Quirk kept: the marks are made in the same pass that looks for sources, so the unit's own cell, once marked by
// the reachable cell above it, no longer counts as a source. With one movement point an enemy right of the unit
// is then not in the preview.
TEST_F(RangeMapTest, DirectAttackPreviewMarksInTheSamePass)
{
    kit::BattleBuilder battle(plain_map(7, 7));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kit::kFoot, 3, 3).fuel(1).unit(2, kit::kFoot, 4, 3);
    build(battle);
    fill_for(battle.slot(0));
    RangeMap_MarkDirectAttackRange();
    std::vector<std::string> got = picture(state().map_grid_ptr->range_marks, [](uint8_t value) {
        return value == 255 ? '.' : (value & 0x40) ? '*' : '?';
    });
    EXPECT_EQ(
        got, std::vector<std::string>({ ".......", "...*...", "..*.*..", ".*.*...", "..*.*..", "...*...", "......." }));
    EXPECT_EQ(RangeMap_Get(3, 1), 0x40) << "an unreached neighbour becomes exactly 0x40";
    EXPECT_EQ(RangeMap_Get(3, 3), 0x43) << "the own cell, marked by three sources";
}

TEST_F(RangeMapTest, AdjacentMarksDoNotSpread)
{
    kit::BattleBuilder battle(plain_map(5, 1));
    battle.player(1, kit::kHuman, 0).build();
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(255);
    set_range(2, 0, 3);
    RangeMap_MarkAdjacentTiles(9);
    EXPECT_EQ(ranges(), std::vector<std::string>({ ".939." }));
}

// Sources in two rows: every negative neighbour of a cell holding 0..127 other than the mark gets the mark, above
// and below as well as beside; a cell already holding the mark, a negative cell and a freshly marked cell mark
// nothing, whether the mark reads as positive (9) or negative (254).
TEST_F(RangeMapTest, AdjacentMarksReachAllFourSidesOfTheSourcesOnly)
{
    for (uint8_t mark : { uint8_t { 9 }, uint8_t { 254 } }) {
        kit::BattleBuilder battle(plain_map(4, 3));
        battle.player(1, kit::kHuman, 0).build();
        RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
        RangeMap_Fill(255);
        set_range(0, 0, 0);
        set_range(2, 1, 5);
        set_range(1, 2, 200);
        set_range(3, 2, mark);
        RangeMap_MarkAdjacentTiles(mark);
        std::vector<std::string> got = picture(state().map_grid_ptr->range_marks, [mark](uint8_t value) {
            return value == mark ? 'm' : value == 255 ? '.' : value <= 9 ? static_cast<char>('0' + value) : '+';
        });
        EXPECT_EQ(got, std::vector<std::string>({ "0mm.", "mm5m", ".+mm" })) << "mark " << int { mark };
    }
}

// The acting unit's move.
TEST_F(RangeMapTest, CommittingAMoveWritesTheCellClearsCaptureAndBurnsFuel)
{
    kit::BattleBuilder battle(plain_map(6, 3));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kit::kTank, 0, 0).unit(1, kit::kFoot, 1, 1).unit(2, kit::kFoot, 3, 1).unit(1, kit::kSpecial, 5, 2);
    build(battle);
    uint32_t tank = battle.slot(0);
    fill_for(tank);
    state().acting_slot = static_cast<uint8_t>(tank);
    state().acting_unit = &unit(tank);

    EXPECT_EQ(ActingUnit_CanMoveTo(2, 0), 1) << "an empty reachable cell";
    EXPECT_EQ(ActingUnit_CanMoveTo(1, 1), 0) << "an own unit that can neither carry nor join";
    EXPECT_EQ(ActingUnit_CanMoveTo(3, 1), 0) << "an enemy";
    state().current_player = 2;
    state().current_first_slot = 64;
    EXPECT_EQ(ActingUnit_CanMoveTo(2, 0), 0) << "not the current player's unit";
    state().current_player = 1;
    state().current_first_slot = 0;

    uint32_t special = battle.slot(3);
    fill_for(special);
    state().acting_slot = static_cast<uint8_t>(special);
    state().acting_unit = &unit(special);
    EXPECT_EQ(ActingUnit_CanMoveTo(3, 1), 1) << "type 26 may end on an enemy";

    fill_for(tank);
    state().acting_slot = static_cast<uint8_t>(tank);
    state().acting_unit = &unit(tank);
    unit(tank).status = static_cast<uint16_t>(unit(tank).status | 7u << 11);
    state().origin_x = 0;
    state().origin_y = 0;
    state().destination_x = 2;
    state().destination_y = 2;
    uint8_t cost = RangeMap_Get(2, 2);
    ActingUnit_CommitMove();
    Unit_SubtractMoveFuel(&unit(tank), cost);
    EXPECT_EQ(unit(tank).x, 2);
    EXPECT_EQ(unit(tank).y, 2);
    EXPECT_EQ(unit(tank).status >> 11, 0) << "capture progress is lost";
    EXPECT_EQ(cost, 4) << "four plain cells at 1";
    EXPECT_EQ(unit(tank).fuel, 66) << "70 less 4";
    EXPECT_EQ(cell(state().map_grid_ptr->all_units, 2, 2), tank) << "the unit layers follow at once";
    EXPECT_EQ(cell(state().map_grid_ptr->all_units, 0, 0), 0);

    unit(tank).status = static_cast<uint16_t>(unit(tank).status | 5u << 11);
    ActingUnit_StartAtDest();
    ActingUnit_CommitMove();
    EXPECT_EQ(unit(tank).status >> 11, 5) << "a unit that stays keeps its capture progress";
}

TEST(Distances, ManhattanAndAxisGap)
{
    EXPECT_EQ(Map_GetDistance(1, 2, 4, 0), 5);
    EXPECT_EQ(Map_GetDistance(4, 0, 1, 2), 5);
    EXPECT_EQ(Map_AxisDistanceGap(1, 2, 4, 0), 1);
    EXPECT_EQ(Map_AxisDistanceGap(0, 0, 0, 7), 7);
    EXPECT_EQ(Map_GetDistance(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX) << "no overflow";
}

} // namespace
} // namespace range_map_test
