/*
 * Checks the launcher's layout and state rules by calling its functions with plain numbers and
 * hand-made states and comparing what they return. Geometry goes from canvas units through a
 * percentage scale to window pixels. The look of a control and the status panel are worked out
 * from a LauncherState, with the edited options or progress texts passed beside it. The states
 * defined for the table of looks serve the later caption and panel tests too, so a change to one
 * of them reaches several tests.
 */
#include "launcher/launcher_controls.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace launcher_controls_test {
namespace {

// The scale is the largest whole percentage at which canvas, frame and margin fit, held to 1..100.
// At 90 % the height needs 684 + 31 + 12 = 727 of the 728 units. With false as the first argument
// the area is not looked at and the scale is 100; an area of 10 x 10 leaves less than nothing, and
// the result is held at 1.
TEST(UiScale, FitsTheWorkAreaAndNeverExceeds100)
{
    // 1366 x 728 work area, frame 16 x 31: min(100, (1366 - 16 - 12) / 12 = 111, (728 - 31 - 12) x 100 / 760 = 90).
    const int32_t scale = launcher_ui_scale(true, 1366, 728, 16, 31);
    EXPECT_EQ(scale, 90);
    EXPECT_EQ(launcher_scaled(scale, kCanvasWidth), 1080);
    EXPECT_EQ(launcher_scaled(scale, kCanvasHeight), 684);
    EXPECT_EQ(launcher_ui_scale(true, 2560, 1400, 16, 31), 100);
    EXPECT_EQ(launcher_ui_scale(false, 10, 10, 16, 31), 100);
    EXPECT_EQ(launcher_ui_scale(true, 10, 10, 16, 31), 1);
}

TEST(ControlTable, FiftySixRowsWithTheBindingButtonsInterleaved)
{
    std::set<int32_t> ids;
    for (int32_t i = 0; i < kLauncherControlCount; ++i)
        ids.insert(launcher_controls()[i].id);
    // The set drops repeated ids, so 56 distinct ids with 100 as the lowest and 155 as the highest
    // leave no gap in the range.
    EXPECT_EQ(ids.size(), 56u);
    EXPECT_EQ(*ids.begin(), 100);
    EXPECT_EQ(*ids.rbegin(), 155);
    // Row of action 12: key button 138 and controller button 151 at y = 174 + 32 x 12 = 558.
    const LauncherControl* key = launcher_control(138);
    const LauncherControl* pad = launcher_control(151);
    // Both pointers are read below, so a missing control has to end the test here.
    ASSERT_NE(key, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(key->y, 558);
    EXPECT_EQ(pad->y, 558);
    EXPECT_EQ(key->x, 472);
    EXPECT_EQ(pad->x, 764);
    // The ids of an action's two buttons are 13 apart, yet their rows are neighbours in the table,
    // the key button first. Comparing the pointers checks that order.
    EXPECT_EQ(pad + 0, key + 1);
    // Scaled edge by edge at 90 %: Play (214, 268, 592 x 66) -> left 193, top 241, right 726, bottom 301.
    PixelRect play = launcher_control_pixels(90, *launcher_control(100));
    // Width and height are differences of rounded edges, not scaled by themselves. The right edge
    // 806 x 0.9 = 725.4 becomes 725, and 725 - 193 = 532, where 592 x 0.9 would round to 533. The
    // height is 301 - 241 = 60, where 66 x 0.9 would round to 59.
    EXPECT_EQ(play.x, 193);
    EXPECT_EQ(play.y, 241);
    EXPECT_EQ(play.w, 532);
    EXPECT_EQ(play.h, 60);
}

struct LookCase {
    const char* name;
    LauncherState state;
    int32_t id;
    bool enabled;
    // Compared byte for byte, so case counts: controls 112 and 120 differ in the capital of
    // "Updates". An empty string expects the look to carry no caption.
    const char* caption;
};
// The values are given by position, so a field added to or moved within LauncherState changes the
// meaning of all these states without a compile error. Most differ from this one in one or two
// values; kIdleNoData, for example, clears only the seventh.
constexpr LauncherState kIdleReady { 0, 0, 0, 0, 1, 0, 1, 0 };
constexpr LauncherState kIdleNoData { 0, 0, 0, 0, 1, 0, 0, 0 };
constexpr LauncherState kSetup { 0, 1, 0, 0, 1, 0, 0, 0 };
constexpr LauncherState kChecking { 0, 0, 1, 0, 1, 0, 1, 0 };
constexpr LauncherState kPending { 0, 0, 0, 1, 0, 0, 1, 0 };
constexpr LauncherState kGame { 0, 0, 0, 0, 1, 1, 1, 0 };
constexpr LauncherState kNoUpdates { 0, 0, 0, 0, 0, 0, 1, 0 };
// The bytes E2 80 A6 are the UTF-8 form of the ellipsis. A hex escape takes in every hex digit
// after it, so text that follows one directly may need a string literal of its own.
const LookCase kLooks[] = {
    { "PlayReady", kIdleReady, 100, true, "Play" },
    { "PlayWithoutData", kIdleNoData, 100, true, "Set up game" },
    { "PlayDuringSetup", kSetup, 100, false, "Preparing game\xE2\x80\xA6" },
    { "PlayDuringUpdateCheck", kChecking, 100, false, "Updating\xE2\x80\xA6" },
    { "PlayWhileTheGameRuns", kGame, 100, false, "Game running" },
    { "PlayWithUpdatePending", kPending, 100, false, "Update required" },
    { "PrepareDuringSetup", kSetup, 111, false, "Preparing game\xE2\x80\xA6" },
    { "PrepareIdle", kIdleReady, 111, true, "Prepare from ROM\xE2\x80\xA6" },
    { "ImportWhileTheGameRuns", kGame, 110, false, "" },
    { "UpdateButtonPendingIsRetry", kPending, 120, true, "Retry update" },
    { "UpdateButtonWithUpdatesOff", kNoUpdates, 112, false, "Check for updates" },
    { "UpdateButtonWhileTheGameRuns", kGame, 120, false, "Check for Updates" },
    { "OptionsDuringUpdateCheck", kChecking, 117, false, "" },
    { "OptionsDuringSetup", kSetup, 101, true, "" },
    { "PresetDuringUpdateCheck", kChecking, 104, false, "" },
    { "BindingButtonDuringUpdateCheck", kChecking, 140, false, "" },
    { "ProjectPageAlways", kChecking, 121, true, "" },
    { "SidebarPlayDuringSetup", kSetup, 116, false, "" },
    { "SidebarHomeAlways", kSetup, 115, true, "" },
};
class ControlLooks : public kest_test::TableTest<LookCase> { };
KEST_TABLE_TEST(ControlLooks, FollowTheLaunchersState)
{
    const LookCase& c = table_row();
    // Default options are enough here, since the captions that depend on the options have their
    // own test below.
    ControlLook look = launcher_control_look(c.state, launcher_options_defaults(), c.id);
    EXPECT_EQ(look.enabled, c.enabled);
    EXPECT_EQ(look.caption, c.caption);
}
KEST_TABLE(Launcher, ControlLooks, kest_test::table_rows(kLooks), kest_test::CaseName());

TEST(ControlCaptions, OptionCaptionsComeFromTheEditedCopies)
{
    LauncherOptions edited = launcher_options_defaults();
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 108).caption, "Display: Two screens");
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 109).caption, "Save format: Retail");
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 123).caption, "Free transport: Off");
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 152).caption, "Controller: On");
    // Replaces the whole set by position; the three leading values turn the display, save format
    // and transport captions away from their defaults. The controller switch lies inside the input
    // bindings and is changed on its own.
    edited = { 1, 0, 1, port_layout_defaults(), port_bindings_defaults() };
    edited.input.controller_enabled = 0;
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 108).caption, "Display: Single screen");
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 109).caption, "Save format: Native");
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 123).caption, "Free transport: On");
    EXPECT_EQ(launcher_control_look(kIdleReady, edited, 152).caption, "Controller: Off");
}

