// The computer player's per-frame driver: who gets a step (the computer player on the front that plays), the
// first frame's setup and its failures, a busy map holding the step, a front change during a playing action, the
// trace observer, and whole turns of two computer players stepped frame by frame as the main loop steps them, with
// the daily service queue played between the turns.
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_link.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "playback_fixture.h"
#include "tools/fixture_kit/two_front_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cpu_driver_test {
namespace {

using ai_test::latched_fault;
using ai_test::views;
using rules_test::CaseName;

class DriverTest : public ai_test::PlaybackFixture<> {
protected:
    void SetUp() override
    {
        ai_test::PlaybackFixture<>::SetUp();
        if (HasFatalFailure())
            return;
        // The rules reach the computer player through their hooks, as the game binds them; no day banner runs.
        RulesHooks& h = rules_hooks();
        h.PortRetailAi_LiveMapReset = PortRetailAi_LiveMapReset;
        h.port_cpu_reset_profile = port_cpu_reset_profile;
        h.PortRetailAi_DailyPending = PortRetailAi_DailyPending;
        h.PortRetailAi_DailyQueue = PortRetailAi_DailyQueue;
        h.PortRetailAi_Reset = PortRetailAi_Reset;
        h.MapUnit_ResetAiState = MapUnit_ResetAiState;
        h.Player_ResetUnitsAiState = Player_ResetUnitsAiState;
        h.port_day_banner_start = [] {};
    }
    // Two computer players; player 1 has a foot unit and a damaged tank on its base.
    kit::BattleBuilder computers()
    {
        kit::BattleBuilder b({ "HB....", "......", "....BH" });
        b.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1);
        b.owner(0, 0, 1).owner(1, 0, 1).owner(4, 2, 2).owner(5, 2, 2);
        b.unit(1, kit::kFoot, 2, 1).unit(1, kit::kTank, 1, 0).hp(45).unit(2, kit::kTank, 3, 2);
        return b;
    }
    // One battle frame as the main loop routes it: the daily queue first, else the computer player's step.
    void frame()
    {
        if (PortRetailAi_DailyPending() != 0)
            ASSERT_GE(PortRetailAi_DailyTick(), 0);
        else
            port_cpu_step();
    }
};

// A human player's frame, and a computer player's frame on the front that does not play, step nothing and hand
// the view back.
TEST_F(DriverTest, NoStepOutsideTheComputersTurnOnItsFront)
{
    kit::BattleBuilder b = computers();
    b.player(1, kit::kHuman, 0);
    build_ai(kit::TurnData(), b);
    port_cpu_step();
    EXPECT_EQ(views.camera, 0);
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);
    EXPECT_EQ(PortRetailAi_ServicePresentationReady(), 0) << "no setup ran";

    views = ai_test::Views {};
    ai_test::bind_views();
    kit::TurnData data;
    ASSERT_TRUE(data.bind());
    kit::build_linked_fronts(computers(), computers());
    ASSERT_EQ(port_two_front_begin(), 1);
    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(port_turn_end(), 1); // front 1 plays now
    Screen_SetCurrentBoth(data_027c0288[1]);
    ASSERT_EQ(port_current_battle(), &kit::linked_front(0));
    ASSERT_EQ(port_two_front_can_act(), 0);
    port_cpu_step();
    EXPECT_EQ(views.camera, 0);
    EXPECT_EQ(views.camera_releases, 1);
    EXPECT_EQ(PortRetailAi_ServicePresentationReady(), 0) << "no setup ran";
    EXPECT_EQ(latched_fault(), "");
}

