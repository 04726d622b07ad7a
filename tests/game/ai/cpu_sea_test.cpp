// Sea transports: boarding, pickup of waiting units, black boat repairs, and the unload scores.
#include "build_fixture.h"
#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_sea_unload.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/rules/range_map.h"
#include "game/shell/data/native_presentation.h"
#include "tests/param_tables.h"

#include <array>
#include <gtest/gtest.h>

namespace cpu_sea_test {
namespace {

class SeaTest : public build_test::Fixture {
protected:
    void SetUp() override
    {
        build_test::Fixture::SetUp();
        for (uint32_t type : { 18u, 23u }) {
            saved_rules_[type == 18 ? 0 : 1] = presentation_tables.Ov000_gUnitStats[type].cargo_rules;
            presentation_tables.Ov000_gUnitStats[type].cargo_rules = cargo_rules_.data();
        }
        cargo_rules_.fill(0);
        cargo_rules_[0] = 2;
        cargo_rules_[1 + kit::kFoot] = 1; // both carry infantry
    }
    void TearDown() override
    {
        presentation_tables.Ov000_gUnitStats[18].cargo_rules = saved_rules_[0];
        presentation_tables.Ov000_gUnitStats[23].cargo_rules = saved_rules_[1];
        build_test::Fixture::TearDown();
    }
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
        state().acting_unit = &unit(b.slot(n));
        std::fill(std::begin(cpu_transport_state.gAiTransportsSentToUnit),
            std::end(cpu_transport_state.gAiTransportsSentToUnit), 0);
        cpu_turn_state.gAiTurnState[kAiUnitFlags] = 0;
    }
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

private:
    std::array<uint8_t, 28> cargo_rules_ {};
    const uint8_t* saved_rules_[2] = { nullptr, nullptr };
};

// Boarding prefers a black boat: a lander found first gives way to a later black boat, and a black boat is never
// given up for a later lander.
TEST_F(SeaTest, BoardingPrefersBlackBoats)
{
    struct Case {
        uint8_t first;
        uint8_t second;
        uint8_t want_x;
    };
    for (const Case& c : { Case { 23, 18, 3 }, Case { 18, 23, 2 } }) {
        kit::BattleBuilder b = two_armies({ "......", "......" });
        b.unit(1, kit::kFoot, 1, 0).unit(1, c.first, 2, 0).unit(1, c.second, 3, 0).unit(2, kit::kTank, 5, 1);
        build_army(kit::TurnData(), b);
        act(b, 0);
        ASSERT_TRUE(decides(AiUnit_BoardSeaTransport));
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 7);
        EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, c.want_x) << "first type " << int(c.first);
        EXPECT_EQ(nth(b, c.want_x - 1).computer_target & 0x0FFF, c.want_x) << "the transport targets its own cell";
    }
}

// An empty black boat never fetches a vehicle waiting for a sea transport; a waiting infantry it does.
TEST_F(SeaTest, BlackBoatFetchesOnlyFootUnits)
{
    for (uint8_t waiting : { kit::kTank, kit::kFoot }) {
        kit::BattleBuilder b = two_armies({ "~~~~~~~~", "~~~~~~~~", "~P......", "........" });
        b.unit(1, 18, 0, 0).unit(1, waiting, 2, 2).unit(2, kit::kTank, 7, 3);
        build_army(kit::TurnData(), b);
        nth(b, 1).computer_target = 0x8FFF;
        act(b, 0);
        cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
        decides(AiSeaTransport_GoToFootUnit);
        EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(1) % 64], waiting == kit::kFoot ? 1 : 0)
            << int(waiting);
    }
}

