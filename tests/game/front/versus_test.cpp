// The Versus screens on the kit's catalogue and art: the map list's tabs, paging, scroll bar, keys and pointer on both
// layouts, the two-map pick and its undo; the setup's repair at a pick, its CO page and rules page with their keys
// and taps, the launch codes; and goldens of the list, the preview and both setup pages.
#include "game/battle_view/menu_draw.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/versus.h"
#include "game/program/load_chain.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/powers.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/pointer_event.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/versus_art.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace versus_test {
namespace {

// Terrain cells of the synthetic maps: plain, and a city owned by `owner` (bits 5-7).
constexpr uint8_t kPlainCell = kKindPlain;
uint8_t city(uint32_t owner)
{
    return static_cast<uint8_t>(kKindCity | owner << 5);
}

// Storage of the synthetic maps' cells.
std::vector<uint8_t> cells(1288, kPlainCell);

class VersusTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        FrontHooks hooks = front_hooks();
        hooks.port_front_icon = port_front_icon;
        hooks.port_front_co_frame_tiles = port_front_co_frame_tiles;
        front_install_hooks(&hooks);
        std::fill(cells.begin(), cells.end(), kPlainCell);
        // Every CO unlocked.
        std::memset(save_records_state.gGameFlagsMid + 44, 0xFF, 4);
    }

    // The front end opened on the map list of a one-map (29) or two-map (30) battle.
    void open_list(int dual, uint32_t id = 29)
    {
        open_front(dual);
        versus_open_list(id);
    }

    // A list of synthetic entries: `counts[t]` entries in tab t, each w x h with `players` armies.
    void make_list(const std::vector<uint32_t>& counts, uint32_t players = 2, uint32_t w = 30, uint32_t h = 20)
    {
        versus_list.visible_count = 0;
        for (uint32_t tab = 0; tab < counts.size(); ++tab)
            for (uint32_t i = 0; i < counts[tab]; ++i) {
                VersusCatalogEntry& e = versus_list.maps[versus_list.visible_count];
                e = VersusCatalogEntry { versus_list.visible_count + 1, 0, w, h, tab + 2, players, cells.data() };
                ++versus_list.visible_count;
            }
        versus_list.choice = 0;
        versus_list.playlist = 0;
        versus_list.single_map_first = 0;
        std::memset(versus_list.saved, 0, sizeof(versus_list.saved));
    }

    // Presses a key for one frame and releases it for one.
    int32_t press(uint16_t key)
    {
        const int32_t launch = frame(key);
        frame();
        return launch;
    }

    uint32_t pos() { return versus_list.choice - versus_tab().first; }

    // A on the list's choice and A on the CO page: the rules page of the picked map.
    void open_rules_page()
    {
        press(kKeyA);
        press(kKeyA);
        ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_RULES));
    }
};

// --- The list ----------------------------------------------------------------------------------------------------

TEST_F(VersusTest, TheCatalogueFillsSixTabsAndTheTwoMapListOnlyTwoPlayerMapsOfCategoriesTwoToSix)
{
    open_list(1);
    ASSERT_EQ(versus_list.visible_count, 187u);
    // The kit's categories are 2 + id mod 7 (8 counts as 7): ids 7, 14, ... (26) in tab 0, 27 each in tabs 1..4,
    // and 27 + 26 in tab 5.
    const uint32_t expected[6] = { 26, 27, 27, 27, 27, 53 };
    for (uint32_t tab = 0; tab < 6; ++tab) {
        versus_list.playlist = tab;
        EXPECT_EQ(versus_tab().count, expected[tab]) << "tab " << tab;
    }
    versus_open_list(30);
    EXPECT_EQ(versus_list.qv, 1u);
    for (uint32_t i = 0; i < versus_list.visible_count; ++i) {
        EXPECT_EQ(versus_list.maps[i].player_count, 2u);
        EXPECT_LE(versus_list.maps[i].group, 6u);
    }
    // 2 players: id mod 5 in 0..2; categories 2..6: id mod 7 in 0..4. 187 ids give 187 x 3/5 x 5/7 = 80 or so: count
    // them from the rule.
    uint32_t count = 0;
    for (uint32_t id = 1; id <= 187; ++id)
        count += id % 5 <= 2 && id % 7 <= 4 ? 1 : 0;
    EXPECT_EQ(versus_list.visible_count, count);
    // The two armies got their default pairs where they had none.
    EXPECT_NE(versus_setup.co[0], 0u);
    EXPECT_NE(versus_setup.partner[0], versus_setup.co[0]);
}

// A catalogue row's name-colour flag is bit row mod 8 of flag-block byte 52 + row / 8; the map set (bytes 10..43)
// does not count, and a row past byte 85 has none.
TEST_F(VersusTest, TheMapNameFlagIsTheRowsBitFromByteFiftyTwo)
{
    std::memset(save_records_state.gGameFlagsMid + 10, 0xFF, 34);
    EXPECT_EQ(versus_map_flag(0), 0);
    save_records_state.gGameFlagsMid[52] = 0x01;
    save_records_state.gGameFlagsMid[53] = 0x20;
    save_records_state.gGameFlagsMid[85] = 0x80;
    const uint32_t set[] = { 0, 13, 271 };
    for (uint32_t row : set)
        EXPECT_EQ(versus_map_flag(row), 1) << row;
    const uint32_t clear[] = { 1, 8, 12, 14, 270, 272, 1000 };
    for (uint32_t row : clear)
        EXPECT_EQ(versus_map_flag(row), 0) << row;
}

TEST_F(VersusTest, OpeningTheListClearsTheSetupBlockAndStartsAtTheTop)
{
    open_front(1);
    for (const uint32_t id : { 29u, 30u }) {
        versus_setup.setup_blocked = 1;
        versus_list.choice = 5;
        versus_list.playlist = 3;
        versus_list.qv_first_map = 9;
        versus_list.qv_first_choice = 4;
        versus_open_list(id);
        EXPECT_EQ(versus_setup.setup_blocked, 0u) << id;
        EXPECT_EQ(versus_list.choice, 0u) << id;
        EXPECT_EQ(versus_list.playlist, 0u) << id;
        EXPECT_EQ(versus_list.qv_first_map, 0u) << id;
        EXPECT_EQ(versus_list.qv_first_choice, 0u) << id;
        EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST)) << id;
    }
}

TEST_F(VersusTest, TabsSkipEmptyOnesAndEachRemembersItsPosition)
{
    open_list(0);
    make_list({ 8, 0, 3, 0, 0, 12 });
    versus_list.choice = 3; // tab 0, position 3
    press(kKeyR);
    EXPECT_EQ(versus_list.playlist, 2u); // tab 1 is empty
    EXPECT_EQ(pos(), 0u);
    press(kKeyR);
    EXPECT_EQ(versus_list.playlist, 5u);
    press(kKeyR);
    EXPECT_EQ(versus_list.playlist, 0u); // wraps past the empty tab 6 - 6
    EXPECT_EQ(pos(), 3u); // restored
    press(kKeyL);
    EXPECT_EQ(versus_list.playlist, 5u);
    // A single non-empty tab: L stays on it and restores its position.
    make_list({ 0, 0, 0, 7 });
    versus_list.playlist = 3;
    versus_list.choice = versus_tab().first + 4;
    press(kKeyL);
    EXPECT_EQ(versus_list.playlist, 3u);
    EXPECT_EQ(pos(), 4u);
}

