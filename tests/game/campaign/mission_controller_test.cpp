// The mission controller on the kit's catalog missions: the preparation of one map and of two linked maps with the
// campaign screen's COs, the start, the trigger lists at each turn start and each frame, the per-unit list, the keys
// scripts press into the battle, the music override, the end of the mission with its result committed (and a
// failed save kept for a retry), quitting, the satellite scene and the timer box.
#include "game/campaign/battle_score.h"
#include "game/campaign/campaign_event_functions.h"
#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/event_commands.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/mission_controller.h"
#include "game/campaign/satellite.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_score.h"
#include "game/rules/play_records.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/runtime/game_records.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace mission_controller_test {
namespace {

using rules_test::CaseName;

// What the controller asked of other subsystems.
struct MissionLog {
    uint32_t cos[2][5][2] = {}; // the campaign screen's CO slots: [front][army][which]
    int hard = 0;
    std::vector<uint32_t> loaded; // port_front_campaign_loaded
    std::vector<int> returns; // port_front_campaign_return
    int resumed = 0; // port_front_resume
    std::vector<uint32_t> sounds; // port_unit_audio_effect
    std::vector<uint16_t> keys; // port_battle_input
    int finish_ok = 1; // what port_campaign_progress_finish answers
    std::vector<uint32_t> finished; // the mission of each save
    std::vector<std::string> texts; // port_ui_text: "x,y:text#colour"
    int menu_open = 0; // what port_menu_active answers
    std::vector<std::string> restored; // port_front_campaign_restore_slot: "player.partner=co"
    int heal_pending = 0; // what port_campaign_heal_view_pending answers
};
MissionLog missionLog;

int log_menu_active()
{
    return missionLog.menu_open;
}

int log_heal_pending()
{
    return missionLog.heal_pending;
}

uint32_t log_slot_co(uint32_t army, uint32_t which)
{
    return army <= 4 && which <= 1 ? missionLog.cos[0][army][which] : 0;
}
void log_restore(uint32_t player, uint32_t partner, uint32_t co)
{
    missionLog.restored.push_back(std::to_string(player) + "." + std::to_string(partner) + "=" + std::to_string(co));
}
int log_hard()
{
    return missionLog.hard;
}
void log_loaded(uint32_t map)
{
    missionLog.loaded.push_back(map);
}
void log_return(int won)
{
    missionLog.returns.push_back(won);
}
void log_resume()
{
    ++missionLog.resumed;
}
void log_sound(uint32_t id)
{
    missionLog.sounds.push_back(id);
}
void log_keys(uint16_t keys)
{
    missionLog.keys.push_back(keys);
}
int log_finish(uint32_t mission, int, uint32_t, uint32_t, const uint32_t*, uint32_t, uint32_t, uint32_t)
{
    missionLog.finished.push_back(mission);
    return missionLog.finish_ok;
}
void log_text(uint32_t*, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    char colourText[16];
    std::snprintf(colourText, sizeof(colourText), "#%08X", colour);
    missionLog.texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text + colourText);
}

// The kit's mission with two armies.
constexpr uint32_t kMission = 225;
// Script and list groups of the kit's events that the tests rewrite.
constexpr uint32_t kListGroupFirst = 200;
constexpr uint32_t kScriptGroupFirst = 520;
// Sounds the scripts play, one per list.
constexpr uint32_t kSoundTurn = 71;
constexpr uint32_t kSoundUnit = 73;
constexpr uint32_t kSoundCommand = 74;
// The song the frame list's script sets, and the flag that arms that list.
constexpr int32_t kScriptSong = 5;
constexpr uint8_t kFrameFlag = 11;
constexpr uint8_t kTurnFlag = 10;
// Start records for any front; once-flag 255 = every time.
constexpr uint8_t kStartAnyFront = 25;
constexpr uint8_t kNoOnce = 255;

class MissionTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        missionLog = MissionLog {};
        // Army 1 commands CO 1 with partner 2, army 2 CO 3 alone.
        missionLog.cos[0][1][0] = 1;
        missionLog.cos[0][1][1] = 2;
        missionLog.cos[0][2][0] = 3;
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_front_campaign_slot_co = log_slot_co;
        hooks.port_front_campaign_hard = log_hard;
        hooks.port_front_campaign_loaded = log_loaded;
        hooks.port_front_campaign_return = log_return;
        hooks.port_front_campaign_restore_slot = log_restore;
        hooks.port_front_resume = log_resume;
        hooks.port_unit_audio_effect = log_sound;
        hooks.port_battle_input = log_keys;
        hooks.port_campaign_progress_finish = log_finish;
        hooks.port_ui_text = log_text;
        hooks.port_menu_active = log_menu_active;
        hooks.port_campaign_heal_view_pending = log_heal_pending;
        campaign_install_hooks(&hooks);
        port_campaign_event_functions_install(port_campaign_event_functions());
        const kit::CampaignEvents events;
        catalog_changed_ = true;
        ASSERT_TRUE(kit::BattleData::write_catalog(kit::plain_mission_catalog(events, { 225, 232, 252 }), events));
    }
    void TearDown() override
    {
        port_campaign_reset();
        campaign_install_hooks(nullptr);
        port_campaign_event_functions_install(nullptr);
        if (catalog_changed_) {
            EXPECT_TRUE(kit::BattleData::restore_catalog());
        }
        rules_test::Fixture<>::TearDown();
    }

    // The mission's lists: 0 sets the turn flag, 1 plays the turn sound, 3 the unit sound, 4 the command sound, and
    // 6 (once the frame flag is set, once per mission) sets a song, waits two frames, presses A and ends.
    void write_mission_events()
    {
        kit::CampaignEvents events;
        auto script = [&](uint32_t group, const std::vector<kit::EventCommandRecord>& commands) {
            return events.set_script(kScriptGroupFirst + group, commands);
        };
        auto list = [&](uint32_t number, std::vector<kit::EventTriggerRecord> records) {
            events.set_list(kMission, number, kListGroupFirst + number, std::move(records));
        };
        const uint32_t turn = script(0, { kit::event_command(0x4F, kTurnFlag), kit::event_command(0x04) });
        const uint32_t sound = script(1, { kit::event_command(0x46, 0, kSoundTurn), kit::event_command(0x04) });
        const uint32_t unit = script(2, { kit::event_command(0x46, 0, kSoundUnit), kit::event_command(0x04) });
        const uint32_t command = script(3, { kit::event_command(0x46, 0, kSoundCommand), kit::event_command(0x04) });
        const uint32_t frame = script(4,
            { kit::event_command(0x47, 0, kScriptSong), kit::event_command(0x01, 0, 2),
                kit::event_command(0x11, kKeyA, 1), kit::event_command(0x04) });
        list(0, { { kStartAnyFront, kNoOnce, 0, turn } });
        list(1, { { kStartAnyFront, kNoOnce, 0, sound } });
        list(3, { { kStartAnyFront, kNoOnce, 0, unit } });
        list(4, { { kStartAnyFront, kNoOnce, 0, command } });
        list(6, { { 6, kFrameFlag, 0, 0 }, { kStartAnyFront, 12, 0, frame } });
        for (uint32_t number : { 2u, 5u })
            events.map_list(kMission, number) = 0;
        catalog_changed_ = true;
        ASSERT_TRUE(kit::BattleData::write_catalog(kit::plain_mission_catalog(events, { 225, 232, 252 }), events));
    }
    static void frames(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            port_campaign_tick(0);
    }
    uint32_t count(uint32_t sound) const
    {
        uint32_t n = 0;
        for (uint32_t id : missionLog.sounds)
            n += id == sound ? 1 : 0;
        return n;
    }

    bool catalog_changed_ = false;
};

// ---- Preparation ------------------------------------------------------------------------------------------------