// The repair priority: HP 51..70 ranks 5, 71..90 4, 31..50 3, 11..30 2, 1..10 1; above 90 and unarmed types 0. So a
// unit at HP 60 outranks one at HP 5.
TEST_F(SeaTest, RepairPriority)
{
    kit::BattleBuilder b = two_armies({ "......", "......" });
    b.unit(1, kit::kTank, 0, 0).unit(1, kit::kTank, 1, 0).unit(1, 5, 2, 0).unit(2, kit::kTank, 5, 1);
    build_army(kit::TurnData(), b);
    struct Case {
        uint8_t hp;
        int want;
    };
    for (const Case& c : { Case { 60, 5 }, Case { 51, 5 }, Case { 71, 4 }, Case { 90, 4 }, Case { 91, 0 },
             Case { 50, 3 }, Case { 30, 2 }, Case { 10, 1 }, Case { 5, 1 } }) {
        nth(b, 0).status = static_cast<uint16_t>((nth(b, 0).status & ~0x7F) | c.hp);
        EXPECT_EQ(AiBlackBoat_GetRepairPriority(&nth(b, 0)), c.want) << "HP " << int(c.hp);
    }
    nth(b, 2).status = static_cast<uint16_t>((nth(b, 2).status & ~0x7F) | 60);
    EXPECT_EQ(AiBlackBoat_GetRepairPriority(&nth(b, 2)), 0) << "unarmed";
    nth(b, 0).status = static_cast<uint16_t>((nth(b, 0).status & ~0x7F) | 60);
    nth(b, 1).status = static_cast<uint16_t>((nth(b, 1).status & ~0x7F) | 5);
    EXPECT_EQ(AiBlackBoat_IsBetterRepairTarget(&nth(b, 1), &nth(b, 0)), 1);
    EXPECT_EQ(AiBlackBoat_IsBetterRepairTarget(&nth(b, 0), &nth(b, 1)), 0);
}

// A black boat repairs a damaged unit next to it only while the funds cover one HP step of its value (70 here).
TEST_F(SeaTest, RepairNeedsFunds)
{
    for (uint32_t funds : { 69u, 70u }) {
        kit::TurnData data;
        data.combat().cost(kit::kTank, 70);
        kit::BattleBuilder b = two_armies({ "~~~~~~", "~::...", "......" });
        b.unit(1, 18, 1, 0).unit(1, kit::kTank, 2, 1).hp(60).unit(2, kit::kTank, 5, 2);
        build_army(data, b);
        player(1).funds = funds;
        act(b, 0);
        // The cells next to the tank are one step from the boat: within this turn's movement, as the turn runner
        // sets it when the boat becomes the acting unit.
        cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
        EXPECT_EQ(decides(AiBlackBoat_RepairDamagedUnit), funds == 70) << "funds " << funds;
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, funds == 70 ? 24 : 0);
    }
}

// Black boat service takes the unit from the viewer's unit layer but asks the all-units layer whether it is an own
// unit: a damaged tank that the viewer's layer shows where the all-units layer holds a unit of the other army is
// neither repaired nor visited.
TEST_F(SeaTest, BlackBoatServiceAsksTheAllUnitsLayerForOwnUnits)
{
    struct Case {
        const char* name;
        void (*step)();
        uint8_t tank_x;
    };
    for (const Case& c :
        { Case { "repair", AiBlackBoat_RepairDamagedUnit, 2 }, Case { "visit", AiBlackBoat_GoToUnitInNeed, 5 } }) {
        for (bool own_in_all_units : { true, false }) {
            kit::BattleBuilder b = two_armies({ "~~~~~~", "~::...", "......" });
            b.unit(1, 18, 1, 0).unit(1, kit::kTank, c.tank_x, 1).hp(60).unit(2, kit::kTank, 5, 2);
            build_army(kit::TurnData(), b);
            player(1).funds = 100000;
            act(b, 0);
            cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
            if (!own_in_all_units)
                state().map_grid_ptr->all_units[state().map_grid_ptr->row_starts[1] + c.tank_x]
                    = static_cast<uint8_t>(b.slot(2));
            EXPECT_EQ(decides(c.step), own_in_all_units) << c.name;
        }
    }
}

// The armed-count score over the cargo's reach: 3 enemy ground units against 1 own armed unit give 3 with the flag
// (3 - 3 < 1 < 3 + 3); 1 against 5 give 5 without it. The test passes both (3 + 4 >= 1, 1 + 4 >= 5).
TEST_F(SeaTest, ArmedCountScore)
{
    struct Case {
        uint32_t enemies;
        uint32_t own;
        int want;
    };
    for (const Case& c : { Case { 3, 1, 0x83 }, Case { 1, 5, 5 } }) {
        kit::BattleBuilder b = two_armies({ "~~~~~~~~", "........", "........" });
        b.unit(1, 23, 0, 0);
        for (uint32_t n = 0; n < c.enemies; ++n)
            b.unit(2, kit::kTank, n, 1);
        for (uint32_t n = 0; n < c.own; ++n)
            b.unit(1, kit::kTank, n, 2);
        build_army(kit::TurnData(), b);
        act(b, 0);
        nth(b, 0).computer_target = 0x0FFF;
        RangeMap_Fill(0);
        EXPECT_EQ(AiSeaTransport_ScoreArmedCount(), c.want);
        EXPECT_EQ(AiSeaTransport_FewArmedUnitsNoTarget(), 1);
    }
}

