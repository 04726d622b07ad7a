// The campaign screen's logic on the kit's mission tables (markers of mission m at x 40 + 64 (m % 7), y 24 +
// 48 (m / 7) + 8 (m % 2); mission 1 has three briefing rows, the second of which pauses; the others two): the next
// mission after a battle, the key cycle and the taps that choose a mission, the pages from the map to the launch,
// the launch presentation's timing, and the crossing after a won battle. The saves' progress services are small
// fakes of the labs' rules (lab 25 follows mission 9, 26 follows 11, 27 follows 13).
#include "game/battle_view/ui_text.h"
#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/campaign_world.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/game_flags.h"
#include "game/campaign/skill_sets.h"
#include "game/front/front_assets.h"
#include "game/saves/progress_image.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/campaign_screen_art.h"
#include "tools/fixture_kit/golden.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace campaign_screen_test {
namespace {

// The fake progress: missions cleared, labs unlocked, the furthest mission, whether any progress exists.
struct FakeProgress {
    uint32_t done = 0;
    uint32_t labs = 0; // bit l: lab 25 + l unlocked
    uint32_t mission = 0;
    int exists = 1;
    std::vector<uint32_t> cleared; // port_campaign_progress_clear calls
    int started = 0;
    int returns_to_screen = 0;
    std::vector<std::array<int32_t, 3>> fades;
    std::vector<uint32_t> sounds;
    int retail = 0;
    int awards_saved = 0; // what saving the ending's awards answers
};
FakeProgress progress;

constexpr uint32_t kLabParents[3] = { 9, 11, 13 };

// The world map's and prologue's files as the kit writes them, read as the front end reads ROM files.
int kit_read_file(const char* path, uint8_t** data, uint64_t* size)
{
    static const std::vector<std::pair<std::string, kit::Bytes>> files = kit::campaign_screen_files();
    for (const auto& [name, bytes] : files) {
        if (name != path)
            continue;
        *data = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(*data, bytes.data(), bytes.size());
        *size = bytes.size();
        return 0;
    }
    return -1;
}

int fake_lab_unlocked(uint32_t mission)
{
    return mission >= 25 && mission <= 27 && (progress.labs >> (mission - 25) & 1u) != 0 ? 1 : 0;
}

uint32_t fake_lab_after(uint32_t mission)
{
    for (uint32_t lab = 0; lab < 3; ++lab)
        if (mission == kLabParents[lab] && fake_lab_unlocked(25 + lab) != 0)
            return 25 + lab;
    return mission;
}

uint32_t fake_story_after_lab(uint32_t mission)
{
    return mission >= 25 && mission <= 27 ? kLabParents[mission - 25] + 1 : mission;
}

uint32_t fake_pending_lab(uint32_t mission)
{
    for (uint32_t lab = 0; lab < 3; ++lab)
        if (mission == kLabParents[lab] + 1)
            return fake_lab_unlocked(25 + lab) != 0 && (progress.done >> (25 + lab) & 1u) == 0 ? 25 + lab : mission;
    return mission;
}

class ScreenTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        progress = FakeProgress {};
        for (uint32_t m = 0; m < 28; ++m) {
            MapCatalogRow* row = const_cast<MapCatalogRow*>(MapHeader_Get(224 + m));
            ASSERT_NE(row, nullptr);
            rows_[m] = row;
            saved_[m] = *row;
            row->linked_map_id = 0; // every mission a single map: playable
            row->player_count = 2;
        }
        std::memcpy(savedCos_.data(), campaign_header_cos, savedCos_.size());
        std::memset(campaign_header_cos, 1, sizeof(campaign_header_cos)); // every slot a fixed CO 1
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_campaign_progress_done = [] { return progress.done; };
        hooks.port_campaign_progress_mission = [] { return progress.mission; };
        hooks.port_campaign_progress_exists = [] { return progress.exists; };
        hooks.port_campaign_progress_clear = [](uint32_t m) {
            progress.cleared.push_back(m);
            progress.done |= 1u << m;
        };
        hooks.port_campaign_progress_started = [] { progress.started = 1; };
        hooks.port_campaign_lab_unlocked = fake_lab_unlocked;
        hooks.port_campaign_lab_after = fake_lab_after;
        hooks.port_campaign_story_after_lab = fake_story_after_lab;
        hooks.port_campaign_pending_lab = fake_pending_lab;
        hooks.port_front_show_campaign = [] { ++progress.returns_to_screen; };
        hooks.port_audio_music_fade = [](int32_t from, int32_t to, int32_t frames) {
            progress.fades.push_back({ from, to, frames });
        };
        hooks.Sound_PlaySe = [](uint32_t id) { progress.sounds.push_back(id); };
        hooks.read_file = kit_read_file;
        hooks.port_retail_save_enabled = [] { return progress.retail; };
        hooks.port_campaign_progress_awards = [](const uint8_t*, uint32_t) { return progress.awards_saved; };
        campaign_install_hooks(&hooks);
        save_records_state.data_02290118[kCampaignProfileHardByte] = 0;
    }
    void TearDown() override
    {
        for (uint32_t m = 0; m < 28; ++m)
            *rows_[m] = saved_[m];
        std::memcpy(campaign_header_cos, savedCos_.data(), savedCos_.size());
        campaign_install_hooks(nullptr);
        rules_test::Fixture<>::TearDown();
    }
    // The screen on the world map with `mission` selected and `unlocked` the furthest story mission, as a profile
    // with progress enters it (the world image is not needed for the logic).
    static void enter(uint32_t unlocked, uint32_t mission)
    {
        progress.mission = unlocked;
        port_front_campaign_preview(mission + 1);
        campaign_picker_edit().mission = mission;
        campaign_picker_edit().phase = kCampaignPhaseWorld;
    }
    static void press(uint16_t keys) { campaign_keys(keys, keys); }
    // Mission 2's terms read to their end: the launch (no slot is open).
    static void to_launch()
    {
        enter(2, 2);
        press(kKeyA);
        for (int i = 0; i < 10 && port_front_campaign_phase() != kCampaignPhaseLaunch; ++i)
            press(kKeyA);
    }
    static void frames(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            campaign_frame();
    }

    std::array<MapCatalogRow*, 28> rows_ {};
    std::array<MapCatalogRow, 28> saved_ {};
    std::array<uint8_t, 224> savedCos_ {};
};

// The next mission after a battle: (unlocked, finished, won, labs unlocked, cleared before) -> (selected, unlocked,
// crossing, phase).
struct NextCase {
    const char* name;
    uint32_t unlocked;
    uint32_t finished;
    int won;
    uint32_t labs;
    uint32_t done;
    uint32_t selected;
    uint32_t unlocked_after;
    uint32_t stage;
    uint32_t scroll_frame; // 60: the view stands (a crossing starts there); 0: it scrolls to the selection
    uint32_t phase; // the world map, or the ending's clear picture
};

const NextCase kNextCases[] = {
    { "first clear opens the next story mission", 3, 3, 1, 0, 0x7, 4, 4, 1, 60, 4 },
    { "mission 9 with lab 25 open selects the lab", 9, 9, 1, 1, 0x1FF, 25, 10, 1, 60, 4 },
    { "lab 25 cleared first leads to mission 10", 10, 25, 1, 1, 0x3FF, 10, 10, 1, 60, 4 },
    { "lab 25 cleared again opens nothing", 10, 25, 1, 1, 0x3FF | 1u << 25, 25, 10, 0, 0, 4 },
    { "a replayed mission opens nothing", 5, 2, 1, 0, 0x1F, 2, 5, 0, 0, 4 },
    { "a lost battle opens nothing", 5, 5, 0, 0, 0x1F, 5, 5, 0, 0, 4 },
    { "the last story mission stays and the ending follows", 24, 24, 1, 0, 0xFFFFFF, 24, 24, 0, 60, 16 },
};