TEST_F(MissionTest, PreparesTheMissionWithTheChosenCos)
{
    game_records.gGameFlagsLow[0] = 0xFF; // mission-local flags left from before
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    BattleState& s = state();
    EXPECT_EQ(s.rules.game_kind, kGameKindCampaign);
    EXPECT_EQ(s.map_header_ptr->map_id, kMission);
    EXPECT_EQ(missionLog.loaded, (std::vector<uint32_t> { kMission }));
    EXPECT_EQ(s.players_ptr[1].co_slot[0] & 0x7F, 1u);
    EXPECT_EQ(s.players_ptr[1].co_slot[1] & 0x7F, 2u);
    EXPECT_EQ(s.players_ptr[2].co_slot[0] & 0x7F, 3u);
    EXPECT_EQ(s.players_ptr[2].co_slot[1] & 0x7F, 0u) << "no partner";
    EXPECT_EQ(s.players_ptr[1].computer_mode, 2);
    EXPECT_EQ(s.players_ptr[2].computer_mode, 2);
    EXPECT_EQ(s.rules.power_meters_on, 1);
    EXPECT_EQ(s.rules.no_luck, 1);
    EXPECT_EQ(game_records.gGameFlagsLow[0], 0);
    EXPECT_EQ(unit(1).type, 1) << "the kit's predeployed units";
    EXPECT_EQ(s.day, 1) << "the turns have begun";
    EXPECT_EQ(port_campaign_active(), 0) << "prepared, not started";
}

struct RefusalCase {
    const char* name;
    uint32_t map;
    int linked_enabled;
    uint32_t co; // army 1's CO
    const char* fault;
};

class PrepareRefusalTest : public MissionTest, public kest_test::TableRow<RefusalCase> { };

KEST_TABLE_TEST(PrepareRefusalTest, Refused)
{
    const RefusalCase& c = table_row();
    port_campaign_enable_linked(c.linked_enabled);
    missionLog.cos[0][1][0] = c.co;
    EXPECT_EQ(port_campaign_prepare(c.map), -1);
    EXPECT_EQ(fault(), c.fault);
}

KEST_TABLE(Missions, PrepareRefusalTest,
    kest_test::table_values(RefusalCase { "NotAMission", 223, 1, 1, "" },
        RefusalCase { "PastTheMissions", 252, 1, 1, "" },
        // Map 232 is linked to 252: a two-front mission.
        RefusalCase { "TwoFrontWhileDisabled", 232, 0, 1, "" },
        RefusalCase { "RejectedCo", kMission, 1, 28, "campaign CO pair initialization" }),
    CaseName {});

// A fault raised by the last step of the preparation (here the day banner's start as the turns begin) does not turn
// a prepared mission into a refusal: the preparation answers 0 and the fault latch decides what the fault means.
TEST_F(MissionTest, AFaultRaisedAtTheEndLeavesThePreparationItsAnswer)
{
    const RulesHooks saved = rules_hooks();
    RulesHooks hooks = saved;
    hooks.port_day_banner_start = [] { port_task_fault("raised at the end"); };
    rules_install_hooks(&hooks);
    const int prepared = port_campaign_prepare(kMission);
    rules_install_hooks(&saved);
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(fault(), "raised at the end");
}

TEST_F(MissionTest, TwoFrontMissionPreparesBothFronts)
{
    port_campaign_enable_linked(1);
    EXPECT_EQ(port_campaign_playable(232), 1);
    missionLog.cos[0][1][1] = 4; // the partner slot holds army 1's CO of the second front
    ASSERT_EQ(port_campaign_prepare(232), 0) << fault();
    BattleState& front0 = data_02183b08;
    BattleState& front1 = data_02189cd8;
    EXPECT_EQ(front0.map_header_ptr->map_id, 232);
    EXPECT_EQ(front1.map_header_ptr->map_id, 252);
    EXPECT_EQ(front0.rules.linked_map_id, 252);
    EXPECT_EQ(front1.rules.linked_map_id, 232);
    EXPECT_EQ(front0.rules.game_kind, kGameKindCampaign);
    EXPECT_EQ(front1.rules.game_kind, kGameKindCampaign);
    EXPECT_EQ(front0.players_ptr[1].controller, kControllerHuman);
    EXPECT_EQ(front1.players_ptr[1].controller, kControllerComputer) << "army 1 is human on front 0 only";
    EXPECT_EQ(front0.players_ptr[1].co_slot[0] & 0x7F, 1u);
    EXPECT_EQ(front1.players_ptr[1].co_slot[0] & 0x7F, 4u);
    EXPECT_EQ(port_current_battle(), &front0) << "front 0 is addressed again";
    port_campaign_enable_linked(0);
    EXPECT_EQ(port_campaign_playable(232), 0);
    EXPECT_EQ(port_campaign_playable(225), 1);
}