struct PageCase {
    const char* name;
    int dual;
    uint32_t count;
    uint32_t from;
    uint16_t keys; // X pages forward, Y back
    uint32_t to;
};

// One-screen pages of 5, two-screen pages of 27; the cell inside the page stays where the page has it. X and Y
// pressed together page forward, then back.
const PageCase kPages[] = {
    { "OneScreenForward", 0, 26, 3, kKeyX, 8 },
    { "OneScreenBackwardWrapsToTheShortLastPage", 0, 26, 3, kKeyY, 25 }, // page 5 holds only 25
    { "OneScreenForwardFromTheLastPageWraps", 0, 26, 25, kKeyX, 0 },
    { "TwoScreensForward", 1, 30, 2, kKeyX, 29 }, // 2 + 27 = 29
    { "TwoScreensLastPageShort", 1, 30, 5, kKeyX, 29 }, // 32 is past the end: the last entry
    { "TwoScreensOnePage", 1, 26, 4, kKeyX, 4 },
    { "OneScreenXAndYTogether", 0, 26, 3, kKeyX | kKeyY, 3 }, // 3 -> 8 -> 3
    // 5 -> 29 (32 is past the end) -> 29 mod 27 = 2 on the first page.
    { "TwoScreensXAndYTogether", 1, 30, 5, kKeyX | kKeyY, 2 },
};

class VersusPageTest : public VersusTest, public kest_test::TableRow<PageCase> { };

KEST_TABLE_TEST(VersusPageTest, PagesInsideTheTab)
{
    const PageCase& c = table_row();
    open_list(c.dual);
    make_list({ c.count });
    versus_list.choice = c.from;
    press(c.keys);
    EXPECT_EQ(pos(), c.to);
}

KEST_TABLE(Versus, VersusPageTest, kest_test::table_rows(kPages), kest_test::CaseName());

TEST_F(VersusTest, TheScrollBarThumbAndItsDrag)
{
    open_list(0);
    int32_t top = 0;
    int32_t height = 0;
    // Five entries or fewer: the thumb fills the track.
    make_list({ 5 });
    single_map_thumb(&top, &height);
    EXPECT_EQ(top, 84);
    EXPECT_EQ(height, 95);
    make_list({ 6 });
    single_map_thumb(&top, &height);
    EXPECT_EQ(height, 79); // 475 / 6
    make_list({ 100 });
    single_map_thumb(&top, &height);
    EXPECT_EQ(height, 5); // 475 / 100 = 4, at least 5
    // 26 entries: thumb 18 (475 / 26), travel 77. The chosen row is the third visible one.
    make_list({ 26 });
    versus_list.choice = 2;
    // A press on the thumb (rows 84..101) grabs it 10 pixels down; dragging it to the bottom shows the last five
    // entries (first 21) and the chosen row keeps its place: 21 + 2.
    EXPECT_EQ(port_front_pointer(PointerEvent { kPointerPress, 95, 94 }), LAUNCH_NONE);
    EXPECT_EQ(port_front_pointer(PointerEvent { kPointerDrag, 95, 190 }), LAUNCH_NONE);
    EXPECT_EQ(versus_list.single_map_first, 21u);
    EXPECT_EQ(versus_list.choice, 23u);
    single_map_thumb(&top, &height);
    EXPECT_EQ(top, 84 + 77);
    // Half way: pointer at 84 + 10 + 38 gives (38 x 21 + 38) / 77 = 10.
    port_front_pointer(PointerEvent { kPointerDrag, 95, 84 + 10 + 38 });
    EXPECT_EQ(versus_list.single_map_first, 10u);
    EXPECT_EQ(versus_list.choice, 12u);
    port_front_pointer(PointerEvent { kPointerRelease, 95, 84 + 10 + 38 });
    // A press on the track below the thumb centres the thumb on the pointer: anchor 9, y 170 gives
    // p = 170 - 84 - 9 = 77, the bottom.
    port_front_pointer(PointerEvent { kPointerPress, 95, 170 });
    EXPECT_EQ(versus_list.single_map_first, 21u);
}

TEST_F(VersusTest, KeysMoveTheChoiceOnBothLayouts)
{
    open_list(0);
    make_list({ 12 });
    press(kKeyUp);
    EXPECT_EQ(pos(), 11u); // wraps
    EXPECT_EQ(versus_list.single_map_first, 7u); // the window follows: 11 - 4
    press(kKeyRight);
    EXPECT_EQ(pos(), 4u); // (11 + 5) mod 12
    press(kKeyLeft);
    EXPECT_EQ(pos(), 11u); // (4 + 12 - 5) mod 12
    // Two screens: 12 entries fill column 0 (9) and column 1 (3). From row 5 of column 0, Right lands on the last
    // entry of column 1 (its row 2); Down wraps in the column.
    open_list(1);
    make_list({ 12 });
    versus_list.choice = 5;
    press(kKeyRight);
    EXPECT_EQ(pos(), 11u);
    press(kKeyDown);
    EXPECT_EQ(pos(), 9u);
    press(kKeyLeft);
    EXPECT_EQ(pos(), 0u);
}

TEST_F(VersusTest, ATapChoosesAndASecondTapPicks)
{
    open_list(0);
    make_list({ 12 });
    // Row 2 of the window (y 84 + 2 x 19).
    port_front_pointer(PointerEvent { kPointerPress, 40, 124 });
    port_front_pointer(PointerEvent { kPointerRelease, 40, 124 });
    EXPECT_EQ(versus_list.choice, 2u);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
    // Press on the chosen row, drag to row 4 and release: row 4 is chosen, nothing picked.
    port_front_pointer(PointerEvent { kPointerPress, 40, 124 });
    port_front_pointer(PointerEvent { kPointerDrag, 40, 162 });
    port_front_pointer(PointerEvent { kPointerRelease, 40, 162 });
    EXPECT_EQ(versus_list.choice, 4u);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
    // A tap on the chosen row picks it: the setup opens.
    port_front_pointer(PointerEvent { kPointerPress, 40, 162 });
    port_front_pointer(PointerEvent { kPointerRelease, 40, 162 });
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    // On two screens the grid: column 1, row 3 is position 12.
    open_list(1);
    make_list({ 20 });
    EXPECT_EQ(versus_pointer_index(72 + 5, 40 + 3 * 16 + 2), 12);
    EXPECT_EQ(versus_pointer_index(216, 50), -1);
    EXPECT_EQ(port_front_click(224 + 4, 130), LAUNCH_NONE); // next page: one page only
    EXPECT_EQ(port_front_click(240, 170), LAUNCH_NONE); // back
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_VERSUS_TYPE));
}