class NextMission : public ScreenTest, public kest_test::TableRow<NextCase> { };

KEST_TABLE_TEST(NextMission, AfterTheBattle)
{
    const NextCase& c = table_row();
    progress.labs = c.labs;
    progress.done = c.done;
    enter(c.unlocked, c.finished);
    ASSERT_EQ(campaign_screen().unlocked, c.unlocked);
    port_front_campaign_return(c.won);
    EXPECT_EQ(port_front_campaign_mission(), c.selected);
    EXPECT_EQ(campaign_screen().unlocked, c.unlocked_after);
    EXPECT_EQ(campaign_screen().return_stage, c.stage);
    EXPECT_EQ(port_front_campaign_phase(), c.phase);
    EXPECT_EQ(progress.returns_to_screen, 2) << "the preview and the return show the campaign screen";
    EXPECT_EQ(progress.cleared, c.won != 0 ? std::vector<uint32_t> { c.finished } : std::vector<uint32_t> {});
    EXPECT_EQ(campaign_screen().scroll_frame, c.scroll_frame);
    if (c.scroll_frame == kCampaignScrollFrames) {
        // The view stands on the finished mission's marker: x 40 + 64 (m % 7) - 120 clamped to 0..224.
        int32_t x = 0;
        int32_t y = 0;
        campaign_marker(c.finished, &x, &y);
        EXPECT_EQ(campaign_screen().x, std::clamp(x - 120, 0, 224));
    }
}

KEST_TABLE(Table, NextMission, kest_test::table_rows(kNextCases), [](const ::testing::TestParamInfo<NextCase>& tested) {
    std::string name = tested.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// A battle prepared or continued on a campaign map (a continued battle never passes through the map): the furthest
// story mission offered rises to the mission's story position (a lab's is the mission after its parent), never
// falls, and the campaign screen is shown; winning that mission then opens the next one with the crossing.
struct LoadedCase {
    const char* name;
    uint32_t unlocked;
    uint32_t mission;
    uint32_t unlocked_after;
};

const LoadedCase kLoadedCases[] = {
    { "a later story mission raises it", 2, 5, 5 },
    { "an earlier story mission keeps it", 7, 5, 7 },
    { "a lab raises it to the mission after its parent", 2, 25, 10 },
};

class LoadedMission : public ScreenTest, public kest_test::TableRow<LoadedCase> { };

KEST_TABLE_TEST(LoadedMission, RaisesTheFurthestMissionAndShowsTheScreen)
{
    const LoadedCase& c = table_row();
    enter(c.unlocked, 0);
    ASSERT_EQ(campaign_screen().unlocked, c.unlocked);
    progress.returns_to_screen = 0;
    port_front_campaign_loaded(224 + c.mission);
    EXPECT_EQ(port_front_campaign_mission(), c.mission);
    EXPECT_EQ(campaign_screen().unlocked, c.unlocked_after);
    EXPECT_EQ(progress.returns_to_screen, 1);
}

KEST_TABLE(
    Table, LoadedMission, kest_test::table_rows(kLoadedCases), [](const ::testing::TestParamInfo<LoadedCase>& tested) {
        std::string name = tested.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The preview run opens any mission on the map and leaves the furthest mission offered at the profile's: the keys
// still stop at it.
TEST_F(ScreenTest, ThePreviewShowsAMissionWithoutOfferingTheMissionsBeforeIt)
{
    progress.mission = 2;
    ASSERT_EQ(port_front_campaign_preview(11), 1);
    EXPECT_EQ(port_front_campaign_mission(), 10u);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);
    EXPECT_EQ(campaign_screen().unlocked, 2u);
    EXPECT_EQ(port_front_campaign_preview(29), 0) << "out of range";
}

TEST_F(ScreenTest, AContinuedBattleWonOpensTheNextMission)
{
    enter(0, 0);
    port_front_campaign_loaded(224 + 6);
    port_front_campaign_return(1);
    EXPECT_EQ(campaign_screen().unlocked, 7u);
    EXPECT_EQ(port_front_campaign_mission(), 7u);
    EXPECT_EQ(campaign_screen().return_stage, 1u) << "the crossing to mission 7 runs";
}

// The ending after the last story mission: its phases are the screen's, drawn and keyed through the screen; the end
// card's end lands on the world map with the marker shown; the total rank's confirmation leaves for the menu's top
// page once its awards are saved. (This kit has no ending art: the pictures stay empty.)
TEST_F(ScreenTest, WinningTheLastMissionPlaysTheEndingThenTheMapOrTheMenu)
{
    std::vector<uint32_t> pixels(256 * 192);
    progress.done = 0xFFFFFF;
    enter(24, 24);
    port_front_campaign_return(1);
    EXPECT_EQ(port_front_campaign_phase(), kEndingPhaseClear);
    EXPECT_EQ(campaign_ending().phase, kEndingPhaseClear);
    EXPECT_EQ(campaign_screen().return_stage, 0u) << "no crossing runs under the ending";
    EXPECT_EQ(fault(), "campaign clear artwork unavailable");
    // The clear picture stands 160 lower-screen frames, then the first epilogue scene follows; upper frames and taps
    // before then change nothing.
    for (int i = 0; i < 159; ++i) {
        campaign_draw(pixels.data(), 0);
        campaign_draw(pixels.data(), 1);
    }
    EXPECT_EQ(campaign_pointer(100, 100), 0);
    EXPECT_EQ(port_front_campaign_phase(), kEndingPhaseClear);
    campaign_draw(pixels.data(), 0);
    EXPECT_EQ(port_front_campaign_phase(), kEndingPhaseScene);
    // The text on show is the scene's line: its first, then (A turning the line) its second, and none while the
    // scene fades out after its last line (scene 0 has 20).
    EXPECT_EQ(port_front_campaign_text_id(), 0x26000089u);
    for (int i = 0; i < 4 && port_front_campaign_text_id() == 0x26000089u; ++i)
        press(kKeyA);
    EXPECT_EQ(port_front_campaign_text_id(), 0x2600008Au);
    for (int i = 0; i < 100 && campaign_ending().scene_out == 0; ++i)
        press(kKeyA);
    EXPECT_EQ(campaign_ending().line, 19u);
    EXPECT_EQ(campaign_ending().scene_out, 1u);
    EXPECT_EQ(port_front_campaign_text_id(), 0u);

    // The end card's last frame (428 frames, 0..427) outside the retail saves goes back to the world map.
    ending_start_phase(kEndingPhaseCard);
    ending_state().frame = 427;
    ASSERT_LT(campaign_screen().map_age, kCampaignMarkerSettled);
    campaign_draw(pixels.data(), 0);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);
    EXPECT_EQ(campaign_screen().map_age, kCampaignMarkerSettled);
    press(kKeyA);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseBriefing) << "the map takes its keys again";

    // The total rank once settled (frame 172): a failed save stays for a retry, a saved one leaves (4), by key or tap.
    ending_start_phase(kEndingPhaseRank);
    campaign_picker_edit().phase = kEndingPhaseRank;
    ending_state().frame = 172;
    EXPECT_EQ(campaign_keys(kKeyA, kKeyA), 0);
    EXPECT_EQ(port_front_campaign_phase(), kEndingPhaseRank);
    EXPECT_EQ(campaign_ending().rank_save_failed, 1u);
    progress.awards_saved = 1;
    EXPECT_EQ(campaign_pointer(100, 100), 4);
}

// Continuing a profile: a retail profile whose campaign is finished opens the ending; otherwise the map.
TEST_F(ScreenTest, ContinuingAFinishedRetailProfileOpensTheEnding)
{
    struct Case {
        int retail;
        uint8_t next_mission;
        uint32_t phase;
    };
    const Case cases[] = {
        { 1, 0xFF, kEndingPhaseClear },
        { 0, 0xFF, kCampaignPhaseWorld }, // the native saves know no finished profile
        { 1, 5, kCampaignPhaseWorld },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retail * 1000 + c.next_mission);
        progress.retail = c.retail;
        progress.mission = 5;
        save_records_state.data_02290118[kProfileEntryCount] = c.next_mission;
        ASSERT_EQ(campaign_profile_enter(1, 0), 0);
        EXPECT_EQ(port_front_campaign_phase(), c.phase);
    }
    save_records_state.data_02290118[kProfileEntryCount] = 0;
}