TEST_F(MissionTest, AContinuedBattleGivesItsCosBackToTheCampaignSlots)
{
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_resume(), 1);
    EXPECT_EQ(missionLog.restored, (std::vector<std::string> { "1.0=1", "1.1=2", "2.0=3", "2.1=0" }))
        << "every army's CO and partner";
    EXPECT_EQ(port_campaign_active(), 1);

    // A hard-campaign battle still in its deploy stage: only the armies before the last, and nothing starts.
    missionLog = MissionLog {};
    missionLog.cos[0][1][0] = 5;
    missionLog.cos[0][2][0] = 3;
    missionLog.hard = 1;
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_resume(), 1);
    EXPECT_EQ(missionLog.restored, (std::vector<std::string> { "1.0=5", "1.1=0" }));
    EXPECT_EQ(port_campaign_active(), 0);
}

// ---- The mission loop -------------------------------------------------------------------------------------------

TEST_F(MissionTest, TriggerListsRunAtTurnStartEachFrameAndPerUnit)
{
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_begin(), 1);
    EXPECT_EQ(port_campaign_active(), 1);
    EXPECT_EQ(port_campaign_busy(), 1) << "the turn's scripts are waiting to run";
    // List 0's script runs at once, list 1's waits in the queue for the next frame.
    frames(1);
    EXPECT_EQ(GameFlag_IsSet(GameFlag_FromId(kTurnFlag)), 1) << "list 0";
    EXPECT_EQ(count(kSoundTurn), 0u);
    frames(1);
    EXPECT_EQ(count(kSoundTurn), 1u) << "list 1";
    EXPECT_EQ(port_campaign_busy(), 0);

    // A unit of player 1 waits: list 3 runs once, not again on the next frames.
    unit(1).flags |= rules::kFlagActed;
    frames(3);
    EXPECT_EQ(count(kSoundUnit), 1u);
    // A unit of player 2 disappears: its empty slot runs list 3 too.
    ASSERT_NE(unit(65).type, 0);
    unit(65) = UnitRecord {};
    frames(2);
    EXPECT_EQ(count(kSoundUnit), 2u);

    // A battle command runs list 4.
    EXPECT_EQ(port_campaign_menu(3, nullptr), 1);
    frames(1);
    EXPECT_EQ(count(kSoundCommand), 1u);

    // The frame list: its script sets a song (the battle music follows it), waits, presses A into the battle.
    EXPECT_EQ(port_campaign_music(9), 9);
    GameFlag_Set(GameFlag_FromId(kFrameFlag), 1);
    frames(1);
    EXPECT_EQ(port_campaign_music(9), kScriptSong);
    EXPECT_EQ(port_campaign_busy(), 1) << "the script holds up play";
    EXPECT_TRUE(missionLog.keys.empty());
    frames(6);
    EXPECT_EQ(missionLog.keys, (std::vector<uint16_t> { kKeyA })) << "pressed once, after the wait";
    EXPECT_EQ(port_campaign_busy(), 0);
    EXPECT_EQ(port_campaign_music(9), 9) << "the override ends on the first idle frame";
    EXPECT_EQ(port_campaign_tick(0), 0);

    // The crystals' heal presentation holds up play while it runs.
    missionLog.heal_pending = 1;
    EXPECT_EQ(port_campaign_busy(), 1);
    missionLog.heal_pending = 0;
    EXPECT_EQ(port_campaign_busy(), 0);
}

TEST_F(MissionTest, APresentationHoldingTheBattleHoldsTheFrameListAndThePlayTime)
{
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_begin(), 1);
    frames(2); // the turn's scripts
    ASSERT_EQ(port_campaign_busy(), 0);
    GameFlag_Set(GameFlag_FromId(kFrameFlag), 1); // arms the frame list
    PlayerRecord& player = state().players_ptr[state().current_player];
    const uint32_t used = player.time_used;
    state().presentation_hold = 1;
    frames(3);
    EXPECT_EQ(player.time_used, used) << "no play time counted while held";
    EXPECT_EQ(port_campaign_music(9), 9) << "the frame list did not run";
    state().presentation_hold = 0;
    frames(1);
    EXPECT_EQ(port_campaign_music(9), kScriptSong) << "the frame list runs once the hold ends";
}

