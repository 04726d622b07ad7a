// Service popups: the popup's timeline by amount, the daily service queue filled by the turn change and played
// frame by frame, its capacity, the supply action's neighbours in table order, a repair on a hidden cell and the
// held-unit popup slots.
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/rules/turn.h"
#include "playback_fixture.h"

#include <gtest/gtest.h>

namespace {

using ai_test::latched_fault;
using rules_test::CaseName;

class ServiceTest : public ai_test::PlaybackFixture<> {
protected:
    kit::BattleBuilder field()
    {
        kit::BattleBuilder b({ "......", "......", "......" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 5, 2);
        return b;
    }
};

// The frames of one popup: hold frames (16 - amount below 16, then one more to start counting) and count frames
// (amount / step).
struct PopupCase {
    const char* name;
    int32_t amount;
    int32_t want_step;
    uint32_t want_hold_frames;
    uint32_t want_count_frames;
};
const PopupCase kPopupCases[] = {
    { "Five", 5, 1, 12, 5 }, // holds 11, counts 5 x 1
    { "OneSixty", 160, 10, 1, 16 }, // 160 / 16 = 10 a frame
    { "TwoThousand", 2000, 50, 1, 40 }, // above 999: 50 a frame
};
class PopupTest : public ai_test::PlaybackFixture<::testing::TestWithParam<PopupCase>> { };
TEST_P(PopupTest, HoldsAndCountsByAmount)
{
    const PopupCase& c = GetParam();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_ServicePopupStart(2, 1, c.amount, 0, 1);
    ASSERT_EQ(popup_tick(), 1); // begin: camera, sound, the view's begin
    EXPECT_EQ(PortRetailAi_ServicePopup().step, c.want_step);
    EXPECT_EQ(PortRetailAi_ServiceViewActive(), 1);
    uint32_t hold = 0;
    uint32_t count = 0;
    int result = 1;
    for (int frame = 0; frame < 200 && result == 1; ++frame) {
        bool counting = PortRetailAi_ServicePopupStage() == kPopupCount;
        result = popup_tick();
        ++(counting ? count : hold);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hold, c.want_hold_frames);
    EXPECT_EQ(count, c.want_count_frames);
    EXPECT_EQ(PortRetailAi_ServiceViewActive(), 0) << "the view's end ran";
    EXPECT_EQ(ai_test::views.sub_sounds, (std::vector<int32_t> { 65541, -1 })) << "counting sound on, then off";
    EXPECT_EQ(ai_test::views.scrolls, (std::vector<std::pair<int32_t, int32_t>> { { 2, 1 } }));
}
INSTANTIATE_TEST_SUITE_P(Service, PopupTest, ::testing::ValuesIn(kPopupCases), CaseName());

// The service view's popup sprite shrinks from twice its size: 512, 384, 320, 288, 272, 264, then 256.
TEST_F(ServiceTest, ViewScaleShrinksToFullSize)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_ServicePopupStart(2, 1, 50, 0, 1);
    popup_tick();
    std::vector<int32_t> scales;
    for (int frame = 0; frame < 8; ++frame) {
        scales.push_back(PortRetailAi_ServiceViewScale());
        EXPECT_EQ(PortRetailAi_ServiceViewDraw(nullptr), 0);
    }
    EXPECT_EQ(scales, (std::vector<int32_t> { 512, 384, 320, 288, 272, 264, 256, 256 }));
}

// The turn change repairs a tank on its base and resupplies a unit next to the supplier; the queue then shows one
// popup per unit, one after the other, and is empty afterwards. The repair itself is already done when the popup
// plays.
TEST_F(ServiceTest, DailyQueueShowsTheTurnChangesRepairsAndSupplies)
{
    kit::BattleBuilder b({ "B.....", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).unit(2, kit::kTank, 5, 2);
    b.unit(1, kit::kTank, 0, 0).hp(35).fuel(10);
    b.unit(1, kit::kSupplyType, 2, 1).unit(1, kit::kTank, 3, 1).fuel(10);
    kit::TurnData data;
    data.repairs_on(kit::kTank, { kit::kBase }).combat().cost(kit::kTank, 60);
    build_ai(data, b);
    player(1).funds = 1000;
    rules_hooks().PortRetailAi_DailyQueue = PortRetailAi_DailyQueue;
    rules_hooks().PortRetailAi_DailyPending = PortRetailAi_DailyPending;
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_DailyEnable(1);

    port_turn_repair();
    port_turn_supply();
    EXPECT_EQ(PortRetailAi_DailyCount(), 2u);
    EXPECT_EQ(nth(b, 1).status & 0x7F, 60) << "repaired by the turn change";
    EXPECT_EQ(nth(b, 3).fuel & 0x7F, 70) << "resupplied by the turn change";
    EXPECT_EQ(rules_hooks().PortRetailAi_DailyPending(), 1);

    uint32_t frames = 0;
    while (PortRetailAi_DailyPending() != 0 && frames < 500) {
        ASSERT_EQ(PortRetailAi_DailyTick(), 1);
        ++frames;
    }
    EXPECT_EQ(PortRetailAi_DailyPending(), 0);
    EXPECT_EQ(PortRetailAi_DailyCount(), 0u);
    EXPECT_EQ(ai_test::views.scrolls, (std::vector<std::pair<int32_t, int32_t>> { { 0, 0 }, { 3, 1 } }))
        << "one popup per unit, in queue order";
    EXPECT_EQ(latched_fault(), "");
}

// The 129th popup of one turn change faults.
TEST_F(ServiceTest, QueueHoldsOneHundredTwentyEight)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_DailyEnable(1);
    for (int n = 0; n < 128; ++n)
        PortRetailAi_DailyQueue(n % 6, n % 3, 10, 1);
    EXPECT_EQ(latched_fault(), "");
    EXPECT_EQ(PortRetailAi_DailyCount(), 128u);
    PortRetailAi_DailyQueue(1, 1, 10, 1);
    EXPECT_EQ(latched_fault(), "daily service queue exhausted");
    EXPECT_EQ(PortRetailAi_DailyCount(), 128u);
}

// A daily popup while a unit's service runs is a fault.
TEST_F(ServiceTest, DailyTickDuringAServiceFaults)
{
    kit::BattleBuilder b = field();
    b.unit(1, kit::kTank, 1, 1).unit(1, kit::kTank, 1, 0);
    build_ai(kit::TurnData(), b);
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    PortRetailAi_DailyEnable(1);
    PortRetailAi_DailyQueue(1, 1, 10, 1);
    state().destination_x = 1;
    state().destination_y = 1;
    ASSERT_EQ(PortRetailAi_ServiceStart(24, 0), 1); // repair the unit above
    EXPECT_EQ(PortRetailAi_DailyTick(), -1);
    EXPECT_EQ(latched_fault(), "daily service overlaps unit action");
}

// A supplier's action serves its neighbours in table order (up, then down), one popup each; a neighbour on a cell
// the screen side does not see is resupplied without a popup.
TEST_F(ServiceTest, SupplyActionServesNeighboursInOrder)
{
    for (bool hide_lower : { false, true }) {
        SCOPED_TRACE(hide_lower ? "lower neighbour hidden" : "both seen");
        kit::BattleBuilder b = field();
        b.unit(1, kit::kSupplyType, 2, 1).unit(1, kit::kTank, 2, 2).fuel(10).unit(1, kit::kTank, 2, 0).fuel(20);
        build_ai(kit::TurnData(), b);
        ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
        ai_test::views.scrolls.clear();
        state().acting_slot = static_cast<uint8_t>(b.slot(1));
        state().acting_unit = &unit(b.slot(1));
        gUnitAction = UnitAction {};
        gUnitAction.kind = kAiActionSupply;
        gUnitAction.unit = static_cast<uint8_t>(b.slot(1));
        gUnitAction.start_x = gUnitAction.destination_x = 2;
        gUnitAction.start_y = gUnitAction.destination_y = 1;
        gUnitAction.packed_path[0] = 0x4F;
        gUnitAction.fuel_left = static_cast<uint8_t>(unit(b.slot(1)).fuel & 0x7F);
        gUnitAction.valid = 1;
        uint32_t next = 0;
        int result = 0;
        int calls = 0;
        do {
            if (hide_lower)
                state().map_grid_ptr->vision[1][at(2, 2)] = 0;
            result = PortRetailAi_PlayAction(&gUnitAction, &next);
        } while (result == 0 && ++calls < 500);
        EXPECT_EQ(result, 1);
        std::vector<std::pair<int32_t, int32_t>> want { { 2, 1 }, { 2, 0 } };
        if (!hide_lower)
            want.emplace_back(2, 2);
        EXPECT_EQ(ai_test::views.scrolls, want) << "the unit, then one popup per seen neighbour";
        EXPECT_EQ(nth(b, 2).fuel & 0x7F, 70);
        EXPECT_EQ(nth(b, 3).fuel & 0x7F, 70);
        EXPECT_EQ(unit(b.slot(1)).flags & 1, 1) << "the supplier has acted";
        PortRetailAi_ResetPlayback();
    }
}

// A repair of a unit on a hidden cell is done without a popup and completes at once.
TEST_F(ServiceTest, RepairOnAHiddenCellHasNoPopup)
{
    kit::BattleBuilder b = field();
    b.unit(1, kit::kTank, 1, 1).unit(1, kit::kTank, 1, 0).hp(50);
    kit::TurnData data;
    data.combat().cost(kit::kTank, 60);
    build_ai(data, b);
    player(1).funds = 1000;
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    state().destination_x = 1;
    state().destination_y = 1;
    ASSERT_EQ(PortRetailAi_ServiceStart(24, 0), 1);
    state().map_grid_ptr->vision[1][at(1, 0)] = 0;
    EXPECT_EQ(PortRetailAi_ServiceTick(), 1);
    EXPECT_EQ(PortRetailAi_ServicePopupPending(), 0);
    EXPECT_EQ(nth(b, 2).status & 0x7F, 60) << "one repair step of 10";
    EXPECT_EQ(player(1).funds, 940u) << "the step charged at the type's cost of 60";
}

// Two held-unit popups at most; each holds the presentation count until it has shown 60 frames at full size.
TEST_F(ServiceTest, HeldPopupsUseTwoSlots)
{
    build_ai(kit::TurnData(), field());
    ASSERT_EQ(PortRetailAi_ServiceViewInit(), 1);
    EXPECT_EQ(PortRetailAi_HeldStart(1, 1), 1);
    EXPECT_EQ(PortRetailAi_HeldStart(2, 1), 1);
    EXPECT_EQ(state().presentation_hold, 2);
    EXPECT_EQ(PortRetailAi_HeldStart(3, 1), 0);
    EXPECT_EQ(state().presentation_hold, 2) << "a refused start changes nothing";
    uint32_t frames = 0;
    while (PortRetailAi_HeldPending() != 0 && frames < 200) {
        EXPECT_EQ(PortRetailAi_HeldDraw(nullptr), 0);
        ++frames;
    }
    // Started 1; the camera frame draws the first shrink, 5 more reach 256 (which sets 60 frames); 60 frames;
    // ending 1: 1 + 6 + 60 + 1.
    EXPECT_EQ(frames, 68u);
    EXPECT_EQ(state().presentation_hold, 0);
}

} // namespace