TEST_F(ScreenTest, TheKeysCycleOverChoosableMissionsOnly)
{
    // Unlocked 12 with lab 26 (after 11) open and not cleared: 12 is held back for its pending lab 26.
    progress.labs = 2; // lab 26
    enter(12, 0);
    press(kKeyLeft); // backward from 0: 27 (closed), 26 (open) taken
    EXPECT_EQ(port_front_campaign_mission(), 26u);
    press(kKeyR); // forward from 26: 27 closed, 0
    EXPECT_EQ(port_front_campaign_mission(), 0u);
    for (int i = 0; i < 11; ++i)
        press(kKeyRight);
    EXPECT_EQ(port_front_campaign_mission(), 11u) << "1..11, each below the unlocked mission";
    press(kKeyRight); // 12 is held back for lab 26; 13..24 are above it; 25 and 27 are closed; 26 is open
    EXPECT_EQ(port_front_campaign_mission(), 26u);
    rows_[26]->linked_map_id = 250; // a two-map lab that cannot be played now
    press(kKeyLeft);
    EXPECT_EQ(port_front_campaign_mission(), 12u) << "with its lab unplayable, 12 is offered itself";
    press(kKeyRight);
    EXPECT_EQ(port_front_campaign_mission(), 0u) << "an unplayable lab is not offered";
    // With every mission unlocked, any playable mission is offered.
    port_front_campaign_unlock_all(1);
    press(kKeyLeft); // 27, 26 (unplayable), 25: 27
    EXPECT_EQ(port_front_campaign_mission(), 27u);
    port_front_campaign_unlock_all(0);
}

TEST_F(ScreenTest, ATapPicksTheNearestEligibleMarkerWithinTwelvePixels)
{
    progress.done = 0x3F; // missions 0..5 cleared
    enter(6, 6);
    frames(kCampaignScrollFrames);
    const CampaignScreenState& s = campaign_screen();
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(3, &x, &y);
    // The marker's centre on the screen is (x - view x + 8, y - view y + 8); 13 pixels right is out of reach.
    const int32_t cx = x - s.x + 8;
    const int32_t cy = y - s.y + 8;
    campaign_pointer(cx + 13, cy);
    EXPECT_EQ(port_front_campaign_mission(), 6u) << "13 pixels away: not picked";
    campaign_pointer(cx + 12, cy);
    EXPECT_EQ(port_front_campaign_mission(), 3u) << "12 pixels away: picked";
    EXPECT_EQ(campaign_screen().scroll_frame, 0u);
    // An uncleared earlier mission cannot be tapped (keys can reach it).
    progress.done = 0x37; // mission 3 not cleared
    enter(6, 6);
    frames(kCampaignScrollFrames);
    campaign_marker(3, &x, &y);
    campaign_pointer(x - campaign_screen().x + 8, y - campaign_screen().y + 8);
    EXPECT_EQ(port_front_campaign_mission(), 6u);
}

// Which markers a tap may pick, on the map at mission 6 with mission 6 the furthest story mission: a story mission
// needs its clear (and with every mission unlocked only that and play; without, a place up to the furthest), a lab
// needs to be open, or cleared with every mission unlocked.
struct TapCase {
    const char* name;
    int unlock_all;
    uint32_t done;
    uint32_t labs;
    int unplayable; // a mission made a two-map mission that cannot be played (-1: none)
    uint32_t target;
    bool picked;
};

const TapCase kTapCases[] = {
    { "ClearedStoryBelowTheFurthest", 0, 1u << 3, 0, -1, 3, true },
    { "UnclearedStoryIsNot", 0, 0, 0, -1, 3, false },
    { "ClearedStoryBeyondTheFurthestIsNot", 0, 1u << 10, 0, -1, 10, false },
    { "UnplayableClearedStoryWithoutUnlockAll", 0, 1u << 3, 0, 3, 3, true },
    { "UnlockAllReachesAClearedStoryBeyond", 1, 1u << 10, 0, -1, 10, true },
    { "UnlockAllLeavesAnUnclearedStory", 1, 0, 0, -1, 3, false },
    { "UnlockAllLeavesAnUnplayableStory", 1, 1u << 3, 0, 3, 3, false },
    { "OpenLab", 0, 0, 1, -1, 25, true },
    { "ClearedLabThatIsNotOpenIsNot", 0, 1u << 25, 0, -1, 25, false },
    { "UnlockAllReachesAClearedLab", 1, 1u << 25, 0, -1, 25, true },
    { "UnlockAllLeavesAnUnclearedClosedLab", 1, 0, 0, -1, 25, false },
};

class TapEligibility : public ScreenTest, public kest_test::TableRow<TapCase> {
protected:
    void TearDown() override
    {
        port_front_campaign_unlock_all(0);
        ScreenTest::TearDown();
    }
};

KEST_TABLE_TEST(TapEligibility, OnTheMarkersCentre)
{
    const TapCase& c = table_row();
    progress.done = c.done;
    progress.labs = c.labs;
    if (c.unplayable >= 0)
        rows_[c.unplayable]->linked_map_id = 226;
    port_front_campaign_unlock_all(c.unlock_all);
    enter(6, 6);
    frames(kCampaignScrollFrames);
    ASSERT_EQ(campaign_screen().unlocked, 6u);
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(c.target, &x, &y);
    // Mission 6's view stands at (224, 0): missions 3, 10 and 25 show at (16, 40), (16, 80) and (80, 184).
    x += 8 - campaign_screen().x;
    y += 8 - campaign_screen().y;
    ASSERT_TRUE(x >= 0 && x <= 223 && y >= 0 && y <= 191) << x << ", " << y;
    EXPECT_EQ(campaign_pointer(x, y), 0);
    EXPECT_EQ(port_front_campaign_mission(), c.picked ? c.target : 6u);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);
}

KEST_TABLE(Table, TapEligibility, kest_test::table_rows(kTapCases),
    [](const ::testing::TestParamInfo<TapCase>& tested) { return std::string(tested.param.name); });

// On the terms page a tap in the skill box is A while the CO has no skill rank (skills are still locked here).
TEST_F(ScreenTest, ATapInTheTermsSkillBoxWithoutARankTurnsThePage)
{
    enter(2, 2);
    press(kKeyA);
    for (int i = 0; i < 10 && port_front_campaign_phase() == kCampaignPhaseBriefing; ++i)
        press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseTerms);
    for (int i = 0; i < 4 && port_front_campaign_phase() == kCampaignPhaseTerms; ++i)
        EXPECT_EQ(campaign_pointer(160, 120), 0);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseLaunch) << "no open slot: the terms lead to the launch";
}