TEST_F(VersusTest, TheTwoMapPickResetsTheListAndBackUndoesIt)
{
    open_list(1, 30);
    ASSERT_GT(versus_list.visible_count, 20u);
    press(kKeyR);
    press(kKeyDown);
    const uint32_t first_choice = versus_list.choice;
    const uint32_t first_map = versus_list.maps[first_choice].map_id;
    const uint32_t tab = versus_list.playlist;
    EXPECT_EQ(press(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(versus_list.qv_first_map, first_map);
    EXPECT_EQ(versus_list.choice, 0u);
    EXPECT_EQ(versus_list.playlist, 0u);
    EXPECT_EQ(port_front_first_map(), first_map);
    EXPECT_EQ(port_front_second_map(), versus_list.maps[0].map_id);
    press(kKeyB);
    EXPECT_EQ(versus_list.qv_first_map, 0u);
    EXPECT_EQ(versus_list.choice, first_choice);
    EXPECT_EQ(versus_list.playlist, tab);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
    // Picking the same map twice is allowed: the second pick opens the setup.
    press(kKeyA);
    ASSERT_EQ(versus_list.qv_first_map, first_map);
    versus_list.choice = first_choice;
    versus_list.playlist = tab;
    press(kKeyA);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    EXPECT_EQ(port_front_second_map(), first_map);
    // It is the chosen entry's row on any screen (the front end's map query answers for the War Room, Survival and
    // campaign screens with their own maps).
    for (const FrontScreen screen : { FRONT_WAR_ROOM, FRONT_SURVIVAL, FRONT_CAMPAIGN }) {
        front_state.screen = screen;
        EXPECT_EQ(port_front_second_map(), first_map) << screen;
    }
    front_state.screen = FRONT_SETUP_COS;
    press(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
    press(kKeyB); // undoes the first pick
    EXPECT_EQ(versus_list.qv_first_map, 0u);
    press(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_VERSUS_TYPE));
}

// --- The setup ---------------------------------------------------------------------------------------------------

TEST_F(VersusTest, APickRepairsInvalidPairsTeamsAndLockedCos)
{
    open_list(1);
    make_list({ 4 }, 2);
    versus_setup.co[0] = 5;
    versus_setup.partner[0] = 5; // equal: the whole pair becomes 2 and 3
    versus_setup.co[1] = 8;
    versus_setup.partner[1] = 0; // no partner is allowed in a one-map battle
    versus_setup.team[0] = 1;
    versus_setup.team[1] = 1; // one team: player 2 goes to team 2
    save_records_state.gPlayRecords[18] = 3;
    versus_setup.rules.goal = 7;
    press(kKeyA);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    EXPECT_EQ(versus_setup.co[0], 2u);
    EXPECT_EQ(versus_setup.partner[0], 3u);
    EXPECT_EQ(versus_setup.co[1], 8u);
    EXPECT_EQ(versus_setup.partner[1], 0u);
    EXPECT_EQ(versus_setup.team[1], 2u);
    EXPECT_EQ(versus_setup.rules.visual, 3u);
    EXPECT_EQ(versus_setup.rules.goal, 0u);
    // In a two-map battle a partner of 0 is replaced by the fallback pair (player 3's: 9 and 10).
    open_list(1, 30);
    versus_setup.co[2] = 8;
    versus_setup.partner[2] = 0;
    press(kKeyA);
    press(kKeyA);
    EXPECT_EQ(versus_setup.co[2], 9u);
    EXPECT_EQ(versus_setup.partner[2], 10u);
    // Every CO locked: the pick unlocks all 28 but those the shop sells (1, 11..16, 22..27).
    std::memset(save_records_state.gGameFlagsMid + 44, 0, 4);
    save_records_state.gPlayRecords[18] = 9; // out of range: visual 1
    open_list(1);
    make_list({ 4 }, 2);
    press(kKeyA);
    EXPECT_EQ(setup_co_unlocked(2), 1);
    EXPECT_EQ(setup_co_unlocked(20), 1);
    EXPECT_EQ(setup_co_unlocked(1), 0);
    EXPECT_EQ(setup_co_unlocked(14), 0);
    EXPECT_EQ(setup_co_unlocked(27), 0);
    // COs 0..27 less those sold, bytes 44..47 of the flag block: 0..7 but 1 (0xFD), 8..10 (0x07), 17..21 (0x3E),
    // none of 24..31.
    EXPECT_EQ(save_records_state.gGameFlagsMid[44], 0xFD);
    EXPECT_EQ(save_records_state.gGameFlagsMid[45], 0x07);
    EXPECT_EQ(save_records_state.gGameFlagsMid[46], 0x3E);
    EXPECT_EQ(save_records_state.gGameFlagsMid[47], 0x00);
    EXPECT_EQ(versus_setup.rules.visual, 1u);
    // Player 1's pair 2 / 3 stays valid; player 2's CO 8 is valid, its partner none.
    EXPECT_EQ(versus_setup.co[0], 2u);
}

TEST_F(VersusTest, TheCoPageCursorCoStepsAndTeams)
{
    open_list(1);
    make_list({ 4 }, 2);
    press(kKeyA);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    // Stops of 2 players: controls 2, 5, then CO / partner 0, 1, 3, 4; the cursor starts on row 0 (stop 2).
    std::vector<uint32_t> rows;
    for (uint32_t i = 0; i < 6; ++i) {
        press(kKeyRight);
        rows.push_back(versus_setup.row);
    }
    EXPECT_EQ(rows, (std::vector<uint32_t> { 1, 3, 4, 2, 5, 0 }));
    // The kit's pick order runs 20, 21, ..., 27, 1, 2, ...; Down on player 1's CO line steps to the next CO that
    // is not its partner.
    versus_setup.co[0] = 20;
    versus_setup.partner[0] = 21;
    versus_setup.row = 0;
    press(kKeyDown);
    EXPECT_EQ(versus_setup.co[0], 22u);
    press(kKeyUp);
    EXPECT_EQ(versus_setup.co[0], 20u);
    // The partner line of a one-map battle passes "no partner" after the last CO in pick order (19).
    versus_setup.row = 1;
    versus_setup.partner[0] = 19;
    press(kKeyDown);
    EXPECT_EQ(versus_setup.partner[0], 0u);
    press(kKeyDown);
    EXPECT_EQ(versus_setup.partner[0], 21u); // 20 is the CO
    // Control toggles.
    versus_setup.row = 5;
    press(kKeyDown);
    EXPECT_EQ(versus_setup.cpu[1], 0u);
    // Y on player 2 (team 3) with player 1 in team 0: team 0 is skipped.
    versus_setup.team[0] = 0;
    versus_setup.team[1] = 3;
    press(kKeyY);
    EXPECT_EQ(versus_setup.team[1], 1u);
    // A goes to the rules page, B back to the CO page, B again to the list.
    press(kKeyA);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_RULES));
    press(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    press(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
}

TEST_F(VersusTest, RulesChangeWithinTheirLimits)
{
    open_list(1);
    // A map with 30 cities, players owning at most 4 each: goals 5..30.
    for (uint32_t i = 0; i < 30; ++i)
        cells[i] = city(i < 16 ? i / 4 + 1 : 0);
    make_list({ 2 }, 2, 10, 10);
    ASSERT_NO_FATAL_FAILURE(open_rules_page());
    // Funds stop at 500 and 9500.
    versus_setup.row = 3;
    versus_setup.rules.funds = 500;
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.funds, 500u);
    versus_setup.rules.funds = 9500;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.funds, 9500u);
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.funds, 9000u);
    // Days: 0, 5, 6, ..., 99, 0 forward; 0 -> 99 and 5 -> 0 backward.
    versus_setup.row = 4;
    versus_setup.rules.days = 0;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.days, 5u);
    versus_setup.rules.days = 99;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.days, 0u);
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.days, 99u);
    versus_setup.rules.days = 5;
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.days, 0u);
    // Goal: forward 0 -> 5 ... 30 -> 0; backward 0 -> 30, 5 -> 0.
    versus_setup.row = 5;
    versus_setup.rules.goal = 0;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.goal, 5u);
    versus_setup.rules.goal = 30;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.goal, 0u);
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.goal, 30u);
    versus_setup.rules.goal = 5;
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.goal, 0u);
    // Weather wraps over five values, land over four.
    versus_setup.row = 1;
    versus_setup.rules.weather = 0;
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.weather, 4u);
    versus_setup.row = 2;
    versus_setup.rules.land = 3;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.land, 0u);
    // A on a rule row changes it; Up from row 0 reaches the start row, where A launches.
    versus_setup.row = 0;
    versus_setup.rules.fog = 0;
    EXPECT_EQ(press(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(versus_setup.rules.fog, 1u);
    press(kKeyUp);
    EXPECT_EQ(versus_setup.row, 9u);
    EXPECT_EQ(press(kKeyA), LAUNCH_VERSUS);
}

// The first map of the list (catalog map 7) holds ten cities of owner code 5, which names no player, and two cities
// of player 1: 12 property cells in all, the most that one of players 1..4 owns is 2, so the first goal forward is 3
// and backward the total 12.
TEST_F(VersusTest, CitiesOfAnOwnerCodeAboveFourCountInTheTotalAndTowardNoPlayer)
{
    kit::RulesDataFiles files;
    const uint16_t noPlayerCity = kit::kSpareTileCodes[0];
    files.catalog.set_tile_attribute(noPlayerCity, kKindCity, 5);
    const uint16_t playerOneCity = kit::property_code(kKindCity, 1);
    ASSERT_EQ(files.catalog.tile_attributes()[playerOneCity], city(1));
    std::vector<uint16_t> codes(6 * 4, 1); // plain
    std::fill(codes.begin(), codes.begin() + 10, noPlayerCity);
    codes[12] = codes[13] = playerOneCity;
    files.catalog.set_u32(
        kit::kVersusSiteMapIds[0], kit::map_row::kMapData, files.catalog.add_map(kit::coded_catalog_map(6, 4, codes)));
    ASSERT_TRUE(kit::BattleData::write_catalog(files.catalog, files.events));
    struct Restore {
        ~Restore() { EXPECT_TRUE(kit::BattleData::restore_catalog()); }
    } restore;

    open_list(1);
    ASSERT_EQ(versus_list.maps[0].map_id, kit::kVersusSiteMapIds[0]);
    ASSERT_EQ(versus_list.maps[0].cells[0], 0xA6) << "a city of owner code 5";
    ASSERT_NO_FATAL_FAILURE(open_rules_page());
    versus_setup.row = 5;
    versus_setup.rules.goal = 0;
    press(kKeyRight);
    EXPECT_EQ(versus_setup.rules.goal, 3u);
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.goal, 0u);
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.goal, 12u);
    press(kKeyLeft);
    EXPECT_EQ(versus_setup.rules.goal, 11u);
}