// The first frame's setup stops at the first failure and reports it once; later frames report nothing.
struct SetupCase {
    const char* name;
    int capture_init;
    int dive_init;
    int cargo_ready;
    int dive_ready;
    const char* want;
};
const SetupCase kSetupCases[] = {
    { "CaptureGraphics", 0, 1, 1, 1, "retail AI capture graphics initialization failed" },
    { "DiveGraphics", 1, 0, 1, 1, "retail AI dive graphics initialization failed" },
    { "CargoPresentation", 1, 1, 0, 1, "retail AI: cargo presentation/completion is missing" },
    { "DiveEffects", 1, 1, 1, 0, "retail AI: dive/emerge effects are missing" },
};
class SetupTest : public ai_test::PlaybackFixture<::testing::TestWithParam<SetupCase>> { };
TEST_P(SetupTest, ReportsTheFirstFailureOnce)
{
    const SetupCase& c = GetParam();
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 1).unit(2, kit::kTank, 5, 2);
    build_ai(kit::TurnData(), b);
    views.capture_init = c.capture_init;
    views.dive_init = c.dive_init;
    views.cargo_ready = c.cargo_ready;
    views.dive_ready = c.dive_ready;
    port_cpu_step();
    EXPECT_EQ(latched_fault(), c.want);
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);
    FaultLatch* latch = port_fault_current();
    ASSERT_NE(latch, nullptr);
    latch->flag = 0;
    latch->text = nullptr;
    port_cpu_step();
    EXPECT_EQ(latched_fault(), "") << "the failed setup is not run again";
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);
    PortRetailAi_LiveMapReset();
    views.capture_init = views.dive_init = views.cargo_ready = views.dive_ready = 1;
    port_cpu_step();
    EXPECT_EQ(latched_fault(), "") << "a new battle runs the setup again";
    EXPECT_EQ(AiTurn_GetState(), kAiStatePhase) << "and steps";
}
INSTANTIATE_TEST_SUITE_P(Driver, SetupTest, ::testing::ValuesIn(kSetupCases), CaseName());

// An open menu, a walk or a camera move holds the step; the state is unchanged until the map is quiet.
TEST_F(DriverTest, BusyMapHoldsTheStep)
{
    build_ai(kit::TurnData(), computers());
    rules_hooks().port_menu_active = [] { return 1; };
    port_cpu_step();
    port_cpu_step();
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);
    EXPECT_EQ(views.camera, 1) << "the view belongs to the computer player";
    rules_hooks().port_menu_active = [] { return 0; };
    rules_hooks().port_battle_motion_active = [] { return 1; };
    port_cpu_step();
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup);
    rules_hooks().port_battle_motion_active = [] { return 0; };
    port_cpu_step();
    EXPECT_EQ(AiTurn_GetState(), kAiStatePhase);
}

// Switching the current front while an action is pending is a fault; without one the new front is prepared.
TEST_F(DriverTest, FrontChangeDuringPlaybackFaults)
{
    kit::TurnData data;
    ASSERT_TRUE(data.bind());
    kit::build_linked_fronts(computers(), computers());
    ASSERT_EQ(port_two_front_begin(), 1);
    port_cpu_step();
    ASSERT_EQ(latched_fault(), "");
    gUnitAction.valid = 1;
    Screen_SetCurrentBoth(data_027c0288[current_context() == data_027c0288[0] ? 1 : 0]);
    ASSERT_EQ(PortRetailAi_EnterFront(), 0);
    EXPECT_EQ(latched_fault(), "retail AI front changed during action playback");
    EXPECT_EQ(views.camera, 0);
}

// The link sender refuses: this system has no link play.
TEST_F(DriverTest, LinkSendRefuses)
{
    build_ai(kit::TurnData(), computers());
    EXPECT_EQ(Link_SendPacket(), 0);
    EXPECT_EQ(latched_fault(), "retail AI attempted unsupported wireless packet transport");
}

// The packet builders fill the one record that is also the turn record: the sender would take it as it is.
TEST_F(DriverTest, LinkBuildersFillThePacketAndKeepTheRandomState)
{
    build_ai(kit::TurnData(), computers());
    data_0229d8c8.rng_state = 0xCAFEF00Du;
    const uint8_t path[6] = { 0x12, 0x30, 0, 0, 0, 0 };
    UnitAction_Send(5, 70, 3, 4, 1, 2, 9, 8, 33, path);
    EXPECT_EQ(data_0229d8c8.kind, 5);
    EXPECT_EQ(data_0229d8c8.unit, 70);
    EXPECT_EQ(data_0229d8c8.destination_x, 3);
    EXPECT_EQ(data_0229d8c8.destination_y, 4);
    EXPECT_EQ(data_0229d8c8.start_x, 1);
    EXPECT_EQ(data_0229d8c8.start_y, 2);
    EXPECT_EQ(data_0229d8c8.argument1, 9);
    EXPECT_EQ(data_0229d8c8.argument2, 8);
    EXPECT_EQ(data_0229d8c8.fuel_left, 33);
    EXPECT_EQ(data_0229d8c8.packed_path[0], 0x12);
    EXPECT_EQ(data_0229d8c8.packed_path[1], 0x30);
    EXPECT_EQ(data_0229d8c8.rng_state, 0xCAFEF00Du);
    EXPECT_EQ(PortRetailAi_TurnRecord()[8], 0x0D);

    gUnitAction = UnitAction {};
    gUnitAction.kind = 2;
    gUnitAction.unit = 7;
    gUnitAction.rng_state = 44;
    func_0208fda8();
    EXPECT_EQ(data_0229d8c8.kind, 2);
    EXPECT_EQ(data_0229d8c8.unit, 7);
    EXPECT_EQ(data_0229d8c8.fuel_left, 0);
    EXPECT_EQ(data_0229d8c8.rng_state, 44u);
    EXPECT_EQ(latched_fault(), "");
}

