// The main menu on the kit's front-end art: the page tree and its disabled buttons, keys and taps through the
// front end's dispatchers, the 16-frame page flips, confirm and cancel with the notice box, the quad renderer's
// flip squeeze and opening scale, and goldens of the pages.
#include "game/battle_view/menu_buttons.h"
#include "game/front/front_assets.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/menu_quad.h"
#include "game/front/shop_screen.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace main_menu_test {
namespace {

// The saves the menu asks about: the map of a suspended battle by kind, of a campaign profile's battle, and each
// profile's campaign state; the kinds selected for a Continue.
struct Saves {
    int by_kind[4] = { 0, 0, 0, 0 };
    int by_profile[3] = { 0, 0, 0 };
    int profile_state[3] = { 0, 0, 0 };
    int survival_resumable = 0;
    int combat_checkpoint = 0;
};
Saves saves;
std::vector<uint32_t> selected_kinds;

int save_map_for(uint32_t kind)
{
    return kind < 4 ? saves.by_kind[kind] : 0;
}

int save_map_for_profile(uint32_t kind, uint32_t profile)
{
    return kind == 1 && profile < 3 ? saves.by_profile[profile] : 0;
}

int profile_state(uint32_t profile)
{
    return profile < 3 ? saves.profile_state[profile] : 0;
}

void save_select(uint32_t kind)
{
    selected_kinds.push_back(kind);
}

int survival_resumable()
{
    return saves.survival_resumable;
}

int combat_checkpoint(uint8_t* checkpoint)
{
    if (saves.combat_checkpoint != 0)
        checkpoint[20] = 1;
    return saves.combat_checkpoint;
}

class MainMenuTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        saves = Saves {};
        selected_kinds.clear();
        FrontHooks& hooks = front_hooks();
        hooks.port_battle_save_map_for = save_map_for;
        hooks.port_battle_save_map_for_profile = save_map_for_profile;
        hooks.port_campaign_profile_state = profile_state;
        hooks.port_battle_save_select = save_select;
        hooks.port_survival_can_resume = survival_resumable;
        hooks.port_combat_checkpoint_read = combat_checkpoint;
    }
    // The front end on the menu's top page after the opening animation.
    void open_menu()
    {
        open_front();
        frame(kKeyA);
        for (uint32_t i = 0; i < 100 && front_state.opening != 0; ++i)
            frame();
        ASSERT_EQ(front_state.opening, 0u);
        ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    }
    // A fresh press of `keys` and its release; the launch code of the press.
    int32_t press(uint16_t keys)
    {
        const int32_t launch = frame(keys);
        frame();
        return launch;
    }
    // Frames until the running flip ends; the frames drawn with the flip running (counting the release frame of
    // the press that started it).
    uint32_t finish_flip()
    {
        uint32_t frames = 0;
        while (front_menu_flip_running() != 0 && frames < 40) {
            frame();
            ++frames;
        }
        return frames;
    }
    int32_t tap(int32_t x, int32_t y)
    {
        const int32_t launch = port_front_pointer(PointerEvent { kPointerPress, x, y });
        frame();
        return launch;
    }
    uint32_t selected() const { return port_front_selection(); }
    uint32_t disabled_mask() const
    {
        uint32_t mask = 0;
        for (uint32_t i = 0; i < main_menu_button_count(); ++i)
            mask |= (main_menu.page.buttons[i].attr & kMenuButtonDisabled) != 0 ? 1u << i : 0;
        return mask;
    }
};

// --- The page tree ----------------------------------------------------------------------------------------------

struct PageCase {
    const char* name;
    uint32_t number;
    uint8_t heading;
    uint8_t colour;
    std::vector<MenuPageButton> buttons;
    uint32_t disabled; // bit i: button i disabled (no saves, progress flags clear)
};