TEST_F(ScreenTest, FromTheMapThroughTheBriefingAndTermsToTheLaunch)
{
    enter(2, 1);
    press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseBriefing);
    EXPECT_EQ(port_front_campaign_text_id(), 0x21000040u + 3) << "mission 1's first row";
    press(kKeyStart); // the skip stops at the row that pauses (row 2)
    EXPECT_EQ(campaign_screen().line, 1u);
    EXPECT_EQ(port_front_campaign_text_id(), 0x21000040u + 4);
    press(kKeyStart); // that row pauses: nothing happens
    EXPECT_EQ(campaign_screen().line, 1u);
    // A reveals the page, then turns to the last row, then to the terms.
    for (int i = 0; i < 4; ++i)
        press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseTerms);
    EXPECT_EQ(port_front_campaign_text_id(), 0x210000C0u + 1);
    press(kKeyB);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld) << "B goes back to the map";
    press(kKeyA);
    press(kKeyStart);
    press(kKeyStart);
    for (int i = 0; i < 6 && port_front_campaign_phase() != kCampaignPhaseLaunch; ++i)
        press(kKeyA);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseLaunch) << "no open slot: straight to the launch";
    EXPECT_EQ(campaign_picker().pick_slot, kCampaignSlots);

    // An open slot opens the picker instead; its cancel goes back to the map.
    campaign_header_cos[8 * 1] = 28;
    enter(2, 1);
    press(kKeyA);
    for (int i = 0; i < 12 && port_front_campaign_phase() != kCampaignPhasePicker; ++i)
        press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhasePicker);
    press(kKeyB);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);

    // A two-map mission that cannot be played shows the notice.
    campaign_header_cos[8 * 1] = 1;
    rows_[1]->linked_map_id = 226;
    enter(2, 1);
    press(kKeyA);
    for (int i = 0; i < 12 && port_front_campaign_phase() == kCampaignPhaseBriefing; ++i)
        press(kKeyA);
    for (int i = 0; i < 4 && port_front_campaign_phase() == kCampaignPhaseTerms; ++i)
        press(kKeyA);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseNotice);
    press(kKeyB);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);
}

// Start in a briefing runs to the next row that pauses: one with the byte 0x14, or one that ends right after a control
// code 9..11 and its argument byte (the kit's mission 3, row 2); without such a row it runs on to the terms.
TEST_F(ScreenTest, TheBriefingSkipStopsAtARowEndingInAControlCode)
{
    const uint32_t mission = kit::CampaignScreenArt::kCodeEndMission;
    enter(mission, mission);
    press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseBriefing);
    ASSERT_EQ(campaign_screen().line, 0u);
    press(kKeyStart);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseBriefing);
    EXPECT_EQ(campaign_screen().line, 1u);
    EXPECT_EQ(port_front_campaign_text_id(), kit::CampaignScreenArt::kBriefingText + 3 * mission + 1);
    enter(mission + 1, mission + 1); // the next mission's rows hold no such row
    press(kKeyA);
    press(kKeyStart);
    EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseTerms);
}

// The screen's songs by phase: the prologue 51, the map and the notice 6, the terms 25, the CO picker and the skill
// editor 33, the launch 43 up to mission 8 and 49 from mission 9 on; a briefing plays the song of its row on show
// (the kit's row r of mission m: 20 + 3 (m mod 4) + r).
TEST_F(ScreenTest, EachPhasePlaysItsSong)
{
    struct Case {
        uint32_t phase;
        uint32_t mission;
        int32_t song;
    };
    const Case cases[] = {
        { 0, 3, 51 },
        { 2, 3, 51 },
        { kCampaignPhaseWorld, 3, 6 },
        { kCampaignPhaseNotice, 3, 6 },
        { kCampaignPhaseTerms, 3, 25 },
        { kCampaignPhasePicker, 3, 33 },
        { kCampaignPhaseSkills, 3, 33 },
        { kCampaignPhaseLaunch, 8, 43 },
        { kCampaignPhaseLaunch, 9, 49 },
        { kCampaignPhaseLaunch, 26, 49 },
    };
    enter(3, 3);
    for (const Case& c : cases) {
        campaign_picker_edit().phase = c.phase;
        campaign_picker_edit().mission = c.mission;
        EXPECT_EQ(campaign_music(), c.song) << "phase " << c.phase << ", mission " << c.mission;
    }
    enter(2, 1);
    press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseBriefing);
    EXPECT_EQ(campaign_music(), 23); // mission 1, row 0: 20 + 3 + 0
    press(kKeyStart); // on to row 1
    ASSERT_EQ(campaign_screen().line, 1u);
    EXPECT_EQ(campaign_music(), 24);
}

// The front end steps its frame once per lower-screen drawing: the picker of phase 7 draws on the campaign screen
// without stepping it again (its blinks and wallpaper scroll keep their pace), while the laid-out text ages once a
// frame in every phase up to the launch, the picker's included.
TEST_F(ScreenTest, ThePickerPhaseLeavesTheFrontEndsFrameToTheFrontEnd)
{
    static uint32_t steps = 0;
    steps = 0;
    CampaignHooks hooks = campaign_hooks();
    hooks.port_front_frame_step = [] { ++steps; };
    campaign_install_hooks(&hooks);
    std::vector<uint32_t> pixels(256 * 192);
    for (const uint32_t phase : { kCampaignPhaseWorld, kCampaignPhasePicker, kCampaignPhaseNotice }) {
        enter(3, 3);
        campaign_picker_edit().phase = phase;
        const uint32_t age = port_campaign_text().age;
        campaign_draw(pixels.data(), 0);
        campaign_draw(pixels.data(), 1);
        EXPECT_EQ(steps, 0u) << "phase " << phase;
        EXPECT_EQ(port_campaign_text().age, age + 1) << "phase " << phase;
    }
}

TEST_F(ScreenTest, TheLaunchRunsItsLengthThenWipesAndRequestsTheBattle)
{
    struct Case {
        uint32_t press_at; // frame at which A is pressed (0: never)
        uint32_t launch_at; // the frame whose keys answer 2
    };
    // Without input: 532 frames, then the wipe rises by 30 a frame from the next one and reaches 352 after 12
    // (12 x 30 = 360, capped): 544. A at frame 40 starts the wipe then: 40 + 12. A at frame 20 is too early
    // (the age must exceed 31), so the run is the full one.
    const Case cases[] = { { 0, 544 }, { 40, 52 }, { 20, 544 } };
    for (const Case& c : cases) {
        to_launch();
        ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseLaunch);
        uint32_t launched = 0;
        for (uint32_t frame = 1; frame <= 600 && launched == 0; ++frame) {
            campaign_frame();
            const uint16_t keys = frame == c.press_at ? kKeyA : 0;
            if (campaign_keys(keys, keys) == 2)
                launched = frame;
        }
        EXPECT_EQ(launched, c.launch_at) << "press at " << c.press_at;
        EXPECT_EQ(port_front_campaign_phase(), kCampaignPhaseWorld);
    }
}

