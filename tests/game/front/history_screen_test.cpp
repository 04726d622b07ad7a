// The History screen: medals and levels from the play counters, the keys and taps through tabs and pages, the
// description strip, the medal total on the main menu, the missing art, and goldens.
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/history_screen.h"
#include "game/front/main_menu.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace history_screen_test {
namespace {

using ::testing::HasSubstr;

void set_counter(uint32_t n, uint32_t value)
{
    std::memcpy(save_records_state.gPlayRecords + kPlayRecordsCounters + 4 * n, &value, sizeof(value));
}

class HistoryScreen : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        open_front();
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
    }
    void TearDown() override
    {
        port_diagnostic_close();
        Fixture::TearDown();
    }
    void open_history()
    {
        ASSERT_EQ(history_open(), 0);
        ASSERT_EQ(front_state.screen, FRONT_HISTORY);
    }
    void press(uint16_t keys)
    {
        frame(keys);
        frame();
    }
    // True when the upper screen's description strip (rows 176..191) is all black: nothing described.
    bool strip_empty() const
    {
        for (uint32_t i = 176 * 256; i < 192 * 256; ++i)
            if (upper_[i] != 0xFF000000u)
                return false;
        return true;
    }

    kit::TempDir dir_ { "history-screen" };
};

TEST_F(HistoryScreen, MedalsFollowTheThresholdsAndAddUp)
{
    struct Case {
        uint32_t record;
        uint32_t counter;
        uint32_t value;
        uint32_t medals;
    };
    const Case cases[] = {
        { 3, 3, 2, 2 }, // thresholds 1, 2, 3
        { 3, 3, 3, 3 }, { 0, 0, 2159999, 0 }, // play time: bronze at 2,160,000 frames (10 hours)
        { 0, 0, 2160000, 1 }, { 43, 51, 699, 2 }, // thresholds 150, 300, 700
        { 98, 103, 200, 3 }, // the last counter, 103
    };
    for (const Case& c : cases) {
        std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
        set_counter(c.counter, c.value);
        EXPECT_EQ(history_medals(c.record), c.medals) << c.record << " at " << c.value;
        EXPECT_EQ(history_medal_total(), c.medals);
    }
    // Records 3 and 4 (counters 3 and 4, thresholds 1, 2, 3) with 3 and 1: 3 + 1 medals.
    std::memset(save_records_state.gPlayRecords, 0, kPlayRecordsSize);
    set_counter(3, 3);
    set_counter(4, 1);
    EXPECT_EQ(history_medal_total(), 4u);
    const uint32_t levels[][2]
        = { { 9, 0 }, { 10, 1 }, { 49, 1 }, { 50, 2 }, { 100, 3 }, { 150, 4 }, { 299, 4 }, { 300, 5 } };
    for (const auto& level : levels)
        EXPECT_EQ(history_level(level[0]), level[1]) << level[0];
}

TEST_F(HistoryScreen, KeysWalkTabsPagesRowsAndColumns)
{
    open_history();
    press(kKeyY); // tab 0 has 43 records: 5 pages; page 4 holds 7
    EXPECT_EQ(port_front_history_page(), 4u);
    for (int i = 0; i < 9; ++i)
        press(kKeyDown);
    EXPECT_EQ(history_screen.row, 6u); // Down stops at the page's last entry
    press(kKeyX); // page 0 again, the row kept
    EXPECT_EQ(port_front_history_page(), 0u);
    press(kKeyDown);
    press(kKeyDown);
    EXPECT_EQ(history_screen.row, 8u);
    press(kKeyL); // tab 3: 7 records on one page, the row lowered to 6
    EXPECT_EQ(port_front_history_tab(), 3u);
    EXPECT_EQ(history_screen.row, 6u);
    press(kKeyX);
    press(kKeyY);
    EXPECT_EQ(port_front_history_page(), 0u);
    press(kKeyR); // back to tab 0, which kept page 0
    EXPECT_EQ(port_front_history_tab(), 0u);
    press(kKeyLeft); // column 3 (gold)
    EXPECT_EQ(port_front_history_cell(), 3u + 4u * 6u);
    press(kKeyRight);
    EXPECT_EQ(history_screen.col, 0u);
    press(kKeyUp);
    EXPECT_EQ(history_screen.row, 5u);
    press(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 6u);
}

// L with R, and Y with X, pressed in one frame: each acts in turn, and the row stays lowered by the step between.
TEST_F(HistoryScreen, ShoulderAndPageKeysTogetherEachAct)
{
    open_history();
    for (int i = 0; i < 8; ++i)
        press(kKeyDown);
    ASSERT_EQ(history_screen.row, 8u);
    press(kKeyL | kKeyR); // tab 3 (7 records: row 6), then tab 0 again
    EXPECT_EQ(port_front_history_tab(), 0u);
    EXPECT_EQ(history_screen.row, 6u);
    press(kKeyDown);
    press(kKeyDown);
    ASSERT_EQ(history_screen.row, 8u);
    press(kKeyY | kKeyX); // page 4 (7 entries: row 6), then page 0 again
    EXPECT_EQ(port_front_history_page(), 0u);
    EXPECT_EQ(history_screen.row, 6u);
}

