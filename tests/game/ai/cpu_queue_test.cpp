// The unit queue of the computer player: which units each phase queues, in which order, and the routine they run.
#include "ai_fixture.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_power.h"
#include "game/ai/cpu_routines.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <vector>

namespace cpu_queue_test {
namespace {

using rules_test::CaseName;

constexpr uint8_t kActed = 1u << 0;

class QueueTest : public ai_test::Fixture<> {
protected:
    // Player 1 (the computer) against player 2 on an open map with a city of player 2 at (5, 0).
    static kit::BattleBuilder army()
    {
        kit::BattleBuilder b({ ".....C..", "........", "........", "........" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(5, 0, 2);
        return b;
    }
    // Runs the builder of a phase index as the driver does.
    void run_phase(uint8_t index)
    {
        cpu_turn_state.gAiTurnState[kAiPhaseIndex] = index;
        AiTurn_RunPhase();
    }
};

// Foot units by HP from the highest, a unit with an AI target one above its HP; acted units stay out.
TEST_F(QueueTest, FootUnitsByHpWithTheTargetedFirst)
{
    kit::BattleBuilder b = army();
    b.unit(1, kit::kFoot, 0, 1).unit(1, kit::kFoot, 1, 1).unit(1, kit::kHeavyFoot, 2, 1).hp(50);
    b.unit(1, kit::kFoot, 3, 1).flags(kActed).unit(1, kit::kFoot, 4, 1);
    build_ai(kit::TurnData(), b);
    unit(b.slot(1)).computer_target = 3 | 3 << 6;

    run_phase(9);
    // Keys: 200, 201, 100, 200 (the acted one is not queued).
    EXPECT_EQ(queue(), slots(b, { 1, 0, 4, 2 }));
    EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, AiFoot_MoveAndCapture);
    EXPECT_EQ(cpu_queue_state.gAiQueueCursor, cpu_queue_state.gAiQueue);
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiState], kAiStateQueue);
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiPhaseIndex], 10);

    run_phase(13);
    EXPECT_EQ(queue(), slots(b, { 1, 0, 4, 2 }));
    EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, AiFoot_MoveAndAttack);
}

// Black boats (type 18): empty first, then one cargo, then two.
TEST_F(QueueTest, BlackBoatsEmptyBeforeLoaded)
{
    kit::BattleBuilder b = army();
    b.unit(1, 18, 0, 2).unit(1, 18, 1, 2).unit(1, 18, 2, 2).unit(1, 18, 3, 2);
    build_ai(kit::TurnData(), b);
    unit(b.slot(0)).cargo[0] = 40;
    unit(b.slot(0)).cargo[1] = 41;
    unit(b.slot(2)).cargo[0] = 42;
    run_phase(6);
    EXPECT_EQ(queue(), slots(b, { 1, 3, 2, 0 }));
    EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, AiBlackBoat_Act);
}

struct DirectCase {
    const char* name;
    bool fog;
    uint8_t index;
    std::vector<uint32_t> order; // by the builder's unit order
    void (*routine)();
};

// Direct units: a tank (movement 6, vision 3), a scout (8, 5), a heavy tank with order 4 (5, 1) and an anti-air
// unit (6, 2).
const DirectCase kDirectCases[] = {
    // Clear: movement from the lowest, the order-4 unit left for its own phase; equal keys keep slot order.
    { "ClearMovementWithoutOrderFour", false, 10, { 0, 3, 1 }, AiUnit_ActByOrder },
    { "ClearOrderFour", false, 14, { 2 }, AiUnit_ActByOrder },
    { "ClearAllByMovement", false, 27, { 2, 0, 3, 1 }, AiUnit_ActByOrder },
    // Fog: the same index holds every direct unit, by vision from the highest.
    { "FogAllByVisionDescending", true, 10, { 1, 0, 3, 2 }, AiUnit_ActByOrderFog },
    { "FogDirectByVisionAscending", true, 11, { 3, 0, 1 }, AiUnit_ActByOrder },
    { "FogOrderFour", true, 15, { 2 }, AiUnit_ActByOrder },
};

class DirectQueueTest : public QueueTest, public kest_test::TableRow<DirectCase> { };

KEST_TABLE_TEST(DirectQueueTest, SortsByTheMapsView)
{
    const DirectCase& c = table_row();
    kit::BattleBuilder b = army();
    b.fog(c.fog);
    b.unit(1, kit::kTank, 0, 3).unit(1, kit::kScout, 1, 3).unit(1, 8, 2, 3).unit(1, 9, 3, 3);
    build_ai(kit::TurnData(), b);
    unit(b.slot(2)).computer_order = 0x14; // order 4, far-search flag
    run_phase(c.index);
    std::vector<uint32_t> expected;
    for (uint32_t n : c.order)
        expected.push_back(b.slot(n));
    EXPECT_EQ(queue(), expected);
    EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, c.routine);
}