const PageCase kPages[] = {
    { "SelectMode", 0, 0, 0, { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 3, 3 }, { 4, 3 } }, 0 },
    { "Campaign", 1, 1, 1, { { 11, 1 }, { 12, 1 } }, 0b10 },
    { "WarRoom", 2, 2, 2, { { 11, 2 }, { 12, 2 } }, 0b10 },
    { "Versus", 3, 3, 0, { { 11, 0 }, { 12, 0 } }, 0b10 },
    { "Survival", 4, 4, 3, { { 11, 3 }, { 12, 3 } }, 0b10 },
    { "Combat", 5, 5, 3, { { 11, 3 }, { 12, 3 }, { 28, 3 } }, 0b010 },
    // Sound Room (flag 38) and Gallery (flag 37) are disabled while their flags are clear.
    { "OtherModes", 6, 6, 4, { { 5, 5 }, { 6, 7 }, { 7, 4 }, { 8, 6 }, { 9, 6 }, { 10, 8 } }, 0b011000 },
    { "Wireless", 7, 7, 4, { { 19, 4 }, { 20, 4 }, { 21, 4 }, { 22, 4 }, { 23, 4 }, { 24, 4 } }, 0 },
    { "DesignRoom", 8, 8, 8, { { 16, 8 }, { 17, 8 }, { 18, 8 } }, 0 },
    { "Courses", 9, 4, 3, { { 13, 3 }, { 14, 3 }, { 15, 3 } }, 0 },
    { "CombatDifficulty", 12, 5, 3, { { 25, 3 }, { 26, 3 }, { 27, 3 } }, 0 },
    { "BattleType", 13, 3, 0, { { 29, 0 }, { 30, 0 } }, 0 },
};

class PageTreeTest : public MainMenuTest, public kest_test::TableRow<PageCase> { };

KEST_TABLE_TEST(PageTreeTest, EachPageHasItsHeadingColourButtonsAndDisabledButtons)
{
    const PageCase& c = table_row();
    open_front();
    build_page(c.number);
    EXPECT_EQ(port_front_page(), c.number);
    EXPECT_EQ(main_menu.page.heading, c.heading);
    EXPECT_EQ(main_menu.page.shape & 31u, c.colour);
    ASSERT_EQ(main_menu_button_count(), c.buttons.size());
    for (uint32_t i = 0; i < c.buttons.size(); ++i) {
        EXPECT_EQ(main_menu.page.buttons[i].id, c.buttons[i].id) << "button " << i;
        EXPECT_EQ(main_menu.page.buttons[i].attr & 0x7Fu, c.buttons[i].attr) << "button " << i;
    }
    EXPECT_EQ(disabled_mask(), c.disabled);
    // Bound: one enabled menu button per enabled page button, the cursor on the first enabled one.
    for (uint32_t i = 0; i < c.buttons.size(); ++i)
        EXPECT_EQ(menu_buttons_state.gMenuButtons[i].enabled, (c.disabled >> i) & 1u ? 0 : 1) << "button " << i;
    EXPECT_EQ(menu_buttons_state.gMenuButtons[c.buttons.size()].confirm, nullptr);
    EXPECT_EQ(selected(), 0u);
}

KEST_TABLE(MainMenu, PageTreeTest, kest_test::table_rows(kPages), kest_test::CaseName());

