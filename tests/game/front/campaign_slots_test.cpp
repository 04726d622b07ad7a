// The campaign's slot page and difficulty window on the kit's front-end art, reached from the main menu's campaign
// page: the selectable slots by the profiles in use, the cursor over them, taps, the way back, the difficulty rows;
// the routing of the screens of other subsystems; goldens of both screens.
#include "game/front/campaign_slots.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/shell/base/handheld_keys.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace campaign_slots_test {
namespace {

// The saves and progress the slot page asks about.
struct Profiles {
    int state[3] = { 0, 0, 0 };
    int suspended_map[3] = { 0, 0, 0 };
    uint32_t active = 0;
    uint32_t mission = 0xFFFFFFFFu;
    int ending[3] = { 0, 0, 0 };
    int retail = 0;
    std::set<uint32_t> flags;
};
Profiles profiles;

int profile_state(uint32_t profile)
{
    return profile < 3 ? profiles.state[profile] : 0;
}

int suspended_map(uint32_t kind, uint32_t profile)
{
    return kind == 1 && profile < 3 ? profiles.suspended_map[profile] : 0;
}

uint32_t active_profile()
{
    return profiles.active;
}

uint32_t progress_mission()
{
    return profiles.mission;
}

int profile_ending(uint32_t profile)
{
    return profile < 3 ? profiles.ending[profile] : 0;
}

int retail_enabled()
{
    return profiles.retail;
}

int flag_set(GameFlag flag)
{
    return profiles.flags.count(GameFlag_Id(flag)) != 0 ? 1 : 0;
}

class CampaignSlotsTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        profiles = Profiles {};
        FrontHooks& hooks = front_hooks();
        hooks.port_campaign_profile_state = profile_state;
        hooks.port_battle_save_map_for_profile = suspended_map;
        hooks.port_campaign_active_profile = active_profile;
        hooks.port_campaign_progress_mission = progress_mission;
        hooks.port_retail_campaign_profile_ending = profile_ending;
        hooks.port_retail_save_enabled = retail_enabled;
        hooks.GameFlag_IsSet = flag_set;
    }
    // The menu's campaign page after the opening and the flip.
    void open_campaign_page()
    {
        open_front();
        frame(kKeyA);
        for (uint32_t i = 0; i < 100 && front_state.opening != 0; ++i)
            frame();
        press(kKeyA); // Campaign
        settle();
        ASSERT_EQ(port_front_page(), 1u);
        ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    }
    int32_t press(uint16_t keys)
    {
        const int32_t launch = frame(keys);
        frame();
        return launch;
    }
    void settle()
    {
        for (uint32_t i = 0; i < 40 && front_menu_flip_running() != 0; ++i)
            frame();
    }
    int32_t tap(int32_t x, int32_t y)
    {
        const int32_t launch = port_front_pointer(PointerEvent { kPointerPress, x, y });
        frame();
        return launch;
    }
    uint32_t disabled_mask() const
    {
        uint32_t mask = 0;
        for (uint32_t i = 0; i < main_menu_button_count(); ++i)
            mask |= (main_menu.page.buttons[i].attr & kMenuButtonDisabled) != 0 ? 1u << i : 0;
        return mask;
    }
    uint32_t screen() const { return front_state.screen; }
};

// --- The slot page ------------------------------------------------------------------------------------------------

struct SlotOpenCase {
    const char* name;
    int state[3]; // the profiles in use
    uint32_t active;
    uint16_t key; // Down: New, Down twice: Continue (Continue is button 1)
    uint32_t mask; // the selectable slots
    uint32_t first; // the slot under the cursor
};

const SlotOpenCase kSlotOpens[] = {
    // New: the free slots 1 and 2; from the active profile 0 (in use) the search goes 0, 1: 1 is free.
    { "NewFromProfile0", { 1, 0, 0 }, 0, 0, 0b110, 1 },
    // From active profile 1 the search starts on it: 1 is free.
    { "NewFromProfile1", { 1, 0, 0 }, 1, 0, 0b110, 1 },
    // From active profile 0 with 1 in use the search goes 0, 1, 2: 2 is free.
    { "NewFromProfile0Past1", { 1, 1, 0 }, 0, 0, 0b100, 2 },
    // Continue: the slots in use 0 and 2; the active profile 2 is one of them.
    { "ContinueFromProfile2", { 1, 0, 2 }, 2, kKeyDown, 0b101, 2 },
    // Continue from the active profile 1 (free): the search goes 1, 2: 2 is in use.
    { "ContinueFromProfile1", { 1, 0, 2 }, 1, kKeyDown, 0b101, 2 },
};

