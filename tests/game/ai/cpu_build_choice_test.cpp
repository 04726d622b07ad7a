// Production decisions: the unit-type weighting, the unit-type choice with its funds saving, and the per-class build
// tries.
#include "build_fixture.h"
#include "game/ai/cpu_build_choice.h"
#include "game/ai/cpu_build_tries.h"
#include "game/ai/cpu_build_weights.h"
#include "game/rules/combat.h"
#include "game/shell/base/hw_math.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_build_choice_test {
namespace {

using rules_test::CaseName;

class WeightsTest : public build_test::Fixture { };

// No enemy unit anywhere: only a type that damages infantry scores, at its price per tenth (700), less a quarter per
// own unit of the type: 700 - 175 = 525, 525 - 131 = 394.
TEST_F(WeightsTest, NoEnemiesWeighsByPrice)
{
    kit::TurnData data;
    data.combat().cost(kit::kTank, 700).chart(kit::kTank, 0, kit::kFoot, 50);
    kit::BattleBuilder b = two_armies({ "B.....", "......" });
    b.owner(0, 0, 1).unit(1, kit::kTank, 1, 0).unit(1, kit::kTank, 2, 0);
    build_army(data, b);
    cpu_profile_state.gAiProfile->units[kit::kTank - 1].buildWeight = 100;
    cpu_profile_state.gAiProfile->units[kit::kScout - 1].buildWeight = 100; // no damage against infantry
    AiBuild_SumUnitHp();
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[kit::kTank], 394u);
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[kit::kScout], 0u);
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[kit::kFoot], 0u) << "build weight 0";
}

// One enemy infantry (100 HP) against two own tanks. Tank damage 10: the tanks answer (10 x 200 x 6 moves) >> 3 /
// 100 = 15, so 85 remain; the rating is (10 / 2 x 6) >> 3 = 3, score 255, less an eighth twice: 224, 196.
// Damage 100: the answer 150 leaves -50; every group at most 0, so the score is (-50 + 50 + 1) x 37 = 37, less a
// quarter twice: 28, 21.
TEST_F(WeightsTest, OwnUnitsTakeAnEighthOrAQuarter)
{
    struct Case {
        uint8_t damage;
        uint32_t want;
    };
    for (const Case& c : { Case { 10, 196 }, Case { 100, 21 } }) {
        kit::TurnData data;
        data.combat().chart(kit::kTank, 0, kit::kFoot, c.damage);
        kit::BattleBuilder b = two_armies({ "B.....", "......" });
        b.owner(0, 0, 1).unit(1, kit::kTank, 1, 0).unit(1, kit::kTank, 2, 0).unit(2, kit::kFoot, 5, 1);
        build_army(data, b);
        cpu_profile_state.gAiProfile->units[kit::kTank - 1].buildWeight = 100;
        AiBuild_SumUnitHp();
        EXPECT_EQ(cpu_build_weights_state.gAiOwnHpByType[kit::kTank], 200);
        EXPECT_EQ(cpu_build_weights_state.gAiEnemyHpByType[kit::kFoot], 100);
        EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[kit::kTank], c.want) << "damage " << int(c.damage);
    }
}

// An enemy submarine (type 24, 100 HP) is weighed in group 8, for which the kit's cpu.bin names type 24. The own
// answer takes the tanks' damage against a dived submarine (chart column 27: 30): (30 x 200 x 6) >> 3 / 100 = 45,
// so 55 remain. The rating takes half the damage against a surfaced one (40 / 2) plus the dived damage (30): 50,
// halved for a ground attacker against a sea target: 25, by reach (25 x 6) >> 3 = 18. Score 55 x 18 = 990, less an
// eighth twice: 867, 759.
TEST_F(WeightsTest, TheSubmarinesGroupTakesTheDivedColumn)
{
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kTypeSub, 40).chart(kit::kTank, 0, kChartColumnHidden24, 30);
    kit::BattleBuilder b = two_armies({ "B.....", "......" });
    b.owner(0, 0, 1).unit(1, kit::kTank, 1, 0).unit(1, kit::kTank, 2, 0).unit(2, kTypeSub, 5, 1);
    build_army(data, b);
    cpu_profile_state.gAiProfile->units[kit::kTank - 1].buildWeight = 100;
    ASSERT_EQ(cpu_data_state.gAiTargetGroupType[8], kTypeSub);
    EXPECT_EQ(AiBuild_RateAttackerVsTarget(kit::kTank, kTypeSub), 18);
    AiBuild_SumUnitHp();
    EXPECT_EQ(cpu_build_weights_state.gAiEnemyHpByType[kTypeSub], 100);
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[kit::kTank], 759u);
}