TEST(Pages, FocusBackAndSidebar)
{
    // Control 126 is the key button of action 0, twelve ids before 138, the button of action 12.
    EXPECT_EQ(launcher_focus_control(kPageBindings), 126);
    EXPECT_EQ(launcher_focus_fallback(kPageLayout), 114);
    EXPECT_EQ(launcher_focus_fallback(kPageMods), 115);
    EXPECT_EQ(launcher_back_page(kPageBindings), kPageOptions);
    EXPECT_EQ(launcher_back_page(kPageOptions), kPageHome);
    // Home has no page to return to, so Escape gives -1 there; a caller must not use that as a
    // page.
    EXPECT_EQ(launcher_escape_page(kPageHome), -1);
    EXPECT_EQ(launcher_escape_page(kPageChangelog), kPageHome);
    // Play never looks active; About does on the Changelog page; Options while editing.
    EXPECT_FALSE(launcher_sidebar_active(116, kPageHome, 0));
    EXPECT_TRUE(launcher_sidebar_active(118, kPageChangelog, 0));
    // The last argument comes from the page itself: Bindings counts as editing and lights Options,
    // while About does not.
    EXPECT_TRUE(launcher_sidebar_active(117, kPageBindings, launcher_page_editing(kPageBindings)));
    EXPECT_FALSE(launcher_sidebar_active(117, kPageAbout, launcher_page_editing(kPageAbout)));
}

