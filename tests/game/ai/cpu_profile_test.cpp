// The computer player's turn profile: the rows chosen by the map, the game kind and the player's CO, the threat
// limits rolled within the template's ranges, and the re-roll at their ends.
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_profile.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/two_front_builder.h"

#include <gtest/gtest.h>

namespace cpu_profile_test {
namespace {

using rules_test::CaseName;

// cpu.bin's tables for these tests: set s names modifier row s and, for CO c, template (s + c) mod 34; modifier row
// m has m in its first profile byte; template t has t as its CO power margin. Template 6 (set 1, CO 5) carries the
// unit entries the limit tests read.
kit::CpuWriter profile_tables()
{
    kit::CpuWriter w;
    for (uint32_t s = 0; s < 42; ++s) {
        w.sets[s][0] = static_cast<uint8_t>(s % 41);
        for (uint32_t c = 0; c < 28; ++c)
            w.sets[s][1 + c] = static_cast<uint8_t>((s + c) % 34);
    }
    for (uint32_t m = 0; m < 41; ++m) {
        for (uint32_t i = 0; i < 12; ++i)
            w.mods[m][i] = static_cast<uint8_t>(i == 0 ? m : 100 + i);
        w.mods[m][12] = 60; // unit type 1: build weight, build chance
        w.mods[m][13] = 70;
    }
    for (uint32_t t = 0; t < 34; ++t) {
        w.routine[t] = t % 2 == 0 ? 0 : kit::kKitPowerCheckIds[t % 11];
        uint8_t* bytes = w.templates[t]; // template bytes 4..347
        bytes[0] = static_cast<uint8_t>(t); // CO power margin and chance, alone
        bytes[1] = 40;
        bytes[2] = 50; // the same with a tag partner
        bytes[3] = 60;
        bytes[4] = 70; // super power partner limit and chance
        bytes[5] = 80;
        // Unit type 1: threat limits 10 +- 30 and 250 +- 20, fuel 40 %, HP 50, order weights 1..7.
        const uint8_t unit[13] = { 10, 30, 250, 20, 40, 50, 1, 2, 3, 4, 5, 6, 7 };
        for (uint32_t i = 0; i < 13; ++i)
            bytes[6 + i] = unit[i];
    }
    return w;
}

class ProfileTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(port_cpu_take_payload(profile_tables().payload().data()), 1);
    }
    void TearDown() override
    {
        // The kit's own tables back in place (they differ from a default writer's), so later tests in the same
        // process see the data the battle was loaded with.
        port_native_cpu_reset();
        EXPECT_EQ(port_native_cpu_load(), 1);
        rules_test::Fixture<>::TearDown();
    }
    // Player 1 (controller given, CO 5) against player 2 on a map whose catalog row names the given set (the kit's
    // catalog names set (id + 1) mod 28 for map id: map 1 names set 2, map 27 set 0).
    void start(uint16_t map_id, uint8_t controller = kit::kComputer, uint32_t co = 5)
    {
        kit::BattleBuilder b({ "...." });
        b.player(1, controller, 0).player(2, kit::kHuman, 1).co(1, co).co(2, 9);
        build(b);
        state().map_header_ptr->map_id = map_id;
    }
    PlayerRecord& player(uint32_t p) { return state().players_ptr[p]; }
};

struct RowCase {
    const char* name;
    uint16_t map_id;
    uint8_t co_rule;
    uint8_t game_kind;
    uint8_t controller;
    uint32_t co;
    uint8_t modifier, template_index;
};

const RowCase kRowCases[] = {
    // Map 27 names set 0: set 1's modifier row and its template for CO 5 (1 + 5).
    { "SetZeroTakesSetOne", 27, 1, kGameKindFreeBattle, kit::kComputer, 5, 1, 6 },
    { "SetZeroTakesSetOneWithoutCoRule", 27, 0, kGameKindFreeBattle, kit::kComputer, 5, 1, 6 },
    // Map 1 names set 2: with the CO rule the CO's own template (2 + 5).
    { "MapSetWithCoRule", 1, 1, kGameKindFreeBattle, kit::kComputer, 5, 2, 7 },
    { "MapSetWithoutCoRuleTakesCoZero", 1, 0, kGameKindFreeBattle, kit::kComputer, 5, 2, 2 },
    { "CampaignComputerTakesCoZero", 1, 0, kGameKindCampaign, kit::kComputer, 5, 2, 2 },
    { "CampaignHumanCurrentTakesSetOne", 1, 0, kGameKindCampaign, kit::kHuman, 5, 2, 6 },
    // Fixed: a CO id beyond the 28 of a set takes CO 0's template.
    { "CoBeyondTheSet", 1, 1, kGameKindFreeBattle, kit::kComputer, 40, 2, 2 },
};

class ProfileRowTest : public ProfileTest, public kest_test::TableRow<RowCase> { };