// Type 14 against infantry is rated as type 5: (40 / 2 x 6) >> 3 = 15 at type 5's weight 100 (type 14's own
// damage 90 and weight 20 would give 6).
TEST_F(WeightsTest, Type14AgainstFootRatesAsType5)
{
    kit::TurnData data;
    data.combat().chart(5, 0, kit::kFoot, 40).chart(14, 0, kit::kFoot, 90);
    kit::BattleBuilder b = two_armies({ "B.....", "......" });
    b.owner(0, 0, 1).unit(2, kit::kFoot, 5, 1);
    build_army(data, b);
    cpu_profile_state.gAiProfile->units[5 - 1].buildWeight = 100;
    cpu_profile_state.gAiProfile->units[14 - 1].buildWeight = 20;
    EXPECT_EQ(AiBuild_RateAttackerVsTarget(14, kit::kFoot), 15);
    EXPECT_EQ(AiBuild_RateAttackerVsTarget(14, kit::kTank), 0);
}

class ChoiceTest : public build_test::Fixture {
protected:
    void only_score(uint32_t type, uint32_t score)
    {
        std::fill(
            std::begin(cpu_build_weights_state.gAiBuildScores), std::end(cpu_build_weights_state.gAiBuildScores), 0u);
        cpu_build_weights_state.gAiBuildScores[type] = score;
    }
};

// Funds 5000, income 6000, reserve 1000 and a unit priced 8000: with infantry at 900 saving starts (8000 + 1800 <
// 10000) and the target is 1000 + 8000 - 6000 = 3000; with infantry at 1000 it does not (10000 is not below 10000).
TEST_F(ChoiceTest, FundsSaving)
{
    struct Case {
        uint16_t foot_cost;
        uint32_t want_target;
    };
    for (const Case& c : { Case { 90, 3000 }, Case { 100, 0 } }) {
        kit::TurnData data;
        data.combat().cost(kit::kFoot, c.foot_cost).cost(kit::kTank, 800);
        kit::BattleBuilder b = two_armies({ "B.....", "......" });
        b.owner(0, 0, 1).unit(2, kit::kTank, 5, 0);
        build_army(data, b);
        player(1).funds = 5000;
        player(1).income = 6000;
        ASSERT_EQ(gAiEndActions.repairReserve, 1000u);
        EXPECT_EQ(AiBuild_ShouldSaveFunds(8000), c.want_target != 0 ? 1 : 0);
        only_score(kit::kTank, 100);
        EXPECT_EQ(AiTurn_PickUnitToBuild(1), -1) << "the tank is not affordable";
        EXPECT_EQ(gAiEndActions.savingsTarget, c.want_target);
    }
}

// While saving for 6000 with 5000 in hand, infantry (900) is bought only while the army has none (one of the two
// overrides); an army that owns infantry buys none.
TEST_F(ChoiceTest, SavingKeepsOwnedTypesBack)
{
    for (bool owned : { false, true }) {
        kit::TurnData data;
        data.combat().cost(kit::kFoot, 90);
        kit::BattleBuilder b = two_armies({ "B.....", "......" });
        b.owner(0, 0, 1).unit(2, kit::kTank, 5, 0);
        if (owned)
            b.unit(1, kit::kFoot, 2, 1);
        build_army(data, b);
        player(1).funds = 5000;
        gAiEndActions.savingsTarget = 6000;
        only_score(kit::kFoot, 100);
        EXPECT_EQ(AiTurn_PickUnitToBuild(1), owned ? -1 : 0);
        EXPECT_EQ(gAiEndActions.savingOverrides, 1);
    }
}