TEST(StatusPanelTest, ChosenInOrder)
{
    LauncherState state = kSetup;
    // Running and failed are both set here, so the panel has to choose. Running comes first, and
    // the failure shows only once setup_running is cleared.
    state.setup_failed = 1;
    StatusPanel panel = launcher_status_panel(state, "", "Extracting");
    EXPECT_STREQ(panel.title, "Preparing Your Game");
    EXPECT_EQ(panel.body, StatusBody::Progress);
    EXPECT_EQ(panel.text, "Extracting");
    state.setup_running = 0;
    panel = launcher_status_panel(state, "", "");
    EXPECT_STREQ(panel.title, "Preparation Failed");
    panel = launcher_status_panel(kGame, "", "");
    EXPECT_STREQ(panel.title, "Game Running");
    EXPECT_EQ(panel.body, StatusBody::FullBar);
    panel = launcher_status_panel(kIdleNoData, "", "");
    EXPECT_EQ(panel.text, "Select Play to prepare the game from your matching Ganwell QV ROM.");
    // The update text is the second argument and the setup text the third; each panel shows the
    // one that belongs to its own activity.
    panel = launcher_status_panel(kChecking, "Downloading 2 of 5", "");
    EXPECT_STREQ(panel.title, "Updating Launcher");
    EXPECT_EQ(panel.text, "Downloading 2 of 5");
}

TEST(ProgressBar, ProductsBelow600DrawSixUnits)
{
    // Inner width 882: 1 % gives 882 x 1 = 882 >= 600, so 882 / 100 = 8 units (the product rule, kept where a
    // 6-unit bar was also said); 0 % draws none; 50 % is 441; 150 % is held at 882. Inner width 500: 1 % gives
    // 500 < 600, so the 6-unit bar.
    EXPECT_EQ(launcher_progress_fill(882, 1), 8);
    EXPECT_EQ(launcher_progress_fill(500, 1), 6);
    // The 6-unit minimum starts above 0 %: a product of 0 is also below 600 but draws nothing, and
    // a negative percentage counts as 0.
    EXPECT_EQ(launcher_progress_fill(882, 0), 0);
    EXPECT_EQ(launcher_progress_fill(882, 50), 441);
    EXPECT_EQ(launcher_progress_fill(882, 150), 882);
    EXPECT_EQ(launcher_progress_fill(882, -3), 0);
}

// The mouse wheel goes to the changelog only with the pointer over its text control, (272, 158) 796 x 502 on the
// canvas, on the Changelog page while it does not have the focus; at a window scale of 75 the control's pixels are
// scaled with the window.
TEST(ChangelogWheel, GoesToTheChangelogOnlyUnderThePointer)
{
    struct Case {
        const char* name;
        int32_t page;
        bool focused;
        int32_t scale, x, y;
        bool want;
    };
    // The right and bottom edges are outside: 158 + 502 = 660 is the first row below the text,
    // while the corner pixel (272, 158) is inside. At a scale of 75 the left edge moves to 272 x
    // 0.75 = 204, so x = 200 is outside although the point lies well within the window.
    const Case cases[] = {
        { "over the text", kPageChangelog, false, 100, 600, 400, true },
        { "over its top-left pixel", kPageChangelog, false, 100, 272, 158, true },
        { "left of it", kPageChangelog, false, 100, 271, 400, false },
        { "over the sidebar", kPageChangelog, false, 100, 90, 400, false },
        { "below it", kPageChangelog, false, 100, 600, 660, false },
        { "already focused", kPageChangelog, true, 100, 600, 400, false },
        { "another page", kPageHome, false, 100, 600, 400, false },
        { "scaled, over the text", kPageChangelog, false, 75, 450, 300, true },
        { "scaled, left of it", kPageChangelog, false, 75, 200, 300, false },
    };
    // All cases run in one test and a failed one does not end the loop, so the name is needed to
    // tell which failed.
    for (const Case& c : cases)
        EXPECT_EQ(launcher_wheel_to_changelog(c.page, c.focused, c.scale, c.x, c.y), c.want) << c.name;
}

} // namespace
} // namespace launcher_controls_test
