// The computer player's per-frame driver: who gets a step (the computer player on the front that plays), the
// first frame's setup and its failures, a busy map holding the step, a front change during a playing action, the
// trace observer, and whole turns of two computer players stepped frame by frame as the main loop steps them, with
// the daily service queue played between the turns.
#include "game/ai/cpu_build_sites.h"
#include "game/ai/cpu_build_weights.h"
#include "game/ai/cpu_driver.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_link.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_service.h"
#include "game/ai/cpu_transport.h"
#include "game/rules/map_load.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/saves/battle_save.h"
#include "playback_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/ai_classes.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/two_front_builder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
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
        bind_computer_hooks();
    }
    // The rules reach the computer player through their hooks, as the game binds them; no day banner runs.
    static void bind_computer_hooks()
    {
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
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[1]);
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
class SetupTest : public ai_test::PlaybackFixture<kest_test::TableTest<SetupCase>> { };
KEST_TABLE_TEST(SetupTest, ReportsTheFirstFailureOnce)
{
    const SetupCase& c = table_row();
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
KEST_TABLE(Driver, SetupTest, kest_test::table_rows(kSetupCases), CaseName());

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
    cpu_turn_state.gUnitAction.valid = 1;
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[current_context() == screen_contexts.data_027c0288[0] ? 1 : 0]);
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
    cpu_link_state.data_0229d8c8.rng_state = 0xCAFEF00Du;
    const uint8_t path[6] = { 0x12, 0x30, 0, 0, 0, 0 };
    UnitAction_Send(5, 70, 3, 4, 1, 2, 9, 8, 33, path);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.kind, 5);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.unit, 70);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.destination_x, 3);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.destination_y, 4);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.start_x, 1);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.start_y, 2);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.argument1, 9);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.argument2, 8);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.fuel_left, 33);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.packed_path[0], 0x12);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.packed_path[1], 0x30);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.rng_state, 0xCAFEF00Du);
    EXPECT_EQ(PortRetailAi_TurnRecord()[8], 0x0D);

    cpu_turn_state.gUnitAction = UnitAction {};
    cpu_turn_state.gUnitAction.kind = 2;
    cpu_turn_state.gUnitAction.unit = 7;
    cpu_turn_state.gUnitAction.rng_state = 44;
    func_0208fda8();
    EXPECT_EQ(cpu_link_state.data_0229d8c8.kind, 2);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.unit, 7);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.fuel_left, 0);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.rng_state, 44u);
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

// A playback that fails leaves the computer player failed: the following frames take no step (nothing is traced,
// the state stays) and hand the view back, until a reset clears the failure.
TEST_F(DriverTest, AFailedPlaybackStopsTheSteps)
{
    build_ai(kit::TurnData(), computers());
    port_cpu_step();
    ASSERT_EQ(AiTurn_GetState(), kAiStatePhase);
    cpu_turn_state.gUnitAction = UnitAction {};
    cpu_turn_state.gUnitAction.kind = 1; // a kind the playback refuses
    cpu_turn_state.gUnitAction.unit = static_cast<uint8_t>(state().acting_slot);
    cpu_turn_state.gUnitAction.valid = 1;
    AiTurn_SetState(kAiStateShow);
    port_cpu_step();
    ASSERT_EQ(latched_fault(), "retail AI action playback failed");
    static uint32_t traced = 0;
    traced = 0;
    PortRetailAi_SetTrace([](const AiTraceRecord*, void*) { ++traced; }, nullptr);
    views.camera = 1;
    port_cpu_step();
    port_cpu_step();
    EXPECT_EQ(traced, 0u) << "no step after the failure";
    EXPECT_EQ(AiTurn_GetState(), kAiStateShow);
    EXPECT_EQ(views.camera, 0) << "the view is handed back";
    PortRetailAi_Reset();
    cpu_turn_state.gUnitAction.valid = 0;
    port_cpu_step();
    EXPECT_GT(traced, 0u) << "the reset clears the failure";
    PortRetailAi_SetTrace(nullptr, nullptr);
}