// The site action at a port is left out on maps with air units or airports; a ground type rated too dangerous (an
// artillery 2 cells away deals 100) is still bought when half the income covers it.
TEST_F(ChoiceTest, SiteAction)
{
    struct Case {
        const char* name;
        int32_t income;
        int want;
    };
    for (const Case& c : { Case { "RichIncome", 20000, 0 }, Case { "PoorIncome", 10000, -1 } }) {
        kit::TurnData data;
        data.combat().cost(kit::kTank, 800).chart(kit::kArtillery, 0, kit::kTank, 100);
        kit::BattleBuilder b = two_armies({ "B.....", "......" });
        b.owner(0, 0, 1).unit(2, kit::kArtillery, 2, 0);
        build_army(data, b);
        player(1).funds = 9000;
        player(1).income = c.income;
        only_score(kit::kTank, 100);
        EXPECT_EQ(AiSite_ChooseUnitToBuild(0), c.want) << c.name;
    }
    kit::BattleBuilder b = two_armies({ "P~~~~~", "......" });
    b.owner(0, 0, 1).unit(2, kit::kTank, 5, 1);
    build_army(kit::TurnData(), b);
    player(1).funds = 90000;
    only_score(kit::kCruiser, 100);
    cpu_turn_state.gAiTurnState[kAiDomainLow] = 1u << 1;
    EXPECT_EQ(AiSite_ChooseUnitToBuild(0), -1);
}

// On an own landmass with six foot units (rating 7) infantry is never chosen and a direct ground type is never
// chosen either; an indirect ground type competes at half its score against an air type at full score.
TEST_F(ChoiceTest, PlainLandmassChoice)
{
    kit::BattleBuilder b = two_armies({ "B......", "~~~~~~~", "~~~~~.." });
    b.owner(0, 0, 1);
    for (uint32_t x = 1; x <= 6; ++x)
        b.unit(1, kit::kFoot, x, 0);
    b.unit(2, kit::kTank, 6, 2);
    build_army(kit::TurnData(), b);
    player(1).funds = 90000;
    const uint8_t saved_supply[2]
        = { cpu_data_state.gUnitSupplyKind[kit::kArtillery], cpu_data_state.gUnitSupplyKind[15] };
    cpu_data_state.gUnitSupplyKind[kit::kArtillery] = 1;
    cpu_data_state.gUnitSupplyKind[15] = 2;
    ASSERT_EQ(AiSite_RateBaseLandmass(), 7);
    std::fill(std::begin(cpu_build_weights_state.gAiBuildScores), std::end(cpu_build_weights_state.gAiBuildScores), 0u);
    cpu_build_weights_state.gAiBuildScores[kit::kFoot] = 900;
    cpu_build_weights_state.gAiBuildScores[kit::kTank] = 800;
    cpu_build_weights_state.gAiBuildScores[kit::kArtillery] = 300; // counts 150
    cpu_build_weights_state.gAiBuildScores[15] = 160; // air at full score, made at airports: none here
    EXPECT_EQ(AiTurn_PickUnitToBuild(0), 0);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument1, kit::kArtillery) << "the air type (160 over 150) has no airport";
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[15], 0u);
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[kit::kTank], 800u) << "never selected";
    cpu_data_state.gUnitSupplyKind[kit::kArtillery] = saved_supply[0];
    cpu_data_state.gUnitSupplyKind[15] = saved_supply[1];
}

class TriesTest : public build_test::Fixture { };

// The foot try: on day 3 with 30 % a day always infantry; on day 10 with 10 % a day the mech chance is 80 (capped),
// and mechs are bought only when the funds cover two of them.
TEST_F(TriesTest, FootUnitMechChance)
{
    struct Case {
        const char* name;
        uint16_t day;
        uint8_t percent;
        uint32_t funds;
        bool mechs;
    };
    for (const Case& c : { Case { "Day3", 3, 30, 9000, false }, Case { "Day10Poor", 10, 10, 5000, false },
             Case { "Day10Rich", 10, 10, 9000, true } }) {
        kit::TurnData data;
        data.combat().cost(kit::kFoot, 100).cost(kit::kHeavyFoot, 300);
        kit::BattleBuilder b = two_armies({ "B....C", "......" });
        b.owner(0, 0, 1).unit(2, kit::kTank, 5, 1);
        build_army(data, b);
        state().day = c.day;
        cpu_profile_state.gAiProfile->mechPercentPerDay = c.percent;
        player(1).funds = c.funds;
        int counts[3] = { 0, 0, 0 };
        for (uint32_t n = 0; n < 40; ++n) {
            Rng_SetState(n * 2654435761u);
            cpu_build_sites_state.data_0229e5bc[0].mark = kSiteFree;
            cpu_build_sites_state.gAiSiteGroups[0].flags = 0;
            ASSERT_EQ(AiTurn_TryBuildFootUnit(), 1) << c.name;
            ++counts[cpu_turn_state.gUnitAction.argument1];
        }
        EXPECT_EQ(counts[kit::kHeavyFoot] > 0, c.mechs) << c.name;
        EXPECT_GT(counts[kit::kFoot], 0) << c.name;
    }
}