TEST_F(ScreenTest, TheCrossingRunsItsStagesThenShowsTheNewMarker)
{
    enter(3, 3);
    port_front_campaign_return(1);
    ASSERT_EQ(campaign_screen().return_stage, 1u);
    EXPECT_EQ(port_front_campaign_transition(), 1u);
    // Stage 1 lasts 58 frames, stage 2 157, stage 3 16, stage 4 at least 48 (until the bursts end), stage 5 52,
    // stage 6 the 60 frames of the scroll, stage 7 until the arrival ends, stage 8 17.
    std::vector<uint32_t> stage_starts;
    uint32_t last = 1;
    uint32_t frame = 0;
    CampaignFxSnapshot at_stage4 {};
    for (; frame < 2000 && campaign_screen().return_stage != 0; ++frame) {
        campaign_frame();
        if (campaign_screen().return_stage != last) {
            last = campaign_screen().return_stage;
            stage_starts.push_back(frame + 1);
            if (last == 4)
                port_front_campaign_effects(&at_stage4);
        }
    }
    ASSERT_EQ(stage_starts.size(), 8u);
    // Stage 4 begins with the right burst: one sprite beyond the drifting two, one burst, no arrival yet.
    EXPECT_EQ(at_stage4.return_stage, 4u);
    EXPECT_EQ(at_stage4.return_age, 0u);
    EXPECT_EQ(at_stage4.other_sprites, 1u);
    EXPECT_EQ(at_stage4.bursts, 1u);
    EXPECT_EQ(at_stage4.arrivals, 0u);
    EXPECT_EQ(at_stage4.done_mask & 0x8u, 0x8u) << "mission 3 cleared";
    EXPECT_EQ(stage_starts[0], 58u);
    EXPECT_EQ(stage_starts[1], 58u + 157);
    EXPECT_EQ(stage_starts[2], 58u + 157 + 16);
    EXPECT_GE(stage_starts[3] - stage_starts[2], 48u);
    EXPECT_EQ(stage_starts[4] - stage_starts[3], 52u);
    EXPECT_EQ(stage_starts[5] - stage_starts[4], kCampaignScrollFrames);
    EXPECT_EQ(campaign_screen().bursts, 3u);
    EXPECT_EQ(campaign_screen().arrivals, 1u);
    EXPECT_EQ(port_front_campaign_mission(), 4u);
    // The view ends centred on mission 4's marker and the pop-up starts.
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(4, &x, &y);
    EXPECT_EQ(campaign_screen().x, std::clamp(x - 120, 0, 224));
    EXPECT_EQ(campaign_screen().y, std::clamp(y - 88, 0, 48));
    EXPECT_EQ(campaign_screen().map_age, 0u);
    // The music dips twice and comes back twice; the tag's and burst's sounds and the arrival played.
    const std::vector<std::array<int32_t, 3>> fades
        = { { 127, 80, 40 }, { -1, 127, 40 }, { 127, 80, 40 }, { -1, 127, 40 } };
    EXPECT_EQ(progress.fades, fades);
    for (uint32_t sound : { 70u, 241u, 85u, 87u })
        EXPECT_NE(std::find(progress.sounds.begin(), progress.sounds.end(), sound), progress.sounds.end()) << sound;
}

TEST_F(ScreenTest, LeftOrRightCutsTheCrossingShortAndBLeavesWithTheMusicBack)
{
    enter(3, 3);
    port_front_campaign_return(1);
    frames(10);
    press(kKeyLeft);
    EXPECT_EQ(campaign_screen().return_stage, 0u);
    EXPECT_EQ(port_front_campaign_mission(), 3u) << "from 4 back to 3";
    ASSERT_FALSE(progress.fades.empty());
    EXPECT_EQ(progress.fades.back(), (std::array<int32_t, 3> { -1, 127, 0 }));
    enter(3, 3);
    port_front_campaign_return(1);
    progress.fades.clear();
    EXPECT_EQ(campaign_keys(kKeyB, 0), 1);
    EXPECT_EQ(progress.fades, (std::vector<std::array<int32_t, 3>> { { -1, 127, 0 } }));
}

// The front end's close at shut-down during a crossing: the music gets its full gain back at once, the crossing
// stage and the draw queue are cleared; without a crossing nothing is faded.
TEST_F(ScreenTest, TheCloseCutsARunningCrossingWithTheMusicBack)
{
    enter(3, 3);
    port_front_campaign_return(1);
    frames(70); // the drifting sprites have waited (61 frames at most); the crossing's second stage runs
    CampaignFxSnapshot before {};
    port_front_campaign_effects(&before);
    ASSERT_EQ(before.return_stage, 2u);
    ASSERT_GT(before.queued, 0u) << "the drifting sprites are queued";
    progress.fades.clear();
    port_front_campaign_close();
    EXPECT_EQ(progress.fades, (std::vector<std::array<int32_t, 3>> { { -1, 127, 0 } }));
    CampaignFxSnapshot after {};
    port_front_campaign_effects(&after);
    EXPECT_EQ(after.return_stage, 0u);
    EXPECT_EQ(after.queued, 0u);
    progress.fades.clear();
    port_front_campaign_close();
    EXPECT_TRUE(progress.fades.empty()) << "no crossing: the gain is left alone";
}

TEST_F(ScreenTest, TheDriftingSpritesWaitTheSameAfterEveryReset)
{
    // The random sequence from 0x1A2B3C fixes the two first waits: each state s gives
    // p = (4s + 2)(4s + 3) mod 2^32, s' = (p >> 2) + ((p >> 3) & 1), wait = s' mod 61.
    auto next = [](uint32_t s) {
        const uint32_t p = (4 * s + 2) * (4 * s + 3);
        return (p >> 2) + ((p >> 3) & 1u);
    };
    const uint32_t first = next(0x1A2B3C);
    const uint32_t second = next(first);
    campaign_world_fx_reset(0, 0, 0x1A2B3C);
    CampaignFxSnapshot a {};
    port_front_campaign_effects(&a);
    EXPECT_EQ(a.drift_wait[0], first % 61);
    EXPECT_EQ(a.drift_wait[1], second % 61);
    EXPECT_EQ(a.active_slots, 0x3u) << "the two drifting sprites take slots 0 and 1";
    // Their animations (0 and 1, command lists at 12 and 24 of the kit's file) have taken their first command.
    EXPECT_EQ(a.drift_command[0], 16u);
    EXPECT_EQ(a.drift_command[1], 28u);
    EXPECT_EQ(a.other_sprites, 0u);
    // After the waits both spawn: A at the view's left edge, B below the view.
    for (int i = 0; i < 80; ++i)
        campaign_world_fx_frame(0, 0);
    CampaignFxSnapshot b {};
    port_front_campaign_effects(&b);
    EXPECT_EQ(b.drift_state[0], 1u);
    EXPECT_EQ(b.drift_state[1], 1u);
    // Six bursts fill slots 2..7; a seventh finds no slot.
    campaign_world_fx_reset(0, 0, 0x1A2B3C);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CampaignFx_BurstRight(3, 0, 0), 1u);
    EXPECT_EQ(CampaignFx_BurstRight(3, 0, 0), 0u);
    EXPECT_EQ(campaign_world_fx_busy(), 1);
    CampaignFxSnapshot full {};
    port_front_campaign_effects(&full);
    EXPECT_EQ(full.active_slots, 0xFFu);
    EXPECT_EQ(full.other_sprites, 6u);
    // The bursts' animation (8 + 8 frames at full speed, then the end) frees the slots.
    for (int i = 0; i < 20; ++i)
        campaign_world_fx_frame(0, 0);
    EXPECT_EQ(campaign_world_fx_busy(), 0);
}

// A sprite's cells as drawn frame by frame: each frame queues the cell current before that frame's advance, so the
// first cell shows for its whole duration and the last cell's final frame is drawn too. The kit's files give
// animation 0 cell 0 for 8 frames then cell 1 for 8, animation 1 cell 1 for 6 then cell 0 for 6, both then ending;
// cell c is a 16 x 16 block of colour 3 + c, and bank b of the kit's palette holds colour 3 = (31, 31, 10b) and
// colour 4 = (31, 10b, 31), widened c x 255 / 31 (20 -> 164).
struct FxCellsCase {
    const char* name;
    uint32_t (*spawn)(uint32_t mission, int32_t view_x, int32_t view_y);
    int32_t dx; // from the mission's marker
    int32_t dy;
    int above; // the pass that draws the sprite's attribute
    uint32_t first; // colour of the first cell
    uint32_t first_frames;
    uint32_t second;
    uint32_t second_frames;
};