class SlotOpenTest : public CampaignSlotsTest, public kest_test::TableRow<SlotOpenCase> { };

KEST_TABLE_TEST(SlotOpenTest, TheSlotPageOffersTheSlotsOfItsKindFromTheActiveProfileOn)
{
    const SlotOpenCase& c = table_row();
    for (uint32_t i = 0; i < 3; ++i)
        profiles.state[i] = c.state[i];
    profiles.active = c.active;
    open_campaign_page();
    if (c.key != 0)
        press(c.key);
    press(kKeyA);
    EXPECT_EQ(front_menu_flip_running(), 1);
    settle();
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_SLOTS));
    EXPECT_EQ(port_front_page(), 10u);
    EXPECT_EQ(campaign_slots.slot_mask, c.mask);
    EXPECT_EQ(campaign_slots.slot, c.first);
    EXPECT_EQ(disabled_mask(), ~c.mask & 7u);
    EXPECT_EQ(campaign_slots.continuing, c.key != 0 ? 1u : 0u);
}

KEST_TABLE(Slots, SlotOpenTest, kest_test::table_rows(kSlotOpens), kest_test::CaseName());

TEST_F(CampaignSlotsTest, UpAndDownCycleOverTheSelectableSlotsWithTheCursorSound)
{
    profiles.state[1] = 1; // New offers 0 and 2
    open_campaign_page();
    press(kKeyA);
    settle();
    ASSERT_EQ(campaign_slots.slot, 0u); // the active profile 0 is free
    front_test::effects.clear();
    const struct {
        uint16_t key;
        uint32_t slot;
    } steps[] = { { kKeyDown, 2 }, { kKeyDown, 0 }, { kKeyUp, 2 }, { kKeyUp, 0 } };
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(campaign_slots.slot, step.slot);
    }
    EXPECT_EQ(front_test::effects, std::vector<uint32_t>(4, 65538u));
}

TEST_F(CampaignSlotsTest, WithOneSlotUpAndDownStayOnItAndStillSound)
{
    profiles.state[0] = 1;
    profiles.state[1] = 1; // New offers slot 2 only
    open_campaign_page();
    press(kKeyA);
    settle();
    front_test::effects.clear();
    press(kKeyUp);
    press(kKeyDown);
    EXPECT_EQ(campaign_slots.slot, 2u);
    EXPECT_EQ(front_test::effects, (std::vector<uint32_t> { 65538u, 65538u }));
}

TEST_F(CampaignSlotsTest, KeysWaitForTheFlipAndBFlipsBackToTheCampaignPage)
{
    profiles.state[0] = 1;
    open_campaign_page();
    frame(kKeyA);
    // The flip passes its middle after eight drawn frames; the slot page then ignores keys until it ends.
    for (uint32_t i = 0; i < 8; ++i)
        frame();
    ASSERT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_SLOTS));
    ASSERT_EQ(front_menu_flip_running(), 1);
    frame(kKeyB);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_SLOTS));
    settle();
    press(kKeyB);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_MAIN_MENU));
    settle();
    EXPECT_EQ(port_front_page(), 1u);
    EXPECT_EQ(port_front_selection(), 0); // New, as it was left
}

TEST_F(CampaignSlotsTest, AConfirmsTheSlotThroughTheCampaignAndStaysWhileItIsNotBuilt)
{
    profiles.state[0] = 1;
    open_campaign_page();
    press(kKeyA);
    settle();
    EXPECT_EQ(press(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_SLOTS));
    EXPECT_EQ(latch_.flag, 0u);
}

TEST_F(CampaignSlotsTest, ANewCampaignWithNoProfileInUseStartsAtOnceWithoutThePage)
{
    open_campaign_page();
    press(kKeyA);
    EXPECT_EQ(front_menu_flip_running(), 0);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(campaign_slots.slot_mask, 7u);
    EXPECT_EQ(campaign_slots.slot, 0u); // the active profile 0 is free
}

