// The story engine on the rules' battles: the game flags and their three ranges, the trigger lists and the script
// slots and queue, the command interpreter, the story maps' conditions and actions, the satellite's counters, and
// the bindings table's functions as the program installs them.
#include "game/campaign/campaign_event_functions.h"
#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_objects.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/event_commands.h"
#include "game/campaign/event_script_state.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/satellite.h"
#include "game/campaign/story_map.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/sprite_anim.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_shared.h"
#include "game/saves/save_records.h"
#include "game/shell/base/front_screen_ids.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/object_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace event_scripts_test {
namespace {

using rules_test::CaseName;

// What the campaign's hooks were asked for.
struct HookLog {
    std::vector<std::string> eruptions; // "front:x,y"
    std::vector<uint32_t> sounds; // Sound_PlaySe and port_unit_audio_effect
    std::vector<std::string> fades; // "from>to/frames"
    int32_t effects_busy = 0; // what PortTile_FlashOrTimedShakePending answers
    int32_t silo_ok = 1; // what PortBlast_SatelliteSiloLaunch answers
    int32_t heal_view = 0; // what port_campaign_heal_view_start answers
    int32_t heal_views = 0; // its calls
    std::vector<int32_t> text_x; // the left edge of every port_ui_text line
};
HookLog hookLog;

void log_sound(uint32_t id)
{
    hookLog.sounds.push_back(id);
}
void log_fade(int32_t from, int32_t to, int32_t frames)
{
    hookLog.fades.push_back(std::to_string(from) + ">" + std::to_string(to) + "/" + std::to_string(frames));
}
int effects_busy()
{
    return hookLog.effects_busy;
}
int silo_launch(int32_t, int32_t)
{
    return hookLog.silo_ok;
}
void log_eruption(uint32_t front, int32_t x, int32_t y, const uint16_t*)
{
    hookLog.eruptions.push_back(std::to_string(front) + ":" + std::to_string(x) + "," + std::to_string(y));
}
int sees_everything(uint32_t, int32_t, int32_t)
{
    return 1;
}
void log_text(uint32_t*, int32_t x, int32_t, const char*, uint32_t)
{
    hookLog.text_x.push_back(x);
}
int heal_view_start()
{
    ++hookLog.heal_views;
    return hookLog.heal_view;
}

class EventScriptsTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        hookLog = HookLog {};
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.Sound_PlaySe = log_sound;
        hooks.port_unit_audio_effect = log_sound;
        hooks.port_audio_music_fade = log_fade;
        hooks.PortTile_FlashOrTimedShakePending = effects_busy;
        hooks.PortBlast_SatelliteSiloLaunch = silo_launch;
        hooks.PortVolcano_Start = log_eruption;
        hooks.Player_CanSeeUnitAt = sees_everything;
        hooks.port_campaign_heal_view_start = heal_view_start;
        hooks.port_ui_text = log_text;
        campaign_install_hooks(&hooks);
        port_campaign_event_functions_install(port_campaign_event_functions());
        for (EventCommandHandler& handler : event_handlers.data_021585c0)
            handler = command;
    }
    void TearDown() override
    {
        campaign_install_hooks(nullptr);
        port_campaign_event_functions_install(nullptr);
        rules_test::Fixture<>::TearDown();
    }

    // A two-player battle on a small map, player 1 current.
    void two_players()
    {
        kit::BattleBuilder b({ "......", "......" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        build(b);
    }
    // Steps every slot once (a frame of the controller).
    static void frame()
    {
        for (int16_t slot = 0; slot < static_cast<int16_t>(kEventScriptSlotCount); ++slot)
            EventScript_StepSlot(slot);
    }
    static EventCommand op(uint8_t opcode, int16_t a = 0, int16_t b = 0, uint64_t c = 0)
    {
        EventCommand cmd {};
        cmd.opcode = opcode;
        cmd.value_a = a;
        cmd.value_b = b;
        cmd.value_c = c;
        return cmd;
    }
    static EventTrigger trigger(
        uint8_t type, uint8_t argument = 0, int16_t value = 0, const EventCommand* script = nullptr)
    {
        EventTrigger record {};
        record.type = type;
        record.argument = argument;
        record.value = value;
        record.script = script;
        return record;
    }
    static uint32_t slots_in_use()
    {
        uint32_t used = 0;
        for (const EventScriptSlot& slot : event_script.data_022977f0)
            used += slot.start != nullptr ? 1u : 0u;
        return used;
    }
};

// ---- Game flags -------------------------------------------------------------------------------------------------

// A game flag is a type of its own: a number, and an id of the other families, is not taken as a flag.
static_assert(!std::is_convertible_v<uint32_t, GameFlag>);
static_assert(!std::is_convertible_v<decltype(kTypeTank), GameFlag>);
static_assert(!std::is_convertible_v<decltype(kKindSea), GameFlag>);
static_assert(!std::is_convertible_v<decltype(kControllerHuman), GameFlag>);
static_assert(!std::is_convertible_v<decltype(kArmyInvader), GameFlag>);
static_assert(!std::is_convertible_v<decltype(kDomainAir), GameFlag>);
static_assert(!std::is_convertible_v<FrontScreen, GameFlag>);
static_assert(!std::is_invocable_v<decltype(&GameFlag_IsSet), decltype(kTypeTank)>);
static_assert(!std::is_invocable_v<decltype(&GameFlag_Set), FrontScreen, int>);
static_assert(std::is_invocable_v<decltype(&GameFlag_IsSet), GameFlag>);
// Its number is the one the flag blocks and the files store.
static_assert(GameFlag_Id(kFlagSkillsUnlocked) == 39 && GameFlag_MidByte(kFlagSkillsUnlocked) == 0
    && GameFlag_MidBit(kFlagSkillsUnlocked) == 0x80);
static_assert(GameFlag_MidByte(kFlagRankWall2Unlocked) == 3 && GameFlag_MidBit(kFlagRankWall2Unlocked) == 0x40);

struct FlagCase {
    const char* name;
    uint32_t id;
    const uint8_t* block; // the range's first byte
    uint32_t byte;
    uint8_t bit;
};

class GameFlagTest : public EventScriptsTest, public kest_test::TableRow<FlagCase> { };

KEST_TABLE_TEST(GameFlagTest, EachFlagIsOneBitOfItsRange)
{
    const FlagCase& c = table_row();
    GameFlag_Set(GameFlag_FromId(c.id), 1);
    EXPECT_EQ(c.block[c.byte], c.bit);
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(c.id)), 1);
    GameFlag_Set(GameFlag_FromId(c.id), 0);
    EXPECT_EQ(c.block[c.byte], 0);
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(c.id)), 0);
}

const FlagCase kFlagCases[] = {
    { "low_3", 3, game_records.gGameFlagsLow, 0, 0x08 }, { "low_31", 31, game_records.gGameFlagsLow, 3, 0x80 },
    { "mid_first_32", 32, save_records_state.gGameFlagsMid, 0, 0x01 },
    { "mid_last_94", 94, save_records_state.gGameFlagsMid, 7, 0x40 }, // 94 - 32 = 62: byte 7, bit 6
    { "high_first_95", 95, save_records_state.gGameFlagsHigh, 0, 0x01 },
    { "high_last_158", 158, save_records_state.gGameFlagsHigh, 7, 0x80 }, // 158 - 95 = 63: byte 7, bit 7
};
KEST_TABLE(Flags, GameFlagTest, kest_test::table_rows(kFlagCases), CaseName {});

TEST_F(EventScriptsTest, FlagsPastTheLastAreIgnoredAndRangeSettersTakeTheirIndex)
{
    GameFlag_Set(GameFlag_FromId(159), 1);
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(159)), 0);
    for (uint8_t byte : save_records_state.gGameFlagsHigh)
        EXPECT_EQ(byte, 0);
    GameFlagsMid_Set(0, 1); // flag 32
    GameFlagsHigh_Set(5, 1); // flag 100
    GameFlagsLow_Set(32, 1); // past the low range: ignored
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(32)), 1);
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(100)), 1);
    EXPECT_EQ(save_records_state.gGameFlagsMid[4], 0);
}

// ---- Trigger lists and slots ------------------------------------------------------------------------------------