// The help texts of the menu and the shopkeeper's lines checked against the ui data (--check-data): on the kit's
// data nothing is named; a help text taken out of the data, one holding a character without a glyph and a shop line
// whose capital W has no glyph are each named once.
TEST_F(MainMenuTest, TextsThatCannotShowAreNamedOnce)
{
    testing::internal::CaptureStderr();
    open_front();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(main_menu_check_texts(), 0u);
    EXPECT_EQ(shop_check_texts(), 0u);

    const char** help = nullptr; // the string table entry of help text 0x80000000
    for (const UiTextBank& bank : native_ui::ui_data.banks)
        if (bank.first_id == 0x80000000u)
            help = &native_ui::ui_data.entries[bank.first_index];
    ASSERT_NE(help, nullptr);
    const char* kept[2] = { help[5], help[7] };
    const uint8_t widths[2]
        = { ui_glyphs.Ov000_gGlyphWidths[0x7F], ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>('W')] };
    help[5] = nullptr;
    help[7] = "Help \x7F";
    ui_glyphs.Ov000_gGlyphWidths[0x7F] = 0;
    ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>('W')] = 0;
    testing::internal::CaptureStderr();
    const uint32_t menu_lines = main_menu_check_texts();
    const uint32_t shop_lines = shop_check_texts();
    const std::string err = testing::internal::GetCapturedStderr();
    help[5] = kept[0];
    help[7] = kept[1];
    ui_glyphs.Ov000_gGlyphWidths[0x7F] = widths[0];
    ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>('W')] = widths[1];
    EXPECT_EQ(menu_lines, 2u);
    EXPECT_EQ(shop_lines, 1u);
    EXPECT_EQ(err,
        "Main menu: help text 0x80000005 is missing from ui_data.bin; its help line stays empty\n"
        "Main menu: help text 0x80000007 has character 0x7f, which the font of ui_data.bin cannot show\n"
        "Shop: \"Welcome to Varovu Duvu!\" has character 0x57, which the font of ui_data.bin cannot show\n");
}

TEST_F(MainMenuTest, PagesThatDoNotExistFaultAndChangeNothing)
{
    open_front();
    build_page(3);
    for (uint32_t number : { 10u, 11u, 14u }) {
        latch_ = FaultLatch {};
        build_page(number);
        EXPECT_EQ(latch_.flag, 1u) << number;
        EXPECT_STREQ(latch_.text, "unsupported native main-menu page");
        EXPECT_EQ(port_front_page(), 3u);
        EXPECT_EQ(main_menu.page.heading, 3u);
    }
}

struct SaveRuleCase {
    const char* name;
    uint32_t number;
    Saves saves;
    uint32_t disabled;
    uint32_t cursor;
    uint32_t occupied; // page 1: the profiles in use
};

const SaveRuleCase kSaveRules[] = {
    // All three profiles in use: New is disabled and the cursor starts on Continue.
    { "CampaignAllProfilesInUse", 1, { {}, {}, { 1, 2, 1 } }, 0b01, 1, 7 },
    // A suspended battle alone makes a profile in use.
    { "CampaignOneSuspendedBattle", 1, { {}, { 0, 9, 0 }, {} }, 0, 0, 2 },
    { "WarRoomSuspended", 2, { { 0, 0, 5, 0 } }, 0, 0, 0 },
    { "VersusSuspended", 3, { { 7, 0, 0, 0 } }, 0, 0, 0 },
    { "VersusNotByAWarRoomSave", 3, { { 0, 0, 5, 0 } }, 0b10, 0, 0 },
    { "SurvivalResumable", 4, { {}, {}, {}, 1 }, 0, 0, 0 },
    // A stored Combat checkpoint enables Continue; none disables it.
    { "CombatCheckpointStored", 5, { {}, {}, {}, 0, 1 }, 0, 0, 0 },
    { "CombatNoCheckpoint", 5, { {}, {}, {}, 0, 0 }, 0b010, 0, 0 },
};

class SaveRuleTest : public MainMenuTest, public kest_test::TableRow<SaveRuleCase> { };

KEST_TABLE_TEST(SaveRuleTest, ContinueButtonsFollowTheSaves)
{
    const SaveRuleCase& c = table_row();
    open_front();
    saves = c.saves;
    build_page(c.number);
    EXPECT_EQ(disabled_mask(), c.disabled);
    EXPECT_EQ(selected(), c.cursor);
    if (c.number == 1) {
        EXPECT_EQ(main_menu.campaign_occupied, c.occupied);
        EXPECT_EQ(main_menu.campaign_suspends[1], c.saves.by_profile[1]);
    }
}

KEST_TABLE(MainMenu, SaveRuleTest, kest_test::table_rows(kSaveRules), kest_test::CaseName());