KEST_TABLE_TEST(ProfileRowTest, ChoosesModifierRowAndTemplate)
{
    const RowCase& c = table_row();
    start(c.map_id, c.controller, c.co);
    state().rules.co_effects_on = c.co_rule;
    state().rules.game_kind = c.game_kind;
    AiProfile_BuildForPlayer(1);
    EXPECT_EQ(cpu_profile_state.gAiProfile->minNearFoot, c.modifier);
    EXPECT_EQ(cpu_profile_state.gAiProfile->coPowerMargin, c.template_index);
    EXPECT_EQ(cpu_profile_state.gAiProfile->powerCheckRoutine,
        c.template_index % 2 == 0 ? 0u : kit::kKitPowerCheckIds[c.template_index % 11]);
}

KEST_TABLE(Profile, ProfileRowTest, kest_test::table_rows(kRowCases), CaseName());

// A campaign on two fronts, front 1 current: the current player is the one of front 1's state (player 1, a computer
// player), looked up in the state that the second context holds for front 1 (front 0's, where player 2 is current).
// Player 1 is not human there: set 2's template for CO 0 (2), not set 1's for CO 5 (6).
TEST_F(ProfileTest, TwoFrontCampaignTakesTheCurrentStatesPlayer)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).co(1, 5).co(2, 9);
    kit::build_linked_fronts(b, b);
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
    set_current_front(1);
    ASSERT_EQ(&state(), &kit::linked_front(1));
    ASSERT_EQ(screen_contexts.data_027c0288[1]->battle[1], &kit::linked_front(0));
    kit::linked_front(1).current_player = 1;
    kit::linked_front(0).current_player = 2;
    state().map_header_ptr->map_id = 1; // set 2
    state().rules.co_effects_on = 0;
    state().rules.game_kind = kGameKindCampaign;
    AiProfile_BuildForPlayer(1);
    EXPECT_EQ(cpu_profile_state.gAiProfile->minNearFoot, 2);
    EXPECT_EQ(cpu_profile_state.gAiProfile->coPowerMargin, 2);
}

// The whole profile of one build: power bytes, the twelve modifier bytes and a unit entry; AI mode 1 rolls the
// limits at their upper end.
TEST_F(ProfileTest, BuildCopiesTheRowsAndRollsTheLimits)
{
    start(27);
    player(1).computer_mode = 1;
    AiProfile_BuildForPlayer(1);
    const AiPlayerProfile& p = *cpu_profile_state.gAiProfile;
    EXPECT_EQ(p.powerCheckRoutine, 0u);
    EXPECT_EQ(p.coPowerMargin, 6);
    EXPECT_EQ(p.coPowerChance, 40);
    EXPECT_EQ(p.superPartnerLimit, 70);
    EXPECT_EQ(p.superPowerChance, 80);
    EXPECT_EQ(p.minFarFoot, 101);
    EXPECT_EQ(p.searchMoveFar, 107);
    EXPECT_EQ(p.tcopterLastDay, 111);
    const AiUnitProfile& foot = p.units[0];
    EXPECT_EQ(foot.buildWeight, 60);
    EXPECT_EQ(foot.farSearchThreshold, 70);
    EXPECT_EQ(foot.directThreatLimit, 25) << "10 + 30 - 15";
    EXPECT_EQ(foot.indirectThreatLimit, 255) << "250 + 20 - 10 = 260";
    EXPECT_EQ(foot.fuelPercentLimit, 40);
    EXPECT_EQ(foot.hpLimit, 50);
    EXPECT_EQ(foot.orderWeights[0], 1);
    EXPECT_EQ(foot.orderWeights[6], 7);
}

struct FactorCase {
    const char* name;
    uint8_t ai_mode;
    uint8_t tag_state;
    uint32_t partner;
    uint8_t direct, indirect, margin, chance;
};

const FactorCase kFactorCases[] = {
    // Seed 777: the draw leaves the state 2418803, 2418803 mod 101 = 55; 10 + 30 x 55 / 100 - 15 = 11 and
    // 250 + 20 x 55 / 100 - 10 = 251.
    { "ModeZeroTakesTheDraw", 0, 0, 0, 11, 251, 6, 40 },
    { "ModeThreeRollsLow", 3, 0, 0, 1, 240, 6, 40 }, // 10 - 15 clamped to 1; 250 - 10
    { "PartnersTagTurnRollsHigh", 0, 2, 0, 25, 255, 6, 40 },
    { "TagPartnerTakesTheTagPowerPair", 0, 0, 11, 11, 251, 50, 60 },
};

class ProfileFactorTest : public ProfileTest, public kest_test::TableRow<FactorCase> { };

