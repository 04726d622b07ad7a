// The computer player's turn driver: the states of a whole turn, a recorded decision, the hand-over to the playback
// and its outcomes, production's end, the CO swap step and the end of the turn.
#include "ai_fixture.h"
#include "game/ai/cpu_build.h"
#include "game/ai/cpu_routines.h"
#include "game/shell/base/hw_math.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cpu_turn_test {
namespace {

using rules_test::CaseName;

// What the bound operations saw, and what they answer.
struct Playback {
    int play_result = 1;
    uint32_t next_state = 2;
    int end_result = 1;
    std::vector<UnitAction> played;
    int end_calls = 0;
    std::vector<std::string> faults;
    int released = 0;
};
Playback playback;

const AiPlaybackOps kOps = {
    [] { return 0; },
    [](UnitAction* action, uint32_t* next) {
        playback.played.push_back(*action);
        if (playback.play_result == 1)
            *next = playback.next_state;
        return playback.play_result;
    },
    [] {
        // The turn passes to player 2 when it ends.
        ++playback.end_calls;
        if (playback.end_result != 0)
            port_current_battle()->current_player = 2;
        return playback.end_result;
    },
    [](const char* text) { playback.faults.push_back(text); },
};

class TurnDriverTest : public ai_test::Fixture<> {
protected:
    void SetUp() override
    {
        ai_test::Fixture<>::SetUp();
        if (HasFatalFailure())
            return;
        playback = Playback {};
        ASSERT_EQ(AiTurn_BindOperations(&kOps), 1);
        cpu_turn_state.gAiReleaseCamera = [] { ++playback.released; };
    }
    // Player 1 (the computer) with a foot unit at (1, 1), player 2 with a tank.
    kit::BattleBuilder army()
    {
        kit::BattleBuilder b({ "H.....", "......", ".....H" });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(5, 2, 2);
        b.unit(1, kit::kFoot, 1, 1).unit(2, kit::kTank, 4, 2);
        return b;
    }
    // Steps until the state machine is back at state 0 (at most `limit` frames); the states seen before each step.
    std::vector<uint8_t> run_turn(uint32_t limit)
    {
        std::vector<uint8_t> seen;
        do {
            seen.push_back(AiTurn_GetState());
            AiTurn_UpdateResumable();
        } while (AiTurn_GetState() != kAiStateSetup && seen.size() < limit);
        return seen;
    }
};

// A whole turn of one foot unit whose decisions all wait: every phase of the clear table, production, the CO swap
// step and the end of the turn, with no action played. (The kit's profile makes the foot unit want repair; no
// terrain repairs it here, and sea on all four sides keeps it on its cell, so every chain ends in a wait there.)
TEST_F(TurnDriverTest, TurnVisitsEveryStateAndEnds)
{
    kit::BattleBuilder b({ "H~....", "~.~...", ".~...H" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(5, 2, 2);
    b.unit(1, kit::kFoot, 1, 1).unit(2, kit::kTank, 4, 2);
    kit::TurnData data;
    data.repairs_on(kit::kFoot, {});
    build_ai(data, b);
    std::vector<uint8_t> seen = run_turn(500);

    // Frames: setup 1; 21 phases with an empty queue (builder, end of queue) 2 each; 10 phases with one entry (the
    // player-level phases and the three foot phases) 3 each; the last phase 1; production, CO swap step and end
    // 1 each: 1 + 42 + 30 + 1 + 3 = 77.
    EXPECT_EQ(seen.size(), 77u);
    std::vector<uint8_t> path;
    for (uint8_t s : seen)
        if (path.empty() || path.back() != s)
            path.push_back(s);
    ASSERT_GE(path.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(path.begin(), path.begin() + 3), (std::vector<uint8_t> { 0, 1, 2 }));
    EXPECT_EQ(std::vector<uint8_t>(path.end() - 4, path.end()), (std::vector<uint8_t> { 1, 4, 5, 6 }));
    EXPECT_TRUE(playback.played.empty()) << "waiting on its own cell plays nothing";
    EXPECT_EQ(playback.end_calls, 1);
    EXPECT_TRUE(playback.faults.empty());
    EXPECT_EQ(unit(b.slot(0)).fuel & 0x80, 0x80) << "the waited mark";
    EXPECT_EQ(unit(b.slot(0)).flags & 0x05, 0) << "not acted, no longer lifted";
    EXPECT_EQ(state().map_grid_ptr->visible_units[state().map_grid_ptr->row_starts[1] + 1], b.slot(0))
        << "back on the visible layer";
    EXPECT_EQ(playback.released, 1) << "the next player is human";
}

// A routine that moves its unit records the decision and hands it to the playback in the next frame.
TEST_F(TurnDriverTest, RecordedDecisionIsPlayedNextFrame)
{
    kit::BattleBuilder b = army();
    build_ai(kit::TurnData(), b);
    AiTurn_UpdateResumable(); // setup
    cpu_turn_state.gAiTurnState[kAiPhaseIndex] = 9; // the foot units' phase
    AiTurn_UpdateResumable();
    cpu_queue_state.gAiQueueRoutine = [] { AiUnit_PerformAction(3, 1, kAiActionWait, 7, 8); };
    Rng_SetState(4242);
    AiTurn_UpdateResumable();

    ASSERT_EQ(AiTurn_GetState(), kAiStateShow);
    const UnitAction& a = cpu_turn_state.gUnitAction;
    EXPECT_EQ(a.valid, 1u);
    EXPECT_EQ(a.kind, kAiActionWait);
    EXPECT_EQ(a.unit, b.slot(0));
    EXPECT_EQ(a.destination_x, 3);
    EXPECT_EQ(a.destination_y, 1);
    EXPECT_EQ(a.start_x, 1);
    EXPECT_EQ(a.start_y, 1);
    EXPECT_EQ(a.argument1, 7);
    EXPECT_EQ(a.argument2, 8);
    // Two steps right (code 1), then the end code 4.
    EXPECT_EQ(a.packed_path[0], 0x11);
    EXPECT_EQ(a.packed_path[1] >> 4, 4);
    EXPECT_EQ(a.fuel_left, 97) << "99 less 2 steps at fuel rate 1";
    EXPECT_EQ(unit(b.slot(0)).flags & 0x04, 0x04) << "lifted while its action waits";

    playback.next_state = 2;
    AiTurn_UpdateResumable();
    ASSERT_EQ(playback.played.size(), 1u);
    EXPECT_EQ(playback.played[0].destination_x, 3);
    EXPECT_EQ(AiTurn_GetState(), kAiStateQueue);
    EXPECT_EQ(cpu_turn_state.gUnitAction.valid, 0u);
}

struct ShowCase {
    const char* name;
    int result;
    uint32_t next;
    uint8_t state;
    const char* fault;
};

const ShowCase kShowCases[] = {
    { "StillPlaying", 0, 2, kAiStateShow, "" },
    { "DoneBackToTheQueue", 1, 2, kAiStateQueue, "" },
    { "DoneAfterAnOrdinarySwap", 1, 6, kAiStateEnd, "" },
    { "InvalidNextState", 1, 7, kAiStateShow, "retail AI playback returned invalid state" },
    { "PlaybackFailed", -1, 2, kAiStateShow, "retail AI action playback failed" },
};

class ShowActionTest : public TurnDriverTest, public kest_test::TableRow<ShowCase> { };

KEST_TABLE_TEST(ShowActionTest, FollowsThePlaybacksAnswer)
{
    const ShowCase& c = table_row();
    build_ai(kit::TurnData(), army());
    cpu_turn_state.gUnitAction.valid = 1;
    AiTurn_SetState(kAiStateShow);
    playback.play_result = c.result;
    playback.next_state = c.next;
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), c.state);
    std::string fault = playback.faults.empty() ? "" : playback.faults[0];
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(AiTurn_Failed(), fault.empty() ? 0 : 1);
    EXPECT_EQ(playback.released, fault.empty() ? 0 : 1);
    EXPECT_EQ(cpu_turn_state.gUnitAction.valid, c.result == 1 && fault.empty() ? 0u : 1u);
}

KEST_TABLE(Driver, ShowActionTest, kest_test::table_rows(kShowCases), CaseName());

// A tag power fired this turn makes the CO swap step hand over a swap; the playback resumes the turn at state 0 so
// that the partner plays a whole new turn.
TEST_F(TurnDriverTest, SwapAfterATagPowerStartsANewTurn)
{
    build_ai(kit::TurnData(), army());
    player(1).power_used = 1;
    AiTurn_SetState(kAiStatePowerStep);
    AiTurn_UpdateResumable();
    ASSERT_EQ(AiTurn_GetState(), kAiStateShow);
    EXPECT_EQ(cpu_turn_state.gUnitAction.kind, kAiActionCoSwap);
    EXPECT_EQ(cpu_turn_state.gUnitAction.valid, 1u);
    playback.next_state = 0;
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);