// --- Keys and flips -----------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, AFlipsForwardInSixteenFramesAndBFlipsBackToTheSameButton)
{
    open_menu();
    EXPECT_EQ(main_menu.help_id, 0x80000000u); // Campaign's help
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyDown);
    EXPECT_EQ(selected(), 3u);
    EXPECT_EQ(main_menu.help_id, 0x80000000u + 17); // Survival's help
    EXPECT_EQ(front_state.cursors[0], 3u);
    frame(kKeyA);
    EXPECT_EQ(front_menu_flip_running(), 1);
    EXPECT_EQ(port_front_page(), 0u); // the page changes at the flip's middle
    // The frame of the press drew the first of the 16 flip frames.
    EXPECT_EQ(finish_flip(), 15u);
    EXPECT_EQ(port_front_page(), 4u);
    EXPECT_EQ(selected(), 0u);
    // Keys during a flip do nothing: a flip back ignores a Down pressed while it runs.
    frame(kKeyB);
    EXPECT_EQ(front_menu_flip_running(), 1);
    frame(kKeyDown);
    EXPECT_EQ(finish_flip(), 14u);
    EXPECT_EQ(port_front_page(), 0u);
    EXPECT_EQ(selected(), 3u);
    // B on the top page goes to the title at once.
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_TITLE));
}

TEST_F(MainMenuTest, UpAndDownWrapAndSkipDisabledButtons)
{
    open_menu();
    press(kKeyRight); // sideways to Other Modes
    finish_flip();
    ASSERT_EQ(port_front_page(), 6u);
    EXPECT_EQ(selected(), 0u);
    press(kKeyUp); // wraps from the first to the last button
    EXPECT_EQ(selected(), 5u);
    press(kKeyUp); // Gallery (4) and Sound Room (3) are disabled
    EXPECT_EQ(selected(), 2u);
    press(kKeyDown);
    EXPECT_EQ(selected(), 5u);
    press(kKeyDown);
    EXPECT_EQ(selected(), 0u);
}

TEST_F(MainMenuTest, SidewaysKeysSwitchBetweenTheTwoSidesOfTheTree)
{
    open_menu();
    press(kKeyRight);
    finish_flip();
    ASSERT_EQ(port_front_page(), 6u);
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyA); // Wireless
    finish_flip();
    ASSERT_EQ(port_front_page(), 7u);
    press(kKeyLeft); // page 7 switches to page 0, not back to 6
    finish_flip();
    EXPECT_EQ(port_front_page(), 0u);
    press(kKeyUp);
    press(kKeyUp); // Survival
    press(kKeyA);
    finish_flip();
    press(kKeyA); // New: the courses
    finish_flip();
    ASSERT_EQ(port_front_page(), 9u);
    press(kKeyR); // page 9 switches to page 6
    finish_flip();
    EXPECT_EQ(port_front_page(), 6u);
    press(kKeyL);
    finish_flip();
    EXPECT_EQ(port_front_page(), 0u);
}

// --- Confirm and cancel -------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, TheVersusBattleTypePageOpensAndClosesWithoutAFlip)
{
    open_menu();
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyA);
    finish_flip();
    ASSERT_EQ(port_front_page(), 3u);
    frame(kKeyA); // New
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_VERSUS_TYPE));
    EXPECT_EQ(port_front_page(), 13u);
    EXPECT_EQ(front_menu_flip_running(), 0);
    frame();
    saves.by_kind[0] = 4; // a Versus battle was suspended meanwhile
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(port_front_page(), 3u);
    EXPECT_EQ(front_menu_flip_running(), 0);
    EXPECT_EQ(disabled_mask(), 0u); // Continue evaluated again
}

TEST_F(MainMenuTest, AWirelessButtonShowsTheNoticeAndBReturnsToItsPage)
{
    open_menu();
    press(kKeyRight);
    finish_flip();
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyA);
    finish_flip();
    ASSERT_EQ(port_front_page(), 7u);
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyDown);
    frame(kKeyA);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_NOTICE));
    EXPECT_STREQ(main_menu.notice_title, "Wireless");
    EXPECT_EQ(main_menu.notice_page, 7u);
    frame();
    frame(kKeyDown); // the notice takes A and B only
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_NOTICE));
    frame();
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(port_front_page(), 7u);
    EXPECT_EQ(selected(), 3u);
    // A tap on the notice's rows 104..142 closes it too; above them it does not.
    frame();
    frame(kKeyA);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_NOTICE));
    tap(128, 103);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_NOTICE));
    tap(20, 142);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
}