// The end of a turn is traced before the turn changes: the record still names the player whose turn ends.
TEST_F(DriverTest, TheEndOfATurnIsTracedBeforeTheTurnChanges)
{
    build_ai(kit::TurnData(), computers());
    start(1);
    port_cpu_step();
    static std::vector<AiTraceRecord> records;
    records.clear();
    PortRetailAi_SetTrace([](const AiTraceRecord* record, void*) { records.push_back(*record); }, nullptr);
    AiTurn_SetState(kAiStateEnd);
    port_cpu_step();
    PortRetailAi_SetTrace(nullptr, nullptr);
    ASSERT_EQ(latched_fault(), "");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].fields[1], kAiTraceTurnEnd);
    EXPECT_EQ(records[1].fields[4], 1u) << "player 1's turn ends";
    EXPECT_EQ(records[1].fields[6], kAiStateEnd);
    EXPECT_EQ(records[2].fields[4], 2u) << "after the step player 2 has the turn";
}

// The planner reset clears every planner table: besides the turn state, profile, action and queue also the
// transports sent per unit, the build scores and HP sums by type, the site and group tables and the target list.
TEST_F(DriverTest, PlannerResetClearsEveryTable)
{
    build_ai(kit::TurnData(), computers());
    cpu_transport_state.gAiTransportsSentToUnit[5] = 2;
    cpu_build_weights_state.gAiBuildScores[3] = 77;
    cpu_build_weights_state.gAiOwnHpByType[3] = 100;
    cpu_build_weights_state.gAiEnemyHpByType[4] = 90;
    cpu_build_sites_state.data_0229e5bc[0].x = 3;
    cpu_build_sites_state.gAiSiteGroups[1].threat = 2;
    AiTargetList_Clear();
    AiTargetList_Add(2, 3, 65, 40);
    PortRetailAi_Reset();
    EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[5], 0);
    EXPECT_EQ(cpu_build_weights_state.gAiBuildScores[3], 0u);
    EXPECT_EQ(cpu_build_weights_state.gAiOwnHpByType[3], 0);
    EXPECT_EQ(cpu_build_weights_state.gAiEnemyHpByType[4], 0);
    EXPECT_EQ(cpu_build_sites_state.data_0229e5bc[0].x, 0);
    EXPECT_EQ(cpu_build_sites_state.gAiSiteGroups[1].threat, 0);
    EXPECT_EQ(cpu_finders_state.data_022a6dd8[0].slot, 0);
    EXPECT_EQ(cpu_finders_state.data_022a6dd8[0].damage, 0);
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
    // Trace of each end of turn, taken before the turn change: day x 10 + the player whose turn ends.
    EXPECT_EQ(turn_ends, (std::vector<uint32_t> { 11, 12, 21, 22 }));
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

// One step of the computer player as its trace reports it: the trace fields (point, frame, random state, turn
// state) and the action's kind, unit, destination, arguments and random state.
struct TracedStep {
    std::vector<uint32_t> fields;
    bool operator==(const TracedStep&) const = default;
};

