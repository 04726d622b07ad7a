// The CO power decision of the power-check phases and the CO swap decision: which power fires (or none) for the
// meters, the partner, the unit random byte and the check routine; the routine that sends the unit phases round
// again; the rule bytes that turn the routines off; the tag ranks of the swap.
#include "game/ai/cpu_power.h"
#include "game/rules/powers.h"
#include "playback_fixture.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_power_test {
namespace {

using rules_test::CaseName;

// The check routines used below: always yes; no for the super power on a clear map in the first check phase; the
// last-phase routine.
constexpr uint32_t kAlwaysYes = 0x02099520;
constexpr uint32_t kNoSuperFirstPhase = 0x020992C8;
constexpr uint32_t kLastPhase = 0x02099338;

struct PowerCase {
    const char* name;
    uint32_t co;
    uint32_t partner; // 0 = none
    bool main_super_full; // else the main meter holds exactly the CO power
    bool partner_super_full;
    uint8_t random; // the unit random byte r
    uint32_t routine;
    uint8_t phase_index;
    uint8_t want_kind; // 0 = no power
};
const PowerCase kPowerCases[] = {
    // Both supers full and the check says no to the super: no power at all, not even the CO power.
    { "BothSupersCheckRefuses", 3, 5, true, true, 10, kNoSuperFirstPhase, 3, 0 },
    { "BothSupersTagPower", 3, 5, true, true, 10, kAlwaysYes, 3, 18 },
    // Without a partner the super needs no chance roll (r 99 above the chance 50).
    { "NoPartnerSuperWithoutRoll", 3, 0, true, false, 99, kAlwaysYes, 3, 17 },
    // With a partner the roll must not exceed the chance.
    { "PartnerRollTooHigh", 3, 5, true, false, 51, kAlwaysYes, 3, 0 },
    { "PartnerRollAtChance", 3, 5, true, false, 50, kAlwaysYes, 3, 17 },
    // A refused super falls through to the CO power only when the meter is within the margin: a full meter is not.
    { "SuperRefusedMeterTooFull", 3, 0, true, false, 10, kNoSuperFirstPhase, 3, 0 },
    // The CO power with the meter at its cost, r below the chance.
    { "CoPower", 3, 0, false, false, 10, kAlwaysYes, 3, 16 },
    { "CoPowerRollTooHigh", 3, 0, false, false, 40, kAlwaysYes, 3, 0 },
    // CO 17 fires its CO power before considering the super.
    { "Co17CoPowerFirst", 17, 0, true, false, 99, kAlwaysYes, 3, 16 },
    // No routine: no power.
    { "NoRoutine", 3, 0, true, false, 10, 0, 3, 0 },
};
class PowerTest : public ai_test::PlaybackFixture<kest_test::TableTest<PowerCase>> {
protected:
    void charge(uint32_t slot, uint32_t co, bool super_full)
    {
        player(1).co_slot[slot] = co;
        int32_t cost = super_full ? SuperPowerCost(1, slot) : CoPowerCost(1, slot);
        player(1).co_slot[slot] = co | static_cast<uint32_t>(cost) << 21;
    }
};
KEST_TABLE_TEST(PowerTest, ChoosesThePower)
{
    const PowerCase& c = table_row();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).co(1, c.co).co(2, 4);
    if (c.partner != 0)
        b.partner(1, c.partner);
    b.unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b.co_effects(true));
    state().rules.power_meters_on = 1;
    charge(0, c.co, c.main_super_full);
    if (c.partner != 0)
        charge(1, c.partner, c.partner_super_full);
    cpu_profile_state.gAiProfile->powerCheckRoutine = c.routine;
    cpu_profile_state.gAiProfile->superPartnerLimit = 100;
    cpu_profile_state.gAiProfile->superPowerChance = 50;
    cpu_profile_state.gAiProfile->coPowerMargin = 0;
    cpu_profile_state.gAiProfile->coPowerChance = 40;
    cpu_turn_state.gAiTurnState[kAiUnitRandom] = c.random;
    cpu_turn_state.gAiTurnState[kAiPhaseIndex] = c.phase_index;
    cpu_turn_state.gUnitAction = UnitAction {};
    try {
        AiPlayer_TryUsePower();
    } catch (const AiDecisionExit&) {
    }
    EXPECT_EQ(cpu_turn_state.gUnitAction.valid != 0 ? cpu_turn_state.gUnitAction.kind : 0, c.want_kind);
}
KEST_TABLE(Power, PowerTest, kest_test::table_rows(kPowerCases), CaseName());

class PowerRulesTest : public ai_test::PlaybackFixture<> {
protected:
    void build_player(uint32_t co, uint32_t partner, bool fog = false)
    {
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).co(1, co).co(2, 4);
        if (partner != 0)
            b.partner(1, partner);
        b.unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 5, 2);
        build_ai(kit::TurnData(), b.co_effects(true).fog(fog));
        state().rules.power_meters_on = 1;
    }
};