// With no observer the trace does nothing; with one, every step reports its points with the turn state.
TEST_F(DriverTest, TraceReportsStepsToTheObserver)
{
    build_ai(kit::TurnData(), computers());
    static std::vector<AiTraceRecord> records;
    records.clear();
    port_cpu_step();
    EXPECT_TRUE(records.empty());
    static int context = 7;
    PortRetailAi_SetTrace(
        [](const AiTraceRecord* record, void* ctx) {
            EXPECT_EQ(ctx, &context);
            records.push_back(*record);
        },
        &context);
    port_cpu_step();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields[0], 2u) << "version";
    EXPECT_EQ(records[0].fields[1], 1u) << "before the step";
    EXPECT_EQ(records[1].fields[1], 2u) << "after the step";
    EXPECT_EQ(records[0].fields[4], 1u) << "current player";
    EXPECT_EQ(records[0].fields[6], kAiStatePhase) << "the state before";
    EXPECT_EQ(records[0].fields[8], 0u) << "phase index before";
    EXPECT_EQ(records[1].fields[8], 1u) << "phase index after";
    PortRetailAi_SetTrace(nullptr, nullptr);
    port_cpu_step();
    EXPECT_EQ(records.size(), 2u);
}

// Two computer players play whole turns: each turn ends through the real turn change, the tank on its base is repaired
// by the turn change and the repair popup is played by the daily queue before player 1's next turn; nothing faults.
TEST_F(DriverTest, ComputerPlayersPlayWholeTurns)
{
    kit::BattleBuilder b = computers();
    kit::TurnData data;
    data.repairs_on(kit::kTank, { kit::kBase }).combat().cost(kit::kTank, 60);
    // The tanks cannot move, so player 1's tank stays on its base (which its player also buys at) to be repaired
    // each day.
    data.combat().files().presentation.unit_u8(kit::kTank, kit::kUnitMovement, 0);
    build_ai(data, b);
    player(1).funds = 1000;
    start(1);
    PortRetailAi_DailyEnable(1);
    static std::vector<uint32_t> turn_ends;
    turn_ends.clear();
    PortRetailAi_SetTrace(
        [](const AiTraceRecord* record, void*) {
            if (record->fields[1] == kAiTraceTurnEnd)
                turn_ends.push_back(record->fields[5] * 10 + record->fields[4]);
        },
        nullptr);
    std::vector<uint32_t> players;
    uint32_t daily_frames = 0;
    for (uint32_t n = 0; n < 2000 && state().day < 3; ++n) {
        if (players.empty() || players.back() != state().current_player)
            players.push_back(state().current_player);
        if (PortRetailAi_DailyPending() != 0)
            ++daily_frames;
        frame();
        ASSERT_EQ(latched_fault(), "") << "frame " << n;
    }
    EXPECT_EQ(state().day, 3);
    EXPECT_EQ(players, (std::vector<uint32_t> { 1, 2, 1, 2 }));
    // Trace of each end of turn, taken after the turn change: day x 10 + the player whose turn begins.
    EXPECT_EQ(turn_ends, (std::vector<uint32_t> { 12, 21, 22, 31 }));
    // Player 1's turns on days 2 and 3 each began with a repair of two steps: 45 + 20 shown as 70, + 20.
    EXPECT_EQ(nth(b, 1).status & 0x7F, 90);
    EXPECT_GT(daily_frames, 0u) << "the day-2 repair popup was played before player 1 stepped";
    EXPECT_EQ(PortRetailAi_DailyPending(), 1) << "the day-3 repair popup waits for the next frames";
    for (uint32_t n = 0; n < 200 && PortRetailAi_DailyPending() != 0; ++n)
        frame();
    EXPECT_EQ(PortRetailAi_DailyPending(), 0);
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup) << "player 1's next turn has not stepped while the popup played";
    EXPECT_EQ(nth(b, 0).x, 2) << "the foot unit waited where it stood";
    EXPECT_EQ(latched_fault(), "");
    PortRetailAi_SetTrace(nullptr, nullptr);
}

} // namespace
} // namespace cpu_driver_test