    player(1).power_used = 2; // the partner's half: no further swap
    AiTurn_SetState(kAiStatePowerStep);
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), kAiStateEnd);
}

// Production ends as soon as the player counts 50 units.
TEST_F(TurnDriverTest, ProductionEndsAtFiftyUnits)
{
    kit::BattleBuilder b = army();
    for (uint32_t n = 0; n < 49; ++n)
        b.unit(1, kit::kFoot, n % 6, 1);
    build_ai(kit::TurnData(), b);
    AiTurn_SetState(kAiStateProduction);
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), kAiStatePowerStep);
    EXPECT_EQ(gAiEndActions.unitCount, 50);
    EXPECT_EQ(gAiEndActions.step, 1) << "no step ran";
}

// Fixed: the phase index past the table in use (the fog table's index 32 on a map that is clear again) ends the
// unit phases instead of reading past the clear table.
TEST_F(TurnDriverTest, PhaseIndexPastTheClearTableEndsTheUnitPhases)
{
    build_ai(kit::TurnData(), army());
    cpu_turn_state.gAiTurnState[kAiPhaseIndex] = 32;
    AiTurn_SetState(kAiStatePhase);
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), kAiStateProduction);
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiPhaseIndex], 33);
}

// An end of turn that fails is reported once and leaves the computer player failed.
TEST_F(TurnDriverTest, FailedEndOfTurnIsAFault)
{
    build_ai(kit::TurnData(), army());
    playback.end_result = 0;
    AiTurn_SetState(kAiStateEnd);
    AiTurn_UpdateResumable();
    ASSERT_EQ(playback.faults.size(), 1u);
    EXPECT_EQ(playback.faults[0], "retail AI end-turn service failed");
    EXPECT_EQ(AiTurn_Failed(), 1);
    EXPECT_EQ(AiTurn_GetState(), kAiStateEnd);
}

