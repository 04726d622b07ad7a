// Funds, income and production: the income of each property kind and the funds-per-property rule, collecting
// and spending, the production mask of a site, the build lists of bases, airports and ports, buying, and the
// points counters of the play records, and the keys of the factory list.
#include "game/rules/funds.h"
#include "game/rules/play_records.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/shell/runtime/game_records.h"
#include "tests/param_tables.h"
#include "turn_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace funds_test {
namespace {

using rules_test::CaseName;

// The price of a tank in the kit's data: cost / 10 of type 4 is 100 + 50 x 4 = 300, ten shown HP make 3000.
constexpr uint32_t kTankPrice = 3000;

// --- Income -------------------------------------------------------------------------------------------------------

struct IncomeCase {
    const char* name;
    const char* row; // one map row
    // One digit per cell: '0' leaves the cell neutral, any other digit is the owning player's
    // number. The loop that reads it stops at this string's end, so it must not be longer than the
    // row.
    const char* owners; // the owner of each cell of the row
    uint32_t funds_per_property;
    std::vector<uint32_t> skills; // of player 1's commanding CO
    int32_t want; // player 1's income, from the rule: income kinds owned x (funds + 100 per skill)
};

// Worked rows: seven owned cells at 1000 that give 6000 mean one of the seven kinds pays nothing.
// With skill 70, two properties give 2 x (1000 + 100) = 2200. With skills 70 and 15 together, one
// city gives 1000 + 2 x 100 = 1200.
const IncomeCase kIncomeCases[] = {
    { "OneCity", "C.", "10", 1000, {}, 1000 },
    { "EveryIncomeKindButNotTheSilo", "CHAPBTX.", "11111110", 1000, {}, 6000 },
    { "FundsPerPropertyOf500", "CCC", "111", 500, {}, 1500 },
    { "NeutralAndEnemyPropertiesYieldNothing", "CCBA", "0220", 1000, {}, 0 },
    { "Skill70AddsAHundredPerProperty", "CB", "11", 1000, { 70 }, 2200 },
    { "Skills70And15AddTwoHundred", "C", "1", 1000, { 70, 15 }, 1200 },
    { "Skill15AloneAddsAHundred", "AP", "11", 700, { 15 }, 1600 },
};

class IncomeTest : public turn_test::Fixture<kest_test::TableTest<IncomeCase>> { };

// Checks income in two stages: the property count first stores it on the player, then the
// collection adds the stored figure to the funds.
KEST_TABLE_TEST(IncomeTest, PropertiesYieldTheFundsPerPropertyAndSkillBonuses)
{
    const IncomeCase& c = table_row();
    kit::BattleBuilder b({ c.row });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    // Subtracting '0' turns the digit into the player number that the builder takes.
    for (uint32_t x = 0; c.owners[x] != '\0'; ++x)
        b.owner(x, 0, static_cast<uint32_t>(c.owners[x] - '0'));
    for (uint32_t skill : c.skills)
        b.skill(1, skill);
    // The builder must be complete by here, with its owners and skills, because the state is made
    // from it in this call.
    build(kit::TurnData(), b);
    // The rate changes after the build, so the properties have to be counted again before the
    // income is read. The build alone leaves an income at the kit's own rate.
    state().rules.funds_per_property = c.funds_per_property;
    Map_CountPlayerProperties();
    EXPECT_EQ(player(1).income, c.want);

    // Day 0 pays nothing, so the collection needs a later day.
    state().day = 1;
    // A starting balance that is not zero shows that the income is added and does not replace the
    // funds: 250 + 1000 = 1250 for the first row.
    player(1).funds = 250;
    CurrentPlayer_CollectIncome();
    EXPECT_EQ(player(1).funds, 250u + static_cast<uint32_t>(c.want));
}

KEST_TABLE(Properties, IncomeTest, kest_test::table_rows(kIncomeCases), CaseName());

// Shares one small map among the tests that need several site kinds. Each test adds its own funds,
// units or build order to what strip() returns before or after building it.
class FundsTest : public turn_test::Fixture<> {
protected:
    // A human player 1 and a computer player 2 on a strip with a base, an airport, a port and a city of player 1.
    kit::BattleBuilder strip()
    {
        // Columns 0 to 3 are the base, airport, port and city of player 1, column 5 is free ground
        // for a unit, and column 6 is player 2's base. The sites below are addressed by these
        // columns.
        kit::BattleBuilder b({ "BAPC~.B" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        b.owner(0, 0, 1).owner(1, 0, 1).owner(2, 0, 1).owner(3, 0, 1).owner(6, 0, 2);
        return b;
    }
};

TEST_F(FundsTest, NoIncomeOnDayZeroAndFundsStopAt999999)
{
    build(kit::TurnData(), strip());
    // Four owned properties at 1000 each; player 2's base does not count.
    EXPECT_EQ(player(1).income, 4000);
    state().day = 0;
    CurrentPlayer_CollectIncome();
    EXPECT_EQ(player(1).funds, 0u);
    state().day = 3;
    // 997500 + 4000 would be 1001500, so the result shows the cap and not a plain sum.
    player(1).funds = 997500;
    CurrentPlayer_CollectIncome();
    EXPECT_EQ(player(1).funds, 999999u);
}

// Separates two counters: the player's own funds_spent grows with each purchase, while the play
// record also depends on who is in control of the current turn.
TEST_F(FundsTest, SpendingCountsInThePlayRecordsOnlyOnAHumanTurn)
{
    build(kit::TurnData(), strip());
    player(1).funds = 5000;
    player(2).funds = 5000;
    Player_SpendFunds(1, 1200);
    EXPECT_EQ(player(1).funds, 3800u);
    EXPECT_EQ(player(1).funds_spent, 1200u);
    EXPECT_EQ(PlayRecords_Read(kPlayFundsSpent), 1200u);

    // The current player's controller decides, not the spender's.
    state().current_player = 2;
    // Player 1 is human, but the current player is now the computer. So funds_spent goes from 1200
    // to 1500 while the play record stays at 1200.
    Player_SpendFunds(1, 300);
    EXPECT_EQ(player(1).funds_spent, 1500u);
    EXPECT_EQ(PlayRecords_Read(kPlayFundsSpent), 1200u);

    state().current_player = 1;
    // Both counters start just below their limit: 999999000 + 2000 and 999998999 + 2000 would each
    // pass it. The spender is the computer, yet the record moves because human player 1 has the
    // turn. The funds still drop by the full 2000.
    PlayRecords_Write(kPlayFundsSpent, 999999000);
    player(2).funds_spent = 999998999;
    Player_SpendFunds(2, 2000);
    EXPECT_EQ(player(2).funds, 3000u);
    EXPECT_EQ(player(2).funds_spent, kFundsSpentMax);
    EXPECT_EQ(PlayRecords_Read(kPlayFundsSpent), kFundsSpentMax);
}

// --- Production masks ----------------------------------------------------------------------------------------------

struct MaskCase {
    const char* name;
    // Column in a row of seven cells, so 0 to 6 are on the map. It is signed so that -1 can test
    // the cell before the first one.
    int32_t x;
    uint32_t skill; // of player 1, 0 for none
    bool occupied; // a unit of player 1 stands on the cell
    // Zero means that nothing can be made there; the availability query must then answer 0 as
    // well.
    uint32_t want;
};

// The strip: B(own base) A(own airport) P(own port) C(own city) H(own HQ) B(enemy base) .(plain)
const MaskCase kMaskCases[] = {
    { "OwnBaseMakesGroundUnits", 0, 0, false, kProduceGround },
    { "OwnAirportMakesAirUnits", 1, 0, false, kProduceAir },
    { "OwnPortMakesNavalUnits", 2, 0, false, kProduceNaval },
    { "CityWithoutDeploymentMakesNothing", 3, 0, false, 0 },
    { "CityWithSkill2MakesGroundUnits", 3, 2, false, kProduceGround },
    { "HeadquartersOutsideTheDeployKindsMakesNothing", 4, 2, false, 0 },
    { "EnemyBaseMakesNothing", 5, 0, false, 0 },
    { "PlainMakesNothing", 6, 0, false, 0 },
    { "OccupiedBaseMakesNothing", 0, 0, true, 0 },
    { "CellLeftOfTheMap", -1, 0, false, 0 },
    { "CellRightOfTheMap", 7, 0, false, 0 },
};

class ProductionMaskTest : public turn_test::Fixture<kest_test::TableTest<MaskCase>> { };

// Asks the same question twice for each site: which unit groups it can make, and whether it can
// produce at all. The second answer must be 1 exactly when the mask is not zero.
KEST_TABLE_TEST(ProductionMaskTest, SiteKindOwnerAndUnitDecideTheMask)
{
    const MaskCase& c = table_row();
    kit::BattleBuilder b({ "BAPCHB." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(2, 0, 1).owner(3, 0, 1).owner(4, 0, 1).owner(5, 0, 2);
    if (c.skill != 0)
        b.skill(1, c.skill);
    // The cast needs an x that is not negative. The row that sets this flag uses column 0; a
    // negative x would wrap to a huge column.
    if (c.occupied)
        b.unit(1, kit::kFoot, static_cast<uint32_t>(c.x), 0);
    build(kit::TurnData(), b);
    EXPECT_EQ(groups(c.x, 0), c.want);
    EXPECT_EQ(port_production_available(c.x, 0), c.want != 0 ? 1 : 0);
}

KEST_TABLE(Sites, ProductionMaskTest, kest_test::table_rows(kMaskCases), CaseName());

// --- Build lists -------------------------------------------------------------------------------------------------

struct ListCase {
    const char* name;
    int32_t x; // the site in the strip of FundsTest
    // Expected entries in list order, without the closing entry of type 0, which the test checks
    // by itself.
    std::vector<BuildMenuEntry> want;
};

constexpr uint8_t kCan = kBuildAffordable;
constexpr uint8_t kCannot = kBuildTooExpensive;

// The build order 26, 15, 4, 18, 1, 12, 21, 8, 13, 2 with 3000 funds; type 26 is left out outside the campaign.
// Prices (100 + 50 x type) x 10: 15 -> 8500, 4 -> 3000, 18 -> 10000, 1 -> 1500, 12 -> 7000, 21 -> 11500,
// 8 -> 5000, 13 -> 7500, 2 -> 2000. Kind flags: ground 1, 2, 4 (types 1, 2, 4, 8), air 16 (12, 13, 15), naval
// 32 (18, 21).
const ListCase kListCases[] = {
    { "BaseListsGroundUnits", 0, { { 4, kCan }, { 1, kCan }, { 8, kCannot }, { 2, kCan } } },
    { "AirportListsOnlyAirUnits", 1, { { 15, kCannot }, { 12, kCannot }, { 13, kCannot } } },
    { "PortListsOnlyNavalUnits", 2, { { 18, kCannot }, { 21, kCannot } } },
};

class BuildListTest : public turn_test::Fixture<kest_test::TableTest<ListCase>> { };

// Opening a site filters the build order by the site's kind and marks each remaining entry by
// price. For the base, 15, 18, 12, 21 and 13 drop out as air or naval types, which leaves 4, 1, 8,
// 2; type 8 costs 5000 and is marked too expensive.
KEST_TABLE_TEST(BuildListTest, ListFollowsTheBuildOrderAndTheSite)
{
    const ListCase& c = table_row();
    kit::BattleBuilder b({ "BAPC~.B" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(2, 0, 1).owner(3, 0, 1).owner(6, 0, 2);
    kit::TurnData data;
    // A build order that is not the type order: the list keeps its order.
    std::vector<uint8_t> order = { 26, 15, 4, 18, 1, 12, 21, 8, 13, 2 };
    data.build_order(order);
    build(data, b);
    // Exactly the price of type 4, so its entry also proves that equal funds are enough.
    player(1).funds = kTankPrice;

    // Opening the site fills the shared list in funds_state and records the site's position, which
    // the checks below read.
    ASSERT_EQ(port_production_open(c.x, 0), 1);
    EXPECT_EQ(funds_state.site_x, c.x);
    EXPECT_EQ(funds_state.site_y, 0);
    const std::vector<BuildMenuEntry>& want = c.want;
    // Stops the test on a wrong length, because the loop after it compares entry by entry.
    ASSERT_EQ(funds_state.gBuildMenuCount, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(funds_state.gBuildMenuEntries[i].type, want[i].type) << "entry " << i;
        EXPECT_EQ(funds_state.gBuildMenuEntries[i].state, want[i].state) << "entry " << i;
    }
    // The entry after the last one has type 0, which marks the end for readers that do not use the
    // count.
    EXPECT_EQ(funds_state.gBuildMenuEntries[want.size()].type, 0);
}

KEST_TABLE(Sites, BuildListTest, kest_test::table_rows(kListCases), CaseName());

TEST_F(FundsTest, Type26IsListedOnlyInTheCampaign)
{
    kit::TurnData data;
    data.build_order({ 26, 1 });
    build(data, strip());
    // Plenty of funds, so a missing entry comes from the rule for the type and not from its price.
    player(1).funds = 999999;
    ASSERT_EQ(port_production_open(0, 0), 1);
    ASSERT_EQ(funds_state.gBuildMenuCount, 1u);
    EXPECT_EQ(funds_state.gBuildMenuEntries[0].type, kit::kFoot);

    // In the campaign the campaign's rule decides: type 26 never, but an invading army builds every type.
    state().rules.game_kind = kGameKindCampaign;
    // The list is made when the site is opened, so each change of rule or army needs a new call
    // before the count is read.
    ASSERT_EQ(port_production_open(0, 0), 1);
    ASSERT_EQ(funds_state.gBuildMenuCount, 1u);
    // With army 5 the same order gives both entries, and type 26 comes first as in the order.
    player(1).army = 5;
    ASSERT_EQ(port_production_open(0, 0), 1);
    ASSERT_EQ(funds_state.gBuildMenuCount, 2u);
    EXPECT_EQ(funds_state.gBuildMenuEntries[0].type, kit::kSpecial);
}

TEST_F(FundsTest, BuildOrderWithoutAnEndStopsAtItsLastByte)
{
    kit::TurnData data;
    // Fills the order with 28 entries and no end mark, so the reader has to stop by length.
    std::vector<uint8_t> order(28, kit::kFoot);
    data.build_order(order);
    build(data, strip());
    ASSERT_EQ(port_production_open(0, 0), 1);
    // 28 foot entries fill the 27 places; the list still ends with type 0.
    EXPECT_EQ(funds_state.gBuildMenuCount, kBuildMenuCapacity);
    // This index lies one past the last usable place, so the entry array must have room for
    // capacity + 1 entries.
    EXPECT_EQ(funds_state.gBuildMenuEntries[kBuildMenuCapacity].type, 0);
}

// --- Buying --------------------------------------------------------------------------------------------------------

struct BuyCase {
    const char* name;
    uint32_t funds; // before the purchase
    uint8_t controller; // of player 1
    bool bought;
    uint32_t want_funds;
};

// The tank costs 3000.
const BuyCase kBuyCases[] = {
    { "ExactFundsBuy", 3000, kit::kHuman, true, 0 },
    { "MoreFundsBuy", 3123, kit::kHuman, true, 123 },
    { "OneShortIsRefused", 2999, kit::kHuman, false, 2999 },
    { "ComputerBuysWithoutPlayCounters", 3000, kit::kComputer, true, 0 },
};

class BuyTest : public turn_test::Fixture<kest_test::TableTest<BuyCase>> { };

// Runs a purchase from opening the site to the final counters. A refused purchase must leave the
// slot, funds, counters and the dirty flag as they were.
KEST_TABLE_TEST(BuyTest, PurchaseSpendsThePriceAndPlacesAWaitedUnit)
{
    const BuyCase& c = table_row();
    kit::BattleBuilder b({ "B.C" });
    b.player(1, c.controller, 0).player(2, kit::kHuman, 1).owner(0, 0, 1);
    kit::TurnData data;
    data.build_order({ kit::kTank });
    build(data, b);
    player(1).funds = c.funds;

    // The list opens and shows the tank even when the funds are short by one; the entry's state
    // carries the refusal.
    ASSERT_EQ(port_production_open(0, 0), 1);
    ASSERT_EQ(funds_state.gBuildMenuCount, 1u);
    EXPECT_EQ(funds_state.gBuildMenuEntries[0].state, c.bought ? kBuildAffordable : kBuildTooExpensive);
    // Cleared after the list is open, so a value of 1 further down can come only from the
    // purchase.
    units_state.port_player_ui_dirty = 0;
    EXPECT_EQ(port_production_buy(0), c.bought ? 1 : 0);

    const uint32_t slot = 1; // player 1's first unit slot
    bool human = c.controller == kit::kHuman;
    if (c.bought) {
        EXPECT_EQ(unit(slot).type, kit::kTank);
        EXPECT_EQ(unit(slot).x, 0);
        EXPECT_EQ(unit(slot).y, 0);
        EXPECT_EQ(unit(slot).flags & 1, 1) << "a bought unit has acted";
        // The map grid must hold the new unit's slot number at the site, since the occupancy of a
        // cell is read from there.
        EXPECT_EQ(cell(state().map_grid_ptr->all_units, 0, 0), slot);
        EXPECT_EQ(player(1).funds, c.want_funds);
        EXPECT_EQ(player(1).funds_spent, kTankPrice);
        EXPECT_EQ(player(1).units_built[kit::kTank], 1);
        EXPECT_EQ(player(1).unit_count, 1);
        EXPECT_EQ(units_state.port_player_ui_dirty, 1);
        // The bought-unit counters lie four apart, one for each type, so the type is multiplied by
        // 4 to reach its counter.
        EXPECT_EQ(PlayRecords_Read(kPlayUnitsBought + 4 * kit::kTank), human ? 1u : 0u);
        EXPECT_EQ(PlayRecords_Read(kPlayFundsSpent), human ? kTankPrice : 0u);
        // The site now holds the unit: no second purchase.
        EXPECT_EQ(port_production_buy(0), 0);
        EXPECT_EQ(player(1).funds, c.want_funds);
    } else {
        EXPECT_EQ(unit(slot).type, 0);
        EXPECT_EQ(player(1).funds, c.want_funds);
        EXPECT_EQ(player(1).funds_spent, 0u);
        EXPECT_EQ(player(1).units_built[kit::kTank], 0);
        EXPECT_EQ(units_state.port_player_ui_dirty, 0);
    }
}

KEST_TABLE(Funds, BuyTest, kest_test::table_rows(kBuyCases), CaseName());

TEST_F(FundsTest, UnitThatMovedOntoTheSiteBlocksThePurchase)
{
    kit::BattleBuilder b = strip();
    b.unit(1, kit::kFoot, 5, 0);
    kit::TurnData data;
    data.build_order({ kit::kFoot });
    build(data, b);
    player(1).funds = 99999;
    // The site is still free here, so the list opens; the purchase must look at the cell again
    // later.
    ASSERT_EQ(port_production_open(0, 0), 1);

    UnitRecord& walker = unit(1);
    walker.x = 0;
    // Changing the record alone does not move the unit in the grid. The unit layers are rebuilt so
    // that cell (0, 0) shows it.
    Map_RebuildUnitTiles();
    EXPECT_EQ(port_production_buy(0), 0);
    EXPECT_EQ(player(1).funds, 99999u);
    // Slot 1 holds the walker, so a wrongly placed purchase would show in slot 2.
    EXPECT_EQ(unit(2).type, 0);
}

TEST_F(FundsTest, OccupiedSiteOpensNoList)
{
    kit::BattleBuilder b = strip();
    b.unit(1, kit::kFoot, 0, 0);
    build(kit::TurnData(), b);
    player(1).funds = 99999;
    EXPECT_EQ(port_production_open(0, 0), 0);
    EXPECT_EQ(funds_state.gBuildMenuCount, 0u);
}

TEST_F(FundsTest, IndexPastTheListIsRefused)
{
    kit::TurnData data;
    data.build_order({ kit::kFoot, kit::kTank });
    build(data, strip());
    player(1).funds = 99999;
    ASSERT_EQ(port_production_open(0, 0), 1);
    ASSERT_EQ(funds_state.gBuildMenuCount, 2u);
    // Two entries allow the indexes 0 and 1, so 2 is the first one past the end. The refusal
    // leaves the list usable: index 1 then buys the tank.
    EXPECT_EQ(port_production_buy(2), 0);
    EXPECT_EQ(player(1).funds, 99999u);
    EXPECT_EQ(port_production_buy(1), 1);
    EXPECT_EQ(unit(1).type, kit::kTank);
}

TEST_F(FundsTest, FullBlockBuysNothingAndSpendsNothing)
{
    kit::BattleBuilder b({ "B........." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1);
    // Fills the slots a player may use. 1 + n % 9 cycles through columns 1 to 9, so units share
    // cells, and the base in column 0 stays free.
    for (uint32_t n = 0; n < kUnitSlotsUsedPerPlayer; ++n)
        b.unit(1, kit::kFoot, 1 + n % 9, 0);
    kit::TurnData data;
    data.build_order({ kit::kFoot });
    build(data, b);
    player(1).funds = 99999;
    ASSERT_EQ(port_production_open(0, 0), 1);
    // The site is free and the funds are ample, so the missing unit slot alone causes the refusal.
    // No money may be taken before a slot is found.
    EXPECT_EQ(port_production_buy(0), 0);
    EXPECT_EQ(player(1).funds, 99999u);
    EXPECT_EQ(player(1).funds_spent, 0u);
    EXPECT_EQ(CurrentPlayer_BuyUnit(0, 0, kit::kFoot), nullptr);
}

TEST_F(FundsTest, DecidedMatchOpensAndBuysNothing)
{
    kit::TurnData data;
    data.build_order({ kit::kFoot });
    build(data, strip());
    player(1).funds = 99999;
    // Opened before the match is decided, so the later refusal comes from the finished match and
    // not from an empty list.
    ASSERT_EQ(port_production_open(0, 0), 1);
    ASSERT_EQ(port_match_start(), 1);
    victory_state.matches[0].finished = 1;
    EXPECT_EQ(port_production_buy(0), 0);
    EXPECT_EQ(port_production_open(0, 0), 0);
    EXPECT_EQ(player(1).funds, 99999u);
}

// --- Play records ------------------------------------------------------------------------------------------------

struct CoinCase {
    const char* name;
    uint32_t total, a, b, points;
    uint32_t want_total, want_a, want_b;
};

// Each counter is capped by itself: 999990 + 50 stops at 999999 while the other two reach 50.
// 99990 + 10 would be 100000 and stops at 99999. Sums that land exactly on a cap, such as 999989 +
// 10, are kept.
const CoinCase kCoinCases[] = {
    { "AddsToAllThree", 10, 20, 30, 5, 15, 25, 35 },
    { "TotalStopsAt999999", 999990, 0, 0, 50, 999999, 50, 50 },
    { "CountersStopAt99999", 0, 99990, 99999, 10, 10, 99999, 99999 },
    { "ExactCapsStay", 999989, 99989, 0, 10, 999999, 99999, 10 },
};

class PlayPointsTest : public turn_test::Fixture<kest_test::TableTest<CoinCase>> { };

KEST_TABLE_TEST(PlayPointsTest, PointsStopAtTheirCaps)
{
    const CoinCase& c = table_row();
    // Writes the starting values first, since the call under test adds to whatever the records
    // already hold.
    PlayRecords_Write(kPlayPointsTotal, c.total);
    PlayRecords_Write(kPlayPointsA, c.a);
    PlayRecords_Write(kPlayPointsB, c.b);
    PlayRecords_AddCoins(c.points);
    EXPECT_EQ(PlayRecords_Read(kPlayPointsTotal), c.want_total);
    EXPECT_EQ(PlayRecords_Read(kPlayPointsA), c.want_a);
    EXPECT_EQ(PlayRecords_Read(kPlayPointsB), c.want_b);
}

KEST_TABLE(Caps, PlayPointsTest, kest_test::table_rows(kCoinCases), CaseName());

} // namespace
} // namespace funds_test