// The tests marked T give nothing while the cargo reaches the transport's boarding cell (its AI target), a range
// value of 0 included: unloading there would put the cargo back where it boarded. An unreached boarding cell (255)
// bars nothing.
TEST_F(SeaTest, TheBoardingCellInReachBarsTheMarkedTests)
{
    struct Case {
        uint8_t boarding_range;
        int reached;
    };
    for (const Case& c : { Case { 255, 0 }, Case { 0, 1 }, Case { 2, 1 } }) {
        kit::BattleBuilder b = two_armies({ "~~~~~~~~", "........", "........" });
        b.unit(1, 23, 0, 0).unit(2, kit::kTank, 0, 1).unit(1, kit::kTank, 0, 2);
        build_army(kit::TurnData(), b);
        act(b, 0);
        // The boarding cell (3, 2): x in bits 0-5 of the target word, y in bits 6-11.
        nth(b, 0).computer_target = static_cast<uint16_t>(3 | (2 << 6));
        RangeMap_Fill(0);
        state().range_rows[2][3] = c.boarding_range;
        EXPECT_EQ(AiUnit_HasReachableTarget(), c.reached) << int(c.boarding_range);
        EXPECT_EQ(AiSeaTransport_FewArmedUnitsNoTarget(), 1 - c.reached) << int(c.boarding_range);
    }
}

// The sea transports' fuel tests against a type's maximum fuel, the low 7 bits of its byte (the kit's bytes have bit
// 7 set over 99 for type 23, over 60 for type 21): a transport is short of fuel only when it has more than 20 less
// than its maximum; a black boat visits a ship below its maximum fuel.
struct FuelCase {
    const char* name;
    uint8_t fuel;
    bool short_or_below; // the transport short of fuel, the ship below its maximum
};

const FuelCase kFuelCases[] = {
    { "TwentyBelowTheMaximum", 79, false },
    { "TwentyOneBelowTheMaximum", 78, true },
};

class SeaFuelTest : public SeaTest, public kest_test::TableRow<FuelCase> { };

// The boarding cell for the foot unit on (2, 1), which reaches the shoal (1, 1) and the port (3, 1), 2 and 4 steps
// from the transport on (0, 0): at 3 moves + the range value the shoal costs 5 and the port 7; a transport short of
// fuel takes the port at its range value, 4.
KEST_TABLE_TEST(SeaFuelTest, AShortTransportBoardsAtAPort)
{
    const FuelCase& c = table_row();
    kit::BattleBuilder b = two_armies({ "~~~~~", ".:.P." });
    b.unit(1, 23, 0, 0).fuel(c.fuel).unit(1, kit::kFoot, 2, 1).unit(2, kit::kTank, 4, 1);
    build_army(kit::TurnData(), b);
    act(b, 0);
    RangeMap_FillMoves(0, 0, 23, 110, 0);
    int16_t cell[2] = { -1, -1 };
    ASSERT_EQ(AiSeaTransport_PickBoardingTile(&nth(b, 1), cell), 1);
    EXPECT_EQ(cell[0], c.short_or_below ? 3 : 1);
    EXPECT_EQ(cell[1], 1);
}

// A transport two steps from its own port (within this turn's movement) waits there only when short of fuel.
KEST_TABLE_TEST(SeaFuelTest, AShortTransportHeadsForItsPort)
{
    const FuelCase& c = table_row();
    kit::BattleBuilder b = two_armies({ "~~~~", "P..." });
    b.owner(0, 1, 1).unit(1, 23, 1, 0).fuel(c.fuel).unit(2, kit::kTank, 3, 1);
    build_army(kit::TurnData(), b);
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
    EXPECT_EQ(decides(AiSeaTransport_WaitNearPort), c.short_or_below);
}