TEST_F(MissionTest, ResultIsCommittedAndAFailedSaveIsRetried)
{
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_begin(), 1);
    frames(3);
    EXPECT_EQ(port_campaign_return(), 0) << "the match is not finished";
    LinkPlayer_MarkDefeated(2, 1);
    port_match_check();
    ASSERT_EQ(port_match_finished(), 1);
    frames(5);
    EXPECT_EQ(state().game_state, 20) << "the match was decided";
    EXPECT_EQ(port_campaign_experience_prepared(), 1);

    const uint32_t points = PlayRecords_Read(kPlayPointsA);
    ASSERT_GT(battle_score_state.data_022a7a9c.points_won, 0);
    std::vector<uint32_t> screen(256 * 192, 0);
    port_campaign_experience_draw(screen.data(), 0);
    ASSERT_EQ(missionLog.texts.size(), 1u) << "before the save the lower screen shows the first CO's gain";
    EXPECT_EQ(missionLog.texts[0].substr(0, 7), "16,154:");
    EXPECT_NE(missionLog.texts[0].find("EXP#FFFAF4DF"), std::string::npos) << missionLog.texts[0];
    missionLog.texts.clear();
    missionLog.finish_ok = 0;
    EXPECT_EQ(port_campaign_return(), -1) << "the save failed: the battle stays";
    EXPECT_EQ(port_campaign_experience_save_failed(), 1);
    EXPECT_EQ(PlayRecords_Read(kPlayPointsA), points) << "the coins of the cleared mission are taken back";
    EXPECT_TRUE(missionLog.returns.empty());
    port_campaign_experience_draw(screen.data(), 0);
    // Only the retry text: the first gain line, which stands in the same place, is left out so as not to cover it.
    EXPECT_EQ(missionLog.texts, (std::vector<std::string> { "16,154:Could not save results. Z retries.#FFFFC39C" }));
    missionLog.finish_ok = 1;
    EXPECT_EQ(port_campaign_return(), 1);
    EXPECT_EQ(
        PlayRecords_Read(kPlayPointsA), points + static_cast<uint32_t>(battle_score_state.data_022a7a9c.points_won));
    EXPECT_EQ(missionLog.finished, (std::vector<uint32_t> { 1, 1 })) << "mission 1 (map 225), saved twice";
    EXPECT_EQ(missionLog.returns, (std::vector<int> { 1 })) << "won";
    EXPECT_EQ(port_campaign_active(), 0);
}

// The upper screen lists up to four COs whose experience changed, at y 122 + 14 x line. After a failed save the retry
// text stands at (16, 154), where the third line (y 150) and the fourth (y 164) would run over it: only the lines
// above it are listed then, as the lower screen leaves its one line out.
TEST_F(MissionTest, AfterAFailedSaveTheUpperScreenKeepsItsGainLinesOffTheRetryText)
{
    missionLog.cos[0][2][1] = 4; // army 2: CO 3 with partner 4
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    state().players_ptr[2].controller = kControllerHuman; // four COs of human armies gain experience
    ASSERT_EQ(port_campaign_begin(), 1);
    frames(3);
    LinkPlayer_MarkDefeated(2, 1);
    port_match_check();
    ASSERT_EQ(port_match_finished(), 1);
    frames(5);
    ASSERT_EQ(port_campaign_experience_prepared(), 1);
    const auto places = [] {
        std::vector<std::string> out;
        for (const std::string& text : missionLog.texts)
            out.push_back(
                text.substr(0, text.find(':')) + (text.find("Could not save") != std::string::npos ? " retry" : ""));
        return out;
    };
    std::vector<uint32_t> screen(256 * 192, 0);
    port_campaign_experience_draw(screen.data(), 1);
    EXPECT_EQ(places(), (std::vector<std::string> { "16,122", "16,136", "16,150", "16,164" }));
    missionLog.texts.clear();
    missionLog.finish_ok = 0;
    EXPECT_EQ(port_campaign_return(), -1);
    ASSERT_EQ(port_campaign_experience_save_failed(), 1);
    port_campaign_experience_draw(screen.data(), 1);
    EXPECT_EQ(places(), (std::vector<std::string> { "16,154 retry", "16,122", "16,136" }));
}

