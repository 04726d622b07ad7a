// Menu buttons and the menu cursor: finding buttons by id, when the on-select callback runs, confirming and
// cancelling, and the up/down/A/B rule of popup menus driven through the real key state.
#include "game/battle_view/menu_buttons.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "tests/game/battle_view/menu_test_support.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>

namespace menu_buttons_test {
namespace {

using menu_test::log;

// Turns a table row into the test name that googletest prints. Both tables of this file use it, so
// each row type needs a `name` field. googletest takes letters and digits here and wants each name
// once per table.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

using MenuButtonTest = menu_test::Fixture<>;

// --- Finding and selecting ----------------------------------------------------------------------------------------

TEST_F(MenuButtonTest, FindAnswersTheFirstEnabledButtonWithTheId)
{
    // Three entries share id 5. The disabled one in slot 2 has to be passed over and the search
    // has to stop at slot 4, so an answer of slot 2 or slot 9 would show a missing enabled test or
    // a search that runs on to the last match.
    menu_buttons_state.gMenuButtons[2] = MenuButton { 5, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };
    menu_buttons_state.gMenuButtons[4] = MenuButton { 5, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };
    menu_buttons_state.gMenuButtons[9] = MenuButton { 5, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };
    // Slot 79 is the last of the 80 entries; a search that ends one entry early would miss id 7.
    menu_buttons_state.gMenuButtons[79] = MenuButton { 7, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };
    menu_buttons_state.gMenuButtons[12] = MenuButton { 6, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };

    EXPECT_EQ(MenuButton_Find(5), &menu_buttons_state.gMenuButtons[4]);
    EXPECT_EQ(MenuButton_Find(7), &menu_buttons_state.gMenuButtons[79]);
    EXPECT_EQ(MenuButton_Find(6), nullptr) << "a disabled button is never found";
    EXPECT_EQ(MenuButton_Find(8), nullptr);
    // A cleared table holds 80 disabled buttons of id 0.
    EXPECT_EQ(MenuButton_Find(0), nullptr);
}

// The cursor on button `prior` (or empty), that button's flags, then MenuButton_Select(target) on rows 0..2.
struct SelectCase {
    const char* name;
    // An index into the button table. With -1 the two prior flags below are not applied.
    int prior; // -1: no selected button
    uint8_t prior_enabled;
    uint8_t prior_state;
    // The id to select. When a selection is expected it also serves as the table index of the
    // wanted button, which holds for rows 0..2; the row with id 9 expects none, so 9 is not used
    // as an index.
    uint8_t target;
    const char* want_log; // the on-select calls
    bool want_selected; // the cursor ends on the target's button
};

// The callback runs when three things hold together: the old button is still a valid selection
// (enabled, state neither 3 nor 4), the target id is found, and the target is another button. For
// example, going from row 1 in state 2 to id 2 logs "select 2", while the same move from state 3
// still moves the cursor but logs nothing.
const SelectCase kSelectCases[] = {
    { "FirstSelectionIsSilent", -1, 1, 0, 2, "", true },
    { "MovingToAnotherButtonNotifiesIt", 0, 1, 0, 2, "select 2", true },
    { "SelectingTheSameButtonIsSilent", 1, 1, 0, 1, "", true },
    { "UnknownIdLeavesNoSelectionSilently", 1, 1, 0, 9, "", false },
    { "FromAButtonInState2Notifies", 1, 1, 2, 2, "select 2", true },
    { "FromAButtonInState3IsSilent", 1, 1, 3, 2, "", true },
    { "FromAButtonInState4IsSilent", 1, 1, 4, 2, "", true },
    { "FromAButtonInState5Notifies", 1, 1, 5, 0, "select 0", true },
    { "FromADisabledButtonIsSilent", 1, 0, 0, 2, "", true },
};

class MenuSelectTest : public menu_test::Fixture<kest_test::TableTest<SelectCase>> { };

KEST_TABLE_TEST(MenuSelectTest, OnSelectRunsOnlyWhenAValidSelectionMoves)
{
    const SelectCase& c = table_row();
    menu_test::fill_rows(3, 0);
    if (c.prior < 0) {
        // fill_rows(3, 0) leaves row 0 selected, so the case without a prior selection has to
        // empty the cursor itself.
        menu_buttons_state.data_0229b38c = MenuCursor {};
    } else {
        MenuButton& prior = menu_buttons_state.gMenuButtons[c.prior];
        // The cursor is written directly, because MenuButton_Select would refuse a disabled button
        // and could not set up the case of a selected button that was disabled later.
        menu_buttons_state.data_0229b38c = MenuCursor { prior.id, &prior };
        prior.enabled = c.prior_enabled;
        prior.state = c.prior_state;
    }
    // The log is compared as a whole, so it has to hold nothing but the calls made by the
    // selection below.
    menu_test::events().clear();

    MenuButton* answer = MenuButton_Select(c.target);

    EXPECT_EQ(log(), c.want_log);
    // An unknown id expects null here, which the answer and the cursor's pointer must both match:
    // the old selection is dropped and not kept.
    MenuButton* want = c.want_selected ? &menu_buttons_state.gMenuButtons[c.target] : nullptr;
    EXPECT_EQ(answer, want);
    EXPECT_EQ(gMenuCursor->selected_button, want);
    EXPECT_EQ(gMenuCursor->selected_id, c.target) << "the id is kept even when no button has it";
    EXPECT_EQ(MenuCursor_HasSelection(), c.want_selected ? 1 : 0);
}

KEST_TABLE(Cursor, MenuSelectTest, kest_test::table_rows(kSelectCases), CaseName<SelectCase>);

TEST_F(MenuButtonTest, ButtonsInState3Or4CannotHoldTheSelection)
{
    menu_test::fill_rows(3, 1);
    // The values on both sides of 3 and 4, and the largest one. A rule written as "state 3 or
    // more" would fail at 5 and 255.
    for (uint8_t state : { 0, 1, 2, 5, 255 }) {
        menu_buttons_state.gMenuButtons[1].state = state;
        EXPECT_EQ(MenuCursor_HasSelection(), 1) << "state " << int(state);
    }
    // The cursor is not touched between the passes and still points at row 1. Whether that counts
    // as a selection is worked out from the button's present state at each call, so changing the
    // state alone is enough to block the cancel.
    for (uint8_t state : { 3, 4 }) {
        menu_buttons_state.gMenuButtons[1].state = state;
        EXPECT_EQ(MenuCursor_HasSelection(), 0) << "state " << int(state);
        Menu_CancelSelected();
        EXPECT_EQ(log(), "") << "no cancel without a selection";
    }
}

TEST_F(MenuButtonTest, SelectingADisabledButtonClearsTheSelectionAndBDoesNothing)
{
    // A main-menu page: button 1 is stored disabled.
    menu_test::fill_rows(3, 0);
    // Row 0 stays enabled and is the selection before the call. Selecting id 1 must therefore give
    // up a valid selection, not just fail to make a new one.
    menu_buttons_state.gMenuButtons[1].enabled = 0;

    EXPECT_EQ(MenuButton_Select(1), nullptr);
    EXPECT_EQ(gMenuCursor->selected_id, 1);
    EXPECT_EQ(MenuCursor_HasSelection(), 0);
    Menu_CancelSelected();
    EXPECT_EQ(log(), "");

    // B through the popup rule on the last button the menu knew: still nothing to cancel.
    PopupMenu popup {};
    popup.count = 3;
    menu_test::set_keys(kKeyB, kKeyB);
    // Button 0 is enabled and is passed in as the menu's button, yet B must not cancel it:
    // cancelling goes by the cursor, whose pointer is null here.
    PopupMenu_HandleKeys(&popup, &menu_buttons_state.gMenuButtons[0]);
    EXPECT_EQ(log(), "");
}

TEST_F(MenuButtonTest, FirstSelectionAfterTheTableIsClearedIsSilent)
{
    menu_test::fill_rows(4, 0);
    MenuButton_Select(3);
    ASSERT_EQ(log(), "select 3");

    // The next page clears the table and binds two buttons, each with its on-select callback at once; the cursor
    // still points at the cleared entry 3.
    MenuButton_ClearAll();
    // Clearing the table leaves the cursor alone. The pointer stays usable because the entries
    // live in a fixed array, and the cleared entry reads as disabled, which is why there is no
    // selection.
    EXPECT_EQ(gMenuCursor->selected_button, &menu_buttons_state.gMenuButtons[3]);
    EXPECT_EQ(MenuCursor_HasSelection(), 0);
    menu_test::events().clear();
    // Only entries 0 and 1 are filled, so the entry under the cursor stays disabled. The callbacks
    // are already in place when the first selection is made, so its silence comes from the invalid
    // old selection and not from a missing callback.
    for (uint32_t row = 0; row < 2; ++row) {
        menu_buttons_state.gMenuButtons[row] = MenuButton { static_cast<uint8_t>(row), 1, 0, 0, 0, 0, 0,
            menu_test::on_confirm, menu_test::on_cancel, menu_test::on_select };
    }
    EXPECT_EQ(MenuButton_Select(1), &menu_buttons_state.gMenuButtons[1]);
    EXPECT_EQ(log(), "") << "no valid selection before";
    // Entry 1 is now a valid selection, so moving from it does notify the new button.
    MenuButton_Select(0);
    EXPECT_EQ(log(), "select 0");
}

TEST_F(MenuButtonTest, ConfirmAndCancelGetTheirOwnButton)
{
    menu_test::fill_rows(3, 2);
    // The cursor is on row 2 while row 1 is confirmed. This tells the two rules apart: confirm
    // acts on the button it is given, cancel on the one under the cursor.
    MenuButton_Confirm(&menu_buttons_state.gMenuButtons[1]);
    EXPECT_EQ(menu_test::last_button(), &menu_buttons_state.gMenuButtons[1]);
    Menu_CancelSelected();
    EXPECT_EQ(menu_test::last_button(), &menu_buttons_state.gMenuButtons[2]);
    MenuButton_NotifySelected(&menu_buttons_state.gMenuButtons[0]);
    EXPECT_EQ(menu_test::last_button(), &menu_buttons_state.gMenuButtons[0]);
    EXPECT_EQ(log(), "confirm 1, cancel 2, select 0");
}

TEST_F(MenuButtonTest, NullButtonsAndEmptyCallbacksAreSafe)
{
    MenuButton_Confirm(nullptr);
    MenuButton_NotifySelected(nullptr);
    Menu_CancelSelected(); // nothing selected
    EXPECT_EQ(MenuCursor_HasSelection(), 0);
    // A null button still stores the id, which leaves the cursor as a failed MenuButton_Select
    // does: an id with no button.
    EXPECT_EQ(MenuCursor_SetSelected(nullptr, 4), nullptr);
    EXPECT_EQ(gMenuCursor->selected_id, 4);

    // A button without callbacks can be selected, moved onto, confirmed and cancelled.
    menu_buttons_state.gMenuButtons[0] = MenuButton { 0, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };
    menu_buttons_state.gMenuButtons[1] = MenuButton { 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr };
    MenuButton_Select(0);
    // The selection has to move from one valid button to another to reach the on-select step,
    // where the callback is null.
    EXPECT_EQ(MenuButton_Select(1), &menu_buttons_state.gMenuButtons[1]);
    MenuButton_Confirm(&menu_buttons_state.gMenuButtons[1]);
    Menu_CancelSelected();

    PopupMenu popup {};
    popup.count = 2;
    menu_test::set_keys(kKeyA, kKeyA);
    PopupMenu_HandleKeys(nullptr, &menu_buttons_state.gMenuButtons[1]);
    PopupMenu_HandleKeys(&popup, nullptr);
    // The key state pointer is global, so it is saved and put back straight after the one call
    // that has to cope without it.
    KeypadState* keys = gKeypad;
    gKeypad = nullptr;
    PopupMenu_HandleKeys(&popup, &menu_buttons_state.gMenuButtons[1]);
    gKeypad = keys;
    EXPECT_EQ(gMenuCursor->selected_button, &menu_buttons_state.gMenuButtons[1]);
    EXPECT_EQ(log(), "");
}

TEST_F(MenuButtonTest, ResetEmptiesTheTableAndTheCursor)
{
    menu_test::fill_rows(5, 3);
    // A drawn position is set as well, so the reset has to clear the geometry along with the flags
    // and callbacks.
    menu_buttons_state.gMenuButtons[3].x = 40;
    port_menu_buttons_reset();
    EXPECT_EQ(gMenuCursor, &menu_buttons_state.data_0229b38c);
    // Unlike MenuButton_ClearAll, the reset empties the cursor too.
    EXPECT_EQ(gMenuCursor->selected_button, nullptr);
    EXPECT_EQ(gMenuCursor->selected_id, 0);
    for (const MenuButton& button : menu_buttons_state.gMenuButtons) {
        EXPECT_EQ(button.enabled, 0);
        EXPECT_EQ(button.x, 0);
        EXPECT_EQ(button.confirm, nullptr);
        EXPECT_EQ(button.on_select, nullptr);
    }
}

// --- Popup keys -------------------------------------------------------------------------------------------------

const menu_test::KeyCase kPopupCases[] = {
    { "DownMovesToTheNextRow", 3, 0, { { kKeyDown } }, 1, "select 1" },
    { "UpMovesToThePreviousRow", 3, 2, { { kKeyUp } }, 1, "select 1" },
    { "UpOnTheFirstRowWrapsToTheLast", 4, 0, { { kKeyUp } }, 3, "select 3" },
    { "DownOnTheLastRowWrapsToTheFirst", 4, 3, { { kKeyDown } }, 0, "select 0" },
    { "NoRepeatBeforeTheThirteenthFrame", 5, 0, { { kKeyDown, 12 } }, 1, "select 1" },
    { "HeldDownRepeatsAndStopsOnTheLastRow", 4, 0, { { kKeyDown, 30 } }, 3, "select 1, select 2, select 3" },
    { "ReleasingAndPressingDownAgainWraps", 4, 0, { { kKeyDown, 30 }, { 0 }, { kKeyDown } }, 0,
        "select 1, select 2, select 3, select 0" },
    { "HeldUpStopsOnTheFirstRow", 4, 3, { { kKeyUp, 30 } }, 0, "select 2, select 1, select 0" },
    { "RepeatsComeEveryFourFrames", 9, 0, { { kKeyDown, 21 } }, 4, "select 1, select 2, select 3, select 4" },
    { "OneRowUpWithAConfirms", 1, 0, { { kKeyUp | kKeyA } }, 0, "confirm 0" },
    { "OneRowDownWithAConfirms", 1, 0, { { kKeyDown | kKeyA } }, 0, "confirm 0" },
    { "OneRowDownWithBCancels", 1, 0, { { kKeyDown | kKeyB } }, 0, "cancel 0" },
    { "OneRowHeldUpAndAConfirmOnce", 1, 0, { { kKeyUp | kKeyA, 30 } }, 0, "confirm 0" },
    { "AMoveInTheSameFrameIsNotConfirmed", 3, 0, { { kKeyDown | kKeyA } }, 1, "select 1" },
    { "AWrapInTheSameFrameIsNotConfirmed", 3, 0, { { kKeyUp | kKeyA } }, 2, "select 2" },
    { "AConfirmsTheSelectedRow", 3, 1, { { kKeyA } }, 1, "confirm 1" },
    { "HeldAConfirmsOnce", 3, 1, { { kKeyA, 30 } }, 1, "confirm 1" },
    { "BCancelsTheSelectedRow", 3, 2, { { kKeyB } }, 2, "cancel 2" },
    { "AIsTestedBeforeB", 3, 1, { { kKeyA | kKeyB } }, 1, "confirm 1" },
    { "LeftAndRightDoNothing", 3, 1, { { kKeyLeft }, { 0 }, { kKeyRight } }, 1, "" },
};

class PopupKeysTest : public menu_test::Fixture<kest_test::TableTest<menu_test::KeyCase>> { };

// A held key acts on frame 1, then on frame 13 and every fourth frame after it. Down held for 21
// frames from row 0 of 9 acts on frames 1, 13, 17 and 21 and ends on row 4. With 4 rows, frames 1,
// 13 and 17 reach row 3 and the later repeats do nothing, since only a new press wraps. A and B
// count only in a frame without a move, so with a single row, where Up and Down lead nowhere, A
// still confirms.
KEST_TABLE_TEST(PopupKeysTest, KeysMoveConfirmAndCancel)
{
    const menu_test::KeyCase& c = table_row();
    PopupMenu popup {};
    // The row count sets where the cursor stops or wraps, so it has to match the number of rows
    // the case puts in the table.
    popup.count = static_cast<int8_t>(c.rows);
    menu_test::check(c, [&](MenuButton* button) { PopupMenu_HandleKeys(&popup, button); });
}

KEST_TABLE(Popup, PopupKeysTest, kest_test::table_rows(kPopupCases), CaseName<menu_test::KeyCase>);

// Up and Down in one frame never come from the key state (it drops both); the rule tests Up first.
TEST_F(MenuButtonTest, UpIsTestedBeforeDown)
{
    PopupMenu popup {};
    popup.count = 3;
    // Starting on the middle row gives the two keys different results: Up leads to row 0, Down to
    // row 2.
    menu_test::fill_rows(3, 1);
    menu_test::set_keys(kKeyUp | kKeyDown, kKeyUp | kKeyDown);
    PopupMenu_HandleKeys(&popup, gMenuCursor->selected_button);
    EXPECT_EQ(gMenuCursor->selected_id, 0);
    // The keys are still set as a new press, so this call moves again: Up wraps from row 0 to row
    // 2, where Down would give row 1.
    PopupMenu_HandleKeys(&popup, gMenuCursor->selected_button);
    EXPECT_EQ(gMenuCursor->selected_id, 2) << "Up's wrap, not Down's step";
    EXPECT_EQ(log(), "select 0, select 2");
}

TEST_F(MenuButtonTest, PopupWithoutRowsNeverMovesBelowRowZero)
{
    // The count is 0, so a plain wrap to the last row would give 0 - 1 = -1. One button is still
    // bound and selected, and the cursor has to stay on it for both keys without a callback.
    PopupMenu popup {};
    menu_test::fill_rows(1, 0);
    for (uint16_t key : { kKeyUp, kKeyDown }) {
        menu_test::set_keys(key, key);
        PopupMenu_HandleKeys(&popup, gMenuCursor->selected_button);
        EXPECT_EQ(gMenuCursor->selected_button, &menu_buttons_state.gMenuButtons[0]);
        EXPECT_EQ(gMenuCursor->selected_id, 0);
    }
    EXPECT_EQ(log(), "");
}

} // namespace
} // namespace menu_buttons_test