TEST_F(VersusTest, TapsOnThePagesAndTheLaunchCodes)
{
    open_list(1, 30);
    press(kKeyA);
    press(kKeyA);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    // Two players: boxes at x 72 and 128. A tap on player 2's up arrow of the partner (x 128 + 28, y 64).
    const uint32_t partner = versus_setup.partner[1];
    port_front_click(128 + 30, 70);
    EXPECT_EQ(versus_setup.row, 4u);
    EXPECT_NE(versus_setup.partner[1], partner);
    // A tap on player 1's control icon only moves the cursor; above it toggles.
    port_front_click(72 + 20, 30);
    EXPECT_EQ(versus_setup.row, 2u);
    EXPECT_EQ(versus_setup.cpu[0], 0u);
    port_front_click(72 + 20, 10);
    EXPECT_EQ(versus_setup.cpu[0], 1u);
    // Next page; on the rules page a tap on the right half of row 6 (powers) toggles it; the start button launches
    // a two-map battle.
    port_front_click(240, 140);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_RULES));
    int32_t x = 0;
    int32_t y = 0;
    setup_row_position(6, &x, &y);
    const uint32_t powers = versus_setup.rules.powers;
    port_front_click(x + 20, y + 10);
    EXPECT_EQ(versus_setup.row, 6u);
    EXPECT_NE(versus_setup.rules.powers, powers);
    EXPECT_EQ(port_front_click(240, 140), LAUNCH_TWO_MAP_VERSUS);
    EXPECT_EQ(press(kKeyStart), LAUNCH_TWO_MAP_VERSUS);
}

TEST_F(VersusTest, TheSkillSetsAreReadAndCommittedInThePlayRecords)
{
    // The Versus skill-set choices are bits 19..26 of a CO play record's first word, 2 bits per player slot 1..4, slot
    // 1 lowest: CO 5's slot 2 (bits 21-22) holds 3; the bits around them are set and belong to other fields.
    kit::play_co_set_bits(save_records_state.gPlayRecords, 5, 3u << 21 | 0x7FFFFu | 1u << 27 | 1u << 31);
    EXPECT_EQ(port_versus_skill_set(5, 2), 3u);
    EXPECT_EQ(port_versus_skill_set(5, 1), 0u);
    open_list(1);
    make_list({ 2 }, 2);
    versus_setup.co[1] = 5;
    versus_setup.partner[1] = 6;
    versus_setup.sets[1][0] = 1;
    versus_setup.sets[1][1] = 2;
    setup_commit_skill_sets();
    // Player 2 (slot 2): CO 5's set 1 and CO 6's set 2; the other fields of the word stay.
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(5)),
        1u << 21 | 0x7FFFFu | 1u << 27 | 1u << 31);
    EXPECT_EQ(kit::peek_u32le(save_records_state.gPlayRecords, kit::play_co_word_at(6)) >> 21 & 3u, 2u);
    EXPECT_EQ(port_versus_skill_set(6, 2), 2u);
}

// --- The setup pushed into a battle -------------------------------------------------------------------------------