struct BoatCase {
    const char* name;
    uint32_t landers;
    bool enemy_tank;
    int want;
};

class BlackBoatTest : public build_test::Fixture, public kest_test::TableRow<BoatCase> { };

// A port whose area holds three waiting foot units, no capturable tile and no vehicles: with two empty landers the
// supply is 3 x (2 + 0 + 1) = 9 against a demand of 3, so no black boat; with none it is 3 and one is queued. An
// enemy tank on the port's land passes the port over.
KEST_TABLE_TEST(BlackBoatTest, NearSite)
{
    const BoatCase& c = table_row();
    // The port at x 4, the foot units at x 1..3; the tank stands at x 0 (on the port's land) or out at sea's edge.
    kit::BattleBuilder b = two_armies({ "....P~~~", "~~~~~~~." });
    b.owner(4, 0, 1).unit(1, kit::kFoot, 1, 0).unit(1, kit::kFoot, 2, 0).unit(1, kit::kFoot, 3, 0);
    for (uint32_t n = 0; n < c.landers; ++n)
        b.unit(1, 23, 5 + n, 0);
    b.unit(2, kit::kTank, c.enemy_tank ? 0 : 7, c.enemy_tank ? 0 : 1);
    build_army(kit::TurnData(), b);
    for (uint32_t n = 0; n < 3; ++n)
        nth(b, n).computer_target = 0x8FFF;
    EXPECT_EQ(AiTurn_TryBuildBlackBoatNearSite(), c.want);
    EXPECT_EQ(gAiEndActions.buyStep, c.want);
    EXPECT_EQ(site(0).mark, c.want == 1 ? 253 : 127);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument1, c.want == 1 ? 18 : 0);
}

KEST_TABLE(Tries, BlackBoatTest,
    kest_test::table_values(BoatCase { "TwoLanders", 2, false, 0 }, BoatCase { "NoTransport", 0, false, 1 },
        BoatCase { "EnemyTank", 0, true, 0 }),
    CaseName());

// The T copter try for foot units never buys on a map with a production port; with only an airport and three own
// foot units on its land (the enemy tank is across the water) it does.
TEST_F(TriesTest, TCopterForFootUnits)
{
    for (bool port : { false, true }) {
        kit::BattleBuilder b = two_armies(
            port ? std::vector<std::string> { "A...P~", "~~~~~." } : std::vector<std::string> { "A...~~", "~~~~~." });
        b.owner(0, 0, 1).unit(1, kit::kFoot, 1, 0).unit(1, kit::kFoot, 2, 0).unit(1, kit::kFoot, 3, 0);
        if (port)
            b.owner(4, 0, 1);
        b.unit(2, kit::kTank, 5, 1);
        build_army(kit::TurnData(), b);
        EXPECT_EQ(AiTurn_TryBuildTCopterForFoot(), port ? 0 : 1) << (port ? "port" : "airport only");
    }
}

} // namespace
} // namespace cpu_build_choice_test