const FxCellsCase kFxCellsCases[] = {
    // Right burst: animation 1, attribute 0x218A (bank 2, priority 0: the pass above the clouds), at (x + 20, y).
    { "RightBurst", CampaignFx_BurstRight, 20, 0, 1, 0xFFFFA4FFu, 6, 0xFFFFFFA4u, 6 },
    // Left burst: animation 1 at (x - 4, y).
    { "LeftBurst", CampaignFx_BurstLeft, -4, 0, 1, 0xFFFFA4FFu, 6, 0xFFFFFFA4u, 6 },
    // Up burst: animation 0 at (x + 8, y - 8).
    { "UpBurst", CampaignFx_BurstUp, 8, -8, 1, 0xFFFFFFA4u, 8, 0xFFFFA4FFu, 8 },
    // Arrival: animation 0, attribute 0x904 (bank 0, priority 2: the pass below the clouds), at (x + 8, y + 16).
    { "Arrival", campaign_world_fx_arrival, 8, 16, 0, 0xFFFFFF00u, 8, 0xFFFF00FFu, 8 },
};

class FxCells : public ScreenTest, public kest_test::TableRow<FxCellsCase> { };

KEST_TABLE_TEST(FxCells, EveryCellShowsForItsWholeDuration)
{
    const FxCellsCase& c = table_row();
    constexpr uint32_t kBackground = 0xFF000000u;
    campaign_world_fx_reset(0, 0, 0x1A2B3C);
    ASSERT_EQ(c.spawn(0, 0, 0), 1u);
    const int32_t x = kit::CampaignScreenArt::marker_x(0) + c.dx + 8; // the middle of the 16 x 16 cell
    const int32_t y = kit::CampaignScreenArt::marker_y(0) + c.dy + 8;
    std::vector<uint32_t> want(c.first_frames, c.first);
    want.insert(want.end(), c.second_frames, c.second);
    want.insert(want.end(), 2, kBackground); // ended: nothing more
    std::vector<uint32_t> seen;
    std::vector<uint32_t> pixels(256 * 192);
    for (size_t frame = 0; frame < want.size(); ++frame) {
        campaign_world_fx_frame(0, 0);
        std::fill(pixels.begin(), pixels.end(), kBackground);
        campaign_world_fx_draw(pixels.data(), c.above);
        seen.push_back(pixels[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]);
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(campaign_world_fx_busy(), 0);
}

KEST_TABLE(Table, FxCells, kest_test::table_rows(kFxCellsCases),
    [](const ::testing::TestParamInfo<FxCellsCase>& info) { return std::string(info.param.name); });

// The screens with the real cells, text and sprites over stand-ins of the front end's map-select wallpaper (dark red
// below, dark blue above), windows, dialogue frame, portrait and control icons (the front end's own tests draw
// those).
class ScreenDrawTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        CampaignHooks hooks = campaign_hooks();
        hooks.campaign_cells = campaign_cells;
        hooks.port_ui_text = port_ui_text;
        hooks.map_background = [](uint32_t* buffer, int upper) {
            std::fill(buffer, buffer + 256 * 192, upper != 0 ? 0xFF203040u : 0xFF302020u);
            return 0;
        };
        hooks.mode_heading = [](uint32_t* buffer, uint32_t) { std::fill(buffer, buffer + 256 * 16, 0xFF808080u); };
        hooks.selector_window = box<0xFF3050A0u>;
        hooks.port_front_draw_dialogue_frame = [](uint32_t* buffer, int32_t y) {
            box<0xFFE0E0D0u>(buffer, 0, y, 32, 4);
            return 0;
        };
        hooks.port_front_draw_dialogue_portrait = [](uint32_t* buffer, uint32_t code, int32_t y, int32_t) {
            box<0xFFC08020u>(buffer, 8, y + 8, 1 + code % 4, 4);
            return 0;
        };
        hooks.port_front_control_icon = [](uint32_t* buffer, uint32_t which, int32_t x, int32_t y) {
            box<0xFF20A020u>(buffer, x, y, 4, which != 0 ? 4 : 2);
        };
        hooks.selector_icon_coloured = rank_icon;
        hooks.clipped_name = clipped_name;
        campaign_install_hooks(&hooks);
        icon_calls.clear();
        clipped_calls.clear();
    }
    // The front end's clipped name: the text drawn and cut at `width` pixels from x.
    static inline std::vector<std::string> clipped_calls; // "x,y,width,text" per call
    static void clipped_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, const char* text, uint32_t colour)
    {
        clipped_calls.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + text);
        std::vector<uint32_t> scratch(buffer, buffer + 256 * 192);
        port_ui_text(scratch.data(), x, y, text, colour);
        for (int32_t row = 0; row < 192; ++row)
            for (int32_t column = std::max(x, 0); column < std::min(x + static_cast<int32_t>(width), 256); ++column)
                buffer[row * 256 + column] = scratch[static_cast<size_t>(row * 256 + column)];
    }
    // The icon bank's stand-in: records the icon, place and palette, and draws a 16 x 16 block of its colour 12 with
    // a border of colour 2.
    struct IconCall {
        uint32_t icon;
        int32_t x;
        int32_t y;
        std::array<uint8_t, 32> palette;
    };
    static inline std::vector<IconCall> icon_calls;
    static void rank_icon(uint32_t* buffer, int32_t x, int32_t y, uint32_t icon, const uint8_t* palette)
    {
        IconCall call { icon, x, y, {} };
        std::memcpy(call.palette.data(), palette, 32);
        icon_calls.push_back(call);
        for (int32_t row = 0; row < 16; ++row)
            for (int32_t column = 0; column < 16; ++column) {
                const bool edge = row == 0 || column == 0 || row == 15 || column == 15;
                if (x + column >= 0 && x + column < 256 && y + row >= 0 && y + row < 192)
                    buffer[(y + row) * 256 + x + column] = widened(palette, edge ? 2 : 12);
            }
    }
    static uint32_t widened(const uint8_t* palette, uint32_t index)
    {
        const uint32_t c = palette[2 * index] | palette[2 * index + 1] << 8;
        return 0xFF000000u | ((c & 31u) * 255 / 31) << 16 | ((c >> 5 & 31u) * 255 / 31) << 8
            | ((c >> 10 & 31u) * 255 / 31);
    }
    template <uint32_t kColour> static void box(uint32_t* buffer, int32_t x, int32_t y, uint32_t w, uint32_t h)
    {
        for (int32_t row = y; row < y + 8 * static_cast<int32_t>(h) && row < 192; ++row)
            for (int32_t column = x; column < x + 8 * static_cast<int32_t>(w) && column < 256; ++column)
                if (row >= 0 && column >= 0)
                    buffer[row * 256 + column] = kColour;
    }
    // The launch presentation drawn up to age `age` (one lower-screen frame each), then its upper screen.
    void launch_at(uint32_t age)
    {
        to_launch();
        for (uint32_t i = 0; i < age; ++i)
            ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
        ASSERT_EQ(campaign_draw(upper_.data(), 1), 0);
        ASSERT_EQ(campaign_screen().entry_age, age);
    }
    std::vector<uint32_t> lower_ = std::vector<uint32_t>(256 * 192, 0);
    std::vector<uint32_t> upper_ = std::vector<uint32_t>(256 * 192, 0);
};

// The top panel (upper screen of phases 4, 5, 6 and 8) and the notice of a mission that cannot be played (lower
// screen of phase 8) lie on the map-select wallpaper: its stand-in shows where nothing covers it.
TEST_F(ScreenDrawTest, ThePanelAndTheNoticeLieOnTheMapSelectWallpaper)
{
    enter(4, 4);
    for (const uint32_t phase : { kCampaignPhaseWorld, kCampaignPhaseNotice }) {
        campaign_picker_edit().phase = phase;
        upper_.assign(upper_.size(), 0);
        ASSERT_EQ(campaign_draw(upper_.data(), 1), 0);
        EXPECT_GT(std::count(upper_.begin(), upper_.end(), 0xFF203040u), 0) << "phase " << phase;
    }
    ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
    EXPECT_EQ(lower_[0], 0xFF302020u) << "the corner above the notice's window";
}