// A black boat visits an own ship of type 21 away from its ports while the ship's fuel is below its maximum, 60.
KEST_TABLE_TEST(SeaFuelTest, ABlackBoatVisitsAShipBelowItsMaximumFuel)
{
    const FuelCase& c = table_row();
    kit::BattleBuilder b = two_armies({ "~~~~~~", "......" });
    b.unit(1, 18, 0, 0).unit(1, 21, 4, 0).fuel(c.short_or_below ? 59 : 60).unit(2, kit::kTank, 5, 1);
    build_army(kit::TurnData(), b);
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
    EXPECT_EQ(decides(AiBlackBoat_GoToUnitInNeed), c.short_or_below);
}

KEST_TABLE(Fuel, SeaFuelTest, kest_test::table_rows(kFuelCases), rules_test::CaseName());

} // namespace
} // namespace cpu_sea_test

namespace cpu_sea_test {
namespace {

class UnloadTest : public SeaTest {
protected:
    // A transport (type 23) at (5, 0) with one or two infantry aboard.
    kit::BattleBuilder loaded(bool two)
    {
        kit::BattleBuilder b = two_armies({ "......", "~~~~~~", "~~~~.." });
        b.unit(1, 23, 5, 0).unit(1, kit::kFoot, 5, 0).flags(0x08);
        if (two)
            b.unit(1, kit::kFoot, 5, 0).flags(0x08);
        b.unit(2, kit::kTank, 5, 2);
        return b;
    }
    void aboard(const kit::BattleBuilder& b, bool two)
    {
        nth(b, 0).cargo[0] = static_cast<uint8_t>(b.slot(1));
        nth(b, 0).cargo[1] = two ? static_cast<uint8_t>(b.slot(2)) : 0;
        act(b, 0);
        cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
    }
    void score(uint32_t x, uint8_t value) { state().map_grid_ptr->ai_maps[kCaptureMapLayer][x] = value; }
};

// Unloading within reach: the best score wins (10 at x 0, one free neighbour) with one cargo; with two cargos a
// cell with two free neighbours gains 256 and wins at score 5 (x 3).
TEST_F(UnloadTest, TwoCargosPreferTwoFreeNeighbours)
{
    for (bool two : { false, true }) {
        kit::BattleBuilder b = loaded(two);
        build_army(kit::TurnData(), b);
        aboard(b, two);
        score(0, 10);
        score(3, 5);
        ASSERT_TRUE(decides(AiTransport_UnloadInReach)) << (two ? "two" : "one");
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 8);
        EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, two ? 3 : 0);
    }
}

// Equal keys and equal danger: on an even frame (the frame counter reads 0 here) the later cell wins, and of two
// equal drop cells the later one (down, 3) is taken.
TEST_F(UnloadTest, EqualCellsGoToTheLaterOnAnEvenFrame)
{
    kit::BattleBuilder b({ "......", "......", "~~~~.." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, 23, 5, 0).unit(1, kit::kFoot, 5, 0).flags(0x08).unit(2, kit::kTank, 5, 2);
    build_army(kit::TurnData(), b);
    aboard(b, false);
    score(1, 5);
    score(3, 5);
    ASSERT_TRUE(decides(AiTransport_UnloadInReach));
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, 3);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument1, 3);
}

// The foot score: two neutral cities in reach and one own infantry give 2 + 2 - 1 = 3 (the carried infantry is not
// counted in F but is an own foot unit in reach, so no flag); with a tank aboard instead and no own infantry or enemy
// vehicle in reach the value is 4 with the flag (0x84).
TEST_F(UnloadTest, FootScore)
{
    for (bool ownFoot : { true, false }) {
        kit::BattleBuilder b = two_armies({ "C.C...", "~~~~~~", "~~~~.." });
        b.unit(1, 23, 5, 0).unit(1, ownFoot ? kit::kFoot : kit::kTank, 5, 0).flags(0x08);
        if (ownFoot)
            b.unit(1, kit::kFoot, 3, 0);
        b.unit(2, kit::kFoot, 5, 2);
        build_army(kit::TurnData(), b);
        aboard(b, false);
        RangeMap_Fill(0);
        EXPECT_EQ(AiSeaTransport_ScoreFootUnitsVsProperties(), ownFoot ? 3 : 0x84);
    }
}

} // namespace
} // namespace cpu_sea_test

