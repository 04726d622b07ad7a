// The computer player's transfer of a unit to the other front of a two-front battle: the decision (a unit that can
// reach its vacant headquarters goes there and over) and its playback, which moves the unit to the other front.
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_turn.h"
#include "game/rules/range_map.h"
#include "game/rules/two_front.h"
#include "playback_fixture.h"
#include "tools/fixture_kit/two_front_builder.h"

#include <gtest/gtest.h>

namespace cpu_transfer_test {
namespace {

using ai_test::latched_fault;

class TransferTest : public ai_test::PlaybackFixture<> {
protected:
    // Player 1 (computer) with its headquarters at the top left of each front; a tank next to it on front 0.
    kit::BattleBuilder front(bool with_tank)
    {
        kit::BattleBuilder b({ "H.....", "......", ".....H" });
        b.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1).owner(0, 0, 1).owner(5, 2, 2);
        if (with_tank)
            b.unit(1, kit::kTank, 1, 0);
        b.unit(2, kit::kTank, 5, 1);
        return b;
    }
};

TEST_F(TransferTest, ATankGoesOverFromItsHeadquarters)
{
    ai_test::bind_views();
    kit::TurnData data;
    ASSERT_TRUE(data.bind());
    kit::build_linked_fronts(front(true), front(false));
    ASSERT_EQ(port_two_front_begin(), 1);
    BattleState& s = kit::linked_front(0);
    ASSERT_EQ(port_current_battle(), &s);
    const uint32_t slot = 1;
    ASSERT_EQ(s.units_ptr[slot].type, kit::kTank);
    s.acting_slot = static_cast<uint8_t>(slot);
    s.acting_unit = &s.units_ptr[slot];
    s.origin_x = 1;
    s.origin_y = 0;
    cpu_turn_state.gAiTurnState[kAiDomainHigh] = 0x02; // a ground factory
    // The range rows point at the range layer, as the unit's earlier tries in its chain leave them.
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    cpu_turn_state.gUnitAction = UnitAction {};
    try {
        AiUnit_MoveToOtherMap();
    } catch (const AiDecisionExit&) {
    }
    ASSERT_EQ(cpu_turn_state.gUnitAction.valid, 1u) << "a decision was made";
    EXPECT_EQ(cpu_turn_state.gUnitAction.kind, kAiActionTransfer);
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, 0);
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_y, 0);

    uint32_t next = 0;
    int result = 0;
    for (int frame = 0; frame < 200 && result == 0; ++frame)
        result = PortRetailAi_PlayAction(&cpu_turn_state.gUnitAction, &next);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(latched_fault(), "");
    EXPECT_EQ(s.units_ptr[slot].type, 0) << "gone from front 0";
    const BattleState& other = kit::linked_front(1);
    uint32_t tanks = 0;
    for (uint32_t i = 1; i <= 50; ++i)
        tanks += other.units_ptr[i].type == kit::kTank ? 1 : 0;
    EXPECT_EQ(tanks, 1u) << "player 1's tank is on front 1";
}

} // namespace
} // namespace cpu_transfer_test