TEST_F(MissionTest, QuittingGoesBackToTheCampaignScreenOrTheMenu)
{
    // A hard-campaign mission quit before its deploy goes back to the world map without a result.
    missionLog.hard = 1;
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    EXPECT_EQ(port_campaign_setup_active(), 1);
    port_campaign_leave();
    EXPECT_EQ(missionLog.returns, (std::vector<int> { 0 }));
    EXPECT_EQ(missionLog.resumed, 0);
    // Outside a mission (here a Versus battle) the player goes back to the front end.
    state().rules.game_kind = kGameKindFreeBattle;
    missionLog.returns.clear();
    port_campaign_leave();
    EXPECT_TRUE(missionLog.returns.empty());
    EXPECT_EQ(missionLog.resumed, 1);
}

TEST_F(MissionTest, TheSatelliteSceneShowsUpperAndOverTheMapWhileAShotPlays)
{
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_begin(), 1);
    std::vector<uint32_t> upper(256 * 192, 0);
    std::vector<uint32_t> lower(256 * 192, 0);
    port_satellite_view_show(); // the orbit
    EXPECT_EQ(port_campaign_draw_upper(upper.data()), 0);
    EXPECT_NE(upper[0], 0u) << "the sky on the upper screen";
    EXPECT_EQ(port_campaign_draw_field_scene(lower.data()), 0);
    EXPECT_EQ(lower[0], 0u) << "the map stays while the satellite only orbits";
    // A battle menu hides the orbit, but not a shot; the shot also takes the map's place.
    missionLog.menu_open = 1;
    upper.assign(upper.size(), 0);
    EXPECT_EQ(port_campaign_draw_upper(upper.data()), 0);
    EXPECT_EQ(upper[0], 0u);
    port_satellite_view_shot(0);
    EXPECT_EQ(port_campaign_draw_upper(upper.data()), 0);
    EXPECT_NE(upper[0], 0u);
    EXPECT_EQ(port_campaign_draw_field_scene(lower.data()), 0);
    EXPECT_NE(lower[0], 0u);
}

// ---- The Survival introduction's wall ------------------------------------------------------------------------------

// The wall's drawer as the front end answers it: the ages it was asked for, and its answer.
std::vector<uint32_t> wall_ages;
int wall_answer = 0;
int log_wall(uint32_t* pixels, uint32_t age)
{
    wall_ages.push_back(age);
    pixels[0] = 0xFF123456u;
    return wall_answer;
}
uint32_t banner_starts = 0;
void log_banner()
{
    ++banner_starts;
}

// While a Survival map's introduction runs, the upper screen shows the wall at the introduction's age; a failed wall
// fails the frame; once the introduction's script has ended the wall goes and the day banner starts.
TEST_F(MissionTest, TheSurvivalIntroductionShowsTheWallUntilItsScriptEnds)
{
    kit::CampaignEvents events;
    // List 0: a script that waits three frames and ends.
    const uint32_t intro
        = events.set_script(kScriptGroupFirst, { kit::event_command(0x01, 0, 3), kit::event_command(0x04) });
    events.set_list(kMission, 0, kListGroupFirst, { { kStartAnyFront, kNoOnce, 0, intro } });
    catalog_changed_ = true;
    ASSERT_TRUE(kit::BattleData::write_catalog(kit::plain_mission_catalog(events, { 225, 232, 252 }), events));
    CampaignHooks hooks = campaign_hooks();
    hooks.port_front_survival_intro_wall = log_wall;
    hooks.port_day_banner_start = log_banner;
    campaign_install_hooks(&hooks);
    wall_ages.clear();
    wall_answer = 0;
    banner_starts = 0;
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    state().rules.game_kind = GAME_SURVIVAL;
    ASSERT_EQ(port_survival_events_begin(1), 1);
    std::vector<uint32_t> upper(256 * 192, 0);
    EXPECT_EQ(port_campaign_draw_upper(upper.data()), 0);
    EXPECT_EQ(upper[0], 0xFF123456u);
    frames(1);
    wall_answer = -1;
    EXPECT_EQ(port_campaign_draw_upper(upper.data()), -1) << "a wall that cannot be drawn fails the frame";
    wall_answer = 0;
    EXPECT_EQ(wall_ages, (std::vector<uint32_t> { 0, 1 }));
    EXPECT_EQ(port_survival_intro_active(), 1);
    EXPECT_EQ(banner_starts, 0u);
    frames(4); // the wait's three frames, then the script ends
    EXPECT_EQ(port_survival_intro_active(), 0);
    EXPECT_EQ(banner_starts, 1u);
    wall_ages.clear();
    EXPECT_EQ(port_campaign_draw_upper(upper.data()), 0);
    EXPECT_TRUE(wall_ages.empty()) << "no wall once the introduction is over";
}

