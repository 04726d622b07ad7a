#include "game/program/main_loop.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/game_records.h"
#include "shell_main_fixture.h"
#include "tests/param_tables.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace main_loop_test {
namespace {

using namespace program_state;

using shelltest::world;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class MainLoopTest : public shelltest::ScriptedLoopTest {
protected:
    // Polls of frames that presented with the front end's closing wipe (its counter at presentation).
    std::vector<int32_t> closing_counters() const
    {
        std::vector<int32_t> counters;
        for (const shelltest::Presented& frame : world.presents)
            if (frame.wipe_close != 0)
                counters.push_back(frame.wipe_close);
        return counters;
    }
    // The battle's opening wipe counter after each battle frame that presented while it was below 352.
    std::vector<uint32_t> opening_polls() const
    {
        std::vector<uint32_t> polls;
        for (const shelltest::Presented& frame : world.presents)
            if (frame.lower[1] == shelltest::kBlack && frame.wipe_close == 0)
                polls.push_back(frame.poll);
        return polls;
    }
    uint32_t first_battle_input() const { return world.battle_inputs.empty() ? 0 : world.battle_inputs[0].first; }
};

struct LaunchCase {
    const char* name;
    int32_t code;
    bool deferred; // waits for the closing wipe
};

const LaunchCase kLaunches[] = {
    { "Versus", 1, true },
    { "Continue", 2, false },
    { "Campaign", 3, false },
    { "TwoMapVersus", 4, true },
    { "DesignRoom", 5, false },
    { "WarRoom", 6, true },
    { "Survival", 7, true },
};

class LaunchWipe : public MainLoopTest, public kest_test::TableRow<LaunchCase> { };

// Deferred launches: the code arrives at poll 1, polls 2..13 show the closing wipe (30, 60, ... 330, 352), poll 14
// launches without drawing, polls 15..26 show the opening wipe and poll 27 reads the first input. The others
// launch at poll 1 and read input from poll 2 without any wipe.
KEST_TABLE_TEST(LaunchWipe, ShowsTwelveClosingAndTwelveOpeningFramesOnlyForDeferredCodes)
{
    const LaunchCase& c = table_row();
    world.keys.assign(40, 0);
    world.launch_poll = 1;
    world.launch_code = c.code;

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    if (c.deferred) {
        EXPECT_THAT(closing_counters(), ElementsAre(30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 352));
        std::vector<uint32_t> want_opening;
        for (uint32_t poll = 15; poll <= 26; ++poll)
            want_opening.push_back(poll);
        EXPECT_THAT(opening_polls(), ElementsAreArray(want_opening));
        EXPECT_EQ(first_battle_input(), 27u);
        // The closing frames are wiped from the top-left corner on both screens; the launch frame draws nothing.
        for (const shelltest::Presented& frame : world.presents) {
            if (frame.wipe_close != 0) {
                EXPECT_EQ(frame.lower[0], shelltest::kBlack) << "poll " << frame.poll;
                EXPECT_EQ(frame.upper[0], shelltest::kBlack) << "poll " << frame.poll;
            }
            EXPECT_NE(frame.poll, 14u);
        }
        // The accept sound at the request and again at the launch.
        EXPECT_THAT(world.effects, ElementsAre(0x10006, 0x10006));
    } else {
        EXPECT_TRUE(closing_counters().empty());
        EXPECT_TRUE(opening_polls().empty());
        EXPECT_EQ(first_battle_input(), 2u);
        EXPECT_THAT(world.effects, ElementsAre(0x10006));
    }
    EXPECT_EQ(program.battle_wipe_open, kWipeLength);
    EXPECT_EQ(program.battle_wipe_close, 0);
    EXPECT_EQ(program.pending_versus_launch, 0);
    EXPECT_EQ(main_loop_battle_launched(), 1);
}

KEST_TABLE(Launch, LaunchWipe, kest_test::table_rows(kLaunches), shelltest::CaseName<LaunchCase>);

struct LatchCase {
    const char* name;
    std::vector<uint16_t> keys; // polls 1.. (the launch happens at poll 1)
    std::vector<uint16_t> battle_keys; // what the battle input receives from poll 2 on
};

const LatchCase kLatches[] = {
    { "HeldAIgnoredUntilReleased", { kKeyA, kKeyA, kKeyA, 0, 0, kKeyB }, { 0, 0, 0, 0, kKeyB } },
    { "StartKeepsTheLatch", { kKeyA, kKeyStart, kKeyStart | kKeyRight, kKeyRight, kKeyRight }, { 0, 0, 0, kKeyRight } },
    { "BWithADirection", { kKeyB | kKeyUp, kKeyB | kKeyUp, kKeyUp, kKeyUp }, { 0, 0, kKeyUp } },
    { "NothingHeld", { kKeyA, 0, kKeyA }, { 0, kKeyA } },
};

class InputLatch : public MainLoopTest, public kest_test::TableRow<LatchCase> { };

KEST_TABLE_TEST(InputLatch, KeysHeldAtALaunchWaitUntilABAndStartAreReleased)
{
    const LatchCase& c = table_row();
    world.keys = c.keys;
    world.launch_poll = 1;
    world.launch_code = 5; // a Design Room launch: no wipe

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    std::vector<uint16_t> received;
    for (const auto& [poll, keys] : world.battle_inputs)
        received.push_back(keys);
    EXPECT_THAT(received, ElementsAreArray(c.battle_keys));
}

KEST_TABLE(Launch, InputLatch, kest_test::table_rows(kLatches), shelltest::CaseName<LatchCase>);

TEST_F(MainLoopTest, LaunchWithBHeldPlaysTheBackSound)
{
    world.keys = { kKeyB, 0 };
    world.launch_poll = 1;
    world.launch_code = 3;
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    EXPECT_THAT(world.effects, ElementsAre(0x10009));
}

TEST_F(MainLoopTest, ClosedWindowEndsTheLoopAsAQuit)
{
    world.keys = { 0, 0, 0 };
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    EXPECT_EQ(world.polls, 4u);
    EXPECT_EQ(world.presents.size(), 3u);
}

TEST_F(MainLoopTest, LatchedFaultEndsTheLoopAsAFailureAfterThatFrame)
{
    world.keys.assign(10, 0);
    world.fault_poll = 3;
    EXPECT_EQ(main_loop_run(0), LoopEnd::Failure);
    EXPECT_EQ(world.polls, 3u);
    EXPECT_EQ(main_screen.main_runtime.latch.flag, 1u);
}

TEST_F(MainLoopTest, AFrontEndThatCannotDrawEndsTheLoopAndSaysWhyOnTheConsole)
{
    ProgramServices services = shelltest::scripted_services();
    services.front.port_front_screen = [] { return int32_t { 4 }; };
    services.front.port_front_draw = [](uint32_t*) { return world.polls == 2 ? -1 : 0; };
    program_services_install(&services);
    world.keys.assign(5, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(main_loop_run(0), LoopEnd::Failure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Front lower-screen draw failed (screen 4)\n");
    EXPECT_EQ(world.polls, 2u);
}

TEST_F(MainLoopTest, AVersusLaunchWhoseCosCannotBeSetSaysSo)
{
    ProgramServices services = shelltest::scripted_services();
    services.rules.port_co_select = [](uint32_t, uint32_t) { return 0; };
    program_services_install(&services);
    world.keys.assign(20, 0);
    world.launch_poll = 1;
    world.launch_code = 1; // Versus: launched at poll 14 after the closing wipe
    testing::internal::CaptureStderr();
    EXPECT_EQ(main_loop_run(0), LoopEnd::Failure);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), "Versus: the COs 20 and 4 could not be given to players 1 and 2\n");
    EXPECT_EQ(world.polls, 14u);
}

TEST_F(MainLoopTest, FailedInitializationEndsTheLoopWithTheFaultText)
{
    ProgramServices services = shelltest::scripted_services();
    services.rules.port_battle_prepare_direct = [](uint32_t) {
        port_task_fault("no such map");
        return -1;
    };
    program_services_install(&services);
    world.keys.assign(20, 0);
    world.launch_poll = 1;
    world.launch_code = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(main_loop_run(0), LoopEnd::Failure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Battle initialization failed: no such map\n");
    EXPECT_EQ(main_screen.main_runtime.latch.shown,
        1u); // the text is on the console already: the shut-down does not repeat it
    // The fault left `initialize` at once; the launch frame is the last one.
    EXPECT_EQ(world.polls, 14u);
}

TEST_F(MainLoopTest, FailedDesignRoomLaunchWithoutAFaultStaysInTheFrontEnd)
{
    static int told = 0;
    told = 0;
    ProgramServices services = shelltest::scripted_services();
    services.design.port_front_prepare_design_battle = [] { return -1; };
    services.design.port_front_design_launch_failed = [] { ++told; };
    program_services_install(&services);
    world.keys.assign(4, 0);
    world.launch_poll = 1;
    world.launch_code = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Battle initialization failed: map or service setup\n");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(world.battle_inputs.empty());
    // Polls 2..4 are front-end frames again.
    EXPECT_EQ(world.presents.size(), 3u);
}

TEST_F(MainLoopTest, QuitFromTheBattleMenuReturnsToTheFrontEnd)
{
    static int left = 0;
    static int to_design = 0;
    left = 0;
    to_design = 0;
    ProgramServices services = shelltest::scripted_services();
    services.battle_view.port_menu_take_return = [] { return world.polls == 3 ? 1 : 0; };
    services.campaign.port_campaign_leave = [] { ++left; };
    services.design.port_front_return_to_design = [] { ++to_design; };
    program_services_install(&services);
    world.keys.assign(5, 0);
    world.launch_poll = 1;
    world.launch_code = 5; // design: immediate; the menu quit returns to the Design Room
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(to_design, 1);
    // Battle input at polls 2 and 3; polls 4 and 5 are front-end frames.
    ASSERT_EQ(world.battle_inputs.size(), 2u);
    EXPECT_EQ(world.presents.back().poll, 5u);
}

// A quit from the battle menu takes the way back of the battle's kind; the battles with no way of their own leave
// through the campaign controller alone, which itself goes back to the campaign map or the main menu.
struct QuitCase {
    const char* name;
    int32_t code;
    std::vector<std::string> calls;
};

const QuitCase kQuits[] = {
    { "Versus", 1, { "campaign leave" } },
    { "Campaign", 3, { "campaign leave" } },
    { "TwoMapVersus", 4, { "campaign leave" } },
    { "DesignRoom", 5, { "match reset", "to design" } },
    { "WarRoom", 6, { "match reset", "war return" } },
    { "Survival", 7, { "abandon", "match reset", "survival exit" } },
};

std::vector<std::string> quit_calls;
bool quit_taken = false;

class QuitFromMenu : public MainLoopTest, public kest_test::TableRow<QuitCase> { };

KEST_TABLE_TEST(QuitFromMenu, TakesTheWayBackOfTheBattlesKindOnce)
{
    const QuitCase& c = table_row();
    quit_calls.clear();
    quit_taken = false;
    ProgramServices services = shelltest::scripted_services();
    // The quit comes with the first battle input.
    services.battle_view.port_menu_take_return = [] {
        if (quit_taken || world.battle_inputs.empty())
            return 0;
        quit_taken = true;
        return 1;
    };
    services.modes.port_war_prepare = [](uint32_t, uint32_t) {
        port_current_battle()->rules.game_kind = kGameKindWarRoom;
        return 0;
    };
    services.campaign.port_campaign_leave = [] { quit_calls.push_back("campaign leave"); };
    services.front.port_front_resume = [] { quit_calls.push_back("resume"); };
    services.rules.port_match_reset = [] { quit_calls.push_back("match reset"); };
    services.design.port_front_return_to_design = [] { quit_calls.push_back("to design"); };
    services.modes.port_front_war_return = [] { quit_calls.push_back("war return"); };
    services.modes.port_survival_abandon = [] { quit_calls.push_back("abandon"); };
    services.modes.port_front_survival_exit = [] { quit_calls.push_back("survival exit"); };
    program_services_install(&services);
    world.keys.assign(40, 0);
    world.launch_poll = 1;
    world.launch_code = c.code;

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    EXPECT_TRUE(quit_taken);
    EXPECT_THAT(quit_calls, ElementsAreArray(c.calls));
    EXPECT_EQ(main_loop_front_end(), 1);
}

KEST_TABLE(Battle, QuitFromMenu, kest_test::table_rows(kQuits), shelltest::CaseName<QuitCase>);

TEST_F(MainLoopTest, EveryFrameCountsPlayTime)
{
    world.keys.assign(7, 0);
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    uint32_t counter = 0;
    std::memcpy(&counter, save_records_state.gPlayRecords + 892, sizeof(counter));
    EXPECT_EQ(counter, 7u);
}

struct MusicCase {
    const char* name;
    std::vector<int32_t> tracks; // the front end's wanted track at polls 1..
    std::vector<int32_t> requested;
};

const MusicCase kMusic[] = {
    { "SameTrackRequestedOnce", { 5, 5, 5 }, { 5 } },
    { "NoTrackRequestsNothing", { -1, -1 }, {} },
    { "ChangesAreRequested", { 5, 5, 7, -1 }, { 5, 7, -1 } },
};

class MusicRequests : public MainLoopTest, public kest_test::TableRow<MusicCase> { };

KEST_TABLE_TEST(MusicRequests, OnlyAChangedTrackIsRequested)
{
    static std::vector<int32_t> tracks;
    tracks = table_row().tracks;
    ProgramServices services = shelltest::scripted_services();
    services.front.port_front_music = [] {
        uint32_t poll = world.polls;
        return poll >= 1 && poll <= tracks.size() ? tracks[poll - 1] : -1;
    };
    program_services_install(&services);
    world.keys.assign(tracks.size(), 0);
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    EXPECT_THAT(world.music, ElementsAreArray(table_row().requested));
}

KEST_TABLE(Front, MusicRequests, kest_test::table_rows(kMusic), shelltest::CaseName<MusicCase>);

// In the single-screen window during a two-front battle the upper (read-only) map swallows keys, and after
// switching back the keys stay swallowed until everything is released.
TEST_F(MainLoopTest, UpperScreenOfATwoFrontBattleSwallowsKeysUntilReleased)
{
    world.dual = 0;
    world.two_front_active = 1;
    program.linked_display[1] = 0;
    world.showing_upper = 1;
    EXPECT_EQ(qv_battle_visible_input(0, kKeyA), 0);
    EXPECT_EQ(program.linked_display[1], 1);
    world.showing_upper = 0;
    EXPECT_EQ(qv_battle_visible_input(0, kKeyA), 0);
    EXPECT_EQ(qv_battle_visible_input(0, 0), 0);
    EXPECT_EQ(program.linked_display[1], 0);
    EXPECT_EQ(qv_battle_visible_input(0, kKeyA), kKeyA);
    // The front end and the two-screen window always pass the keys.
    world.showing_upper = 1;
    EXPECT_EQ(qv_battle_visible_input(1, kKeyA), kKeyA);
    world.dual = 1;
    EXPECT_EQ(qv_battle_visible_input(0, kKeyA), kKeyA);
}

TEST_F(MainLoopTest, ResultsAreVisibleOnlyForFrontZeroOfADecidedMatch)
{
    static int finished = 0;
    ProgramServices services = shelltest::scripted_services();
    services.rules.port_match_finished = [] { return finished; };
    program_services_install(&services);
    finished = 0;
    EXPECT_EQ(match_results_visible(), 0);
    finished = 1;
    EXPECT_EQ(match_results_visible(), 1);
    world.two_front_active = 1;
    world.two_front_current = 1;
    EXPECT_EQ(match_results_visible(), 0);
    world.two_front_current = 0;
    EXPECT_EQ(match_results_visible(), 1);
}

// The pointer events queued in poll 3 of a finished match, what the result screen's input got and what reached the
// battle's pointer handler.
struct FinishedMatchPointer {
    std::vector<PointerEvent> queued;
    size_t taken = 0;
    std::vector<std::pair<uint32_t, uint16_t>> result_keys; // (poll, keys) of each port_match_input
    std::vector<PointerEvent> battle; // the events port_battle_pointer got
};
FinishedMatchPointer finished_pointer;

struct FinishedPointerCase {
    const char* name;
    std::vector<PointerEvent> queued;
    bool a; // the result screen gets A in poll 3
    size_t cancels; // cancel events (type 3 at 0, 0) that reach the battle's pointer handler
};

// Releases at x 224..255, y 160..191 are the result screen's A; any other event is left over, and the touch of the
// battle ends with one cancel.
const FinishedPointerCase kFinishedPointers[] = {
    { "CornerRelease", { { kPointerRelease, 230, 170 } }, true, 0 },
    { "PressThenCornerRelease", { { kPointerPress, 230, 170 }, { kPointerRelease, 230, 170 } }, true, 1 },
    { "ReleaseOutsideTheCorner", { { kPointerRelease, 223, 170 } }, false, 1 },
    { "DragInTheCorner", { { kPointerDrag, 240, 180 } }, false, 1 },
};

class FinishedMatchPointers : public MainLoopTest, public kest_test::TableRow<FinishedPointerCase> { };

KEST_TABLE_TEST(FinishedMatchPointers, CornerReleasesAreAAndOtherEventsEndTheTouch)
{
    const FinishedPointerCase& c = table_row();
    finished_pointer = FinishedMatchPointer {};
    finished_pointer.queued = c.queued;
    ProgramServices services = shelltest::scripted_services();
    services.rules.port_match_finished = [] { return 1; };
    services.rules.port_match_input = [](uint16_t keys) {
        finished_pointer.result_keys.emplace_back(world.polls, keys);
        return 0;
    };
    services.battle_view.port_match_draw = [](uint32_t*) {};
    services.port.port_sdl_take_pointer = [](PointerEvent* event) {
        if (world.polls != 3 || finished_pointer.taken >= finished_pointer.queued.size())
            return 0;
        *event = finished_pointer.queued[finished_pointer.taken++];
        return 1;
    };
    services.battle_view.port_battle_pointer = [](PointerEvent event) { finished_pointer.battle.push_back(event); };
    program_services_install(&services);
    world.keys.assign(4, 0);
    world.launch_poll = 1;
    world.launch_code = 2; // continue: in battle from poll 2, without a wipe

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    std::vector<std::pair<uint32_t, uint16_t>> want
        = { { 2, 0 }, { 3, static_cast<uint16_t>(c.a ? kKeyA : 0) }, { 4, 0 } };
    EXPECT_EQ(finished_pointer.result_keys, want);
    EXPECT_EQ(finished_pointer.battle.size(), c.cancels);
    for (const PointerEvent& event : finished_pointer.battle) {
        EXPECT_EQ(event.type, kPointerCancel);
        EXPECT_EQ(event.x, 0);
        EXPECT_EQ(event.y, 0);
    }
}

KEST_TABLE(
    Battle, FinishedMatchPointers, kest_test::table_rows(kFinishedPointers), shelltest::CaseName<FinishedPointerCase>);

} // namespace
} // namespace main_loop_test