class VersusApplyTest : public VersusTest {
protected:
    void SetUp() override
    {
        VersusTest::SetUp();
        ASSERT_EQ(port_native_presentation_load(), 1);
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        // Three players; the battle starts with COs the setup does not choose, every player human, one team.
        kit::BattleBuilder battle({ "....", "...." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 0).player(3, kit::kHuman, 0);
        battle.co(1, 5).co(2, 6).co(3, 7);
        battle.build();
        versus_setup.co[0] = 20;
        versus_setup.co[1] = 22;
        versus_setup.co[2] = 23;
        versus_setup.partner[0] = 21;
        versus_setup.partner[1] = 0;
        versus_setup.partner[2] = 9;
        versus_setup.cpu[0] = 0;
        versus_setup.cpu[1] = 1;
        versus_setup.cpu[2] = 0;
        versus_setup.team[0] = 1;
        versus_setup.team[1] = 0;
        versus_setup.team[2] = 1;
        versus_setup.rules = VersusRules { 1, 0, 2, 2500, 7, 0, 0, 0, 3 };
    }

    const PlayerRecord& player(uint32_t p) { return port_current_battle()->players_ptr[p]; }

    std::unique_ptr<TaskRuntime> runtime_;
};

TEST_F(VersusApplyTest, AOneMapBattleGetsTheChosenCosControlTeamsAndRules)
{
    versus_list.qv = 0;
    ASSERT_EQ(setup_apply_current(0), 0);
    const BattleState& state = *port_current_battle();
    // COs with their partners; player 2 chose no partner.
    EXPECT_EQ(player(1).co_slot[0], 20u);
    EXPECT_EQ(player(1).co_slot[1], 21u);
    EXPECT_EQ(player(2).co_slot[0], 22u);
    EXPECT_EQ(player(2).co_slot[1], 0u);
    EXPECT_EQ(player(3).co_slot[0], 23u);
    EXPECT_EQ(player(3).co_slot[1], 9u);
    const uint8_t controllers[5] = { 0, kControllerHuman, kControllerComputer, kControllerHuman, kControllerAbsent };
    const uint8_t teams[4] = { 0, 1, 0, 1 };
    for (uint32_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(state.rules.controller[p], controllers[p]) << p;
        EXPECT_EQ(player(p).controller, controllers[p]) << p;
        if (p <= 3) {
            EXPECT_EQ(state.rules.team[p], teams[p]) << p;
            EXPECT_EQ(player(p).team, teams[p]) << p;
            EXPECT_EQ(player(p).computer_mode, 3u) << p;
        }
    }
    EXPECT_EQ(state.map_header_ptr->fog, 1u);
    EXPECT_EQ(state.map_header_ptr->land, 2u);
    EXPECT_EQ(state.rules.funds_per_property, 2500u);
    EXPECT_EQ(state.rules.day_limit, 7u);
    EXPECT_EQ(state.rules.property_goal, 0u);
    EXPECT_EQ(state.rules.co_effects_on, 0u);
    EXPECT_EQ(state.rules.power_meters_on, 0u);
    EXPECT_EQ(state.rules.computer_level, 3u);
    EXPECT_EQ(state.rules.battle_animations, 0u);
    EXPECT_EQ(save_records_state.gPlayRecords[18], 0u) << "the visual setting is remembered for the next pick";
}

TEST_F(VersusApplyTest, TheFrontsOfATwoMapBattleGetCosWithoutPartnersAndTheSecondOnlyComputers)
{
    versus_list.qv = 1;
    // The first front: the COs, the chosen control, no tag partner.
    ASSERT_EQ(setup_apply_current(0), 1);
    EXPECT_EQ(player(1).co_slot[0], 20u);
    EXPECT_EQ(player(2).co_slot[0], 22u);
    EXPECT_EQ(player(3).co_slot[0], 23u);
    for (uint32_t p = 1; p <= 3; ++p)
        EXPECT_EQ(player(p).co_slot[1], 0u) << p;
    EXPECT_EQ(player(1).controller, kControllerHuman);
    EXPECT_EQ(player(2).controller, kControllerComputer);
    // The second front: the partners lead (player 2 chose none, so it has no CO), every army computer-played.
    ASSERT_EQ(setup_apply_current(1), 1);
    EXPECT_EQ(player(1).co_slot[0], 21u);
    EXPECT_EQ(player(3).co_slot[0], 9u);
    for (uint32_t p = 1; p <= 3; ++p) {
        EXPECT_EQ(player(p).co_slot[1], 0u) << p;
        EXPECT_EQ(player(p).controller, kControllerComputer) << p;
        EXPECT_EQ(port_current_battle()->rules.controller[p], kControllerComputer) << p;
    }
}

// The equipped-skill applications the setup asks for: player, CO slot, and the player's CO and controller at the
// time (so that the skills go in after the CO choice, which clears them); each also marks the byte of the record's
// half that the campaign's service fills (the current front's half in a two-front battle, else the slot's) with
// 0x80 + 16 x front + player.
struct SkillApply {
    uint32_t player;
    uint32_t slot;
    uint32_t co;
    uint32_t controller;
};
std::vector<SkillApply> skill_applies;
void record_skill_apply(uint32_t player, uint32_t slot)
{
    const BattleState& state = *port_current_battle();
    skill_applies.push_back(
        { player, slot, state.players_ptr[player].co_slot[0] & 0x7Fu, state.players_ptr[player].controller });
    const uint32_t front = current_front();
    const uint32_t half = state.rules.two_front != 0 ? front : slot;
    powers_state.data_022a72c8[player][16 * half] = static_cast<uint8_t>(0x80 + 16 * front + player);
}

TEST_F(VersusApplyTest, EachArmyGetsTheSkillSetsOfItsCoAndPartnerAfterItsCos)
{
    FrontHooks hooks = front_hooks();
    hooks.port_versus_skill_apply = record_skill_apply;
    front_install_hooks(&hooks);
    skill_applies.clear();
    versus_list.qv = 0;
    ASSERT_EQ(setup_apply_current(0), 0);
    const std::vector<std::vector<uint32_t>> want
        = { { 1, 0, 20, kControllerHuman }, { 1, 1, 20, kControllerHuman }, { 2, 0, 22, kControllerComputer },
              { 2, 1, 22, kControllerComputer }, { 3, 0, 23, kControllerHuman }, { 3, 1, 23, kControllerHuman } };
    std::vector<std::vector<uint32_t>> got;
    for (const SkillApply& a : skill_applies)
        got.push_back({ a.player, a.slot, a.co, a.controller });
    EXPECT_EQ(got, want);
    EXPECT_EQ(powers_state.data_022a72c8[2][0], 0x82) << "the CO's set stays in the player's record";
    EXPECT_EQ(powers_state.data_022a72c8[2][16], 0x82) << "and so does the partner's";
    // A front of a two-map battle: the CO's set alone.
    skill_applies.clear();
    versus_list.qv = 1;
    ASSERT_EQ(setup_apply_current(0), 1);
    got.clear();
    for (const SkillApply& a : skill_applies)
        got.push_back({ a.player, a.slot });
    EXPECT_EQ(got, (std::vector<std::vector<uint32_t>> { { 1, 0 }, { 2, 0 }, { 3, 0 } }));
}

// A two-map battle keeps the first front's equipped skills when the second front's COs are chosen: each player's
// record holds the first front's set in its first half and the second front's in its second.
TEST_F(VersusApplyTest, ATwoMapBattleKeepsTheSkillsOfBothFronts)
{
    FrontHooks hooks = front_hooks();
    hooks.port_versus_skill_apply = record_skill_apply;
    front_install_hooks(&hooks);
    versus_list.qv = 1;
    // Both fronts of a two-front battle of three armies: the second front's state is the first's copy.
    port_current_battle()->rules.two_front = 1;
    set_current_front(1);
    BattleState& second = *port_current_battle();
    second.map_header_ptr->player_count = 3;
    second.rules.two_front = 1;
    set_current_front(0);
    skill_applies.clear();
    setup_apply_fronts();
    EXPECT_EQ(current_front(), 0u);
    EXPECT_EQ(skill_applies.size(), 6u) << "three armies on each front";
    for (uint32_t player = 1; player <= 3; ++player) {
        EXPECT_EQ(powers_state.data_022a72c8[player][0], 0x80 + player) << "front 0's set, player " << player;
        EXPECT_EQ(powers_state.data_022a72c8[player][16], 0x90 + player) << "front 1's set, player " << player;
    }
}

// --- The skill picker --------------------------------------------------------------------------------------------

// The campaign's skill services as the setup sees them: only CO 22 has a rank (3, so three slots); its set 0 holds
// skill 32 and its set 2 skills 40 and 63. The skill editor is recorded: its openings, the keys and taps it is
// handed (B and the close button close it) and the screens it draws (each filled with one colour).
constexpr uint32_t kRankedCo = 22;
constexpr uint32_t kEditorFill = 0xFF123456u;
struct SkillEditorRecord {
    std::vector<std::pair<uint32_t, uint32_t>> opened; // CO, context
    std::vector<uint32_t> pressed;
    std::vector<std::pair<int32_t, int32_t>> taps;
    std::vector<int> draws; // the `upper` argument of each drawing
};
SkillEditorRecord editor;

int skills_offered(GameFlag flag)
{
    return flag == kFlagSkillsUnlocked ? 1 : 0;
}
int32_t skill_rank(uint32_t co)
{
    return co == kRankedCo ? 3 : 0;
}
int32_t skill_slots(int32_t rank)
{
    return rank;
}
void skill_read(uint32_t co, uint32_t context, uint8_t* out)
{
    std::memset(out, 0, 4);
    if (co == kRankedCo && context == 0)
        out[0] = 32;
    if (co == kRankedCo && context == 2) {
        out[0] = 40;
        out[1] = 63;
    }
}
int editor_open(uint32_t co, uint32_t context)
{
    editor.opened.emplace_back(co, context);
    return 1;
}
int editor_input(uint32_t pressed, uint32_t repeated)
{
    (void)repeated;
    editor.pressed.push_back(pressed);
    return (pressed & kKeyB) != 0 ? 1 : 0;
}
int editor_pointer(int32_t x, int32_t y)
{
    editor.taps.emplace_back(x, y);
    return x >= 224 && y >= 160 ? 1 : 0;
}
int editor_draw(uint32_t* pixels, int upper)
{
    editor.draws.push_back(upper);
    std::fill(pixels, pixels + 256 * 192, kEditorFill);
    return 0;
}

class VersusSkillTest : public VersusTest {
protected:
    void SetUp() override
    {
        VersusTest::SetUp();
        editor = SkillEditorRecord {};
        FrontHooks hooks = front_hooks();
        hooks.port_campaign_skill_rank = skill_rank;
        hooks.port_campaign_skill_slots = skill_slots;
        hooks.port_skill_read_for = skill_read;
        hooks.force_rank_open_for = editor_open;
        hooks.force_rank_input = editor_input;
        hooks.force_rank_pointer = editor_pointer;
        hooks.force_rank_draw = editor_draw;
        front_install_hooks(&hooks);
    }