// Up with Down, and Left with Right, repeated in one frame: Up acts, then Down; Left, then Right (tab 0, page 0: nine
// entries, rows 0..8; columns wrap over 0..3). The key state never holds both keys of a pair, so the screen's key
// step is given them directly.
struct HeldKeysCase {
    const char* name;
    uint32_t row;
    uint32_t col;
    uint16_t keys;
    uint32_t want_row;
    uint32_t want_col;
};

class HistoryHeldKeys : public HistoryScreen, public kest_test::TableRow<HeldKeysCase> { };

KEST_TABLE_TEST(HistoryHeldKeys, ActInTurn)
{
    const HeldKeysCase& c = table_row();
    open_history();
    history_screen.row = c.row;
    history_screen.col = c.col;
    gKeypad->repeat = c.keys;
    gKeypad->pressed = c.keys;
    EXPECT_EQ(history_keys(), LAUNCH_NONE);
    EXPECT_EQ(history_screen.row, c.want_row);
    EXPECT_EQ(history_screen.col, c.want_col);
}

const HeldKeysCase kHeldKeys[] = {
    { "UpDownMidPage", 3, 0, kKeyUp | kKeyDown, 3, 0 }, // 3 - 1, then + 1
    { "UpDownLastRow", 8, 0, kKeyUp | kKeyDown, 8, 0 }, // 8 - 1, then + 1 (7 is below the last entry)
    { "UpDownFirstRow", 0, 0, kKeyUp | kKeyDown, 1, 0 }, // Up stops at 0, Down moves on
    { "LeftRightOnTheRecord", 2, 0, kKeyLeft | kKeyRight, 2, 0 }, // (0 + 3) mod 4 = 3, then (3 + 1) mod 4 = 0
    { "LeftRightOnGold", 2, 3, kKeyLeft | kKeyRight, 2, 3 }, // 2, then 3
    { "AllFour", 4, 1, kKeyUp | kKeyDown | kKeyLeft | kKeyRight, 4, 1 },
};
KEST_TABLE(History, HistoryHeldKeys, kest_test::table_rows(kHeldKeys), kest_test::CaseName());

TEST_F(HistoryScreen, TapsPickTabsCellsAndPages)
{
    open_history();
    port_front_click(200, 10); // tab 3
    EXPECT_EQ(history_screen.tab, 3u);
    port_front_click(100, 40 + 16 * 8); // row 8 of a 7-record page: nothing
    EXPECT_EQ(history_screen.row, 0u);
    port_front_click(0, 10);
    port_front_click(190, 40 + 16 * 2 + 3); // row 2, column (190 - 176) / 16 + 1 = 1
    EXPECT_EQ(port_front_history_cell(), 1u + 4u * 2u);
    port_front_click(100, 45); // row 0, the record itself
    EXPECT_EQ(port_front_history_cell(), 0u);
    port_front_click(240, 100); // previous page
    EXPECT_EQ(port_front_history_page(), 4u);
    port_front_click(240, 130); // next page
    EXPECT_EQ(port_front_history_page(), 0u);
    port_front_click(240, 60); // beside the buttons: nothing
    EXPECT_EQ(front_state.screen, FRONT_HISTORY);
    port_front_click(240, 170); // back
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
}

TEST_F(HistoryScreen, TheStripDescribesOnlyWhatIsShownAndEarned)
{
    set_counter(1, 600); // record 1 (battles): bronze at 500, silver at 1,000
    open_history();
    press(kKeyDown); // record 1, the record itself
    EXPECT_FALSE(strip_empty());
    press(kKeyRight); // its bronze medal, earned
    EXPECT_FALSE(strip_empty());
    press(kKeyRight); // its silver medal, not earned
    EXPECT_TRUE(strip_empty());
    press(kKeyLeft);
    press(kKeyLeft);
    press(kKeyDown); // record 2, counter 0: hidden
    EXPECT_TRUE(strip_empty());
    press(kKeyUp);
    press(kKeyUp); // record 0, play time, is always described
    EXPECT_FALSE(strip_empty());
}

TEST_F(HistoryScreen, MissingArtKeepsTheMenu)
{
    kit::TempDir empty { "history-empty" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    front_state.screen = FRONT_MAIN_MENU;
    EXPECT_EQ(history_open(), -1);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    port_diagnostic_close();
    EXPECT_THAT(kit::read_text(dir_ / "kest-debug.log"), HasSubstr("History resources unavailable\n"));
}

TEST_F(HistoryScreen, Goldens)
{
    // 1 hour of play time (216,000 frames) and 25 seconds; battles 600 (bronze); Wins 3 (all three); 10 medals in
    // all with record 5 (counter 41, thresholds 1, 3, 6) at 6: level 1.
    set_counter(0, 216000 + 25 * 60);
    set_counter(1, 600);
    set_counter(3, 3);
    set_counter(41, 6);
    set_counter(4, 1);
    set_counter(40, 3); // record 6: two medals
    ASSERT_EQ(history_medal_total(), 10u);
    open_history();
    press(kKeyDown);
    press(kKeyRight);
    EXPECT_EQ(kit::golden_check("front", "history_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "history_upper", upper_.data(), 256, 192), "");
    // The main menu's medal counter: 10/300.
    press(kKeyB);
    ASSERT_EQ(front_state.screen, FRONT_MAIN_MENU);
    front_draw_medals(upper_.data());
    EXPECT_EQ(kit::golden_check("front", "history_menu_medals", upper_.data(), 256, 192), "");
}

} // namespace
} // namespace history_screen_test