namespace main_loop_test {
namespace {

// What each launch prepares, in the order of the calls: the preparation of its kind, then the steps every launch
// ends with (the cutscenes' map transitions, the cursor where the kind puts it, the camera and the input).
struct PreparationCase {
    const char* name;
    int32_t code;
    uint32_t launch_poll; // 1, or 14 for a launch that waits for the closing wipe (see LaunchWipe)
    std::vector<std::string> calls;
};

const PreparationCase kPreparations[] = {
    // The cursor goes to player 1's home cell: (0, 0) in the cleared battle state, whose x byte has no
    // no-headquarters bit.
    { "Versus", 1, 14,
        { "direct 9", "turn start", "view", "service", "transitions", "cursor 0 0", "follow 1", "input" } },
    { "Continue", 2, 1, { "load", "view", "service", "transitions", "follow 1", "input" } },
    // The cutscene switch follows the prepared battle's animation setting, 0 in the cleared battle state.
    { "Campaign", 3, 1, { "campaign 9", "view", "service", "cutscene 0", "transitions", "follow 1", "input" } },
    { "TwoMapVersus", 4, 14,
        { "campaign reset", "two maps", "service", "two fronts", "transitions", "follow 1", "input" } },
    // No player of the cleared map header gets a CO.
    { "DesignRoom", 5, 1,
        { "campaign reset", "design room", "view", "service", "turn start", "transitions", "cursor 0 0", "follow 1",
            "input" } },
    { "WarRoom", 6, 14,
        { "campaign reset", "war room 9", "view", "service", "cutscene 0", "transitions", "follow 1", "input" } },
    { "Survival", 7, 14,
        { "campaign reset", "survival", "view", "service", "cutscene 0", "transitions", "follow 1", "input" } },
};

std::vector<std::string> preparation_calls;

class LaunchPreparation : public shelltest::ScriptedLoopTest, public kest_test::TableRow<PreparationCase> { };

KEST_TABLE_TEST(LaunchPreparation, PreparesTheKindOfTheCodeAndEndsWithTheStepsOfEveryLaunch)
{
    const PreparationCase& c = table_row();
    preparation_calls.clear();
    ProgramServices services = shelltest::scripted_services();
    services.front.port_front_map_id = [] { return 9u; }; // the map of the next battle
    services.rules.port_battle_prepare_direct = [](uint32_t map) {
        preparation_calls.push_back("direct " + std::to_string(map));
        return 0;
    };
    services.saves.port_battle_save_load = [] {
        preparation_calls.push_back("load");
        port_current_battle()->rules.game_kind = kGameKindFreeBattle;
        return 1;
    };
    services.campaign.port_campaign_prepare = [](uint32_t map) {
        preparation_calls.push_back("campaign " + std::to_string(map));
        return 0;
    };
    services.campaign.port_campaign_reset = [] { preparation_calls.push_back("campaign reset"); };
    services.modes.port_front_prepare_two_maps = [] {
        preparation_calls.push_back("two maps");
        return 1;
    };
    services.design.port_front_prepare_design_battle = [] {
        preparation_calls.push_back("design room");
        return 0;
    };
    services.modes.port_war_prepare = [](uint32_t map, uint32_t) {
        preparation_calls.push_back("war room " + std::to_string(map));
        return 0;
    };
    services.modes.port_survival_prepare = [] {
        preparation_calls.push_back("survival");
        return 0;
    };
    services.rules.port_two_front_begin = [] {
        preparation_calls.push_back("two fronts");
        return 1;
    };
    services.rules.port_turn_start_battle = [] { preparation_calls.push_back("turn start"); };
    services.battle_view.port_map_view_init = [] {
        preparation_calls.push_back("view");
        return 0;
    };
    services.ai.PortRetailAi_ServiceViewInit = [] {
        preparation_calls.push_back("service");
        return 1;
    };
    services.cutscene.port_cutscene_enable
        = [](int enabled) { preparation_calls.push_back("cutscene " + std::to_string(enabled)); };
    services.cutscene.port_cutscene_map_transitions = [](int) { preparation_calls.push_back("transitions"); };
    services.battle_view.port_map_cursor_set = [](int32_t x, int32_t y) {
        preparation_calls.push_back("cursor " + std::to_string(x) + " " + std::to_string(y));
    };
    services.battle_view.port_map_camera_follow
        = [](int32_t jump) { preparation_calls.push_back("follow " + std::to_string(jump)); };
    services.battle_view.port_input_init = [] { preparation_calls.push_back("input"); };
    program_services_install(&services);
    world.keys.assign(c.launch_poll, 0); // the loop ends at the poll after the launch
    world.launch_poll = 1;
    world.launch_code = c.code;

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    EXPECT_THAT(preparation_calls, ElementsAreArray(c.calls));
}

KEST_TABLE(Launch, LaunchPreparation, kest_test::table_rows(kPreparations), shelltest::CaseName<PreparationCase>);

// A developers' run's test units (`direct_battle_units`) in a Versus launch: asked once, after the turn has started
// and the cursor is on player 1's home cell; placed, the cursor goes to the cell they answer; not placed, the
// launch fails.
struct TestUnitsCase {
    const char* name;
    int answer; // what direct_battle_units answers
    LoopEnd end;
    std::vector<std::string> calls;
    const char* console;
};

const TestUnitsCase kTestUnits[] = {
    { "Placed", 0, LoopEnd::Quit, { "turn start", "cursor 0 0", "units", "cursor 5 7" }, "" },
    { "NotPlaced", -1, LoopEnd::Failure, { "turn start", "cursor 0 0", "units" },
        "Battle initialization failed: map or service setup\n" },
};

int units_answer = 0;

class DirectBattleUnits : public shelltest::ScriptedLoopTest, public kest_test::TableRow<TestUnitsCase> { };

KEST_TABLE_TEST(DirectBattleUnits, ComeAfterTheHomeCellAndFailTheLaunchWhenNotPlaced)
{
    const TestUnitsCase& c = table_row();
    preparation_calls.clear();
    units_answer = c.answer;
    ProgramServices services = shelltest::scripted_services();
    services.rules.port_turn_start_battle = [] { preparation_calls.push_back("turn start"); };
    services.battle_view.port_map_cursor_set = [](int32_t x, int32_t y) {
        preparation_calls.push_back("cursor " + std::to_string(x) + " " + std::to_string(y));
    };
    program_services_install(&services);
    program.direct_battle_units = [](int32_t* x, int32_t* y) {
        preparation_calls.push_back("units");
        *x = 5;
        *y = 7;
        return units_answer;
    };
    world.keys.assign(14, 0); // the loop ends at the poll after the launch
    world.launch_poll = 1;
    world.launch_code = 1;
    testing::internal::CaptureStderr();

    EXPECT_EQ(main_loop_run(0), c.end);

    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.console);
    EXPECT_THAT(preparation_calls, ElementsAreArray(c.calls));
}

KEST_TABLE(Launch, DirectBattleUnits, kest_test::table_rows(kTestUnits), shelltest::CaseName<TestUnitsCase>);

// A Versus launch puts the cursor on player 1's home cell: the low 7 bits of its headquarters x and y bytes (the map
// count ORs a catalogue row's second headquarters byte into y whole, bit 7 too). Without headquarters (bit 7 of x)
// there is no home cell, and the cursor stays where the turn start put it.
struct HomeCellCase {
    const char* name;
    uint8_t hq_x, hq_y; // player 1's bytes after the turn start
    std::vector<std::string> calls;
};

const HomeCellCase kHomeCells[] = {
    { "HomeCell", 3, 2, { "turn start", "cursor 3 2" } },
    { "RowWithBitSevenOfY", 3, 0x82, { "turn start", "cursor 3 2" } },
    { "NoHeadquarters", 0x83, 2, { "turn start" } },
};

const HomeCellCase* home_cell = nullptr;

class VersusHomeCell : public shelltest::ScriptedLoopTest, public kest_test::TableRow<HomeCellCase> { };

KEST_TABLE_TEST(VersusHomeCell, TheCursorGoesToPlayerOnesHomeCell)
{
    home_cell = &table_row();
    preparation_calls.clear();
    ProgramServices services = shelltest::scripted_services();
    services.rules.port_turn_start_battle = [] {
        preparation_calls.push_back("turn start");
        PlayerRecord& first = port_current_battle()->players[1];
        first.hq_x = home_cell->hq_x;
        first.hq_y = home_cell->hq_y;
    };
    services.battle_view.port_map_cursor_set = [](int32_t x, int32_t y) {
        preparation_calls.push_back("cursor " + std::to_string(x) + " " + std::to_string(y));
    };
    program_services_install(&services);
    world.keys.assign(14, 0); // the loop ends at the poll after the launch
    world.launch_poll = 1;
    world.launch_code = 1;

    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);