// One draw on every build; the factor it gives is replaced by the AI mode and the tag state.
KEST_TABLE_TEST(ProfileFactorTest, RollsEveryLimitWithOneFactor)
{
    const FactorCase& c = table_row();
    start(27);
    player(1).computer_mode = c.ai_mode;
    player(1).power_used = c.tag_state;
    player(1).co_slot[1] = c.partner;
    Rng_SetState(777);
    AiProfile_BuildForPlayer(1);
    EXPECT_EQ(hw_rng.gRngState, 2418803u) << "exactly one draw";
    EXPECT_EQ(cpu_profile_state.gAiProfile->units[0].directThreatLimit, c.direct);
    EXPECT_EQ(cpu_profile_state.gAiProfile->units[0].indirectThreatLimit, c.indirect);
    EXPECT_EQ(cpu_profile_state.gAiProfile->coPowerMargin, c.margin);
    EXPECT_EQ(cpu_profile_state.gAiProfile->coPowerChance, c.chance);
}

KEST_TABLE(Profile, ProfileFactorTest, kest_test::table_rows(kFactorCases), CaseName());

struct RandomiseCase {
    const char* name;
    uint8_t base, spread;
    uint32_t factor;
    uint8_t want;
};

class RandomiseTest : public kest_test::TableTest<RandomiseCase> { };

KEST_TABLE_TEST(RandomiseTest, ClampsToOneAndTwoFiftyFive)
{
    const RandomiseCase& c = table_row();
    EXPECT_EQ(AiProfile_Randomise(c.base, c.spread, c.factor), c.want);
}

KEST_TABLE(Profile, RandomiseTest,
    kest_test::table_values(RandomiseCase { "FactorZeroBelowOne", 10, 30, 0, 1 }, // 10 + 0 - 15
        RandomiseCase { "FactorHundred", 10, 30, 100, 25 }, RandomiseCase { "FactorHalf", 10, 30, 50, 10 },
        RandomiseCase { "AboveByte", 250, 20, 100, 255 }, // 260
        RandomiseCase { "OddSpreadTruncates", 10, 5, 50, 10 }), // 10 + 2 - 2
    CaseName());

// The re-roll after a power decision: no draw, the template of the player's CO in the map's set, upper ends unless
// the AI mode is 3.
TEST_F(ProfileTest, RerollTakesTheEndsWithoutADraw)
{
    start(1);
    state().rules.co_effects_on = 0; // the build takes CO 0's template; the re-roll still takes CO 5's
    Rng_SetState(777);
    AiProfile_BuildForPlayer(1);
    cpu_profile_state.gAiProfile->units[0].directThreatLimit = 99;
    uint32_t rng = hw_rng.gRngState;
    AiProfile_RerandomiseForPlayer(1);
    EXPECT_EQ(hw_rng.gRngState, rng);
    EXPECT_EQ(cpu_profile_state.gAiProfile->units[0].directThreatLimit, 25);
    EXPECT_EQ(cpu_profile_state.gAiProfile->coPowerMargin, 2) << "the rest of the profile stays";
    player(1).computer_mode = 3;
    AiProfile_RerandomiseForPlayer(1);
    EXPECT_EQ(cpu_profile_state.gAiProfile->units[0].directThreatLimit, 1);
    EXPECT_EQ(cpu_profile_state.gAiProfile->units[0].indirectThreatLimit, 240);
}

// Fixed: a map whose catalog row names a set past the 42 of cpu.bin is played with the default set 1, like set 0.
class ProfileCatalogTest : public ProfileTest {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(kit::BattleData::restore_catalog());
        ProfileTest::TearDown();
    }
};

TEST_F(ProfileCatalogTest, SetPastTheTableTakesSetOne)
{
    kit::RulesDataFiles files;
    files.catalog.set_u8(3, kit::map_row::kCpuProfileSet, 42);
    files.catalog.set_u8(4, kit::map_row::kCpuProfileSet, 255);
    files.catalog.set_u8(5, kit::map_row::kCpuProfileSet, 41);
    ASSERT_TRUE(kit::BattleData::write_catalog(files.catalog, files.events));
    ASSERT_EQ(port_native_maps_load(), 1) << fault();
    const uint16_t maps[3] = { 3, 4, 5 };
    const uint8_t modifiers[3] = { 1, 1, 0 }; // set 41 names modifier row 41 mod 41 = 0
    const uint8_t templates[3] = { 6, 6, 12 }; // set 1 for CO 5; set 41: (41 + 5) mod 34
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("map " + std::to_string(maps[i]));
        start(maps[i]);
        state().rules.co_effects_on = 1;
        EXPECT_EQ(AiProfile_MapSet(), i < 2 ? 1u : 41u);
        AiProfile_BuildForPlayer(1);
        EXPECT_EQ(cpu_profile_state.gAiProfile->minNearFoot, modifiers[i]);
        EXPECT_EQ(cpu_profile_state.gAiProfile->coPowerMargin, templates[i]);
    }
}

} // namespace
} // namespace cpu_profile_test