TEST_F(EventScriptsTest, DayTriggerOfFrontZeroHoldsOnEveryTurnOfFrontZeroOnly)
{
    two_players();
    const EventCommand script[] = { op(0x04) };
    const EventTrigger list[] = { trigger(0, 0, -1), trigger(25, 255, 0, script), trigger(26) };
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 0), 1);
    state().day = 7;
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 0), 1);
    const EventTrigger front1[] = { trigger(1, 0, -1), trigger(25, 255, 0, script), trigger(26) };
    EXPECT_EQ(EventTriggers_Run(front1, nullptr, 0, 0), 0);
    const EventTrigger day0[] = { trigger(2, 2, 0), trigger(25, 255, 0, script), trigger(26) };
    state().day = 0;
    EXPECT_EQ(EventTriggers_Run(day0, nullptr, 0, 0), 0) << "argument 2 is not the current player";
    state().current_player = 2;
    EXPECT_EQ(EventTriggers_Run(day0, nullptr, 0, 0), 1);
}

TEST_F(EventScriptsTest, OnceFlagStartsOnceAndIsSetEvenWithoutAScript)
{
    two_players();
    const EventTrigger list[] = { trigger(25, 120), trigger(26) };
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 0), 1) << "test mode";
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(120)), 0) << "test mode changes no flag";
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 1), 0) << "no script started";
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(120)), 1);
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 0), 0);
}

// A run's result from one start record: without a once-flag (255) it is 1 with or without a script; with a once-flag
// only a script makes it 1, and the flag is set either way.
struct StartResultCase {
    const char* name;
    uint8_t argument;
    bool script;
    int want;
    uint32_t slots; // scripts started
};

class StartResultTest : public EventScriptsTest, public kest_test::TableRow<StartResultCase> { };

KEST_TABLE_TEST(StartResultTest, OfARun)
{
    const StartResultCase& c = table_row();
    two_players();
    const EventCommand script[] = { op(0x04) };
    const EventTrigger list[] = { trigger(25, c.argument, 0, c.script ? script : nullptr), trigger(26) };
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 1), c.want);
    EXPECT_EQ(slots_in_use(), c.slots);
    if (c.argument != 255) {
        EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(c.argument)), 1);
    }
}

const StartResultCase kStartResultCases[] = {
    { "NoFlagNoScript", 255, false, 1, 0 },
    { "NoFlagScript", 255, true, 1, 1 },
    { "FlagNoScript", 120, false, 0, 0 },
    { "FlagScript", 120, true, 1, 1 },
};
KEST_TABLE(Triggers, StartResultTest, kest_test::table_rows(kStartResultCases), CaseName {});

TEST_F(EventScriptsTest, AFailingConditionSkipsOnlyItsOwnBlock)
{
    two_players();
    const EventCommand first[] = { op(0x04) };
    const EventCommand second[] = { op(0x01, 0, 0, 5), op(0x04) };
    UnitRecord tank {};
    tank.type = UnitType { 5 };
    const EventTrigger list[] = {
        trigger(8, 40),
        trigger(25, 255, 0, first), // flag 40 is clear: skipped
        trigger(5, 5),
        trigger(14, 41),
        trigger(25, 255, 0, second), // unit type 5 and value 41
        trigger(26),
    };
    EXPECT_EQ(EventTriggers_Run(list, &tank, 41, 1), 1);
    EXPECT_EQ(event_script.data_022977f0[0].start, second);
    EXPECT_EQ(slots_in_use(), 1u);
    EXPECT_EQ(event_script.gEventScriptOwnsInput, 1);
}

TEST_F(EventScriptsTest, ScriptsQueueBehindARunningOneAndStartInTurn)
{
    two_players();
    const EventCommand running[] = { op(0x01, 0, 0, 2), op(0x04) };
    const EventCommand a[] = { op(0x04) };
    const EventCommand b[] = { op(0x04) };
    ASSERT_NE(EventScript_Start(running), nullptr);
    const EventTrigger list[] = { trigger(25, 255, 0, a), trigger(25, 255, 0, b), trigger(26) };
    EXPECT_EQ(EventTriggers_Run(list, nullptr, 0, 1), 1);
    EXPECT_EQ(event_script.gEventScriptQueue[0], a);
    EXPECT_EQ(event_script.gEventScriptQueue[1], b);
    for (int i = 0; i < 7; ++i)
        EventScript_StartOrQueue(a);
    EXPECT_EQ(event_script.gEventScriptQueue[7], a) << "the eighth entry is filled";
    EventScript_StartOrQueue(b);
    EXPECT_EQ(event_script.gEventScriptQueue[7], a) << "the ninth queued script is dropped";

    frame(); // wait 2: set on the first step
    frame(); // one frame passes
    EXPECT_EQ(slots_in_use(), 1u);
    frame(); // the wait ends on the second frame after it, the script ends
    EXPECT_EQ(slots_in_use(), 0u);
    EXPECT_EQ(EventScript_StartQueued(), 1);
    EXPECT_EQ(event_script.data_022977f0[0].start, a);
    EXPECT_EQ(event_script.gEventScriptQueue[0], b);
}

TEST_F(EventScriptsTest, TenSlotsInUseStartNothing)
{
    two_players();
    const EventCommand script[] = { op(0x4A), op(0x04) };
    for (uint32_t i = 0; i < kEventScriptSlotCount; ++i)
        ASSERT_NE(EventScript_Start(script), nullptr);
    EXPECT_EQ(EventScript_Start(script), nullptr);
    EXPECT_EQ(EventScript_IsRunning(), 1);
}

TEST_F(EventScriptsTest, TimeLeftCountsTheWholeSecondsOfPlayerOnesTeam)
{
    two_players();
    int32_t left = -1;
    EXPECT_EQ(TimeLimit_GetRemaining(&left), 0);
    EXPECT_EQ(left, 0);
    state().rules.time_limit = 3600;
    state().players_ptr[1].time_used = 3599; // 59 whole seconds: (60 - 59) x 60 = 60 frames left
    state().players_ptr[2].time_used = 6000; // another team: not counted
    EXPECT_EQ(TimeLimit_GetRemaining(&left), 1);
    EXPECT_EQ(left, 60);
    state().players_ptr[1].time_used = 3660; // 61 seconds: past the limit
    EXPECT_EQ(TimeLimit_GetFramesLeft(), 0);
    EXPECT_EQ(func_ov001_02350900(), 1);
}

// The time left, seen from the main screen context: a Survival battle on a time course answers the run's time left;
// any other battle its time limit's frames left; without a limit 0. The contexts of the caller come back.
struct RemainingCase {
    const char* name;
    uint8_t game_kind;
    uint8_t course;
    uint32_t time_limit;
    int want_result;
    int32_t want_left;
};

// Player 1 has used 30 s; a limit of 3600 frames leaves (60 - 30) x 60 = 1800; the run's time left is 1234.
const RemainingCase kRemainingCases[] = {
    { "SurvivalTimeCourse", GAME_SURVIVAL, SURVIVAL_TIME, 0, 1, 1234 },
    { "SurvivalHardTimeCourse", GAME_SURVIVAL, SURVIVAL_HARD_TIME, 3600, 1, 1234 },
    { "SurvivalFundsCourseWithLimit", GAME_SURVIVAL, SURVIVAL_FUNDS, 3600, 1, 1800 },
    { "SurvivalTurnsCourseWithoutLimit", GAME_SURVIVAL, SURVIVAL_TURNS, 0, 0, 0 },
    { "CampaignOnATimeCourseRecord", kGameKindCampaign, SURVIVAL_TIME, 3600, 1, 1800 },
    { "CampaignWithoutLimit", kGameKindCampaign, SURVIVAL_TIME, 0, 0, 0 },
};

class TimeRemaining : public EventScriptsTest, public kest_test::TableRow<RemainingCase> { };