    EXPECT_THAT(preparation_calls, ElementsAreArray(table_row().calls));
}

KEST_TABLE(Launch, VersusHomeCell, kest_test::table_rows(kHomeCells), shelltest::CaseName<HomeCellCase>);

TEST_F(MainLoopTest, TheLoopsResetForgetsTheDirectBattleUnits)
{
    program.direct_battle_units = [](int32_t*, int32_t*) { return 0; };
    port_main_loop_reset();
    EXPECT_EQ(program.direct_battle_units, nullptr);
}

struct CutsceneCase {
    const char* name;
    int32_t code;
    uint8_t animations; // the prepared battle's animation setting
    std::vector<int> enable_calls; // what port_cutscene_enable received
};

const CutsceneCase kCutscenes[] = {
    { "WarRoomWithAnimations", 6, 3, { 1 } },
    { "WarRoomWithoutAnimations", 6, 0, { 0 } },
    { "CampaignWithoutAnimations", 3, 0, { 0 } },
    { "ContinueKeepsTheSavedSwitch", 2, 0, {} },
};

std::vector<int> enable_calls;
uint8_t animations = 0;

class CutsceneSwitch : public shelltest::ScriptedLoopTest, public kest_test::TableRow<CutsceneCase> { };

KEST_TABLE_TEST(CutsceneSwitch, FollowsTheBattleAnimationSettingExceptForAContinuedBattle)
{
    const CutsceneCase& c = table_row();
    enable_calls.clear();
    animations = c.animations;
    ProgramServices services = shelltest::scripted_services();
    services.cutscene.port_cutscene_enable = [](int enabled) { enable_calls.push_back(enabled); };
    services.battle_view.port_map_view_init = [] {
        port_current_battle()->rules.battle_animations = animations;
        return 0;
    };
    program_services_install(&services);
    world.keys.assign(20, 0);
    world.launch_poll = 1;
    world.launch_code = c.code;
    EXPECT_EQ(main_loop_run(0), LoopEnd::Quit);
    EXPECT_THAT(enable_calls, ElementsAreArray(c.enable_calls));
}

KEST_TABLE(Launch, CutsceneSwitch, kest_test::table_rows(kCutscenes), shelltest::CaseName<CutsceneCase>);

} // namespace
} // namespace main_loop_test