namespace cpu_sea_test {
namespace {

// Two waiting infantry with pickup cells at the same number of turns: the one with three more waiting units within
// 4 cells scores 128 - 4 = 124 against 128 - 1 = 127 and is fetched, although the lone one comes later in slot
// order (a later unit wins an equal score).
TEST_F(SeaTest, WaitingClusterIsFetchedFirst)
{
    kit::BattleBuilder b = two_armies({ "~~~~~~~~~", "P~~~~~~~P", ".........", "~~~~~~~~." });
    b.unit(1, 18, 4, 0).unit(1, kit::kFoot, 8, 2).unit(1, kit::kFoot, 7, 2).unit(1, kit::kFoot, 6, 2);
    b.unit(1, kit::kFoot, 5, 2).unit(1, kit::kFoot, 0, 2).unit(2, kit::kTank, 8, 3);
    build_army(kit::TurnData(), b);
    for (uint32_t n = 1; n <= 5; ++n)
        nth(b, n).computer_target = 0x8FFF;
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
    decides(AiSeaTransport_GoToFootUnit);
    EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(1) % 64], 1) << "the cluster's unit at (8, 2)";
    EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(5) % 64], 0) << "the lone unit at (0, 2)";
}

} // namespace
} // namespace cpu_sea_test

namespace cpu_sea_test {
namespace {

// A tank first and an infantry second aboard: the slots are swapped so that the infantry leads, the foot strategy
// scores the shoal (one unclaimed city 5 steps away, inside the infantry's unload budget of 82; the shoal is no
// property in the kit's data; no own foot unit in reach: 1 + 2 - 0 = 3, with the flag 0x80 as no own foot unit nor
// enemy vehicle is in reach), and the unload decided there drops the infantry to the right (direction 2). Handing
// the decision over restores the cargo order, so the directions follow the slots again: none for the tank in the
// first slot, right for the infantry in the second.
TEST_F(SeaTest, InfantryLeadsOverATank)
{
    kit::BattleBuilder b = two_armies({ "~~~~~~", ":....C", "~~~~~~", "~~~~~." });
    b.unit(1, 23, 0, 0).unit(1, kit::kTank, 0, 0).flags(0x08).unit(1, kit::kFoot, 0, 0).flags(0x08);
    b.unit(2, kit::kTank, 5, 3);
    build_army(kit::TurnData(), b);
    nth(b, 0).cargo[0] = static_cast<uint8_t>(b.slot(1));
    nth(b, 0).cargo[1] = static_cast<uint8_t>(b.slot(2));
    nth(b, 0).computer_target = 0x0FFF;
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
    ASSERT_TRUE(decides(AiSeaTransport_MoveLoaded));
    EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 8);
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, 0);
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_y, 1);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument1, 0);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument2, 2) << "the infantry goes right";
    EXPECT_EQ(nth(b, 0).cargo[0], b.slot(1)) << "the slots are back in their order";
    EXPECT_EQ(nth(b, 0).cargo[1], b.slot(2));
    EXPECT_EQ(state().map_grid_ptr->ai_maps[kCaptureMapLayer][state().map_grid_ptr->row_starts[1]], 0x83);
}

} // namespace
} // namespace cpu_sea_test

namespace cpu_sea_test {
namespace {

// A lander (type 23) with 1 fuel in snow has a usable movement of 1 / 2 = 0; it stands on (0, 0), lifted off the
// visible unit layer as the queue runner lifts the acting unit.
class NoMovementTest : public SeaTest {
protected:
    void without_movement(const kit::BattleBuilder& b)
    {
        act(b, 0);
        UnitRecord& lander = nth(b, 0);
        state().map_grid_ptr->visible_units[state().map_grid_ptr->row_starts[lander.y] + lander.x] = 0;
        cpu_turn_state.gAiTurnState[kAiUsableMovement] = static_cast<uint8_t>(Unit_GetUsableMovement(&lander));
        ASSERT_EQ(cpu_turn_state.gAiTurnState[kAiUsableMovement], 0);
    }
};

// Pickup with a usable movement of 0: the turns of every pickup cell are range / 0 = -1 (the handheld's divider),
// so each lone waiting infantry scores (-1 + 1) x 128 - 1 = -1, and the later one in slot order, (10, 2) with its
// pickup cell 10 steps away, is fetched rather than (0, 2) two steps away.
TEST_F(NoMovementTest, PickupCountsEveryCellAsTheSameTurn)
{
    kit::BattleBuilder b = two_armies({ "~~~~~~~~~~~", ":~~~~~~~~~:", "...........", "..........." });
    b.weather(1);
    b.unit(1, 23, 1, 0).fuel(1).unit(1, kit::kFoot, 0, 2).unit(1, kit::kFoot, 10, 2).unit(2, kit::kTank, 5, 3);
    build_army(kit::TurnData(), b);
    nth(b, 1).computer_target = 0x8FFF;
    nth(b, 2).computer_target = 0x8FFF;
    without_movement(b);
    decides(AiSeaTransport_GoToFootUnit);
    EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(2) % 64], 1) << "the later unit at (10, 2)";
    EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(1) % 64], 0) << "the nearer unit at (0, 2)";
}