// ---- The timer box ----------------------------------------------------------------------------------------------

struct TimerCase {
    const char* name;
    int32_t timer_scene;
    uint32_t frames_used; // player 1's play time
    bool drawn;
    uint32_t clock_colour;
    const char* clock;
};

class TimerBoxTest : public MissionTest, public kest_test::TableRow<TimerCase> { };

KEST_TABLE_TEST(TimerBoxTest, Drawn)
{
    const TimerCase& c = table_row();
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_begin(), 1);
    state().rules.time_limit = 600 * 60; // ten minutes
    state().players_ptr[1].time_used = c.frames_used;
    port_event_control().timer_scene = c.timer_scene;
    std::vector<uint32_t> screen(256 * 192, 0);
    EXPECT_EQ(port_campaign_draw_upper(screen.data()), 0);
    EXPECT_EQ(screen[168 * 256 + 184], c.drawn ? 0xFFFF3038u : 0u) << "the box's red top row";
    EXPECT_EQ(screen[170 * 256 + 253], c.drawn ? 0xFFFBFDFBu : 0u) << "its paper";
    EXPECT_EQ(screen[167 * 256 + 184], 0u);
    char expected[48];
    std::snprintf(expected, sizeof(expected), "188,173:%s#%08X", c.clock, c.clock_colour);
    EXPECT_EQ(missionLog.texts, c.drawn ? std::vector<std::string> { expected } : std::vector<std::string> {});
}

KEST_TABLE(Timer, TimerBoxTest,
    kest_test::table_values(
        // 600 s limit, 100 s used: 500 s = 8 min 20 s left.
        TimerCase { "Black", 1, 100 * 60, true, 0xFF101010u, "08:20" },
        // 541 s used: 59 s left, under one minute: red.
        TimerCase { "RedUnderAMinute", 1, 541 * 60, true, 0xFFFF3038u, "00:59" },
        TimerCase { "NoTimerScene", 0, 100 * 60, false, 0, "" }),
    CaseName {});

// The remaining time also answers for a Survival battle on a time course; the box still needs a time limit of the
// front's own.
TEST_F(MissionTest, NoTimerBoxWithoutATimeLimitOfTheFront)
{
    write_mission_events();
    ASSERT_EQ(port_campaign_prepare(kMission), 0) << fault();
    ASSERT_EQ(port_campaign_begin(), 1);
    state().rules.time_limit = 0;
    state().rules.game_kind = GAME_SURVIVAL;
    game_records.data_022a7b80[kSurvivalRunCourse] = SURVIVAL_TIME;
    port_event_control().timer_scene = 1;
    int32_t left = -1;
    EXPECT_EQ(TimeLimit_GetRemaining(&left), 1) << "the Survival clock answers";
    std::vector<uint32_t> screen(256 * 192, 0);
    EXPECT_EQ(port_campaign_draw_upper(screen.data()), 0);
    EXPECT_EQ(screen[168 * 256 + 184], 0u) << "no box";
    EXPECT_TRUE(missionLog.texts.empty());
}

} // namespace
} // namespace mission_controller_test