// A queue of acted units takes one frame per entry, then returns to state 1.
TEST_F(TurnDriverTest, ActedUnitsTakeAFrameEach)
{
    kit::BattleBuilder b = army();
    b.unit(1, kit::kFoot, 2, 1).flags(1).unit(1, kit::kFoot, 3, 1).flags(1);
    build_ai(kit::TurnData(), b);
    cpu_queue_state.gAiQueue[0] = static_cast<uint8_t>(b.slot(2));
    cpu_queue_state.gAiQueue[1] = static_cast<uint8_t>(b.slot(3));
    cpu_queue_state.gAiQueue[2] = 0;
    cpu_queue_state.gAiQueueCursor = cpu_queue_state.gAiQueue;
    cpu_queue_state.gAiQueueRoutine = [] { ADD_FAILURE() << "no routine for an acted unit"; };
    AiTurn_SetState(kAiStateQueue);
    AiTurn_UpdateResumable();
    EXPECT_EQ(cpu_queue_state.gAiQueueCursor, cpu_queue_state.gAiQueue + 1);
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), kAiStateQueue);
    AiTurn_UpdateResumable();
    EXPECT_EQ(AiTurn_GetState(), kAiStatePhase);
}

// The turn change's reset: the next computer turn starts with its setup, nothing left to play, the view handed back.
TEST_F(TurnDriverTest, TurnChangeResetStartsTheNextTurnAtItsSetup)
{
    build_ai(kit::TurnData(), army());
    AiTurn_SetState(kAiStateProduction);
    cpu_turn_state.gAiTurnState[kAiPlaybackPhase] = 3;
    cpu_turn_state.gUnitAction.valid = 1;
    port_cpu_reset_profile();
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiPlaybackPhase], 0);
    EXPECT_EQ(cpu_turn_state.gUnitAction.valid, 0u);
    EXPECT_EQ(playback.released, 1);
}

// Binding needs all four operations.
TEST(TurnDriverBinding, RefusesAMissingOperation)
{
    AiPlaybackOps ops = kOps;
    ops.end_turn = nullptr;
    EXPECT_EQ(AiTurn_BindOperations(&ops), 0);
    EXPECT_EQ(AiTurn_BindOperations(nullptr), 0);
}

} // namespace
} // namespace cpu_turn_test