// Heading for an unload cell with a usable movement of 0: every scored cell beyond this turn counts
// v / 0 + (v % 0 != 0) = -1 + 1 = 0 turns, so the higher score (9 at the shoal (3, 1), against 5 at (5, 1)) is
// kept and the lander moves toward it; with no movement it waits on its cell.
TEST_F(NoMovementTest, HeadsForTheBestScoredUnloadCell)
{
    kit::BattleBuilder b = two_armies({ "~~~~~~", "~~~:~:", "......" });
    b.weather(1);
    b.unit(1, 23, 0, 0).fuel(1).unit(1, kit::kFoot, 0, 0).flags(0x08).unit(2, kit::kTank, 0, 2);
    build_army(kit::TurnData(), b);
    nth(b, 0).cargo[0] = static_cast<uint8_t>(b.slot(1));
    without_movement(b);
    uint8_t* scores = state().map_grid_ptr->ai_maps[kCaptureMapLayer];
    scores[state().map_grid_ptr->row_starts[1] + 3] = 9;
    scores[state().map_grid_ptr->row_starts[1] + 5] = 5;
    ASSERT_TRUE(decides(AiTransport_HeadForUnloadTile));
    EXPECT_NE(nth(b, 0).fuel & kAiWaitedMark, 0) << "it waits on its cell";
    const uint8_t* goal = state().map_grid_ptr->ai_maps[kAiMarksLayer];
    EXPECT_EQ(goal[state().map_grid_ptr->row_starts[1] + 3], 0) << "the way was measured from (3, 1)";
}

} // namespace
} // namespace cpu_sea_test

namespace cpu_sea_test {
namespace {

// The second cargo's task for order 2 is the enemy-HQ test of the unload strategies: a second tank that would reach
// the enemy HQ (7, 1) from the shoal (2, 1) has a task there, unless it could also walk back to the cell where the
// lander took its cargo on, (3, 1). No enemy ground unit is in reach and no own foot unit, so none of the fallbacks
// gives it another task.
TEST_F(SeaTest, SecondCargoEnemyHqTaskIsBarredByTheBoardingCell)
{
    struct Case {
        uint16_t boarding;
        int want;
    };
    for (const Case& c : { Case { 0x0FFF, 1 }, Case { 3 | 1 << 6, 0 } }) {
        kit::BattleBuilder b = two_armies({ "~~~~~~~~", "~~:....H", "~~~~~~~~", "~~~~~~~." });
        b.owner(7, 1, 2);
        b.unit(1, 23, 2, 0).unit(1, kit::kTank, 2, 0).flags(0x08).unit(1, kit::kTank, 2, 0).flags(0x08);
        b.unit(2, kit::kTank, 7, 3);
        build_army(kit::TurnData(), b);
        player(2).hq_x = 7;
        player(2).hq_y = 1;
        nth(b, 0).cargo[0] = static_cast<uint8_t>(b.slot(1));
        nth(b, 0).cargo[1] = static_cast<uint8_t>(b.slot(2));
        nth(b, 0).computer_target = c.boarding;
        nth(b, 2).computer_order = 2;
        act(b, 0);
        EXPECT_EQ(AiTransport_SecondCargoHasTaskAt(2, 1), c.want) << "boarding word " << c.boarding;
    }
}

} // namespace
} // namespace cpu_sea_test
