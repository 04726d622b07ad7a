// The keys of the factory list: moving within and between the two columns, wrapping on a fresh press only, A
// confirms and B cancels.
#include "game/battle_view/build_menu_keys.h"
#include "game/battle_view/menu_buttons.h"
#include "game/rules/funds.h"
#include "game/shell/base/keypad.h"
#include "tests/case_name.h"
#include "tests/game/battle_view/menu_test_support.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace build_menu_keys_test {
namespace {

using CaseName = kest_test::CaseName;

// --- Factory list keys -------------------------------------------------------------------------------------------

// A build list of `rows` entries with the cursor on `start`: entries 0..6 in the left column, 7..13 in the right.
const menu_test::KeyCase kBuildKeysCases[] = {
    { "UpMovesWithinAColumn", 14, 9, { { kKeyUp } }, 8, "select 8" },
    { "DownMovesWithinAColumn", 14, 8, { { kKeyDown } }, 9, "select 9" },
    { "UpOnTheLeftTopWrapsToTheColumnBottom", 14, 0, { { kKeyUp } }, 6, "select 6" },
    { "UpOnTheLeftTopOfAShortListWrapsToTheLast", 5, 0, { { kKeyUp } }, 4, "select 4" },
    { "UpOnTheRightTopWrapsToTheColumnBottom", 14, 7, { { kKeyUp } }, 13, "select 13" },
    { "UpOnTheRightTopOfAShortColumnWrapsToTheLast", 10, 7, { { kKeyUp } }, 9, "select 9" },
    { "DownOnTheLeftBottomWrapsToTheTop", 14, 6, { { kKeyDown } }, 0, "select 0" },
    { "DownOnTheRightBottomWrapsToItsTop", 14, 13, { { kKeyDown } }, 7, "select 7" },
    { "DownOnTheLastOfAShortListWrapsToTheTop", 5, 4, { { kKeyDown } }, 0, "select 0" },
    { "DownOnTheLastOfAShortRightColumnGoesSixUp", 10, 9, { { kKeyDown } }, 3, "select 3" },
    { "HeldDownStopsAtTheColumnBottom", 14, 4, { { kKeyDown, 30 } }, 6, "select 5, select 6" },
    { "HeldDownStopsAtTheLastEntry", 10, 7, { { kKeyDown, 30 } }, 9, "select 8, select 9" },
    { "HeldUpStopsAtTheColumnTop", 14, 9, { { kKeyUp, 30 } }, 7, "select 8, select 7" },
    { "ReleasingAndPressingDownAgainWraps", 14, 4, { { kKeyDown, 30 }, { 0 }, { kKeyDown } }, 0,
        "select 5, select 6, select 0" },
    { "RightMovesToTheSameRowOfTheRightColumn", 14, 3, { { kKeyRight } }, 10, "select 10" },
    { "LeftMovesBackToTheLeftColumn", 14, 10, { { kKeyLeft } }, 3, "select 3" },
    { "EightEntriesRightOnThreeSelectsTheLast", 8, 3, { { kKeyRight } }, 7, "select 7" },
    { "RightInTheRightColumnStays", 14, 9, { { kKeyRight } }, 9, "" },
    { "LeftInTheLeftColumnStays", 14, 2, { { kKeyLeft } }, 2, "" },
    { "SevenEntriesLeftAndRightDoNothing", 7, 3, { { kKeyRight }, { 0 }, { kKeyLeft } }, 3, "" },
    { "AConfirmsTheButtonGiven", 5, 2, { { kKeyA } }, 2, "confirm 2" },
    { "HeldAConfirmsOnce", 5, 2, { { kKeyA, 30 } }, 2, "confirm 2" },
    { "BCancelsTheSelection", 5, 2, { { kKeyB } }, 2, "cancel 2" },
    { "AIsTestedBeforeB", 5, 2, { { kKeyA | kKeyB } }, 2, "confirm 2" },
    // The row moves first; A confirms the row now shown, not the one the frame began with.
    { "AMoveAndAInOneFrameConfirmsTheRowShown", 14, 3, { { kKeyRight | kKeyA } }, 10, "select 10, confirm 10" },
};

// An empty build list, and fresh menu buttons and key state, around each test (menu_test::reset resets every
// module).
template <class Base = ::testing::Test> class MenuKeysFixture : public menu_test::Fixture<Base> {
};

class BuildKeysTest : public MenuKeysFixture<kest_test::TableTest<menu_test::KeyCase>> { };

KEST_TABLE_TEST(BuildKeysTest, KeysMoveBetweenEntriesAndColumns)
{
    const menu_test::KeyCase& c = table_row();
    funds_state.gBuildMenuCount = c.rows;
    menu_test::check(c, BuildMenu_OnKeys);
}

KEST_TABLE(Factory, BuildKeysTest, kest_test::table_rows(kBuildKeysCases), CaseName());

// Key sets the key state never produces (it drops Up and Down held together), set directly: Up is tested first,
// and a held Up at the top of a column goes on to the Down rule.
struct BuildHeldCase {
    const char* name;
    uint32_t count;
    uint8_t start;
    uint16_t repeated;
    uint16_t pressed;
    uint8_t want;
};

const BuildHeldCase kBuildHeldCases[] = {
    { "FreshUpAndDownActsOnUp", 14, 3, kKeyUp | kKeyDown, kKeyUp | kKeyDown, 2 },
    { "FreshUpAndDownAtTheTopWrapsUp", 14, 7, kKeyUp | kKeyDown, kKeyUp | kKeyDown, 13 },
    { "HeldUpAndDownAtTheTopStepsDown", 14, 0, kKeyUp | kKeyDown, 0, 1 },
    { "HeldUpAndDownAtTheTopOfTheLastEntryStays", 8, 7, kKeyUp | kKeyDown, 0, 7 },
    { "HeldUpAloneAtTheTopStays", 14, 7, kKeyUp, 0, 7 },
};

class BuildHeldKeysTest : public MenuKeysFixture<kest_test::TableTest<BuildHeldCase>> { };

KEST_TABLE_TEST(BuildHeldKeysTest, UpIsTestedBeforeDown)
{
    const BuildHeldCase& c = table_row();
    funds_state.gBuildMenuCount = c.count;
    menu_test::fill_rows(c.count, c.start);
    menu_test::set_keys(c.repeated, c.pressed);
    BuildMenu_OnKeys(gMenuCursor->selected_button);
    EXPECT_EQ(gMenuCursor->selected_id, c.want);
    EXPECT_EQ(gMenuCursor->selected_button, &menu_buttons_state.gMenuButtons[c.want]);
}

KEST_TABLE(Factory, BuildHeldKeysTest, kest_test::table_rows(kBuildHeldCases), CaseName());

using FactoryKeysTest = MenuKeysFixture<>;

TEST_F(FactoryKeysTest, EmptyListMovesNothing)
{
    // The cursor's id stays 0 with any key; A still reaches the button given.
    menu_test::fill_rows(1, 0);
    funds_state.gBuildMenuCount = 0;
    for (uint16_t key : { kKeyUp, kKeyDown, kKeyLeft, kKeyRight }) {
        menu_test::set_keys(key, key);
        BuildMenu_OnKeys(gMenuCursor->selected_button);
        EXPECT_EQ(gMenuCursor->selected_id, 0);
        EXPECT_EQ(gMenuCursor->selected_button, &menu_buttons_state.gMenuButtons[0]);
    }
    // With no row button left and no button given, A has nothing to confirm.
    MenuButton_ClearAll();
    menu_test::set_keys(kKeyA, kKeyA);
    BuildMenu_OnKeys(nullptr);
    EXPECT_EQ(menu_test::log(), "") << "nothing to confirm";
}

} // namespace
} // namespace build_menu_keys_test
