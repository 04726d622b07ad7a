// End-of-turn production: the start of production (sites, repair reserve), the build order roll, the purchase with
// the new unit's marks, and the danger rating of a production site.
#include "ai_fixture.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_build_danger.h"
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_data.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_build_test {
namespace {

using rules_test::CaseName;

class BuildTest : public ai_test::Fixture<> {
protected:
    void SetUp() override
    {
        ai_test::Fixture<>::SetUp();
        saved_base_class_ = cpu_data_state.gTerrainFactoryKind[kit::kBase];
        cpu_data_state.gTerrainFactoryKind[kit::kBase] = 1;
    }
    void TearDown() override
    {
        cpu_data_state.gTerrainFactoryKind[kit::kBase] = saved_base_class_;
        ai_test::Fixture<>::TearDown();
    }
    void build_army(kit::TurnData data, kit::BattleBuilder& b)
    {
        build_ai(std::move(data), b);
        cpu_profile_state.gAiProfile->siteRadius = 3;
        cpu_profile_state.gAiProfile->buildFlags = 0;
        state().acting_slot = 1;
    }
    uint8_t* weights(uint32_t type) { return cpu_profile_state.gAiProfile->units[type - 1].orderWeights; }
    void set_weights(uint32_t type, std::initializer_list<uint8_t> list)
    {
        uint32_t n = 0;
        for (uint8_t w : list)
            weights(type)[n++] = w;
    }

private:
    uint8_t saved_base_class_ = 0;
};

kit::BattleBuilder two_armies(std::vector<std::string> rows)
{
    kit::BattleBuilder b(std::move(rows));
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    return b;
}

// The repair reserve: 1000 at least; a foot unit of 50 HP on an own city misses 5 tenths, the CO repairs 2 a day at
// 600 a tenth, so 1200, kept back as 1800. A damaged unit off a property and a full one add nothing.
TEST_F(BuildTest, RepairReserve)
{
    struct Case {
        uint8_t hp;
        uint32_t want;
    };
    for (const Case& c : { Case { 100, 1000 }, Case { 50, 1800 }, Case { 95, 1000 } }) {
        kit::TurnData data;
        data.combat().cost(kit::kFoot, 600);
        kit::BattleBuilder b = two_armies({ "BC..", "...." });
        b.owner(0, 0, 1).owner(1, 0, 1).unit(1, kit::kFoot, 1, 0).hp(c.hp).unit(1, kit::kFoot, 2, 0).hp(10);
        b.unit(2, kit::kTank, 3, 1);
        build_army(data, b);
        gAiEndActions.savingsTarget = 77;
        gAiEndActions.savingOverrides = 0;
        AiEndActions_Start();
        EXPECT_EQ(gAiEndActions.repairReserve, c.want) << "HP " << int(c.hp);
        EXPECT_EQ(gAiEndActions.unitCount, 2);
        EXPECT_EQ(gAiEndActions.siteCount, 1);
        EXPECT_EQ(gAiEndActions.groupCount, 1);
        EXPECT_EQ(gAiEndActions.savingsTarget, 0u);
        EXPECT_EQ(gAiEndActions.savingOverrides, 2);
    }
}

struct OrderCase {
    const char* name;
    uint8_t type;
    uint8_t w[7];
    bool enemy_near_hq;
    int want;
};

class OrderRollTest : public BuildTest, public kest_test::TableRow<OrderCase> { };

// The build order of a queued unit. With an own base within 4 of the HQ and no enemy within 6 of it, order 6 is left
// out; a negative first weight and every sea unit give order 0; with every included weight 0 the order is 0.
KEST_TABLE_TEST(OrderRollTest, RollsTheOrder)
{
    const OrderCase& c = table_row();
    kit::BattleBuilder b = two_armies({ "H.B.....", "........" });
    b.owner(0, 0, 1).owner(2, 0, 1).unit(2, kit::kTank, c.enemy_near_hq ? 5 : 7, 1);
    build_army(kit::TurnData(), b);
    uint8_t* w = weights(c.type);
    for (uint32_t n = 0; n < 7; ++n)
        w[n] = c.w[n];
    AiEndActions_Start();
    ASSERT_EQ(Ai_HasOwnBaseNearHq(), 1);
    cpu_turn_state.gUnitAction.argument1 = c.type;
    AiTurn_QueueBuildAtSite(0);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument2, c.want);
    EXPECT_EQ(cpu_build_sites_state.data_0229e5bc[0].mark, 253);
    EXPECT_EQ(gAiEndActions.buyStep, 1);
    EXPECT_EQ(gAiEndActions.buySite, 0);
    EXPECT_EQ(gAiEndActions.unitCount, 1) << "no unit at start, one queued";
}

KEST_TABLE(Orders, OrderRollTest,
    kest_test::table_values(OrderCase { "GuardLeftOut", 4, { 0, 5, 0, 0, 0, 0, 10 }, false, 1 },
        OrderCase { "GuardWithEnemyNear", 4, { 0, 0, 0, 0, 0, 0, 10 }, true, 6 },
        OrderCase { "OnlyGuardWeightLeftOut", 4, { 0, 0, 0, 0, 0, 0, 10 }, false, 0 },
        OrderCase { "NegativeFirstWeight", 4, { 0x80, 0, 0, 9, 0, 0, 0 }, true, 0 },
        OrderCase { "SeaUnit", kit::kCruiser, { 0, 0, 0, 9, 0, 0, 0 }, true, 0 }),
    CaseName());

// The roll reads only the low eight bits of the running remainder: with weights 200 and 200 a draw of 300 falls to
// order 0 again (300 & 255 = 44 < 200).
TEST_F(BuildTest, OrderRollReadsTheLowByte)
{
    kit::BattleBuilder b = two_armies({ "B...", "...." });
    b.owner(0, 0, 1).unit(2, kit::kTank, 3, 1);
    build_army(kit::TurnData(), b);
    set_weights(4, { 200, 200, 0, 0, 0, 0, 0 });
    int orders[2] = { 0, 0 };
    for (uint32_t seed = 0; seed < 64; ++seed) {
        Rng_SetState(seed * 7919u);
        ++orders[AiBuild_RollOrder(4, 0)];
    }
    // Draws 0..199 and 256..399 give order 0, 200..255 order 1: at most 56 in 400 are order 1.
    EXPECT_GT(orders[0], 3 * orders[1]);
    EXPECT_GT(orders[1], 0);
}

// The purchase: scroll first, buy on the next frame; the new unit gets no target, the rolled order, and the
// far-search flag while fewer than minFarFoot foot units carry it.
TEST_F(BuildTest, PurchaseSetsUpTheNewUnit)
{
    kit::BattleBuilder b = two_armies({ "B....", "....." });
    b.owner(0, 0, 1).unit(1, kit::kFoot, 2, 0).unit(1, kit::kFoot, 3, 0).unit(2, kit::kTank, 4, 1);
    build_army(kit::TurnData(), b);
    nth(b, 0).computer_order = 0x10;
    nth(b, 1).computer_order = 0x10;
    cpu_profile_state.gAiProfile->minFarFoot = 3;
    cpu_profile_state.gAiProfile->minNearFoot = 2;
    player(1).funds = 5000;
    AiEndActions_Start();
    cpu_turn_state.gUnitAction.argument1 = kit::kFoot;
    set_weights(1, { 0, 0, 7, 0, 0, 0, 0 });
    AiTurn_QueueBuildAtSite(0);
    EXPECT_EQ(AiBuild_BuyAtSite(), 1);
    EXPECT_EQ(gAiEndActions.buyStep, 2);
    EXPECT_EQ(state().map_grid_ptr->all_units[0], 0) << "nothing bought while the camera scrolls";
    EXPECT_EQ(AiBuild_BuyAtSite(), 1);
    EXPECT_EQ(gAiEndActions.buyStep, 0);
    uint32_t slot = state().map_grid_ptr->all_units[0];
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(unit(slot).type, kit::kFoot);
    EXPECT_EQ(unit(slot).computer_target, 0x0FFF);
    EXPECT_EQ(unit(slot).computer_order & 0x1F, 0x12) << "order 2 and the far-search flag";
    EXPECT_EQ(state().destination_x, 0);
    EXPECT_EQ(AiBuild_BuyAtSite(), 0);
}

// Two far-search foot units meet minFarFoot 2; with one near foot unit below minNearFoot 2 the new one stays near.
TEST_F(BuildTest, PurchaseKeepsNearFootUnits)
{
    kit::BattleBuilder b = two_armies({ "B....", "....." });
    b.owner(0, 0, 1).unit(1, kit::kFoot, 2, 0).unit(1, kit::kFoot, 3, 0).unit(1, kit::kHeavyFoot, 1, 1);
    b.unit(2, kit::kTank, 4, 1);
    build_army(kit::TurnData(), b);
    nth(b, 0).computer_order = 0x10;
    nth(b, 1).computer_order = 0x10;
    cpu_profile_state.gAiProfile->minFarFoot = 2;
    cpu_profile_state.gAiProfile->minNearFoot = 2;
    player(1).funds = 5000;
    AiEndActions_Start();
    cpu_turn_state.gUnitAction.argument1 = kit::kHeavyFoot;
    AiTurn_QueueBuildAtSite(0);
    AiBuild_BuyAtSite();
    AiBuild_BuyAtSite();
    uint32_t slot = state().map_grid_ptr->all_units[0];
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(unit(slot).computer_order & 0x10, 0);
}

// --- Site danger -------------------------------------------------------------------------------------------------

class DangerTest : public BuildTest { };

// A ground type with only direct-fire enemies around: 0. An enemy artillery (range 2..3) counts its damage at
// distance 2 (70 x 50 HP / 100 = 35) but not at distance 1, below its minimum range.
TEST_F(DangerTest, ShootersCountInsideTheirFiringBand)
{
    struct Case {
        uint32_t artillery_x;
        int want;
    };
    for (const Case& c : { Case { 5, 0 }, Case { 1, 0 }, Case { 2, 35 } }) {
        kit::TurnData data;
        data.combat().chart(kit::kTank, 0, kit::kTank, 55).chart(kit::kArtillery, 0, kit::kTank, 70);
        kit::BattleBuilder b = two_armies({ "B.......", "........" });
        b.owner(0, 0, 1).unit(2, kit::kTank, 0, 1).unit(2, kit::kArtillery, c.artillery_x, 0).hp(50);
        build_army(data, b);
        EXPECT_EQ(AiBuild_RateSiteDanger(0, 0, kit::kTank), c.want) << "artillery at x " << c.artillery_x;
    }
}

// An air type against two enemy aircraft of the counter-air kinds that can reach the site: only the larger damage
// counts (40, not 40 + 30). Own type-16 units worth 100 HP in reach make them shooters, and with range 1 they add
// nothing.
TEST_F(DangerTest, CounterAirTakesTheLargerDamage)
{
    for (bool cover : { false, true }) {
        kit::TurnData data;
        data.combat().chart(16, 0, 16, 40).chart(kit::kStealth, 0, 16, 30);
        kit::BattleBuilder b = two_armies({ "A.........", ".........." });
        b.owner(0, 0, 1).unit(2, 16, 5, 0).unit(2, kit::kStealth, 4, 1);
        if (cover)
            b.unit(1, 16, 1, 1).hp(60).unit(1, 16, 2, 1).hp(40);
        build_army(data, b);
        EXPECT_EQ(AiBuild_RateSiteDanger(0, 0, 16), cover ? 0 : 40) << (cover ? "covered" : "uncovered");
        EXPECT_EQ(state().viewing_player, 1);
    }
}

// A mover counts when the site lies in its flood or the ring next to it: a copter of 6 moves counts 7 cells away
// (50) and not 8 cells away.
TEST_F(DangerTest, MoversMustReachTheSite)
{
    struct Case {
        uint32_t copter_x;
        int want;
    };
    for (const Case& c : { Case { 7, 50 }, Case { 8, 0 } }) {
        kit::TurnData data;
        data.combat().chart(14, 0, 16, 50);
        kit::BattleBuilder b = two_armies({ "A.........", ".........." });
        b.owner(0, 0, 1).unit(2, 14, c.copter_x, 0);
        build_army(data, b);
        EXPECT_EQ(AiBuild_RateSiteDanger(0, 0, 16), c.want) << "copter at x " << c.copter_x;
    }
}

} // namespace
} // namespace cpu_build_test