namespace cpu_build_choice_test {
namespace {

class ProductionTest : public build_test::Fixture {
protected:
    // Runs the production state frame by frame until it ends (at most `limit` frames); the frames run.
    uint32_t run_production(uint32_t limit)
    {
        AiTurn_SetState(kAiStateProduction);
        uint32_t frames = 0;
        while (AiTurn_GetState() == kAiStateProduction && frames < limit) {
            AiTurn_UpdateResumable();
            ++frames;
        }
        return frames;
    }
    uint32_t own_units()
    {
        uint32_t count = 0;
        for (uint32_t slot = 1; slot <= 50; ++slot)
            count += unit(slot).type != 0 ? 1 : 0;
        return count;
    }
};

// 48 units and three free bases: with foot minima of 100 + 100 the foot try buys twice (one purchase per pass,
// each over three frames: queue, scroll, buy), then the army counts 50 and production ends. With minima of 10 + 10
// the 48 foot units already meet them (the group has fit foot units) and nothing else is weighed: nothing is bought.
TEST_F(ProductionTest, FortyEightUnitsBuyTwice)
{
    struct Case {
        uint8_t minimum;
        uint32_t units;
        uint32_t funds;
    };
    for (const Case& c : { Case { 100, 50, 98000 }, Case { 10, 48, 100000 } }) {
        kit::TurnData data;
        data.combat().cost(kit::kFoot, 100);
        kit::BattleBuilder b = two_armies({ "B.B.B.....", "..........", "..........", "..........", "..........",
            "..........", "~~~~~~~~~~", "~~~~~~~~.C" });
        b.owner(0, 0, 1).owner(2, 0, 1).owner(4, 0, 1);
        for (uint32_t n = 0; n < 48; ++n)
            b.unit(1, kit::kFoot, n % 10, 1 + n / 10);
        b.unit(2, kit::kTank, 8, 7);
        build_army(data, b);
        state().day = 5;
        player(1).funds = 100000;
        cpu_profile_state.gAiProfile->mechPercentPerDay = 0;
        cpu_profile_state.gAiProfile->minNearFoot = c.minimum;
        cpu_profile_state.gAiProfile->minFarFoot = c.minimum;
        gAiEndActions.step = 0;
        gAiEndActions.buyStep = 0;
        EXPECT_LT(run_production(60), 60u);
        EXPECT_EQ(AiTurn_GetState(), kAiStatePowerStep);
        EXPECT_EQ(own_units(), c.units) << "minimum " << int(c.minimum);
        EXPECT_EQ(player(1).funds, c.funds) << "infantry at 1000";
        uint32_t bought = 0;
        for (uint32_t x : { 0u, 2u, 4u })
            bought += state().map_grid_ptr->all_units[x] != 0 ? 1 : 0;
        EXPECT_EQ(bought, c.units - 48);
    }
}

} // namespace
} // namespace cpu_build_choice_test

namespace cpu_build_choice_test {
namespace {

class LanderTest : public build_test::Fixture { };

// A port whose land holds four waiting tanks and no lander: demand 4 meets the supply of 4 x 0 + 4, so a lander is
// queued; three waiting tanks are too few; an enemy tank on the port's land passes the port over.
TEST_F(LanderTest, NearSite)
{
    struct Case {
        const char* name;
        uint32_t tanks;
        bool enemy_on_land;
        int want;
    };
    for (const Case& c :
        { Case { "FourTanks", 4, false, 1 }, Case { "ThreeTanks", 3, false, 0 }, Case { "EnemyTank", 4, true, 0 } }) {
        // The water part of the area spreads one ring per lander move (6): the enemy at x 15 lies beyond it.
        kit::BattleBuilder b = two_armies({ "......P~~~~~~~~~", "~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~.." });
        b.owner(6, 0, 1);
        for (uint32_t n = 0; n < c.tanks; ++n)
            b.unit(1, kit::kTank, 1 + n, 0);
        b.unit(2, kit::kTank, c.enemy_on_land ? 0 : 15, c.enemy_on_land ? 0 : 2);
        build_army(kit::TurnData(), b);
        for (uint32_t n = 0; n < c.tanks; ++n)
            nth(b, n).computer_target = 0x8FFF;
        cpu_turn_state.gUnitAction = UnitAction {};
        EXPECT_EQ(AiTurn_TryBuildLanderNearSite(), c.want) << c.name;
        EXPECT_EQ(cpu_turn_state.gUnitAction.argument1, c.want == 1 ? 23 : 0) << c.name;
        EXPECT_EQ(site(0).mark, c.want == 1 ? 253 : 127) << c.name;
    }
}

} // namespace
} // namespace cpu_build_choice_test