TEST_F(CampaignSlotsTest, TapsPickASelectableRowOrGoBack)
{
    profiles.state[1] = 1; // New offers 0 and 2
    profiles.active = 2; // the cursor starts on 2
    open_campaign_page();
    press(kKeyA);
    settle();
    // Three rows from 100 - 36 = 64: slot 0 rows 64..87, slot 1 88..111, slot 2 112..135; columns 32..223.
    tap(128, 100); // slot 1 is in use
    EXPECT_EQ(campaign_slots.slot, 2u);
    tap(31, 70); // left of the rows
    EXPECT_EQ(campaign_slots.slot, 2u);
    tap(128, 64);
    EXPECT_EQ(campaign_slots.slot, 0u);
    tap(223, 135);
    EXPECT_EQ(campaign_slots.slot, 2u);
    tap(128, 136); // below the rows
    EXPECT_EQ(campaign_slots.slot, 2u);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_SLOTS));
    tap(224, 160); // the back control
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_MAIN_MENU));
    settle();
    EXPECT_EQ(port_front_page(), 1u);
}

// --- The difficulty window ----------------------------------------------------------------------------------------

TEST_F(CampaignSlotsTest, NewOpensTheDifficultyWindowOnlyWithTheHardCampaignInTheRetailFormat)
{
    profiles.flags = { GameFlag_Id(kFlagHardCampaignBought) };
    open_campaign_page();
    press(kKeyA);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_MAIN_MENU)); // not the retail format
    profiles.retail = 1;
    press(kKeyA);
    ASSERT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_DIFFICULTY));
    EXPECT_EQ(campaign_slots.difficulty, 0u);
    press(kKeyDown);
    EXPECT_EQ(campaign_slots.difficulty, 1u);
    press(kKeyUp);
    EXPECT_EQ(campaign_slots.difficulty, 0u);
    press(kKeyB);
    EXPECT_EQ(screen(), static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(port_front_page(), 1u);
}

struct DifficultyTapCase {
    const char* name;
    int32_t x;
    int32_t y;
    uint32_t screen; // after the tap
    uint32_t hard; // the new campaign's difficulty, when chosen
};

const DifficultyTapCase kDifficultyTaps[] = {
    { "NormalRowTop", 32, 64, FRONT_CAMPAIGN_SLOTS, 0 },
    { "NormalRowLast", 128, 91, FRONT_CAMPAIGN_SLOTS, 0 },
    { "HardRowFirst", 128, 92, FRONT_CAMPAIGN_SLOTS, 1 },
    { "HardRowBottom", 223, 119, FRONT_CAMPAIGN_SLOTS, 1 },
    { "BelowTheRows", 128, 120, FRONT_CAMPAIGN_DIFFICULTY, 0 },
    { "LeftOfTheRows", 31, 80, FRONT_CAMPAIGN_DIFFICULTY, 0 },
    { "BackControl", 224, 160, FRONT_MAIN_MENU, 0 },
};

class DifficultyTapTest : public CampaignSlotsTest, public kest_test::TableRow<DifficultyTapCase> { };

KEST_TABLE_TEST(DifficultyTapTest, ARowTapChoosesTheDifficultyAndOpensTheSlots)
{
    const DifficultyTapCase& c = table_row();
    profiles.flags = { GameFlag_Id(kFlagHardCampaignBought) };
    profiles.retail = 1;
    profiles.state[0] = 1; // a profile in use: the slot page opens with a flip
    open_campaign_page();
    press(kKeyA);
    ASSERT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_DIFFICULTY));
    tap(c.x, c.y);
    settle();
    EXPECT_EQ(screen(), c.screen);
    if (c.screen == FRONT_CAMPAIGN_SLOTS) {
        EXPECT_EQ(campaign_slots.new_hard, c.hard);
        EXPECT_EQ(campaign_slots.difficulty, c.hard);
        EXPECT_EQ(campaign_slots.slot_mask, 0b110u);
    }
}

KEST_TABLE(Slots, DifficultyTapTest, kest_test::table_rows(kDifficultyTaps), kest_test::CaseName());

// --- Goldens ------------------------------------------------------------------------------------------------------

TEST_F(CampaignSlotsTest, TheSlotPageAndTheDifficultyWindowLookAsDrawn)
{
    profiles.state[0] = 1;
    profiles.state[2] = 1;
    profiles.suspended_map[2] = 230; // mission 7 suspended in slot 2
    profiles.active = 2;
    open_campaign_page();
    press(kKeyDown);
    press(kKeyA); // Continue: slots 0 and 2, the cursor on the active profile 2
    settle();
    frame();
    ASSERT_EQ(campaign_slots.slot, 2u);
    EXPECT_EQ(kit::golden_check("front", "campaign_slots_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "campaign_slots_upper", upper_.data(), 256, 192), "");
    press(kKeyB);
    settle();
    profiles.flags = { GameFlag_Id(kFlagHardCampaignBought) };
    profiles.retail = 1;
    press(kKeyUp); // New
    press(kKeyA);
    press(kKeyDown); // Hard
    ASSERT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_DIFFICULTY));
    EXPECT_EQ(kit::golden_check("front", "campaign_difficulty_lower", lower_.data(), 256, 192), "");
}