KEST_TABLE(Queue, DirectQueueTest, kest_test::table_rows(kDirectCases), CaseName());

// Rain counts as fog for the table and the sort.
TEST_F(QueueTest, RainTakesTheFogTable)
{
    kit::BattleBuilder b = army();
    b.weather(kWeatherRain);
    b.unit(1, kit::kTank, 0, 3).unit(1, kit::kScout, 1, 3);
    build_ai(kit::TurnData(), b);
    run_phase(10);
    EXPECT_EQ(queue(), slots(b, { 1, 0 }));
    EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, AiUnit_ActByOrderFog);
}

// A direct unit with order 4 standing on a city it can capture belongs to the first direct phase.
TEST_F(QueueTest, OrderFourUnitOnACapturableCity)
{
    kit::BattleBuilder b = army();
    b.unit(1, 8, 5, 0).unit(1, kit::kTank, 0, 3);
    build_ai(kit::TurnData(), b);
    unit(b.slot(0)).computer_order = 4;
    run_phase(10);
    EXPECT_EQ(queue(), slots(b, { 0, 1 })) << "movement 5, then 6";
}

// Player-level phases queue the entry 64 alone.
TEST_F(QueueTest, PlayerLevelPhases)
{
    kit::BattleBuilder b = army();
    b.unit(1, kit::kFoot, 0, 1);
    build_ai(kit::TurnData(), b);
    const std::pair<uint8_t, void (*)()> phases[] = { { 2, AiPlayer_TryUsePower }, { 12, Ai_ClearTransportsSentToUnit },
        { 15, AiTurn_ClaimCaptureTargets }, { 17, AiTurn_ReleaseCaptureClaims }, { 18, AiTurn_BuildCaptureMap } };
    for (const auto& [index, routine] : phases) {
        SCOPED_TRACE(index);
        run_phase(index);
        EXPECT_EQ(queue(), std::vector<uint32_t> { 64 });
        EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, routine);
    }
}

// The black bombs' own phase runs only for CO 9 while its super power is ready.
TEST_F(QueueTest, BlackBombsForCoNineWithItsSuperPower)
{
    kit::TurnData data;
    data.combat().co_stars(9, 1, 2);
    kit::BattleBuilder b = army();
    b.co(1, 9).unit(1, kit::kTank, 0, 1).unit(1, 13, 1, 1);
    build_ai(data, b);
    state().rules.power_meters_on = 1;
    player(1).co_slot[0] = 9 | 100u << 21; // 2 stars at 50 points
    run_phase(25);
    EXPECT_EQ(queue(), slots(b, { 1 }));
    EXPECT_EQ(cpu_queue_state.gAiQueueRoutine, AiBlackBomb_Act);

    player(1).co_slot[0] = 9 | 99u << 21;
    run_phase(25);
    EXPECT_EQ(queue(), std::vector<uint32_t> {}) << "the meter is one point short";
    player(1).co_slot[0] = 4 | 100u << 21;
    run_phase(25);
    EXPECT_EQ(queue(), std::vector<uint32_t> {}) << "another CO";
}

// The sort operations on keys in place: equal keys keep their order both ways.
TEST_F(QueueTest, ExchangeSortKeepsEqualKeysInOrder)
{
    const uint8_t entries[] = { 11, 12, 13, 14, 15 };
    const uint8_t keys[] = { 3, 7, 3, 9, 7 };
    for (uint32_t i = 0; i < 5; ++i) {
        cpu_queue_state.gAiQueue[i] = entries[i];
        cpu_queue_state.gAiQueueSortKeys[i] = keys[i];
    }
    cpu_queue_state.gAiQueue[5] = 0;
    AiQueue_SortDescending(5);
    EXPECT_EQ(queue(), (std::vector<uint32_t> { 14, 12, 15, 11, 13 }));
    AiQueue_SortAscending(5);
    EXPECT_EQ(queue(), (std::vector<uint32_t> { 11, 13, 12, 15, 14 }));
    AiQueue_SortAscending(3);
    EXPECT_EQ(queue(), (std::vector<uint32_t> { 11, 13, 12, 15, 14 })) << "the first three only";
}

} // namespace
} // namespace cpu_queue_test