    void offer_skills()
    {
        FrontHooks hooks = front_hooks();
        hooks.GameFlag_IsSet = skills_offered;
        front_install_hooks(&hooks);
    }

    // The CO page of a two-player map with player 2's CO the ranked one and the cursor on it.
    void open_cos()
    {
        open_list(1);
        make_list({ 2 }, 2);
        press(kKeyA);
        ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
        versus_setup.co[1] = kRankedCo;
        versus_setup.partner[1] = 17;
        versus_setup.row = 3;
        front_test::effects.clear();
    }
};

TEST_F(VersusSkillTest, KeysStepTheSetsAndOpenTheEditorWhichTakesEveryKeyUntilItCloses)
{
    open_cos();
    // Before skill sets are offered L, R, X and Select do nothing.
    for (const uint16_t key : { kKeyL, kKeyR, kKeyX, kKeySelect })
        press(key);
    EXPECT_EQ(versus_setup.sets[1][0], 0u);
    EXPECT_TRUE(editor.opened.empty());
    EXPECT_TRUE(front_test::effects.empty());
    offer_skills();
    // A control line, a CO without a rank (player 2's partner 17) and a line of no player refuse: effect 0x10009.
    for (const uint32_t row : { 5u, 4u, 6u }) {
        versus_setup.row = row;
        press(kKeyX);
    }
    EXPECT_TRUE(editor.opened.empty());
    EXPECT_EQ(front_test::effects, (std::vector<uint32_t> { 0x10009, 0x10009, 0x10009 }));
    front_test::effects.clear();
    // R twice and L once on player 2's CO: set 0 -> 1 -> 2 -> 1, each with effect 0x10002; L wraps 0 -> 3.
    versus_setup.row = 3;
    press(kKeyR);
    press(kKeyR);
    press(kKeyL);
    EXPECT_EQ(versus_setup.sets[1][0], 1u);
    versus_setup.sets[1][0] = 0;
    press(kKeyL);
    EXPECT_EQ(versus_setup.sets[1][0], 3u);
    EXPECT_EQ(front_test::effects, (std::vector<uint32_t> { 0x10002, 0x10002, 0x10002, 0x10002 }));
    front_test::effects.clear();
    // Select opens the editor for CO 22 on its chosen set 3 with effect 0x10006.
    press(kKeySelect);
    EXPECT_EQ(versus_setup.skill_picker, 1u);
    EXPECT_EQ(editor.opened, (std::vector<std::pair<uint32_t, uint32_t>> { { kRankedCo, 3 } }));
    EXPECT_EQ(front_test::effects, (std::vector<uint32_t> { 0x10006 }));
    // While it is open the page's keys are the editor's: Right, Down and R change nothing of the setup, and B
    // closes the editor instead of going back to the map list.
    editor.pressed.clear();
    press(kKeyRight);
    press(kKeyDown);
    press(kKeyR);
    EXPECT_EQ(versus_setup.row, 3u);
    EXPECT_EQ(versus_setup.co[1], kRankedCo);
    EXPECT_EQ(versus_setup.sets[1][0], 3u);
    EXPECT_EQ(editor.pressed, (std::vector<uint32_t> { kKeyRight, 0, kKeyDown, 0, kKeyR, 0 }));
    press(kKeyB);
    EXPECT_EQ(versus_setup.skill_picker, 0u);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    // Closed, the keys are the page's again.
    press(kKeyB);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
}

TEST_F(VersusSkillTest, TapsStepTheSetsAndOpenTheEditorWhichTakesEveryTapUntilItCloses)
{
    open_cos();
    offer_skills();
    // The previous-set button (56..87 x 152..183) and the next-set button (152..183 x 152..183).
    port_front_click(60, 160);
    EXPECT_EQ(versus_setup.sets[1][0], 3u);
    port_front_click(180, 183);
    port_front_click(152, 152);
    EXPECT_EQ(versus_setup.sets[1][0], 1u);
    // The skills button (224.. x 96..127) opens the editor on set 1.
    port_front_click(230, 100);
    ASSERT_EQ(versus_setup.skill_picker, 1u);
    EXPECT_EQ(editor.opened, (std::vector<std::pair<uint32_t, uint32_t>> { { kRankedCo, 1 } }));
    // Taps go to the editor: the next-set button and a player box change nothing; the back button's place is the
    // editor's close button and leaves the page as it was.
    port_front_click(160, 160);
    port_front_click(72 + 20, 10);
    port_front_click(240, 170);
    EXPECT_EQ(editor.taps, (std::vector<std::pair<int32_t, int32_t>> { { 160, 160 }, { 92, 10 }, { 240, 170 } }));
    EXPECT_EQ(versus_setup.sets[1][0], 1u);
    EXPECT_EQ(versus_setup.cpu[0], 0u);
    EXPECT_EQ(versus_setup.skill_picker, 0u);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    // Closed, the back button is the page's again.
    port_front_click(240, 170);
    EXPECT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_MAP_LIST));
}