TEST_F(ScreenDrawTest, TheWorldMapWithItsMarkersPopUpAndPanel)
{
    // Missions 0..3 cleared (flags), mission 4 selected; its tag has slid in once the marker's age passed 111.
    progress.done = 0xF;
    enter(4, 4);
    campaign_picker_edit().mission = 4;
    for (int i = 0; i < 130; ++i)
        ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
    ASSERT_EQ(campaign_draw(upper_.data(), 1), 0);
    EXPECT_GE(campaign_screen().map_age, 112u);
    // The world image under the view: the sea where neither background has a pixel.
    const uint32_t* image = campaign_world_image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image[255 * 512 + 511], 0xFF7BBDD6u);
    EXPECT_EQ(kit::golden_check("campaign", "world_map_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("campaign", "world_map_upper", upper_.data(), 256, 192), "");
}

TEST_F(ScreenDrawTest, ABriefingPageOverTheMap)
{
    enter(2, 1);
    press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseBriefing);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
    EXPECT_EQ(campaign_text_revealed(), std::strlen("Briefing 2.1")) << "the whole row revealed";
    EXPECT_EQ(kit::golden_check("campaign", "briefing_lower", lower_.data(), 256, 192), "");
}

// The skill editor's CO from the terms page is army 0's fixed CO, 28 read as 0, a byte with bit 7 naming no CO, and
// none in a hard-campaign map of more than one player (the low byte of the row's player count). The kit's mission 10
// fixes army 0's CO as CO 1 with bit 7: neither the "C Skill" window nor the editor is offered for it.
struct TermsCoCase {
    const char* name;
    uint32_t mission;
    bool kit_header; // the mission's CO bytes as the kit wrote them (else every slot a fixed CO 1)
    uint8_t hard;
    uint16_t players; // the row's u16 player count
    uint32_t co; // the editor's CO, 0 for none
};

const TermsCoCase kTermsCoCases[] = {
    { "AFixedCo", 2, false, 0, 2, 1 },
    { "ACoByteWithBit7NamesNoCo", kit::CampaignScreenArt::kNoCoMission, true, 0, 2, 0 },
    { "AHardMapOfTwoPlayers", 2, false, 1, 2, 0 },
    { "AHardMapWhoseCountsLowByteIsOne", 2, false, 1, 0x0101, 1 },
};

class TermsCo : public ScreenDrawTest, public kest_test::TableRow<TermsCoCase> { };

KEST_TABLE_TEST(TermsCo, OpensTheEditorOnlyForACo)
{
    const TermsCoCase& c = table_row();
    constexpr uint32_t kSlots = 8;
    if (c.kit_header) {
        std::memcpy(campaign_header_cos + kSlots * c.mission, savedCos_.data() + kSlots * c.mission, kSlots);
        ASSERT_EQ(campaign_header_cos[kSlots * c.mission], kit::CampaignScreenArt::kNoCoByte);
    }
    rows_[c.mission]->player_count = c.players;
    GameFlag_Set(kFlagSkillsUnlocked, 1);
    Co_SetExperience(1, 2000); // CO 1: rank 2
    ASSERT_GT(port_campaign_skill_rank(1), 0);
    save_records_state.data_02290118[kCampaignProfileHardByte] = c.hard;
    enter(c.mission, c.mission);
    press(kKeyA);
    for (int i = 0; i < 10 && port_front_campaign_phase() == kCampaignPhaseBriefing; ++i)
        press(kKeyA);
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseTerms);
    EXPECT_EQ(campaign_terms_co(), c.co);
    ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
    // The window stand-in fills 8 x 3 cells from (152, 112) with its colour; (210, 130) lies outside the text.
    EXPECT_EQ(lower_[130 * 256 + 210] == 0xFF3050A0u, c.co != 0) << "the \"C Skill\" window";
    press(kKeyX);
    EXPECT_EQ(port_front_campaign_phase(), c.co != 0 ? kCampaignPhaseSkills : kCampaignPhaseTerms);
    save_records_state.data_02290118[kCampaignProfileHardByte] = 0;
}

KEST_TABLE(Table, TermsCo, kest_test::table_rows(kTermsCoCases), kest_test::CaseName {});

TEST_F(ScreenDrawTest, TheWipeClosesFromTwoCorners)
{
    // Rows 0..h-1 black from the left up to w, rows 192-h.. black from the right; w and h ease out over 352.
    to_launch();
    ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseLaunch);
    for (int i = 0; i < 40; ++i)
        campaign_draw(lower_.data(), 0);
    press(kKeyA); // the wipe starts
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
    ASSERT_EQ(campaign_screen().wipe, 120u);
    // Math_Ease(quadratic out, 0, 256, 120, 352) = 256 - 256 (232 / 352)^2, about 144.8; the top-left corner is
    // black, the top-right and the bottom-left are not, the bottom-right is.
    EXPECT_EQ(lower_[0], 0xFF000000u);
    EXPECT_NE(lower_[255], 0xFF000000u);
    EXPECT_NE(lower_[191 * 256], 0xFF000000u);
    EXPECT_EQ(lower_[191 * 256 + 255], 0xFF000000u);
    for (int i = 0; i < 8; ++i)
        campaign_draw(lower_.data(), 0);
    EXPECT_TRUE(std::all_of(lower_.begin(), lower_.end(), [](uint32_t p) { return p == 0xFF000000u; }));
}

// The panel's three rank icons (188..190 at x 24, y 80, 104, 128) in the rank palette, colour 12 taking blink colour
// (marker age / 4) mod 16: entered at age 128 (colour 0), then 3 frames later (131: 0), 4 (132: 1), 60 (188: 15) and
// 64 (192: 0).
TEST_F(ScreenDrawTest, ThePanelsRankIconsBlinkWithTheMarkersAge)
{
    struct Case {
        uint32_t frames;
        uint32_t blink;
    };
    const Case cases[] = { { 0, 0 }, { 3, 0 }, { 4, 1 }, { 60, 15 }, { 64, 0 } };
    for (const Case& c : cases) {
        enter(4, 4);
        ASSERT_EQ(campaign_screen().map_age, kCampaignMarkerSettled);
        frames(c.frames);
        icon_calls.clear();
        ASSERT_EQ(campaign_draw(upper_.data(), 1), 0);
        ASSERT_EQ(icon_calls.size(), 3u) << c.frames;
        for (uint32_t row = 0; row < 3; ++row) {
            const IconCall& call = icon_calls[row];
            EXPECT_EQ(call.icon, 188 + row);
            EXPECT_EQ(call.x, 24);
            EXPECT_EQ(call.y, static_cast<int32_t>(80 + 24 * row));
            std::array<uint8_t, 32> want {};
            std::memcpy(want.data(), campaign_rank_palette, 32);
            want[24] = campaign_rank_blink[2 * c.blink];
            want[25] = campaign_rank_blink[2 * c.blink + 1];
            EXPECT_EQ(call.palette, want) << "after " << c.frames << " frames";
        }
    }
}