// The last power-check phase's routine sends the phases back to index 3 and fires; in other phases it says no.
TEST_F(PowerRulesTest, LastPhaseRoutineRunsTheUnitPhasesAgain)
{
    for (bool fog : { false, true }) {
        SCOPED_TRACE(fog ? "fog table" : "clear table");
        build_player(3, 0, fog);
        player(1).co_slot[0] = 3u | static_cast<uint32_t>(SuperPowerCost(1, 0)) << 21;
        cpu_profile_state.gAiProfile->powerCheckRoutine = kLastPhase;
        cpu_turn_state.gAiTurnState[kAiPhaseIndex] = 9;
        cpu_turn_state.gUnitAction = UnitAction {};
        try {
            AiPlayer_TryUsePower();
        } catch (const AiDecisionExit&) {
        }
        EXPECT_EQ(cpu_turn_state.gUnitAction.valid, 0u) << "not the last phase";
        cpu_turn_state.gAiTurnState[kAiPhaseIndex] = fog ? 32 : 27;
        try {
            AiPlayer_TryUsePower();
        } catch (const AiDecisionExit&) {
        }
        EXPECT_EQ(cpu_turn_state.gUnitAction.valid, 1u);
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 17);
        EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiPhaseIndex], 3);
    }
}

// The check routines are found only when both CO-power rule bytes are set and the main CO is 1..27.
TEST_F(PowerRulesTest, RoutinesNeedBothRuleBytesAndAKnownCo)
{
    build_player(3, 0);
    EXPECT_NE(PortRetailAi_PowerHook(kAlwaysYes), nullptr);
    EXPECT_EQ(PortRetailAi_PowerHook(0), nullptr);
    EXPECT_EQ(PortRetailAi_PowerHook(0x12345678), nullptr);
    state().rules.power_meters_on = 0;
    EXPECT_EQ(PortRetailAi_PowerHook(kAlwaysYes), nullptr);
    state().rules.power_meters_on = 1;
    state().rules.co_effects_on = 0;
    EXPECT_EQ(PortRetailAi_PowerHook(kAlwaysYes), nullptr);
    state().rules.co_effects_on = 1;
    player(1).co_slot[0] = 28;
    EXPECT_EQ(PortRetailAi_PowerHook(kAlwaysYes), nullptr);
    // With the rule bytes off, a full super meter fires nothing.
    state().rules.co_effects_on = 0;
    player(1).co_slot[0] = 3u | 2047u << 21;
    cpu_profile_state.gAiProfile->powerCheckRoutine = kAlwaysYes;
    cpu_turn_state.gUnitAction = UnitAction {};
    try {
        AiPlayer_TryUsePower();
    } catch (const AiDecisionExit&) {
    }
    EXPECT_EQ(cpu_turn_state.gUnitAction.valid, 0u);
}

// The enemies-on-properties check of the CO power: i of the enemy's units stand on properties (not silos).
TEST_F(PowerRulesTest, EnemiesOnPropertiesCounts)
{
    struct Case {
        uint32_t on_city;
        uint32_t on_plain;
        int want;
    };
    const Case cases[] = {
        { 0, 3, 0 }, // none on a property
        { 1, 4, 1 }, // 5 x 1 >= 5
        { 1, 5, 0 }, // 5 x 1 < 6, and 1 <= 4
        { 5, 30, 1 }, // more than 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on_city << " on cities, " << c.on_plain << " on plains");
        kit::BattleBuilder b({ "CCCCCC", "......", "......", "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 5);
        for (uint32_t n = 0; n < c.on_city; ++n)
            b.unit(2, kit::kTank, n, 0);
        for (uint32_t n = 0; n < c.on_plain; ++n)
            b.unit(2, kit::kTank, n % 6, 1 + n / 6);
        build_ai(kit::TurnData(), b);
        EXPECT_EQ(AiPowerCheck_EnemiesOnProperties(1), c.want);
    }
}

// The swap at the turn's end: the front CO nearer to its super power swaps; equal distances go by the tag ranks.
TEST_F(PowerRulesTest, FrontCloserToSuperUsesRanksOnATie)
{
    struct Case {
        uint32_t front;
        uint32_t back;
        uint32_t front_missing; // charge below the super's cost
        uint32_t back_missing;
        int want;
    };
    const Case cases[] = {
        { 6, 5, 10, 10, 0 }, // ranks 5 < 4 is false
        { 5, 6, 10, 10, 1 }, // ranks 4 < 5
        { 6, 5, 5, 10, 1 }, // nearer
        { 5, 6, 10, 5, 0 }, // farther
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CO " << c.front << " in front of CO " << c.back);
        build_player(c.front, c.back);
        player(1).co_slot[0] = c.front;
        player(1).co_slot[1] = c.back;
        uint32_t front_cost = static_cast<uint32_t>(SuperPowerCost(1, 0));
        uint32_t back_cost = static_cast<uint32_t>(SuperPowerCost(1, 1));
        player(1).co_slot[0] = c.front | (front_cost - c.front_missing) << 21;
        player(1).co_slot[1] = c.back | (back_cost - c.back_missing) << 21;
        EXPECT_EQ(AiCo_FrontCloserToSuper(), c.want);
    }
}

} // namespace
} // namespace cpu_power_test
