// Foot units: which property they capture, whom they join and which transport they board.
#include "build_fixture.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_move.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_foot_test {
namespace {

class FootTest : public build_test::Fixture {
protected:
    // Makes the n-th unit the acting one, with order 0 and no far-search flag.
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
        state().acting_unit = &unit(b.slot(n));
        unit(b.slot(n)).computer_order = 0;
    }
    // Runs a step; true when it decided (the decision is in gUnitAction).
    template <class Step> bool decides(Step step)
    {
        cpu_turn_state.gUnitAction = UnitAction {};
        try {
            step();
        } catch (const AiDecisionExit&) {
            return true;
        }
        return false;
    }
};

// Two cities 2 cells either side of the foot unit score the same with the same danger: the unit's random byte
// decides, 50..99 the later cell, 0..49 the earlier one.
TEST_F(FootTest, EqualCaptureCellsGoByTheRandomByte)
{
    struct Case {
        uint8_t random;
        uint8_t want_x;
    };
    for (const Case& c : { Case { 60, 4 }, Case { 49, 0 }, Case { 50, 4 } }) {
        kit::BattleBuilder b = two_armies({ "C...C..", "......." });
        b.unit(1, kit::kFoot, 2, 0).unit(2, kit::kTank, 6, 1);
        build_army(kit::TurnData(), b);
        act(b, 0);
        cpu_turn_state.gAiTurnState[kAiUnitRandom] = c.random;
        ASSERT_TRUE(decides(AiFoot_PickCaptureTarget));
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 3);
        EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, c.want_x) << "random " << int(c.random);
    }
}

// A unit whose capture would take more than 4 turns (10 HP: one point a turn) looks only at silos.
TEST_F(FootTest, SlowCapturersLookOnlyAtSilos)
{
    kit::BattleBuilder b = two_armies({ "C......", "......." });
    b.unit(1, kit::kFoot, 1, 0).hp(10).unit(2, kit::kTank, 6, 1);
    build_army(kit::TurnData(), b);
    act(b, 0);
    EXPECT_FALSE(decides(AiFoot_PickCaptureTarget));
}

struct JoinCase {
    const char* name;
    uint8_t mine_hp;
    uint8_t their_hp;
    bool strict;
    bool loose;
};

class FootJoinTest : public FootTest, public kest_test::TableRow<JoinCase> { };

// Joining a capturing unit of the same type on plain ground: a full unit (shown 10) is never joined; two units of
// shown HP 7 join in neither form (7 + 7 = 14 is above 10 and both are above 6); shown 3 and 7 join in both.
KEST_TABLE_TEST(FootJoinTest, JoinsACapturingUnit)
{
    const JoinCase& c = table_row();
    kit::BattleBuilder b = two_armies({ "......", "......" });
    b.unit(1, kit::kFoot, 0, 0).hp(c.mine_hp).unit(1, kit::kFoot, 1, 0).hp(c.their_hp).unit(2, kit::kTank, 5, 1);
    build_army(kit::TurnData(), b);
    nth(b, 1).status = static_cast<uint16_t>(nth(b, 1).status | 5u << 11);
    act(b, 0);
    // The join is read as decided: left to the action adjustment, a join onto a capturing unit would hand the turn
    // to that unit first (it goes on capturing) and make it the acting unit for the second decision.
    cpu_turn_state.gAiTurnState[kAiUnitFlags] = kAiUnitKeepDecision;
    EXPECT_EQ(decides(AiFoot_JoinCapturingUnit), c.strict);
    EXPECT_EQ(decides(AiFoot_JoinCapturingUnitLoose), c.loose);
    EXPECT_EQ(cpu_turn_state.gUnitAction.kind, c.loose ? 10 : 0);
}

KEST_TABLE(Foot, FootJoinTest,
    kest_test::table_values(JoinCase { "FullUnit", 30, 100, false, false },
        JoinCase { "TwoSevens", 70, 70, false, false }, JoinCase { "ThreeAndSeven", 30, 70, true, true }),
    rules_test::CaseName());

// Boarding: in near mode (a site 4 turns off, or the far-search flag) the black boat next to the unit is never boarded;
// a T copter found first is boarded even though a black boat follows in the scan.
TEST_F(FootTest, BoardingChoices)
{
    {
        kit::BattleBuilder b = two_armies({ "......", "......" });
        b.unit(1, kit::kFoot, 1, 0).unit(1, 18, 2, 0).unit(2, kit::kTank, 5, 1);
        build_army(kit::TurnData(), b);
        act(b, 0);
        EXPECT_FALSE(decides([] { AiFoot_BoardTransportForSite(4); }));
        unit(b.slot(0)).computer_order = 0x10; // far-search: near mode too
        EXPECT_FALSE(decides([] { AiFoot_BoardTransportForSite(9); }));
        unit(b.slot(0)).computer_order = 0;
        ASSERT_TRUE(decides([] { AiFoot_BoardTransportForSite(5); }));
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 7);
        EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, 2);
    }
    kit::BattleBuilder b = two_armies({ "......", "......" });
    b.unit(1, kit::kFoot, 1, 0).unit(1, 20, 2, 0).unit(1, 18, 3, 0).unit(2, kit::kTank, 5, 1);
    build_army(kit::TurnData(), b);
    act(b, 0);
    ASSERT_TRUE(decides([] { AiFoot_BoardTransportForSite(9); }));
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, 2) << "the T copter";
}

} // namespace
} // namespace cpu_foot_test