// A button id that its page has no row for answers with the notice box headed by the page (page 6 by the id); pages
// above 8 use the first heading.
struct StrayIdCase {
    const char* name;
    uint32_t page;
    uint8_t id;
    const char* title;
};

const StrayIdCase kStrayIds[] = {
    { "Campaign", 1, 13, "Campaign" },
    { "WarRoom", 2, 13, "War Room" },
    { "Versus", 3, 28, "Versus" },
    { "Survival", 4, 13, "Survival" },
    { "Combat", 5, 25, "Combat" },
    { "OtherModesUnknownId", 6, 11, "Other Modes" },
    { "Wireless", 7, 19, "Wireless" },
    { "DesignRoom", 8, 13, "Design Room" },
    { "Courses", 9, 16, "Select Mode" },
    { "CombatDifficulty", 12, 28, "Select Mode" },
};

class StrayIdTest : public MainMenuTest, public kest_test::TableRow<StrayIdCase> { };

KEST_TABLE_TEST(StrayIdTest, AnIdWithoutARowShowsTheNotice)
{
    const StrayIdCase& c = table_row();
    open_front();
    front_state.screen = FRONT_MAIN_MENU;
    build_page(c.page);
    main_menu.page.buttons[0].id = c.id;
    MenuButton button {};
    button.id = 0;
    main_menu_confirm(&button);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_NOTICE));
    EXPECT_STREQ(main_menu.notice_title, c.title);
    EXPECT_EQ(main_menu.notice_page, c.page);
    EXPECT_EQ(front_menu_flip_running(), 0);
    EXPECT_EQ(front_state.launch_pending, LAUNCH_NONE);
}

KEST_TABLE(MainMenu, StrayIdTest, kest_test::table_rows(kStrayIds), kest_test::CaseName());