// A battle against the computer on catalog map 7 (plain land with each army's headquarters, base and city),
// suspended on the human's turn as the battle menu suspends it, and continued after a reset of every module: the
// computer's turns of the next three days (it moves, captures and buys) take the same steps (every trace record:
// state, decision, random state) and leave the same battle and random state as the uninterrupted run. The computer
// mixes the frame count into the random state when its turn starts, so both runs step the same frame numbers.
TEST_F(DriverTest, ContinuedBattlePlaysTheComputersTurnsAsTheUninterruptedOne)
{
    const kit::TempDir dir("cpu_continue");
    const kit::ScopedEnv save("KEST_SAVE", (dir / "battle.save").c_str());
    const kit::ScopedEnv format("KEST_SAVE_FORMAT", "");
    kit::TurnData data;
    kit::with_ai_classes(data.combat());
    ASSERT_TRUE(data.bind());
    ASSERT_EQ(port_battle_prepare_direct(7), 0) << latched_fault();
    BattleState& s = state();
    s.rules.game_kind = kGameKindFreeBattle;
    s.current_player = 1;
    s.current_owner_code = 32;
    s.current_first_slot = 0;
    s.viewing_player = 1;
    s.players_ptr[1].controller = kit::kHuman;
    s.players_ptr[2].controller = kit::kComputer;
    s.players_ptr[3].controller = kControllerAbsent; // the map's other armies' sites stand without players
    s.players_ptr[4].controller = kControllerAbsent;
    s.players_ptr[1].funds = 2000;
    s.players_ptr[2].funds = 9000;
    std::memset(s.units_ptr, 0, sizeof(s.units));
    // Player 1's foot unit and tank near player 2's foot unit and tank (army 2's headquarters at (2, 1), its base at
    // (2, 5)).
    s.units_ptr[1] = UnitRecord { kit::kFoot, 0, 4, 2, { 0, 0 }, 100, 99, 0, 0, 0, 0 };
    s.units_ptr[2] = UnitRecord { kit::kTank, 0, 6, 6, { 0, 0 }, 100, 70, 0, 0, 0, 0 };
    s.units_ptr[65] = UnitRecord { kit::kFoot, 0, 3, 3, { 0, 0 }, 100, 99, 0, 0, 0, 0 };
    s.units_ptr[66] = UnitRecord { kit::kTank, 0, 5, 4, { 0, 0 }, 60, 70, 0, 0, 0, 0 };
    func_020c4448();
    CurrentPlayer_SyncState();
    Map_CountPlayerProperties();
    Map_RebuildUnitTiles();
    start(1);
    hw_rng.gRngState = 0x2468ACE1u;
    ASSERT_EQ(port_battle_save_write(), 1) << port_battle_save_message();

    struct Run {
        std::vector<TracedStep> steps;
        std::vector<uint8_t> battle;
        uint32_t rng = 0;
    };
    auto play = [this](Run& run) {
        PortRetailAi_DailyEnable(1);
        PortRetailAi_SetTrace(
            [](const AiTraceRecord* record, void* context) {
                TracedStep step { std::vector<uint32_t>(record->fields, record->fields + kAiTraceFields) };
                const UnitAction& a = record->action;
                step.fields.insert(step.fields.end(),
                    { a.kind, a.unit, a.destination_x, a.destination_y, a.argument1, a.argument2, a.rng_state });
                static_cast<std::vector<TracedStep>*>(context)->push_back(step);
            },
            &run.steps);
        for (uint32_t n = 0; n < 20000 && state().day < 4; ++n) {
            rules_test::set_frame(7000 + n);
            if (state().current_player == 1 && PortRetailAi_DailyPending() == 0) {
                ASSERT_EQ(port_turn_end(), 1) << "frame " << n;
                continue;
            }
            frame();
            ASSERT_EQ(latched_fault(), "") << "frame " << n;
        }
        PortRetailAi_SetTrace(nullptr, nullptr);
        EXPECT_EQ(state().day, 4);
        run.battle.assign(kBattleSaveSize, 0);
        battle_save_fill(run.battle.data());
        run.rng = hw_rng.gRngState;
    };
    Run uninterrupted;
    play(uninterrupted);
    ASSERT_FALSE(HasFatalFailure());
    // The computer moved, captured and bought: a capture among its decisions, and army 2's slots 3 and 4 filled.
    const auto captures
        = std::count_if(uninterrupted.steps.begin(), uninterrupted.steps.end(), [](const TracedStep& t) {
              return t.fields[1] == kAiTraceAccepted && t.fields[kAiTraceFields] == kAiActionCapture;
          });
    EXPECT_GT(captures, 0);
    EXPECT_NE(state().units_ptr[67].type, 0);
    EXPECT_NE(state().units_ptr[68].type, 0);

    // A new run of the program: every module reset (the loaded data kept), the hooks bound again.
    port_reset_modules_keeping_data();
    runtime_ = std::make_unique<TaskRuntime>();
    port_task_init(runtime_.get());
    port_event_prepare();
    rules_test::bind_hooks();
    bind_computer_hooks();
    ai_test::bind_views();
    port_battle_save_select(kBattleSaveVersus);
    ASSERT_EQ(port_battle_save_load(), 1) << port_battle_save_message();
    Run continued;
    play(continued);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(continued.steps.size(), uninterrupted.steps.size());
    for (size_t i = 0; i < continued.steps.size(); ++i)
        ASSERT_EQ(continued.steps[i].fields, uninterrupted.steps[i].fields) << "step " << i;
    EXPECT_EQ(continued.rng, uninterrupted.rng);
    EXPECT_EQ(continued.battle, uninterrupted.battle);
}

} // namespace
} // namespace cpu_driver_test