KEST_TABLE_TEST(TimeRemaining, FromTheMainContext)
{
    const RemainingCase& c = table_row();
    two_players();
    CampaignHooks hooks = campaign_hooks();
    hooks.Survival_GetTimeLeft = [] { return int32_t { 1234 }; };
    campaign_install_hooks(&hooks);
    game_records.data_022a7b80[kSurvivalRunCourse] = c.course;
    BattleState& front0 = state();
    front0.rules.game_kind = c.game_kind;
    front0.rules.time_limit = c.time_limit;
    front0.players_ptr[1].time_used = 1800;
    // The other front's view is addressed: through it the current front would be front 1, with no limit.
    ASSERT_EQ(&front0, &data_02183b08);
    data_02189cd8.rules.game_kind = kGameKindCampaign;
    data_02189cd8.rules.time_limit = 0;
    ScreenContext* other = &screen_contexts.secondary_screen;
    Screen_SetCurrentBoth(other);
    ASSERT_EQ(port_current_battle(), &data_02189cd8);
    int32_t left = -1;
    EXPECT_EQ(TimeLimit_GetRemaining(&left), c.want_result);
    EXPECT_EQ(left, c.want_left);
    EXPECT_EQ(current_context(), other);
    EXPECT_EQ(screen_contexts.data_027c0280, &screen_contexts.secondary_graphics);
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
}

KEST_TABLE(Table, TimeRemaining, kest_test::table_rows(kRemainingCases), CaseName());

// ---- The interpreter ----------------------------------------------------------------------------------------------

TEST_F(EventScriptsTest, TextWaitsForTheWindowThenTheCloseWaitsTwelveFrames)
{
    two_players();
    const EventCommand script[] = { op(0x17, 3, 0, 0), op(0x19, 0, 0, 0x1234), op(0x18), op(0x4F, 44), op(0x04) };
    EventScript_Start(script);
    frame();
    EXPECT_EQ(port_event_control().window, 1) << "0x17 yields";
    frame();
    EXPECT_EQ(port_event_control().text_id, 0x1234u);
    EXPECT_EQ(port_event_control().picture, 3);
    EXPECT_EQ(event_script.gEventSkipState, 2) << "a text that may not be skipped (not a campaign battle)";
    frame();
    EXPECT_EQ(event_script.data_022977f0[0].current, script + 2) << "waits for the window";
    event_script.data_022977f0[0].waiting_for_window = 0; // the player read the last page
    frame(); // 0x18: closes and waits 12 frames
    EXPECT_EQ(port_event_control().window, 0);
    for (int i = 0; i < 11; ++i)
        frame();
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(44)), 0) << "11 frames pass";
    frame();
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(44)), 1) << "and the twelfth resumes";
    EXPECT_EQ(slots_in_use(), 0u);
}

struct CoCase {
    const char* name;
    uint8_t opcode;
    int16_t a, b;
    uint64_t c;
    uint32_t co, partner;
    uint32_t want_next; // the command index the slot continues at
};

class CoTest : public EventScriptsTest, public kest_test::TableRow<CoCase> { };

KEST_TABLE_TEST(CoTest, CoTestsChooseTheNextCommand)
{
    const CoCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(2, c.co).partner(2, c.partner);
    build(b);
    EventCommand script[8]
        = { op(c.opcode, c.a, c.b, c.c), op(0x4A), op(0x4A), op(0x4A), op(0x4A), op(0x4A), op(0x4A), op(0x04) };
    script[0].target = &script[6];
    EventScript_Start(script);
    EXPECT_EQ(command(0), 1);
    EXPECT_EQ(event_script.data_022977f0[0].current, script + c.want_next);
}

const CoCase kCoCases[] = {
    // 0x4D: A = player 2 x 2 + 0 (its CO), B = CO 3, C = 3 commands.
    { "skip_unless_co_match", 0x4D, 4, 3, 3, 3, 7, 1 },
    { "skip_unless_co_other_skips_three", 0x4D, 4, 3, 3, 5, 7, 4 }, // the fourth command after it
    { "skip_unless_partner", 0x4D, 5, 7, 3, 3, 7, 1 },
    { "skip_none_for_zero", 0x4D, 4, 3, 0, 5, 7, 1 },
    // 0x4E: A, B = COs 7 and 3 in either order, C = player 2.
    { "jump_if_cos_either_order", 0x4E, 7, 3, 2, 3, 7, 6 },
    { "jump_if_cos_other", 0x4E, 7, 4, 2, 3, 7, 1 },
};
KEST_TABLE(Cos, CoTest, kest_test::table_rows(kCoCases), CaseName {});

TEST_F(EventScriptsTest, MarkersFaultOnTheEleventh)
{
    two_players();
    EventCommand script[12];
    for (EventCommand& cmd : script)
        cmd = op(0x29, 1, 2, 3);
    script[11] = op(0x04);
    EventScript_Start(script);
    frame();
    EXPECT_EQ(port_event_control().helper_count, 10);
    EXPECT_EQ(fault(), "campaign helper capacity exceeded");
}

TEST_F(EventScriptsTest, RefusedOpcodesAndNullJumpsFreeTheirSlot)
{
    two_players();
    EventCommand jump[] = { op(0x1D), op(0x04) };
    EventScript_Start(jump);
    frame();
    EXPECT_EQ(slots_in_use(), 0u) << "a jump to a null target ends the script";
    EXPECT_EQ(fault(), "");

    const EventCommand refused[] = { op(0x02), op(0x04) };
    EventScript_Start(refused);
    frame();
    EXPECT_EQ(slots_in_use(), 0u);
    EXPECT_EQ(fault(), "unimplemented opening campaign event opcode");
    EXPECT_EQ(runtime_->latch.opcode, 2);

    // An opcode past the handler table is refused too, never looked up outside it.
    const EventCommand beyond[] = { op(0xA0), op(0x04) };
    EventScript_Start(beyond);
    frame();
    EXPECT_EQ(slots_in_use(), 0u);
}

TEST_F(EventScriptsTest, MusicCommandsSetTheOverrideAndFadeOut)
{
    two_players();
    const EventCommand script[] = { op(0x47, 0, 0, 12), op(0x4B, 4), op(0x4B, 0), op(0x48), op(0x04) };
    EventScript_Start(script);
    frame(); // 0x47 runs on, 0x4B yields
    EXPECT_EQ(port_event_control().song, 12);
    EXPECT_EQ(port_event_control().fade_left, 64); // 4 x 16
    for (int i = 0; i < 63; ++i)
        port_event_music_tick();
    EXPECT_EQ(port_event_music_override(), 12);
    port_event_music_tick();
    EXPECT_EQ(port_event_music_override(), -2) << "silenced when the fade ends";
    port_event_control().muted_song = 0;
    frame(); // 0x4B with A = 0 silences at once
    EXPECT_EQ(port_event_control().muted_song, 1);
    frame(); // 0x48
    EXPECT_EQ(port_event_music_override(), -1);
    EXPECT_EQ(hookLog.fades, (std::vector<std::string> { "127>127/0", "127>0/64", "127>0/0", "127>127/0" }));
}

// The window's army colour is the player's army byte, whatever its colour slot; player 0 gives 5.
TEST_F(EventScriptsTest, WindowArmyIsThePlayersArmy)
{
    two_players();
    state().players_ptr[1].army = 4;
    state().players_ptr[1].colour_slot = 2;
    state().players_ptr[2].army = 3;
    state().players_ptr[2].colour_slot = 5;
    struct Case {
        EventCommand command;
        int32_t army;
    };
    for (const Case& c : { Case { op(0x31, 2), 3 }, Case { op(0x33), 4 }, Case { op(0x31, 0), 5 } }) {
        const EventCommand script[] = { c.command, op(0x04) };
        EventScript_Start(script);
        frame();
        EXPECT_EQ(port_event_control().window_army, c.army) << int(c.command.opcode) << " " << c.command.value_a;
    }
}

TEST_F(EventScriptsTest, SceneModeSevenShowsTheSatelliteOnlyOnItsMap)
{
    two_players();
    const EventCommand script[] = { op(0x59, 7), op(0x04) };
    state().map_header_ptr->map_id = 242;
    EventScript_Start(script);
    frame();
    EXPECT_EQ(port_satellite_view().scene, kSatelliteOrbit);
    EXPECT_EQ(port_event_control().timer_scene, 1);
    port_satellite_view_reset();
    state().map_header_ptr->map_id = 241;
    EventScript_Start(script);
    frame();
    EXPECT_EQ(port_satellite_view().scene, kSatelliteOff);
    EXPECT_EQ(fault(), "campaign scene mode not implemented");
}

TEST_F(EventScriptsTest, WaitEffectsRepeatsWhileAnEffectRuns)
{
    two_players();
    const EventCommand script[] = { op(0x55), op(0x4F, 50), op(0x04) };
    hookLog.effects_busy = 1;
    EventScript_Start(script);
    frame();
    frame();
    EXPECT_EQ(event_script.data_022977f0[0].current, script);
    hookLog.effects_busy = 0;
    frame();
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(50)), 1);
}