TEST_F(MainMenuTest, ContinueResumesASuspendedBattleOrDisablesItselfWhenTheSaveHasGone)
{
    saves.by_kind[0] = 12;
    open_menu();
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyA);
    finish_flip();
    ASSERT_EQ(disabled_mask(), 0u);
    press(kKeyDown);
    EXPECT_EQ(frame(kKeyA), LAUNCH_RESUME);
    EXPECT_EQ(selected_kinds, std::vector<uint32_t>({ 0 }));
    EXPECT_EQ(front_state.launch_pending, LAUNCH_NONE);
    frame();
    // The save disappears while the page shows: Continue rebuilds the page, disabled, and launches nothing.
    saves.by_kind[0] = 0;
    EXPECT_EQ(frame(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(disabled_mask(), 0b10u);
    EXPECT_EQ(selected(), 0u);
    EXPECT_EQ(selected_kinds.size(), 1u);
}

// The Combat page's entries go to the Combat screen's opener with their ids: while it answers 0 the player stays on
// the menu page; when it answers 1 the screen becomes 18 (Combat).
std::vector<uint32_t> combat_entries;
int combat_opens = 0;

TEST_F(MainMenuTest, TheCombatEntriesOpenTheCombatScreenWhenItOpens)
{
    combat_entries.clear();
    combat_opens = 0;
    front_hooks().cm_open = [](uint32_t entry) {
        combat_entries.push_back(entry);
        return combat_opens;
    };
    open_menu();
    press(kKeyUp); // Combat
    press(kKeyA);
    finish_flip();
    ASSERT_EQ(port_front_page(), 5u);
    // New with flag 41 clear opens Combat at difficulty 0 (no difficulty page).
    EXPECT_EQ(press(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(front_menu_flip_running(), 0);
    EXPECT_EQ(port_front_page(), 5u);
    EXPECT_EQ(latch_.flag, 0u);
    press(kKeyDown); // over the disabled Continue to the manual
    combat_opens = 1;
    press(kKeyA);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_COMBAT));
    EXPECT_EQ(combat_entries, std::vector<uint32_t>({ 11, 28 }));
}

// The map editor button opens the Design Room, which then takes the keys, taps and strokes until it leaves.
struct DesignCalls {
    uint32_t opens = 0;
    std::vector<uint32_t> pressed; // the keys newly pressed in each key frame
    std::vector<uint32_t> strokes; // pointer kinds, taps as kPointerPress
};
DesignCalls design_calls;

TEST_F(MainMenuTest, TheMapEditorOpensTheDesignRoomAndItsWayOutReturnsToThePage)
{
    design_calls = DesignCalls {};
    FrontHooks& hooks = front_hooks();
    hooks.design_room_open = [] { ++design_calls.opens; };
    hooks.design_room_keys = [](uint32_t, uint32_t pressed, uint32_t) {
        design_calls.pressed.push_back(pressed);
        return pressed == kKeySelect ? 5 : 0;
    };
    hooks.design_room_tap = [](int32_t, int32_t) {
        design_calls.strokes.push_back(kPointerPress);
        return 0;
    };
    hooks.design_room_stroke = [](uint32_t kind, int32_t, int32_t) { design_calls.strokes.push_back(kind); };
    open_menu();
    press(kKeyRight); // Other Modes
    finish_flip();
    press(kKeyUp); // wraps to the Design Room button
    press(kKeyA);
    finish_flip();
    ASSERT_EQ(port_front_page(), 8u);
    press(kKeyDown); // the map editor
    press(kKeyA);
    EXPECT_EQ(design_calls.opens, 1u);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_DESIGN));
    // Start is not turned into A here; Select's launch comes back from the room's key handler.
    design_calls.pressed.clear();
    frame(kKeyStart);
    EXPECT_EQ(frame(kKeySelect), 5);
    EXPECT_EQ(design_calls.pressed, (std::vector<uint32_t> { kKeyStart, kKeySelect }));
    port_front_pointer(PointerEvent { kPointerPress, 40, 60 });
    port_front_pointer(PointerEvent { kPointerDrag, 60, 60 });
    port_front_pointer(PointerEvent { kPointerRelease, 60, 60 });
    EXPECT_EQ(design_calls.strokes, (std::vector<uint32_t> { kPointerPress, kPointerDrag, kPointerRelease }));
    port_front_leave_design();
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAIN_MENU));
    EXPECT_EQ(port_front_page(), 8u);
    port_front_show_design();
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_DESIGN));
}

// --- Taps ---------------------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, TapsConfirmEnabledButtonsAndUseTheTwoIcons)
{
    open_menu();
    // Page 0 has 5 buttons: button k spans rows 40 + 24 k .. 63 + 24 k; Survival (3) rows 112..135.
    tap(128, 30); // above every button
    EXPECT_EQ(front_menu_flip_running(), 0);
    tap(28, 120); // left of the buttons
    EXPECT_EQ(front_menu_flip_running(), 0);
    tap(226, 112);
    EXPECT_EQ(front_menu_flip_running(), 1);
    EXPECT_EQ(selected(), 3u);
    tap(240, 176); // the back icon does nothing while the flip runs
    finish_flip();
    EXPECT_EQ(port_front_page(), 4u);
    // Page 4's Continue (rows 100..123 of 2 buttons) is disabled: a tap on it does nothing.
    tap(128, 110);
    EXPECT_EQ(front_menu_flip_running(), 0);
    EXPECT_EQ(selected(), 0u);
    tap(240, 176); // back
    finish_flip();
    EXPECT_EQ(port_front_page(), 0u);
    EXPECT_EQ(selected(), 3u);
    tap(240, 140); // the side switch
    finish_flip();
    EXPECT_EQ(port_front_page(), 6u);
    tap(240, 140);
    finish_flip();
    EXPECT_EQ(port_front_page(), 0u);
}

// --- The quad renderer ----------------------------------------------------------------------------------------------

struct QuadPlaceCase {
    const char* name;
    uint8_t counter;
    int32_t scale;
    int32_t translate;
    int32_t top; // the drawn pixels' bounding box, or top -1 for none
    int32_t bottom;
    int32_t left;
    int32_t right;
};