// The slot line names the active profile's next story mission; a profile with every story mission cleared (the
// progress service's 25) or without progress (-1) shows the plain campaign text.
TEST_F(CampaignSlotsTest, TheSlotLineNamesTheNextStoryMissionOnly)
{
    static std::vector<std::string> lines;
    profiles.state[0] = 1;
    profiles.active = 0;
    open_campaign_page();
    press(kKeyDown);
    press(kKeyA); // Continue: slot 0 only
    settle();
    ASSERT_EQ(screen(), static_cast<uint32_t>(FRONT_CAMPAIGN_SLOTS));
    front_hooks().port_ui_text
        = [](uint32_t*, int32_t, int32_t, const char* text, uint32_t) { lines.emplace_back(text); };
    std::vector<std::string> shown;
    for (const uint32_t mission : { 24u, 25u, 0xFFFFFFFFu }) {
        profiles.mission = mission;
        lines.clear();
        ASSERT_EQ(campaign_slots_draw_top(upper_.data()), 0);
        ASSERT_FALSE(lines.empty());
        shown.push_back(lines.back()); // the slot line comes last
    }
    EXPECT_NE(shown[0].find(" 25"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], shown[2]) << "all cleared: the plain campaign text";
    EXPECT_EQ(shown[1].find(" 26"), std::string::npos);
}

// --- The screens of other subsystems -------------------------------------------------------------------------------

// Which entry each screen reached: "<screen>:<keys|click|draw|top>".
std::vector<std::string> calls;
int32_t campaign_answer = 0;

int32_t campaign_keys_seen(uint16_t, uint16_t)
{
    calls.push_back("campaign:keys");
    return campaign_answer;
}

int32_t campaign_pointer_seen(int32_t, int32_t)
{
    calls.push_back("campaign:click");
    return campaign_answer;
}

// The screen fails to draw: each frame fails with it.
int campaign_draw_seen(uint32_t*, int upper)
{
    calls.push_back(upper != 0 ? "campaign:top" : "campaign:draw");
    return -1;
}

int design_draw_seen(uint32_t*, int upper)
{
    calls.push_back(upper != 0 ? "design:top" : "design:draw");
    return 0;
}

void cm_keys_seen()
{
    calls.push_back("combat:keys");
}

void cm_click_seen(int32_t, int32_t)
{
    calls.push_back("combat:click");
}

int cm_draw_seen(uint32_t*, int upper)
{
    calls.push_back(upper != 0 ? "combat:top" : "combat:draw");
    return 0;
}

struct RouteCase {
    const char* name;
    uint32_t screen;
    int32_t key_launch; // the launch code of the keys, and of a tap
    int draw; // the lower screen's result
    std::vector<std::string> calls;
};

const RouteCase kRoutes[] = {
    // The screen's failure is the frame's failure.
    { "Campaign", FRONT_CAMPAIGN, LAUNCH_NONE, -1,
        { "campaign:keys", "campaign:click", "campaign:draw", "campaign:top" } },
    { "DesignRoom", FRONT_DESIGN, LAUNCH_NONE, 0, { "design:draw", "design:top" } },
    // A Combat battle runs inside the front end: no launch.
    { "Combat", FRONT_COMBAT, LAUNCH_NONE, 0, { "combat:keys", "combat:click", "combat:draw", "combat:top" } },
};

class RouteTest : public CampaignSlotsTest, public kest_test::TableRow<RouteCase> { };

KEST_TABLE_TEST(RouteTest, KeysTapsAndDrawingReachTheScreensEntries)
{
    const RouteCase& c = table_row();
    calls.clear();
    campaign_answer = 0;
    FrontHooks& hooks = front_hooks();
    hooks.campaign_keys = campaign_keys_seen;
    hooks.campaign_pointer = campaign_pointer_seen;
    hooks.campaign_draw = campaign_draw_seen;
    hooks.design_draw = design_draw_seen;
    hooks.cm_keys = cm_keys_seen;
    hooks.cm_click = cm_click_seen;
    hooks.cm_draw = cm_draw_seen;
    open_front();
    front_state.screen = c.screen;
    std::fill(lower_.begin(), lower_.end(), 0u);
    EXPECT_EQ(port_front_input(kKeyA), c.key_launch);
    EXPECT_EQ(port_front_click(100, 100), c.key_launch);
    EXPECT_EQ(port_front_draw(lower_.data()), c.draw);
    EXPECT_EQ(port_front_draw_top(upper_.data()), c.draw);
    EXPECT_EQ(calls, c.calls);
}