// The panel's names are clipped: a listed CO's to 100 pixels at (88, 80 + 24 k), the mission's to 144 at (32, 168).
TEST_F(ScreenDrawTest, ThePanelClipsItsNames)
{
    const uint8_t saved_order = art_data_021687c4_u8[0];
    const uint8_t saved_count = save_records_state.data_02290118[kCampaignProfileCounters + 7];
    art_data_021687c4_u8[0] = 7;
    save_records_state.data_02290118[kCampaignProfileCounters + 7] = 2;
    enter(4, 4);
    ASSERT_EQ(campaign_draw(upper_.data(), 1), 0);
    art_data_021687c4_u8[0] = saved_order;
    save_records_state.data_02290118[kCampaignProfileCounters + 7] = saved_count;
    const char* co_name = Text_Get(co_tables.gCoTable[7].name_text);
    EXPECT_EQ(clipped_calls,
        (std::vector<std::string> {
            "88,80,100," + std::string(co_name != nullptr ? co_name : ""), "32,168,144,Mission 5" }));
}

// The launch presentation's first frame: the ring, half a turn back, straddles the two screens about (128, 192) of
// the upper one and (128, 0) of the lower one, so its red mark (at the picture's top) shows on the lower screen. Its
// weight falls from age 32 (about 7/16 at age 60) to 0 at age 120; from age 121 it is not drawn at all.
TEST_F(ScreenDrawTest, TheLaunchRingStraddlesBothScreensAndFadesByAge120)
{
    launch_at(1);
    EXPECT_EQ(kit::golden_check("campaign", "launch_ring_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("campaign", "launch_ring_upper", upper_.data(), 256, 192), "");
    const auto ring_red = [](uint32_t p) { return (p >> 16 & 0xFFu) == 0xFFu && (p >> 8 & 0xFFu) < 0x80u; };
    EXPECT_GT(std::count_if(lower_.begin(), lower_.end(), ring_red), 0);
    EXPECT_EQ(std::count_if(upper_.begin(), upper_.end(), ring_red), 0);
    std::vector<uint8_t> saved_map(entry_ring_map, entry_ring_map + sizeof(entry_ring_map));
    for (const uint32_t age : { 1u, 60u, 121u }) {
        std::memcpy(entry_ring_map, saved_map.data(), saved_map.size());
        launch_at(age);
        const std::vector<uint32_t> with_ring[2] = { lower_, upper_ };
        std::memset(entry_ring_map, 0, sizeof(entry_ring_map));
        launch_at(age);
        const bool drawn = with_ring[0] != lower_ || with_ring[1] != upper_;
        EXPECT_EQ(drawn, age <= 60) << "age " << age;
    }
    std::memcpy(entry_ring_map, saved_map.data(), saved_map.size());
}

// The lower screen at age 130: the flash band passing to the left with its frame, the zooming square over it, and
// the mission's label, number and name growing in.
TEST_F(ScreenDrawTest, TheLaunchFlashBandCarriesItsFrameAcross)
{
    launch_at(130);
    EXPECT_EQ(kit::golden_check("campaign", "launch_flash_lower", lower_.data(), 256, 192), "");
}

// The eight title letters (32 x 32, tile base 32 k, the last reading tiles 224..239 of the 256) all show at full size
// by age 80 without a fault; a letter whose tiles would end past the objects raises "campaign title sprite outside OBJ"
// and ends the letters of that frame.
TEST_F(ScreenDrawTest, TheTitleLettersShowAndOneOutsideTheObjectsFaults)
{
    launch_at(80);
    EXPECT_EQ(fault(), "");
    const auto letter_pixels = [&](int32_t left) {
        uint32_t count = 0;
        for (int32_t row = 64; row < 96; ++row)
            for (int32_t column = left; column < std::min(left + 32, 256); ++column)
                count += upper_[row * 256 + column] == 0xFF101010u ? 1 : 0; // the letters' border colour 1
        return count;
    };
    EXPECT_GT(letter_pixels(223), 0u) << "the eighth letter";
    // The cell's tile 17: letter 7 would read tiles 241..256 of the 256; letter 6 reads 209..224, of which tile 224
    // (letter 7's first, with its border) lands in the bottom-right corner of letter 6's box.
    const uint8_t saved = entry_letter_cells[6];
    entry_letter_cells[6] = 17;
    launch_at(80);
    entry_letter_cells[6] = saved;
    EXPECT_EQ(fault(), "campaign title sprite outside OBJ");
    EXPECT_EQ(letter_pixels(191), 15u) << "letter 6 still shows: tile 224's top row and left column";
    EXPECT_EQ(letter_pixels(223), 0u);
}

// The launch's label and number at full size (age 136), placed by the digits' widths: one digit at x 181 with the
// label at 75; two with the tens at 178 and the units at 185 after a 1, else 175 and 188, the label 106 left of the
// tens. The kit's digit d is an 8 x 16 block from tile 24 + 4 d, its border colour 1 and its body colour 2 + d.
TEST_F(ScreenDrawTest, TheLaunchNumberIsPlacedByItsDigits)
{
    struct Case {
        uint32_t mission; // shown as mission + 1
        int32_t label_x;
        int32_t tens_x; // -1: one digit
        int32_t units_x;
    };
    const Case cases[] = { { 2, 75, -1, 181 }, { 11, 72, 178, 185 }, { 20, 69, 175, 188 } };
    const auto body = [](uint32_t d) {
        const uint32_t c = entry_obj_palette[2 * (2 + d)] | entry_obj_palette[2 * (2 + d) + 1] << 8;
        return 0xFF000000u | ((c & 31u) * 255 / 31) << 16 | ((c >> 5 & 31u) * 255 / 31) << 8
            | ((c >> 10 & 31u) * 255 / 31);
    };
    // The first column on row 84 showing `pixel`.
    const auto first_column = [&](uint32_t pixel) {
        for (int32_t x = 0; x < 256; ++x)
            if (lower_[84 * 256 + x] == pixel)
                return x;
        return -1;
    };
    for (const Case& c : cases) {
        enter(c.mission, c.mission);
        press(kKeyA);
        for (int i = 0; i < 10 && port_front_campaign_phase() != kCampaignPhaseLaunch; ++i)
            press(kKeyA);
        ASSERT_EQ(port_front_campaign_phase(), kCampaignPhaseLaunch);
        for (int i = 0; i < 136; ++i)
            ASSERT_EQ(campaign_draw(lower_.data(), 0), 0);
        const uint32_t number = c.mission + 1;
        EXPECT_EQ(first_column(0xFF101010u), c.label_x) << number << ": the label's left border";
        if (c.tens_x >= 0) {
            EXPECT_EQ(first_column(body(number / 10)), c.tens_x + 1) << number;
        }
        EXPECT_EQ(first_column(body(number % 10)), c.units_x + 1) << number;
    }
}

// The ring's palette has 16 colours: a ring pixel of a higher colour is left out, so such a ring draws nothing.
TEST_F(ScreenDrawTest, RingColoursPastItsPaletteAreLeftOut)
{
    std::vector<uint8_t> saved_tiles(entry_ring_tiles, entry_ring_tiles + sizeof(entry_ring_tiles));
    std::vector<uint8_t> saved_map(entry_ring_map, entry_ring_map + sizeof(entry_ring_map));
    std::memset(entry_ring_map, 0, sizeof(entry_ring_map));
    launch_at(1);
    const std::vector<uint32_t> without_ring[2] = { lower_, upper_ };
    std::memcpy(entry_ring_map, saved_map.data(), saved_map.size());
    for (uint32_t i = 64; i < 4 * 64; ++i)
        entry_ring_tiles[i] = static_cast<uint8_t>(16 + i % 240);
    launch_at(1);
    std::memcpy(entry_ring_tiles, saved_tiles.data(), saved_tiles.size());
    EXPECT_TRUE(lower_ == without_ring[0]);
    EXPECT_TRUE(upper_ == without_ring[1]);
}

} // namespace
} // namespace campaign_screen_test