// A 16 x 16 quad at (-8, -6): rows 90..105, columns 120..135.
const QuadPlaceCase kQuadPlaces[] = {
    { "NoFlip", 0, 4096, 0, 90, 105, 120, 135 },
    { "FlipMiddleDrawsNothing", 64, 4096, 0, -1, -1, -1, -1 },
    // Counter 96, back: factor 12 - 8 = 4, rows (r - 90) x 4 / 8 + 90.
    { "FlipBackHalfWay", 96, 4096, 0, 90, 97, 120, 135 },
    // Counter 40, forward: factor 8 - 5 = 3, row 105 -> 15 x 3 / 8 + 90 = 95.
    { "FlipForwardGrowing", 41, 4096, 0, 90, 95, 120, 135 },
    // Counter 99, sideways right: columns (c - 128) x 4 / 8 + 128: 120 -> 124, 135 -> 131.
    { "FlipSidewaysSqueezesColumns", 99, 4096, 0, 90, 105, 124, 131 },
    // Opening: scale 0.5 and offset 10: row r -> 10 + (-6 x 2048 + r x 2048) / 4096 + 96 = 103 .. 110.
    { "OpeningScaleAndOffset", 0, 2048, 10, 103, 110, 120, 135 },
};

class MenuQuadPlaceTest : public MainMenuTest, public kest_test::TableRow<QuadPlaceCase> { };

KEST_TABLE_TEST(MenuQuadPlaceTest, RowsAndColumnsFollowTheFlipAndTheOpening)
{
    const QuadPlaceCase& c = table_row();
    std::vector<uint8_t> texture(128, 0x11);
    std::vector<uint8_t> colours(32, 0xFF);
    std::vector<uint32_t> pixels(256 * 192, 0);
    game_records.data_021599d0[kMainMenuFlipCounter] = c.counter;
    front_state.intro_scale = c.scale;
    front_state.intro_translate = c.translate;
    port_front_quad_target(pixels.data(), texture.data(), texture.size(), colours.data(), colours.size());
    EXPECT_EQ(Gx_DrawTexturedQuadFormat(-8, -6, 0, 1, 1, 3, 0, 0, 0, 0), 0);
    port_front_quad_target(nullptr, nullptr, 0, nullptr, 0);
    int32_t top = -1;
    int32_t bottom = -1;
    int32_t left = 256;
    int32_t right = -1;
    for (int32_t y = 0; y < 192; ++y)
        for (int32_t x = 0; x < 256; ++x)
            if (pixels[y * 256 + x] != 0) {
                top = top < 0 ? y : top;
                bottom = y;
                left = x < left ? x : left;
                right = x > right ? x : right;
            }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    if (c.top >= 0) {
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

KEST_TABLE(MainMenu, MenuQuadPlaceTest, kest_test::table_rows(kQuadPlaces), kest_test::CaseName());

// --- Goldens ------------------------------------------------------------------------------------------------------

TEST_F(MainMenuTest, TheMenuPagesLookAsDrawn)
{
    open_menu();
    frame();
    EXPECT_EQ(kit::golden_check("front", "menu_top_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "menu_top_upper", upper_.data(), 256, 192), "");
    // Half way through the sideways flip to Other Modes: the old page squeezed toward column 128.
    frame(kKeyRight);
    for (uint32_t i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(kit::golden_check("front", "menu_flip_lower", lower_.data(), 256, 192), "");
    finish_flip();
    frame();
    // Other Modes with its two disabled buttons.
    EXPECT_EQ(kit::golden_check("front", "menu_other_modes_lower", lower_.data(), 256, 192), "");
    press(kKeyDown);
    press(kKeyDown);
    press(kKeyA);
    finish_flip();
    frame(kKeyA);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_NOTICE));
    EXPECT_EQ(kit::golden_check("front", "menu_notice_lower", lower_.data(), 256, 192), "");
}

} // namespace
} // namespace main_menu_test