KEST_TABLE(Screens, RouteTest, kest_test::table_rows(kRoutes), kest_test::CaseName());

struct CampaignAnswerCase {
    const char* name;
    int32_t answer;
    int32_t launch;
    uint32_t screen;
    uint32_t page;
};

const CampaignAnswerCase kCampaignAnswers[] = {
    { "Stay", 0, LAUNCH_NONE, FRONT_CAMPAIGN, 0 },
    { "Launch", 2, LAUNCH_CAMPAIGN, FRONT_CAMPAIGN, 0 },
    { "LeaveToTheCampaignPage", 1, LAUNCH_NONE, FRONT_MAIN_MENU, 1 },
    { "LeaveToTheTopPage", 4, LAUNCH_NONE, FRONT_MAIN_MENU, 0 },
};

class CampaignAnswerTest : public CampaignSlotsTest, public kest_test::TableRow<CampaignAnswerCase> { };

KEST_TABLE_TEST(CampaignAnswerTest, TheCampaignsAnswerLaunchesStaysOrLeavesForTheMenu)
{
    const CampaignAnswerCase& c = table_row();
    FrontHooks& hooks = front_hooks();
    hooks.campaign_keys = campaign_keys_seen;
    hooks.campaign_pointer = campaign_pointer_seen;
    campaign_answer = c.answer;
    for (int by_tap = 0; by_tap < 2; ++by_tap) {
        open_front();
        build_page(3);
        front_state.screen = FRONT_CAMPAIGN;
        EXPECT_EQ(by_tap != 0 ? port_front_click(10, 10) : port_front_input(kKeyB), c.launch);
        EXPECT_EQ(front_state.screen, c.screen);
        if (c.screen == FRONT_MAIN_MENU) {
            EXPECT_EQ(port_front_page(), c.page);
        }
    }
}

KEST_TABLE(Screens, CampaignAnswerTest, kest_test::table_rows(kCampaignAnswers), kest_test::CaseName());

// Continue on a retail profile: a finished campaign enters the campaign screen (for its ending) even with a suspended
// battle; an unfinished one with a suspended battle continues that battle.
TEST_F(CampaignSlotsTest, ContinuingAFinishedCampaignEntersTheScreenBeforeAnySuspendedBattle)
{
    struct Case {
        int ending;
        int32_t suspended;
        int32_t launch;
        int entered;
    };
    const Case cases[] = {
        { 0, 230, LAUNCH_RESUME, 0 },
        { 1, 230, LAUNCH_NONE, 1 },
        { 1, 0, LAUNCH_NONE, 1 },
    };
    static int entered = 0;
    FrontHooks& hooks = front_hooks();
    hooks.port_play_counters_save = [] { return 1; };
    hooks.campaign_profile_enter = [](uint32_t continuing, uint32_t) {
        entered += continuing != 0 ? 1 : 0;
        return 0;
    };
    profiles.retail = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending * 1000 + c.suspended);
        entered = 0;
        profiles.ending[1] = c.ending;
        main_menu.campaign_suspends[1] = c.suspended;
        campaign_slots.continuing = 1;
        campaign_slots.slot_mask = 0b010;
        campaign_slots.slot = 1;
        EXPECT_EQ(campaign_slot_confirm(), c.launch);
        EXPECT_EQ(entered, c.entered);
    }
    main_menu.campaign_suspends[1] = 0;
}

// The campaign screen plays the song the campaign answers for its phase, also while the boot sequence would choose.
TEST_F(CampaignSlotsTest, TheCampaignScreenPlaysTheCampaignsSong)
{
    static int32_t song = 0;
    FrontHooks& hooks = front_hooks();
    hooks.campaign_music = [] { return song; };
    open_front();
    hooks.port_boot_sequence_active = [] { return 1; };
    hooks.port_boot_sequence_music = [] { return int32_t { 41 }; };
    front_state.screen = FRONT_CAMPAIGN;
    for (const int32_t answer : { 6, 49, 0x70000000, -1 }) {
        song = answer;
        EXPECT_EQ(port_front_music(), answer);
    }
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(port_front_music(), 41) << "elsewhere the boot sequence's own";
}

} // namespace
} // namespace campaign_slots_test