TEST_F(VersusSkillTest, TheCoPageShowsTheSkillSetsAndTheOpenEditorDrawsBothScreensAlone)
{
    open_cos();
    offer_skills();
    versus_setup.sets[1][0] = 2;
    frame();
    // Lower: the set-2 panel of CO 22 with three slots, skills 40 and 63 in the first two, set icon 2 chosen.
    // Upper: the four sets' panels, three slots each, skill 32 in set 0's first slot, 40 and 63 in set 2's.
    EXPECT_EQ(kit::golden_check("front", "versus_cos_skills_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "versus_cos_skills_upper", upper_.data(), 256, 192), "");
    EXPECT_TRUE(editor.draws.empty());
    press(kKeyX);
    ASSERT_EQ(versus_setup.skill_picker, 1u);
    editor.draws.clear();
    frame();
    EXPECT_EQ(editor.draws, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(std::count(lower_.begin(), lower_.end(), kEditorFill), 256 * 192);
    EXPECT_EQ(std::count(upper_.begin(), upper_.end(), kEditorFill), 256 * 192);
}

// --- Drawing -----------------------------------------------------------------------------------------------------

struct FitCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    MinimapFit fit;
};

// 30 x 20: 120 x 80 centred; 40 x 30: 160 wide is 144 x 108, then 106 tall and 144 x 106 / 108 = 141 wide;
// 10 x 40: 40 x 160 is 26 x 106 (40 x 106 / 160).
const FitCase kFits[] = {
    { "Small", 30, 20, { 120, 79, 120, 80 } },
    { "Wide", 40, 30, { 109, 66, 141, 106 } },
    { "Tall", 10, 40, { 167, 66, 26, 106 } },
};

class VersusFitTest : public kest_test::TableTest<FitCase> { };

KEST_TABLE_TEST(VersusFitTest, TheListMinimapFitsItsBox)
{
    const FitCase& c = table_row();
    const MinimapFit fit = versus_minimap_fit(c.width, c.height);
    EXPECT_EQ(fit.left, c.fit.left);
    EXPECT_EQ(fit.top, c.fit.top);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
}

KEST_TABLE(Versus, VersusFitTest, kest_test::table_rows(kFits), kest_test::CaseName());

TEST_F(VersusTest, TheOneScreenListShowsItsHeadingInBothKindsOfBattle)
{
    // The heading text (0x7D000005, the sixth text of the bank that starts at 0x7D000000) from ui data of this test's
    // own; the next test loads the kit's again.
    kit::TempDir dir { "versus-heading" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv data { "KEST_DATA", folder.native_dir().c_str() };
    kit::UiDataBuilder ui;
    uint32_t id = 0;
    for (const char* text : { "A", "B", "C", "D", "E", "MAPS" })
        id = ui.add_text(22, text);
    ASSERT_EQ(id, 0x7D000005u);
    port_native_ui_reset();
    ASSERT_TRUE(ui.write(folder));
    // Rows 0..39 left of the property icons (x 190 on) hold only the wallpaper and the heading: the same in a
    // one-map and a two-map battle, and not the bare wallpaper.
    std::vector<uint32_t> wall(256 * 192);
    std::vector<uint32_t> two_map(256 * 192);
    open_list(0, 30);
    ASSERT_NE(versus_list.qv, 0u);
    ASSERT_EQ(map_background(wall.data(), 0), 0);
    ASSERT_EQ(single_map_draw(two_map.data()), 0);
    open_list(0, 29);
    ASSERT_EQ(versus_list.qv, 0u);
    ASSERT_EQ(single_map_draw(lower_.data()), 0);
    port_native_ui_reset();
    const auto top = [](const std::vector<uint32_t>& pixels) {
        std::vector<uint32_t> part;
        for (size_t y = 0; y < 40; ++y)
            part.insert(part.end(), pixels.begin() + 256 * y, pixels.begin() + 256 * y + 180);
        return part;
    };
    EXPECT_EQ(top(two_map), top(lower_));
    EXPECT_NE(top(two_map), top(wall));
}

TEST_F(VersusTest, ThePropertyCountsPutADigitEveryEightPixelsWhateverTheirWidth)
{
    // A font whose digits 1 and 2 are 5 pixels wide, each a solid 5 x 16 body.
    kit::TempDir dir { "versus-digits" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv data { "KEST_DATA", folder.native_dir().c_str() };
    kit::UiDataBuilder ui;
    const std::vector<std::string> block(16, "AAAAA");
    ui.glyph_width('1', 5).glyph_picture('1', block).glyph_width('2', 5).glyph_picture('2', block);
    port_native_ui_reset();
    ASSERT_TRUE(ui.write(folder));
    ASSERT_EQ(port_native_ui_load(), 1);
    // Twelve cities (the first icon of the second row) on a 4 x 3 map; the icons from (40, 20), the second row 60
    // lower: the city icon at (40, 80) and its count "12" from (40, 104): '1' at x 40..44, '2' 8 pixels on at
    // 48..52, the columns between them untouched.
    std::fill(cells.begin(), cells.begin() + 12, city(1));
    const VersusCatalogEntry entry { 1, 0, 4, 3, 2, 2, cells.data() };
    std::fill(lower_.begin(), lower_.end(), 0u);
    selector_properties_spaced(lower_.data(), &entry, 1, 40, 20, 60);
    port_native_ui_reset();
    const auto row = [&](int32_t y) {
        std::string marks;
        for (int32_t x = 38; x < 56; ++x)
            marks += lower_[static_cast<size_t>(y) * 256 + x] == 0xFFFFFFFFu ? '#' : '.';
        return marks;
    };
    for (int32_t y = 104; y < 120; ++y)
        EXPECT_EQ(row(y), "..#####...#####...") << "y " << y;
}

TEST_F(VersusTest, TheOneScreenListRowsShowTheListArtsRowPictureStretched)
{
    open_list(0);
    ASSERT_GE(versus_tab().count, 5u);
    versus_list.choice = versus_tab().first + 4; // the fifth row, whose corner marks stay clear of the others
    // The list art: bar palette colours 1..4 red, green, blue, white; bar cell 1 all colour 1, cell 2 all colour 2,
    // cell 3 colour 3 in its left half and colour 4 in its right half. The list map's top two rows of entries (screen
    // map entries: cell in bits 0-9, mirrored left to right with bit 10): row 0 cell 1, then cell 2 for columns 1..7,
    // then cell 3 mirrored; row 1 cell 3, then cell 2. Everything else is cell 1.
    const uint16_t colours[5] = { 0, 0x001F, 0x03E0, 0x7C00, 0x7FFF };
    for (uint32_t v = 0; v < 5; ++v)
        byte_cursor::store_u16le(front_skin.map_bar_palette + 2 * v, colours[v]);
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t b = 0; b < 4; ++b) {
            front_skin.map_bar_tiles[32 * 1 + 4 * row + b] = 0x11;
            front_skin.map_bar_tiles[32 * 2 + 4 * row + b] = 0x22;
            front_skin.map_bar_tiles[32 * 3 + 4 * row + b] = b < 2 ? 0x33 : 0x44;
        }
    for (uint32_t entry = 0; entry < 768; ++entry)
        byte_cursor::store_u16le(front_skin.map_list_map + 2 * entry, 1);
    for (uint32_t column = 1; column < 8; ++column)
        byte_cursor::store_u16le(front_skin.map_list_map + 2 * column, 2);
    byte_cursor::store_u16le(front_skin.map_list_map + 2 * 8, 3 | 0x400);
    byte_cursor::store_u16le(front_skin.map_list_map + 2 * 32, 3);
    for (uint32_t column = 1; column < 9; ++column)
        byte_cursor::store_u16le(front_skin.map_list_map + 2 * (32 + column), 2);
    ASSERT_EQ(single_map_draw(lower_.data()), 0);
    const auto at = [&](int32_t x, int32_t y) { return lower_[static_cast<size_t>(y) * 256 + x]; };
    constexpr uint32_t kRed = 0xFFFF0000u;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    constexpr uint32_t kBlue = 0xFF0000FFu;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // The 68 x 16 picture stretched to 84 x 19 at (6, 84 + 19k): screen column d takes picture column d x 68 / 84,
    // screen row e picture row e x 16 / 19. Probes on rows 0..3 away from the names (x 12..81 from y 86 + 19k):
    // d 9 -> 7 (cell 0), d 10 -> 8 (cell 1); d 79 -> 63 (cell 7), d 80 -> 64 (cell 8's first column, mirrored: its
    // last, colour 4), d 83 -> 67 (cell 8's column 3, mirrored: column 4, colour 4); e 9 -> 7 (entry row 0),
    // e 10 -> 8 (entry row 1), e 18 -> 15; d 4 -> 3 (row 1's cell 3, column 3: colour 3).
    struct Probe {
        int32_t d, e;
        uint32_t want;
    };
    const Probe probes[] = {
        { 0, 0, kRed },
        { 9, 0, kRed },
        { 10, 0, kGreen },
        { 79, 0, kGreen },
        { 80, 0, kWhite },
        { 83, 1, kWhite },
        { 0, 9, kRed },
        { 0, 10, kBlue },
        { 4, 18, kBlue },
        { 83, 18, kGreen },
    };
    for (int32_t k = 0; k < 4; ++k)
        for (const Probe& p : probes)
            EXPECT_EQ(at(6 + p.d, 84 + 19 * k + p.e), p.want) << "row " << k << ", d " << p.d << ", e " << p.e;
}

// The grid's page buttons, icons 1 and 2 of the selector skin's touch icons (map_tp3, 512 bytes each) at (224, 96)
// and (224, 128), and the back button at (224, 160), in the controls palette like every touch icon.
TEST_F(VersusTest, TheGridsButtonsTakeTheControlsPalette)
{
    open_list(1);
    std::memset(front_skin.map_tp3 + 512, 0x11, 512);
    std::memset(front_skin.map_tp3 + 1024, 0x22, 512);
    std::memset(front_art.common_controls + 512, 0x33, 512);
    {
        const front_test::ControlsPaletteScope palette;
        ASSERT_EQ(map_selector_bottom(lower_.data()), 0);
    }
    const auto at = [&](int32_t x, int32_t y) { return lower_[static_cast<size_t>(y) * 256 + x]; };
    EXPECT_EQ(at(224, 96), front_test::kControlsColours[1]);
    EXPECT_EQ(at(255, 127), front_test::kControlsColours[1]);
    EXPECT_EQ(at(224, 128), front_test::kControlsColours[2]);
    EXPECT_EQ(at(255, 159), front_test::kControlsColours[2]);
    EXPECT_EQ(at(224, 160), front_test::kControlsColours[3]);
}

struct PanelCase {
    const char* name;
    uint32_t p; // the army, 0..4
    int32_t x;
};

// The rules page's panels on a four-player map at x = (4 - 4 + 2p) x 32, and army 5's as a battle's rules panel of
// three players places the third one (x = 152 - 96 + 128 - 24).
const PanelCase kPanels[] = {
    { "Player1", 0, 0 },
    { "Player2", 1, 64 },
    { "Player3", 2, 128 },
    { "Player4", 3, 192 },
    { "Army5", 4, 160 },
};

class VersusPanelTest : public VersusTest, public kest_test::TableRow<PanelCase> { };

// The rules-page panel map (byte 1,944 of "pelmar/res_versus", stored bottom row first) is drawn from y 64 + 8H (row H,
// the first stored) up to y 64 (row 0); rows 1 and 0 draw only their first W entries, and their entries 3 and 4 take
// tile + 4p, the army's number tiles, in the army's palette (16 colours at 1,276 + 32p). So each army's number shows
// in a 16 x 16 band at (x + 24, 64), in its own number colour, and nowhere else; no other army's number shows.
KEST_TABLE_TEST(VersusPanelTest, TheRulesPanelsNumberTilesAreItsTopTwoRowsInTheArmysColours)
{
    const PanelCase& c = table_row();
    kit::Bytes file;
    for (const auto& [path, bytes] : kit::versus_art_files())
        if (path == "pelmar/res_versus")
            file = bytes;
    ASSERT_EQ(file.size(), 2092u);
    // Colour n of army p's palette, each 5-bit channel widened as c x 255 / 31.
    const auto army_colour = [&](uint32_t n) {
        const size_t at = 1276 + 32 * c.p + 2 * n;
        const uint32_t bgr = file[at] | static_cast<uint32_t>(file[at + 1]) << 8;
        const auto widen = [](uint32_t v) { return (v & 31) * 255 / 31; };
        return 0xFF000000u | widen(bgr) << 16 | widen(bgr >> 5) << 8 | widen(bgr >> 10);
    };
    const uint32_t number = army_colour(kit::kVersusNumberColour + c.p);
    const uint32_t fill = army_colour(2);
    constexpr int32_t kW = static_cast<int32_t>(kit::kVersusRulesPanelColumns) - 1;
    ASSERT_EQ(setup_panels_load(), 0);
    setup_panel_at(upper_.data(), c.p, c.x);
    const auto at = [&](int32_t x, int32_t y) { return upper_[static_cast<size_t>(y) * 256 + x]; };
    uint32_t dots = 0;
    for (int32_t y = 0; y < 192; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t dx = x - (c.x + 24);
            const int32_t dy = y - 64;
            if (dx >= 0 && dx < 16 && dy >= 0 && dy < 16) {
                const bool dot = kit::versus_number_dot(static_cast<uint32_t>(dx % 8), static_cast<uint32_t>(dy % 8));
                ASSERT_EQ(at(x, y), dot ? number : fill) << "number band pixel " << dx << "," << dy;
                dots += dot ? 1 : 0;
                continue;
            }
            for (uint32_t q = 0; q < kit::kVersusPanelArmies; ++q)
                ASSERT_NE(at(x, y), army_colour(kit::kVersusNumberColour + q))
                    << "army " << q + 1 << "'s number colour at " << x << "," << y;
        }
    EXPECT_EQ(dots, 84u) << "four 8 x 8 tiles of 21 dots";
    // Rows 1 and 0 leave out their last entry (W); row 2 draws it.
    for (int32_t y = 64; y < 80; ++y)
        for (int32_t x = c.x + 8 * kW; x < c.x + 8 * kW + 8; ++x)
            EXPECT_EQ(at(x, y), 0u) << x << "," << y;
    EXPECT_NE(at(c.x + 8 * kW, 80), 0u);
}

KEST_TABLE(Versus, VersusPanelTest, kest_test::table_rows(kPanels), kest_test::CaseName());

TEST_F(VersusTest, TheVersusScreensLookAsDrawn)
{
    open_list(0);
    versus_list.choice = 3;
    frame();
    EXPECT_EQ(kit::golden_check("front", "versus_list_single", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "versus_preview", upper_.data(), 256, 192), "");
    open_list(1);
    press(kKeyR);
    press(kKeyDown);
    frame();
    EXPECT_EQ(kit::golden_check("front", "versus_grid", lower_.data(), 256, 192), "");
    // The CO page and the rules page of a four-player map.
    versus_list.playlist = 1;
    versus_list.choice = versus_tab().first;
    while (versus_chosen()->player_count != 4)
        ++versus_list.choice;
    press(kKeyA);
    ASSERT_EQ(front_state.screen, static_cast<uint32_t>(FRONT_SETUP_COS));
    press(kKeyRight);
    frame();
    EXPECT_EQ(kit::golden_check("front", "versus_cos_lower", lower_.data(), 256, 192), "");
    press(kKeyA);
    press(kKeyDown);
    frame();
    EXPECT_EQ(kit::golden_check("front", "versus_rules_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "versus_rules_upper", upper_.data(), 256, 192), "");
}

} // namespace
} // namespace versus_test