// ---- Story maps -----------------------------------------------------------------------------------------------------

TEST_F(EventScriptsTest, WaitedAndCountingConditions)
{
    two_players();
    EXPECT_EQ(Ov001_AllCurrentPlayerUnitsWaited(), 1) << "no units";
    EXPECT_EQ(Ov001_IsKind4ObjectCountNot4(), 1) << "no objects";
    for (int32_t i = 0; i < 4; ++i)
        Map_AddMinicannonObject(i, 0, 0, 0, 0);
    state().map_objects[2].hp = 0; // destroyed objects still count
    EXPECT_EQ(Ov001_IsKind4ObjectCountNot4(), 0);
    EXPECT_EQ(Ov001_IsFullHpKind4ObjectCountNot4(), 1);
    EXPECT_EQ(Ov001_MapLacksObjectKind4(), 0);
}

// Owned cells and unit conditions on one map: player 1 owns (9, 1) and an airport at (7, 6), player 2 a tower at
// (17, 1); player 1 has a stealth at half fuel and an acted infantry, player 2 a rareraderu.
class StoryConditionTest : public EventScriptsTest {
protected:
    void SetUp() override
    {
        EventScriptsTest::SetUp();
        kit::BattleBuilder b({ "....................", "....................", "....................",
            "....................", "....................", "....................", ".......A............" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        b.owner(9, 1, 1).owner(7, 6, 1).owner(17, 1, 2);
        b.unit(1, 12, 0, 0).unit(1, 1, 1, 0).flags(1).unit(2, 9, 2, 0);
        build(b);
        const uint32_t tower = state().map_grid_ptr->row_starts[1] + 17;
        state().map_grid_ptr->terrain[tower] = static_cast<uint8_t>(kKindTower | 2u << 5);
        stealth_ = &state().units_ptr[b.slot(0)];
        stealth_->fuel = static_cast<uint8_t>(rules::max_fuel(12) / 2);
    }
    UnitRecord* stealth_ = nullptr;
};

TEST_F(StoryConditionTest, ConditionsReadTheBattleAsItStands)
{
    ASSERT_NE(rules::max_fuel(12), 0u) << "the kit's stealth has fuel";
    EXPECT_EQ(Ov001_IsTileOwnedByPlayer1_x9y1(), 1);
    EXPECT_EQ(Ov001_IsTileOwnedByPlayer1_x7y6(), 1);
    EXPECT_EQ(Ov001_IsTileOwnedByPlayer1Or2_x17y1(), 1);
    EXPECT_EQ(Ov001_IsTileOwnedByPlayer1_x23y14(), 0) << "outside the map";
    EXPECT_EQ(Ov001_HasStealthLowOnFuel(), 1);
    EXPECT_EQ(Ov001_CurrentPlayerHasWaitedFootUnit(), 1);
    EXPECT_EQ(Ov001_AllCurrentPlayerUnitsWaited(), 0) << "the stealth has not acted";
    EXPECT_EQ(Ov001_Player1HasNoInfantry(), 0);
    EXPECT_EQ(Ov001_Player2HasNoRareraderu(), 0);
    EXPECT_EQ(Ov001_HasNoPlayer1Lander(), 1);
    state().destination_x = 7;
    state().destination_y = 6;
    EXPECT_EQ(Ov001_IsMoveDestPlayer1Airport(), 1);
    EXPECT_EQ(Ov001_ActingUnitDestXAbove7(), 0);
    state().destination_x = 17;
    state().destination_y = 1;
    EXPECT_EQ(Ov001_IsMoveDestComTowerOfPlayer1Or2(), 1);
    EXPECT_EQ(Ov001_ActingUnitDestXAbove7(), 1);
    state().acting_unit = stealth_;
    EXPECT_EQ(Ov001_IsActingStealthLowOnFuel(), 1);
    stealth_->fuel = static_cast<uint8_t>(rules::max_fuel(12) / 2 + 1);
    EXPECT_EQ(Ov001_IsActingStealthLowOnFuel(), 0);
    EXPECT_EQ(ActingUnit_IsWaitedCarrier(), 0);
}

TEST_F(StoryConditionTest, ActionsSetFlagsRulesAndPlaySounds)
{
    func_ov001_02350e34();
    EXPECT_EQ(GameFlag_IsSet(kFlagLab25Open), 0) << "mark 0 is clear";
    GameFlag_Set(kFlagMissionMark0, 1);
    func_ov001_02350e34();
    func_ov001_023510c4();
    EXPECT_EQ(GameFlag_IsSet(kFlagLab25Open), 1);
    EXPECT_EQ(GameFlag_IsSet(kFlagLab27Open), 1);
    func_ov001_02351d3c();
    EXPECT_EQ(GameFlag_IsSet(kFlagRankWall1Chosen), 1);
    func_ov001_02351d28();
    EXPECT_EQ(GameFlag_IsSet(kFlagRankWall1Chosen), 0);
    func_02019b94();
    func_02019bc0();
    EXPECT_EQ(state().rules.power_meters_on, 0);
    EXPECT_EQ(state().rules.no_luck, 1);
    func_ov001_02352280();
    EXPECT_EQ(hookLog.sounds, (std::vector<uint32_t> { 155 }));
    state().day = 12;
    EXPECT_EQ(func_ov001_02351cc8(), 1);
    state().day = 0;
    EXPECT_EQ(func_ov001_02351cc8(), 0);
}

struct BuildCase {
    const char* name;
    uint16_t map;
    uint32_t type;
    int want;
};

class BuildRuleTest : public EventScriptsTest, public kest_test::TableRow<BuildCase> { };

KEST_TABLE_TEST(BuildRuleTest, CampaignBuildRules)
{
    const BuildCase& c = table_row();
    two_players();
    state().map_header_ptr->map_id = c.map;
    EXPECT_EQ(Campaign_CanPlayerBuildUnit(1, c.type), c.want);
}

const BuildCase kBuildCases[] = {
    { "heavy_tank_on_251", 251, 4, 1 },
    { "heavy_tank_on_249", 249, 4, 0 },
    { "heavy_tank_on_250", 250, 4, 0 },
    { "giant_tank_on_226", 226, 8, 0 },
    { "giant_tank_on_229", 229, 8, 1 },
    { "stealth_on_238", 238, 12, 1 },
    { "stealth_on_237", 237, 12, 0 },
    { "special_never", 240, 26, 0 },
    { "lab_type_without_its_flag", 240, 9, 0 },
    { "tank_anywhere", 224, 5, 1 },
};
KEST_TABLE(Build, BuildRuleTest, kest_test::table_rows(kBuildCases), CaseName {});

TEST_F(EventScriptsTest, InvadersBuildAnythingAndLabFlagsOpenTheirTypes)
{
    two_players();
    state().map_header_ptr->map_id = 240;
    state().players_ptr[2].army = 5;
    EXPECT_EQ(Campaign_CanPlayerBuildUnit(2, 26), 1);
    GameFlag_Set(kFlagLab27Cleared, 1);
    EXPECT_EQ(Campaign_CanPlayerBuildUnit(1, 9), 1);
}

TEST_F(EventScriptsTest, TeammatesDefeatedAloneAreRestoredButTeamDefeatsStay)
{
    kit::BattleBuilder b({ "......" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 1);
    b.unit(1, 1, 0, 0).unit(2, 1, 1, 0).unit(3, 1, 2, 0);
    build(b);
    state().day = 3; // a defeat is recorded with its day
    func_ov001_023516a4(); // player 3 alone, reason 2
    EXPECT_NE(state().players_ptr[3].defeat_day, 0);
    Game_EnterState20();
    EXPECT_EQ(state().players_ptr[3].defeat_day, 0) << "player 2 of its team is still in the game";
    EXPECT_EQ(state().game_state, 20);
    LinkPlayers_DefeatTeam(2, 0x80);
    EXPECT_NE(state().players_ptr[2].defeat_day, 0);
    EXPECT_NE(state().players_ptr[3].defeat_day, 0);
    EXPECT_EQ(state().players_ptr[1].defeat_day, 0);
}

// ---- Satellite ------------------------------------------------------------------------------------------------------

TEST_F(EventScriptsTest, SatelliteChargesOnlyWithATimeLimitAndNineLaunchesDestroyIt)
{
    two_players();
    state().rules.game_kind = kGameKindCampaign;
    state().map_header_ptr->map_id = 242;
    port_campaign_satellite_reset();
    port_campaign_satellite_tick();
    EXPECT_EQ(port_campaign_satellite_charge_frames(), 0u) << "no time limit";
    state().rules.time_limit = 60000;
    port_campaign_satellite_restore(9, 35999);
    port_campaign_satellite_tick();
    port_campaign_satellite_tick();
    EXPECT_EQ(port_campaign_satellite_charge_frames(), 36000u);
    EXPECT_EQ(port_campaign_satellite_charged(), 1);
    port_campaign_satellite_fire();
    EXPECT_EQ(port_campaign_satellite_busy(), 1);
    EXPECT_EQ(port_campaign_satellite_charge_frames(), 0u);
    for (int i = 0; i < 9; ++i)
        port_campaign_satellite_launch(0, 0);
    EXPECT_EQ(port_campaign_satellite_destroyed(), 1);
    EXPECT_EQ(port_satellite_view().final_hit, 1);
    EXPECT_EQ(hookLog.sounds.front(), 181u);
}

// The strike lands 102 frames after the shot on the best target of the satellite's army, player 4: the player's
// foot soldier (the centre of the only cells holding its enemies), not player 4's own tank, and hits it for 80.
TEST_F(EventScriptsTest, SatelliteStrikeHitsThePlayersUnitsForEighty)
{
    // The kit's tile-offset patterns (pattern 2: the cell and its four neighbours), for this test only.
    struct Patterns {
        Patterns() { kit::ObjectData::bind(); }
        ~Patterns() { kit::ObjectData::clear(); }
    } patterns;
    kit::BattleBuilder b({ "..........", "..........", ".........." });
    b.player(1, kit::kHuman, 0).player(4, kit::kComputer, 3);
    b.unit(1, kit::kFoot, 2, 1).unit(4, kit::kTank, 7, 1);
    build(b);
    state().rules.game_kind = kGameKindCampaign;
    state().map_header_ptr->map_id = 242;
    port_campaign_satellite_reset();
    port_campaign_satellite_fire();
    const UnitRecord& foot = unit(b.slot(0));
    const UnitRecord& tank = unit(b.slot(1));
    for (int frame = 1; frame < 102; ++frame)
        port_campaign_satellite_tick();
    ASSERT_EQ(foot.status & 0x7F, 100) << "not before the 102nd frame";
    port_campaign_satellite_tick();
    EXPECT_EQ(port_campaign_satellite_busy(), 0);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(foot.status & 0x7F, 100 - 80);
    EXPECT_EQ(tank.status & 0x7F, 100) << "the satellite spares its own army";
}

// The satellite's scene with the real sprite player and rasteriser, on the kit's scene art (satellite_art.h).
class SatelliteViewTest : public EventScriptsTest {
protected:
    void SetUp() override
    {
        EventScriptsTest::SetUp();
        CampaignHooks hooks = campaign_hooks();
        hooks.PortRetailAiSprite_Init = PortRetailAiSprite_Init;
        hooks.PortRetailAiSprite_SetAnimation = PortRetailAiSprite_SetAnimation;
        hooks.PortRetailAiSprite_Advance = PortRetailAiSprite_Advance;
        hooks.PortCapture_RasterSceneSprite = PortCapture_RasterSceneSprite;
        campaign_install_hooks(&hooks);
        two_players();
        state().rules.game_kind = kGameKindCampaign;
        state().map_header_ptr->map_id = 242;
    }
    // Ticks the view `frames` times.
    static void ticks(int frames)
    {
        for (int i = 0; i < frames; ++i)
            port_satellite_view_tick();
    }
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(256 * 192, 0);
};

TEST_F(SatelliteViewTest, SparksShowOnlyWithTwoHitsOrFewerLeft)
{
    for (int32_t left : { 3, 2 }) {
        port_campaign_satellite_restore(left, 0);
        port_satellite_view_show();
        ASSERT_EQ(port_satellite_view().scene, kSatelliteOrbit);
        ticks(7);
        const uint32_t before = port_satellite_view().cosmetic_rng;
        ticks(1); // age 8: a spark takes two random steps
        EXPECT_EQ(port_satellite_view().cosmetic_rng != before, left <= 2) << left << " left";
    }
    // Two steps of x' = x x 1664525 + 1013904223 from 2210032 (mod 2^32): 3175413647, then 2156494754.
    EXPECT_EQ(port_satellite_view().cosmetic_rng, 2156494754u);
}

TEST_F(SatelliteViewTest, AShotFlashesAndTheFinalOneBringsTheBodyDown)
{
    port_satellite_view_shot(0);
    ASSERT_EQ(port_satellite_view().scene, kSatelliteShot);
    ticks(17);
    EXPECT_EQ(port_satellite_view().flash_age, 6);
    EXPECT_EQ(hookLog.sounds, (std::vector<uint32_t> { 172 }));
    ticks(63); // age 80: back to the orbit
    EXPECT_EQ(port_satellite_view().scene, kSatelliteOrbit);

    port_satellite_view_shot(1);
    ticks(80);
    EXPECT_EQ(port_satellite_view().scene, kSatelliteDestruction);
    ticks(240); // age 240: fallen by the whole 192 rows
    EXPECT_EQ(port_satellite_view().body_y, 60 + 192);
    ticks(420); // age 660: still on
    EXPECT_EQ(port_satellite_view().scene, kSatelliteDestruction);
    ticks(1);
    EXPECT_EQ(port_satellite_view().scene, kSatelliteOff);
    // The music comes back from whatever gain it has by then (-1), not from the 80 it was dimmed to.
    EXPECT_EQ(hookLog.fades, (std::vector<std::string> { "127>80/40", "-1>127/40" }));
}

TEST_F(SatelliteViewTest, TheOrbitAfterTheLaserKeepsTheLasersAge)
{
    port_campaign_satellite_restore(2, 0); // sparks show
    port_satellite_view_laser();
    ASSERT_EQ(port_satellite_view().scene, kSatelliteLaser);
    ticks(101);
    EXPECT_EQ(port_satellite_view().scene, kSatelliteLaser) << "age 101: still the laser";
    ticks(1);
    ASSERT_EQ(port_satellite_view().scene, kSatelliteOrbit);
    EXPECT_EQ(port_satellite_view().age, 102);
    // The next spark comes at age 104, the next multiple of 8, two frames on (not eight frames after a new start).
    const uint32_t before = port_satellite_view().cosmetic_rng;
    ticks(1);
    EXPECT_EQ(port_satellite_view().cosmetic_rng, before) << "age 103";
    ticks(1);
    EXPECT_NE(port_satellite_view().cosmetic_rng, before) << "age 104";
}

TEST_F(SatelliteViewTest, ScenesAreDrawnOverTheSky)
{
    EXPECT_EQ(port_satellite_view_draw(pixels_.data()), 0) << "no scene";
    port_satellite_view_charge();
    ticks(3);
    EXPECT_EQ(port_satellite_view_draw(pixels_.data()), 1);
    EXPECT_EQ(kit::golden_check("campaign", "satellite_charging", pixels_.data(), 256, 192), "");
    // A silo shot rising (age 10: y = 192 - 80) with the flash of the hit still to come; then at age 18 the
    // explosion with the flash's first step (k = 4 x (6 - 5) = 4).
    port_satellite_view_shot(0);
    ticks(10);
    ASSERT_EQ(port_satellite_view_draw(pixels_.data()), 1);
    EXPECT_EQ(kit::golden_check("campaign", "satellite_shot_rising", pixels_.data(), 256, 192), "");
    ticks(8);
    ASSERT_EQ(port_satellite_view_draw(pixels_.data()), 1);
    EXPECT_EQ(kit::golden_check("campaign", "satellite_shot_flash", pixels_.data(), 256, 192), "");
}

TEST_F(SatelliteViewTest, MissingArtStartsNoScene)
{
    kit::TempDir empty { "satellite-no-art" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    port_satellite_view_show();
    EXPECT_EQ(port_satellite_view().scene, kSatelliteOff);
    EXPECT_EQ(fault(), "Roziv Oviv scene resources unavailable");
}

TEST_F(SatelliteViewTest, ReadPaletteRefusesAShortFile)
{
    uint8_t buffer[64] = {};
    EXPECT_EQ(read_palette("086", buffer, 32), 1);
    EXPECT_NE(buffer[2] | buffer[3], 0) << "colour 1 of the body's palette";
    EXPECT_EQ(read_palette("086", buffer, 64), 0) << "the file holds 32 bytes";
    EXPECT_EQ(read_palette("nope", buffer, 4), 0);
}

// ---- Map objects --------------------------------------------------------------------------------------------------

// An object terrain code with its owner on a cell.
void put_code(BattleState& state, int32_t x, int32_t y, uint32_t code, uint32_t owner)
{
    state.map_grid_ptr->terrain[state.map_grid_ptr->row_starts[y] + x] = static_cast<uint8_t>(code | owner << 5);
}

TEST_F(EventScriptsTest, ObjectsArePlacedFromTheirTerrainCodes)
{
    kit::BattleBuilder b({ "..........", "..........", "..........", "..........", ".........." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(b);
    put_code(state(), 0, 0, 21, 3); // minicannon facing right (owner bits 3)
    put_code(state(), 3, 3, 28, 0); // unowned volcano: never erupts
    put_code(state(), 8, 3, 24, 2); // weak point, variant 2
    port_campaign_objects_setup();
    ASSERT_EQ(fault(), "");
    const MapObject* objects = state().map_objects;
    EXPECT_EQ(MapObject_Kind(objects[0]), static_cast<uint32_t>(kObjectMinicannon));
    EXPECT_EQ(MapObject_Direction(objects[0]), 3u);
    EXPECT_EQ(MapObject_Kind(objects[1]), static_cast<uint32_t>(kObjectVolcano));
    EXPECT_EQ(objects[1].x, 2) << "anchored by (1, 2): top-left (3 - 1, 3 - 2)";
    EXPECT_EQ(objects[1].y, 1);
    EXPECT_EQ(objects[1].shot_damage, 50);
    EXPECT_EQ(MapObject_Kind(objects[2]), static_cast<uint32_t>(kObjectWeakPoint) + 2);
    EXPECT_EQ(objects[2].hp, kObjectFullHp);
    EXPECT_EQ(MapObject_Kind(objects[3]), static_cast<uint32_t>(kObjectNone));
}

// The cannons take their first countdown and period from the two u16 at bytes 60..63 of the map's catalog row
// (handheld row bytes 40..43); the row's bytes 80..83 (handheld 60..63) hold other values that nothing reads.
TEST_F(EventScriptsTest, CannonsTakeTheirCountdownAndPeriodFromTheCatalogRow)
{
    kit::RulesDataFiles files;
    files.catalog.set_u16(1, kit::map_row::kCannonCountdown, 5);
    files.catalog.set_u16(1, kit::map_row::kCannonPeriod, 7);
    files.catalog.set_u16(1, 60, 2);
    files.catalog.set_u16(1, 62, 3);
    ASSERT_TRUE(kit::BattleData::write_catalog(files.catalog, files.events));
    struct Restore {
        ~Restore() { EXPECT_TRUE(kit::BattleData::restore_catalog()); }
    } restore;
    ASSERT_EQ(port_native_maps_load(), 1);

    kit::BattleBuilder b({ "..........", "..........", "..........", "..........", ".........." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(b);
    ASSERT_EQ(state().map_header_ptr->map_id, 1);
    put_code(state(), 0, 0, 21, 3); // minicannon facing right
    put_code(state(), 5, 2, 26, 2); // black cannon facing left
    port_campaign_objects_setup();
    ASSERT_EQ(fault(), "");
    const MapObject* objects = state().map_objects;
    ASSERT_EQ(MapObject_Kind(objects[0]), static_cast<uint32_t>(kObjectMinicannon));
    ASSERT_EQ(MapObject_Kind(objects[1]), static_cast<uint32_t>(kObjectBlackCannon));
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        EXPECT_EQ(objects[i].first_countdown, 5);
        EXPECT_EQ(objects[i].countdown, 5);
        EXPECT_EQ(MapObject_Period(objects[i]), 7u);
    }
    EXPECT_EQ(MapObject_Direction(objects[0]), 3u);
    EXPECT_EQ(MapObject_Direction(objects[1]), 2u);
    EXPECT_EQ(objects[1].x * 10 + objects[1].y, 41) << "3 x 3 around its cell";
}

TEST_F(EventScriptsTest, TheSixteenthObjectCellFaults)
{
    kit::BattleBuilder b({ "................", "................" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(b);
    for (int32_t x = 0; x < 16; ++x)
        put_code(state(), x, 0, 23, 0); // black crystals
    port_campaign_objects_setup();
    EXPECT_EQ(fault(), "too many campaign map objects");
    EXPECT_EQ(MapObject_Kind(state().map_objects[14]), static_cast<uint32_t>(kObjectBlackCrystal));
}

TEST_F(EventScriptsTest, OnlyVolcanoesWithAVariantEruptAndClearingStopsThem)
{
    kit::BattleBuilder b({ "........", "........", "........", "........", "........" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(b);
    state().day = 2;
    Map_AddVolcanoObject(2, 2, 4, 4, 0, 1, 1); // countdown 0, variant 1
    Map_AddVolcanoObject(6, 2, 4, 4, 0, 1, 0); // variant 0
    port_campaign_objects_turn();
    EXPECT_EQ(hookLog.eruptions, (std::vector<std::string> { "0:1,0" })) << "the top-left of the first volcano";
    MapObjects_ClearKind2Variants();
    hookLog.eruptions.clear();
    port_campaign_objects_turn();
    EXPECT_TRUE(hookLog.eruptions.empty());
}

TEST_F(EventScriptsTest, VolcanoShotListsComeFromThePreparedTables)
{
    kit::BattleBuilder b({ "........", "........", "........", "........", "........" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    b.unit(2, 1, 1, 1).unit(2, 1, 3, 0).unit(2, 1, 5, 4);
    build(b);
    state().day = 2;
    uint8_t saved_one[sizeof(data_02167f50)];
    uint8_t saved_two[sizeof(data_02167f84)];
    std::memcpy(saved_one, data_02167f50, sizeof(saved_one));
    std::memcpy(saved_two, data_02167f84, sizeof(saved_two));
    // Variant 1: (1, 1), (3, 0), (50, 50) outside the map, then the end mark; variant 2's table has no end mark.
    std::memset(data_02167f50, 0, sizeof(data_02167f50));
    const uint8_t listed[] = { 1, 0, 1, 0, 3, 0, 0, 0, 50, 0, 50, 0, 0xFF, 0xFF };
    std::memcpy(data_02167f50, listed, sizeof(listed));
    std::memset(data_02167f84, 0x01, sizeof(data_02167f84));
    port_campaign_objects_setup();
    std::memcpy(data_02167f50, saved_one, sizeof(saved_one));
    std::memcpy(data_02167f84, saved_two, sizeof(saved_two));
    ASSERT_NE(campaign_objects.data_02167e98[1], nullptr);
    EXPECT_EQ(campaign_objects.data_02167e98[3], nullptr);
    // Variant 2 ends after its 26 values (cells (257, 257)) at the mark the copy adds.
    const uint16_t* two = campaign_objects.data_02167e98[2];
    EXPECT_EQ(two[24], 0x0101);
    EXPECT_EQ(two[26], 0xFFFF);

    Map_AddVolcanoObject(2, 2, 4, 4, 0, 1, 1); // countdown 0, variant 1
    port_campaign_objects_turn();
    ASSERT_EQ(fault(), "");
    // The volcano's damage value is 50: the listed units drop from 100 to 50 HP, the unlisted one keeps 100.
    EXPECT_EQ(unit(b.slot(0)).status & rules::kStatusHpMask, 50);
    EXPECT_EQ(unit(b.slot(1)).status & rules::kStatusHpMask, 50);
    EXPECT_EQ(unit(b.slot(2)).status & rules::kStatusHpMask, 100);
}

TEST_F(EventScriptsTest, CannonTiesGoToTheCellScannedLater)
{
    kit::BattleBuilder b({ "........", "........", "........", "........", "........", "........" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    b.unit(1, 5, 2, 4).unit(1, 5, 3, 4).unit(1, 5, 2, 3);
    b.current(2);
    build(b);
    Map_AddMinicannonObject(2, 0, 0, 0, 0); // facing down
    CannonTarget target {};
    kit::ObjectData::bind(); // the kit's shot origins: the minicannon fires down from (0, 1) below it
    const int found = Cannon_AddBestTarget(state().map_objects[0], &target);
    kit::ObjectData::clear();
    ASSERT_EQ(found, 1);
    EXPECT_EQ(target.x, 3) << "equal scores: the one further right in the lower row";
    EXPECT_EQ(target.y, 4);
    EXPECT_EQ(target.damage, 30);
}

// A cannon scores a target by HP x (the cost byte of its type / 10): a cost of 300 (its byte 44) scores 4 per HP, a
// cost of 100 scores 10, so the cheaper unit scanned first is chosen over the dearer one below it.
TEST_F(EventScriptsTest, CannonScoresTheCostByte)
{
    kit::BattleBuilder b({ "........", "........", "........", "........", "........", "........" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    b.unit(1, kit::kFoot, 2, 3).unit(1, kit::kTank, 2, 4);
    b.current(2);
    build(b);
    UnitTypeStats& foot = presentation_tables.Ov000_gUnitStats[kit::kFoot];
    UnitTypeStats& tank = presentation_tables.Ov000_gUnitStats[kit::kTank];
    const uint16_t saved[2] = { foot.cost_div10, tank.cost_div10 };
    foot.cost_div10 = 100;
    tank.cost_div10 = 300;
    Map_AddMinicannonObject(2, 0, 0, 0, 0); // facing down
    CannonTarget target {};
    kit::ObjectData::bind();
    const int found = Cannon_AddBestTarget(state().map_objects[0], &target);
    kit::ObjectData::clear();
    foot.cost_div10 = saved[0];
    tank.cost_div10 = saved[1];
    ASSERT_EQ(found, 1);
    EXPECT_EQ(target.x, 2);
    EXPECT_EQ(target.y, 3) << "100 x 10 beats 100 x 4";
}

// The crystals and the obelisk on an invader turn: with the presentation refused (animations off, no effect layer,
// no art) they heal at once, 2 steps for the crystal and 4 for the obelisk, invader units of their areas only;
// with the presentation started it heals instead and nothing is healed now. The cannon fires either way, and on
// another army's turn nothing is healed and no presentation is asked for.
TEST_F(EventScriptsTest, CrystalsAndTheObeliskHealTheInvadersOfTheirAreas)
{
    const struct {
        const char* name;
        uint32_t current;
        int32_t presentation; // what the start answers
        std::array<int32_t, 5> hp; // the five units' HP after the turn
        int32_t asked; // presentations asked for
    } cases[] = {
        { "healed at once", 2, 0, { 50, 30, 30, 70, 30 }, 1 },
        { "left to the presentation", 2, 1, { 30, 30, 30, 30, 30 }, 1 },
        { "not the invaders' turn", 1, 1, { 30, 30, 30, 30, 30 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::BattleBuilder b(
            { "............", "............", "............", "............", "............", "............" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).current(c.current);
        b.unit(2, kit::kTank, 2, 1).hp(30); // in the crystal's area (the kit's pattern 2 is the cross)
        b.unit(2, kit::kTank, 3, 3).hp(30); // diagonal to the crystal: outside
        b.unit(1, kit::kTank, 1, 2).hp(30); // in the area, not an invader
        b.unit(2, kit::kTank, 10, 3).hp(30); // two right of the obelisk's centre (pattern 4)
        b.unit(2, kit::kTank, 9, 3).hp(30); // next to the centre: outside pattern 4
        b.unit(1, kit::kTank, 5, 5).hp(100); // below the minicannon
        build(b);
        state().players_ptr[2].army = 5;
        Map_AddBlackCrystalObject(2, 2);
        Map_AddBlackObeliskObject(8, 3); // centre (8, 3)
        Map_AddMinicannonObject(5, 3, 1, 1, 0); // facing down, fires when its countdown reaches 0
        hookLog.heal_view = c.presentation;
        hookLog.heal_views = 0;
        kit::ObjectData::bind();
        port_campaign_objects_turn();
        kit::ObjectData::clear();
        ASSERT_EQ(fault(), "");
        for (uint32_t n = 0; n < 5; ++n)
            EXPECT_EQ(unit(b.slot(n)).status & rules::kStatusHpMask, c.hp[n]) << "unit " << n;
        EXPECT_EQ(hookLog.heal_views, c.asked);
        EXPECT_EQ(unit(b.slot(5)).status & rules::kStatusHpMask, c.current == 2 ? 70 : 100) << "the cannon";
    }
}

TEST_F(EventScriptsTest, FinaleQuestionFollowsLeftAndRight)
{
    EXPECT_EQ(port_campaign_finale_choice(0), -1);
    port_campaign_choice_enable();
    EXPECT_EQ(event_script.gEventSkipState, 2);
    EXPECT_EQ(port_campaign_finale_choice(0), 0);
    EXPECT_EQ(port_campaign_finale_choice(1u << 4), 1);
    EXPECT_EQ(port_campaign_choice_first(), 0);
    EXPECT_EQ(port_campaign_finale_choice(1u << 5), 0);
    port_campaign_choice_disable();
    EXPECT_EQ(port_campaign_finale_choice(0), -1);
}

// ---- Text engine --------------------------------------------------------------------------------------------------

// Texts laid out with a font whose printable glyphs are 7 pixels wide (an advance of 8): a dialogue line holds 24.
class CampaignTextTest : public EventScriptsTest {
protected:
    void TearDown() override
    {
        port_native_ui_reset();
        EventScriptsTest::TearDown();
    }
    // Loads the texts and answers their ids in order.
    std::vector<uint32_t> texts(const std::vector<std::string>& bodies)
    {
        kit::TempDir dir { "campaign-text" };
        kit::PreparedFolder folder { dir.path() };
        kit::ScopedEnv data { "KEST_DATA", folder.native_dir().c_str() };
        kit::UiDataBuilder ui;
        for (uint32_t c = 32; c < 128; ++c)
            ui.glyph_width(c, 7);
        std::vector<uint32_t> ids;
        for (const std::string& body : bodies)
            ids.push_back(ui.add_text(3, body));
        port_native_ui_reset();
        EXPECT_TRUE(ui.write(folder));
        EXPECT_EQ(port_native_ui_load(), 1);
        return ids;
    }
    static std::string page(uint32_t index) { return reinterpret_cast<const char*>(port_campaign_text().pages[index]); }
    // Opens the event window on a text (a dialogue context).
    static void open(uint32_t id)
    {
        port_front_event_context(1, 2);
        port_front_event_text(7, id);
    }
};

struct LayoutCase {
    const char* name;
    std::string text;
    bool dialogue;
    std::vector<std::string> pages;
};

class TextLayoutTest : public CampaignTextTest, public kest_test::TableRow<LayoutCase> { };

KEST_TABLE_TEST(TextLayoutTest, PagesAndLines)
{
    const LayoutCase& c = table_row();
    const uint32_t id = texts({ c.text })[0];
    if (c.dialogue)
        open(id);
    else
        campaign_text(id);
    EXPECT_EQ(port_campaign_text().page_count, c.pages.size());
    for (uint32_t i = 0; i < c.pages.size(); ++i)
        EXPECT_EQ(page(i), c.pages[i]) << "page " << i;
}

const LayoutCase kLayoutCases[] = {
    { "three_dialogue_lines_make_two_pages", "one\rtwo\rthree", true, { "one\rtwo", "three" } },
    // 24 a's fill a line (192 pixels); the space after them starts the next line and is dropped.
    { "space_at_a_wrap_is_dropped", std::string(24, 'a') + " bbb", true, { std::string(24, 'a') + "\rbbb" } },
    // 21 a's and a space: 176 pixels; "bb" (16) fits to 192 but not with the cursor's 16 pixels before the end.
    { "last_word_needs_room_for_the_cursor", std::string(21, 'a') + " bb", true, { std::string(21, 'a') + " \rbb" } },
    { "a_word_that_is_not_last_fits", std::string(21, 'a') + " bb\rcc", true, { std::string(21, 'a') + " bb\rcc" } },
    { "a_page_of_spaces_is_dropped",
        "abc\x0c   \x0c"
        "def",
        false, { "abc", "def" } },
    { "control_bytes_are_not_stored",
        "a\x09\x41"
        "b\x01"
        "c",
        false, { "abc" } },
};
KEST_TABLE(Text, TextLayoutTest, kest_test::table_rows(kLayoutCases), CaseName {});

// While the player skips, a text passes unless it holds the byte 0x14 or ends right after a control byte 9, 10 or 11
// (whose argument byte is stepped over, not examined); a text that may not be skipped is shown and locks the skip.
struct SkipTextCase {
    const char* name;
    std::string text;
    bool skippable;
};

const SkipTextCase kSkipTextCases[] = {
    { "plain", "abc", true },
    { "pause_byte",
        "ab\x14"
        "c",
        false },
    { "ends_after_code_9_and_its_argument", "ab\x09\x41", false },
    { "ends_after_code_10_and_its_argument", "ab\x0a\x41", false },
    { "ends_after_code_11_and_its_argument", "ab\x0b\x12", false },
    { "ends_on_code_9_without_its_argument", "ab\x09", false },
    { "a_code_inside_the_text",
        "ab\x09\x41"
        "c",
        true },
    { "an_argument_byte_is_not_examined",
        "ab\x0a\x14"
        "c",
        true },
};

class SkipTextTest : public CampaignTextTest, public kest_test::TableRow<SkipTextCase> { };

KEST_TABLE_TEST(SkipTextTest, PassesWhileThePlayerSkips)
{
    const SkipTextCase& c = table_row();
    two_players();
    state().rules.game_kind = kGameKindCampaign;
    const uint32_t id = texts({ c.text })[0];
    ASSERT_EQ(campaign_dialogue_skip_allowed(), 1);
    const EventCommand script[] = { op(0x19, 0, 0, id), op(0x04) };
    EventScript_Start(script);
    event_script.gEventSkipState = 1; // the player skips
    frame();
    EXPECT_EQ(port_event_control().text_id, c.skippable ? 0u : id);
    EXPECT_EQ(event_script.gEventSkipState, c.skippable ? 1 : 2);
    EXPECT_EQ(slots_in_use(), c.skippable ? 0u : 1u) << "a shown text waits for the window";
}
KEST_TABLE(Text, SkipTextTest, kest_test::table_rows(kSkipTextCases), CaseName {});

TEST_F(CampaignTextTest, SpeedSixteenRevealsAtOnceAndThenNoPauseIsAdded)
{
    const std::vector<uint32_t> ids = texts({ "ab\x0e"
                                              "c",
        "\x0b\x10"
        "ab\x0e"
        "c" });
    campaign_text(ids[0]);
    const CampaignTextState& text = port_campaign_text();
    // Speed 2: t = 1 + 2 = 3, 5, then the pause adds 10: 5 + 10 + 2 = 17.
    EXPECT_EQ(std::vector<uint16_t>(text.times[0], text.times[0] + 3), (std::vector<uint16_t> { 3, 5, 17 }));
    campaign_text(ids[1]);
    EXPECT_EQ(std::vector<uint16_t>(text.times[0], text.times[0] + 3), (std::vector<uint16_t> { 1, 1, 1 }));
}

TEST_F(CampaignTextTest, ATurnsPagesAndRevealsATypedPageAtOnceWithItsSounds)
{
    const uint32_t id = texts({ "abcd\x0c"
                                "ef" })[0];
    open(id);
    EXPECT_EQ(port_front_event_input(0), 0); // age 1: nothing revealed yet (first time 3)
    EXPECT_EQ(port_front_event_input(0), 0); // age 2
    EXPECT_EQ(port_front_event_input(0), 0); // age 3: "a"
    EXPECT_EQ(hookLog.sounds.size(), 1u);
    EXPECT_EQ(port_front_event_input(1), 0); // A: the rest of the page at once
    EXPECT_EQ(campaign_text_revealed(), 4u);
    EXPECT_EQ(hookLog.sounds, (std::vector<uint32_t>(4, 0x10003)));
    EXPECT_EQ(port_front_event_input(1), 0); // the next page
    EXPECT_EQ(port_campaign_text().page, 1u);
    EXPECT_EQ(port_front_event_input(1), 0); // reveal it
    EXPECT_EQ(port_front_event_input(1), 1) << "A on the fully revealed last page";
    port_front_event_close();
    EXPECT_EQ(port_campaign_text().event_open, 0u);
    EXPECT_EQ(port_campaign_text().event_position, 1);
}

// The campaign screen's briefing and terms rows show in the dialogue window: they are laid out two lines of 192
// pixels a page, type with the sound and keep clear of the row's portrait; elsewhere on the screen (the world map
// here) a text has the screen's seven lines of 236 pixels, no sound and the margin of 8.
struct ScreenPhaseCase {
    const char* name;
    uint32_t phase;
    int32_t army;
    uint32_t pages;
    size_t sounds;
    int32_t margin;
};

class ScreenPhaseTextTest : public CampaignTextTest, public kest_test::TableRow<ScreenPhaseCase> { };

KEST_TABLE_TEST(ScreenPhaseTextTest, LayoutSoundAndMargin)
{
    const ScreenPhaseCase& c = table_row();
    const uint32_t id = texts({ "one\rtwo\rthree" })[0];
    campaign_picker_edit().phase = c.phase;
    campaign_text_row(CampaignDialogue { 7, id, 1, c.army });
    EXPECT_EQ(port_campaign_text().page_count, c.pages);
    campaign_text_age(3); // "o" (time 3) revealed
    EXPECT_EQ(hookLog.sounds.size(), c.sounds);
    std::vector<uint32_t> pixels(256 * 192);
    campaign_draw_text(pixels.data(), 8, 0xFF101010);
    ASSERT_FALSE(hookLog.text_x.empty());
    EXPECT_EQ(hookLog.text_x.front(), c.margin);
}

const ScreenPhaseCase kScreenPhaseCases[] = {
    { "world_map", kCampaignPhaseWorld, 2, 1, 0, 8 },
    { "briefing_portrait_side", kCampaignPhaseBriefing, 2, 2, 1, 56 },
    { "briefing_invader_row", kCampaignPhaseBriefing, 5, 2, 1, 8 },
    { "terms", kCampaignPhaseTerms, 3, 2, 1, 56 },
};
KEST_TABLE(Text, ScreenPhaseTextTest, kest_test::table_rows(kScreenPhaseCases), CaseName {});

TEST_F(CampaignTextTest, CursorFollowsTheLastLine)
{
    const uint32_t id = texts({ "abc\rabcdefghij" })[0];
    open(id); // army 2: the portrait side, bottom screen
    int32_t x = 0;
    int32_t y = 0;
    int32_t end_x = 0;
    campaign_dialogue_cursor(&x, &y, &end_x);
    // The last line: 10 characters x 8 = 80, minus 1 = 79; x = 8 x 9 + 64 = 136, end 79 + 56 = 135; one line
    // break: y = 160 + 16.
    EXPECT_EQ(x, 136);
    EXPECT_EQ(end_x, 135);
    EXPECT_EQ(y, 176);
}

TEST_F(CampaignTextTest, AMissingTextIsOneEmptyPage)
{
    campaign_text(0x12345678);
    EXPECT_EQ(port_campaign_text().page_count, 1u);
    EXPECT_EQ(page(0), "");
    EXPECT_EQ(campaign_text_revealed(), 0u);
}

// ---- Bindings -------------------------------------------------------------------------------------------------------

TEST_F(EventScriptsTest, EveryBoundFunctionIsInstalledAndNoneIsAPlaceholder)
{
    std::set<EventCallback> seen;
    for (uint32_t i = 0; i < kEventBindingCount; ++i) {
        const EventBinding& row = event_bindings.gEventBindings[i];
        if (row.kind == EventBindingKind::Placeholder) {
            EXPECT_EQ(row.function, nullptr) << row.name;
            continue;
        }
        EXPECT_NE(row.function, nullptr) << row.name;
        EXPECT_TRUE(seen.insert(row.function).second) << row.name << " shares its function with another row";
    }
    EXPECT_EQ(seen.size(), kEventBindingCount - 2);
    two_players();
    EXPECT_EQ(event_bindings.gEventBindings[8].function(), 1) << "Player1Team_HasPlayerInGame";
    EXPECT_EQ(event_bindings.gEventBindings[3].function(), 1) << "the finale's first answer";
}

} // namespace
} // namespace event_scripts_test
