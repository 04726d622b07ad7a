// The War Room screen on the kit's catalogue and art: the four lists, the open maps of a fresh and of a seeded
// profile, the keys and taps (lists, tables, rows inside a page, paging), the launch, the notice of an unplayable
// linked pair, the way back to the menu and from a battle; the in-battle CO picker of the War Room and Survival setup
// phase; and goldens of both screens and of the picker.
#include "game/battle_view/co_info.h"
#include "game/battle_view/menu_draw.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/modes/war_room.h"
#include "game/modes/war_room_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/play_records.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace war_room_test {
namespace {

using kest_test::CaseName;

// The kit's War Room maps (category 2 + id mod 7 = 7, ids 139..182): 145, 152, 166 of two players, 159 of three, 173
// of four, and 180 linked to 181.
constexpr uint32_t kLinkedMap = 180;
constexpr uint32_t kSecondMap = 181;

uint32_t map_of(uint32_t list, uint32_t index)
{
    return war_screen.maps[list][index] != nullptr ? war_screen.maps[list][index]->map_id : 0;
}

// Shop ownership of map m (bit m mod 8 of byte 10 + m / 8 of the progress flags).
void own_map(uint32_t map)
{
    save_records_state.gGameFlagsMid[10 + map / 8]
        = static_cast<uint8_t>(save_records_state.gGameFlagsMid[10 + map / 8] | 1u << (map % 8));
}

class WarRoomTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        FrontHooks hooks = front_hooks();
        hooks.port_front_icon = port_front_icon;
        hooks.port_co_small_face = port_co_small_face;
        hooks.port_war_second_map = port_war_second_map;
        hooks.port_war_co_available = port_war_co_available;
        hooks.port_war_setup_active = port_war_setup_active;
        hooks.port_war_setup_partner = port_war_setup_partner;
        hooks.port_war_requires_partner = port_war_requires_partner;
        hooks.port_war_choose_cos = port_war_choose_cos;
        front_install_hooks(&hooks);
        std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);
        std::memset(save_records_state.gPlayRecords, 0, sizeof(save_records_state.gPlayRecords));
        open_front(1);
    }

    int32_t press(uint16_t key)
    {
        const int32_t launch = frame(key);
        frame();
        return launch;
    }
    // Ten catalogue entries in list 0 (two pages: 7 rows, then 3), at `position`.
    static void ten_maps(uint32_t position)
    {
        for (uint32_t i = 0; i < 10; ++i)
            war_screen.maps[0][i] = &map_tables.port_versus_catalog[i];
        war_screen.counts[0] = 10;
        war_screen.list = 0;
        war_screen.positions[0] = position;
    }
};

TEST_F(WarRoomTest, TheListsComeFromTheCatalogue)
{
    ASSERT_EQ(war_open(), 0);
    EXPECT_EQ(front_state.screen, FRONT_WAR_ROOM);
    EXPECT_EQ(war_screen.counts[0], 3u);
    EXPECT_EQ(map_of(0, 0), 145u);
    EXPECT_EQ(map_of(0, 1), 152u);
    EXPECT_EQ(map_of(0, 2), 166u);
    EXPECT_EQ(war_screen.counts[1], 1u);
    EXPECT_EQ(map_of(1, 0), 159u);
    EXPECT_EQ(war_screen.counts[2], 1u);
    EXPECT_EQ(map_of(2, 0), 173u);
    EXPECT_EQ(war_screen.counts[3], 1u);
    EXPECT_EQ(map_of(3, 0), kLinkedMap);
    EXPECT_EQ(port_front_war_map(), 145u);
    EXPECT_EQ(port_front_map_id(), 145u) << "the launch reads the War Room's map on its screen";
    EXPECT_EQ(port_front_war_count(), 3u);
}

TEST_F(WarRoomTest, AFreshProfileOpensTheMapsUpTo168AndAnOwnedSetOnlyItsOwn)
{
    EXPECT_EQ(war_map_open(168), 1);
    EXPECT_EQ(war_map_open(169), 0);
    own_map(173);
    EXPECT_EQ(war_map_open(173), 1);
    EXPECT_EQ(war_map_open(145), 0);
}

struct KeyCase {
    const char* name;
    uint32_t position; // in the ten-map list 0
    uint32_t list;
    uint32_t table;
    uint16_t keys;
    uint32_t want_position;
    uint32_t want_list;
    uint32_t want_table;
};

class WarRoomKeyTest : public WarRoomTest, public kest_test::TableRow<KeyCase> { };

KEST_TABLE_TEST(WarRoomKeyTest, KeysMoveInsideThePageAndAcrossPagesListsAndTables)
{
    const KeyCase& c = table_row();
    ASSERT_EQ(war_open(), 0);
    ten_maps(c.position);
    war_screen.list = c.list;
    war_screen.table = c.table;
    EXPECT_EQ(press(c.keys), LAUNCH_NONE);
    EXPECT_EQ(war_screen.positions[0], c.want_position);
    EXPECT_EQ(war_screen.list, c.want_list);
    EXPECT_EQ(war_screen.table, c.want_table);
}

KEST_TABLE(Keys, WarRoomKeyTest,
    kest_test::table_values(
        // The last page holds 7, 8, 9: Up on its first row wraps to its last row, Down on its last row to its first.
        KeyCase { "UpWrapsInsideAPartialPage", 7, 0, 0, kKeyUp, 9, 0, 0 },
        KeyCase { "DownWrapsInsideAPartialPage", 9, 0, 0, kKeyDown, 7, 0, 0 },
        KeyCase { "DownOnAFullPage", 6, 0, 0, kKeyDown, 0, 0, 0 },
        // X: the next page, the same row, or the last entry when the page is shorter (row 5 of page 1 is 12).
        KeyCase { "XToTheShortLastPage", 5, 0, 0, kKeyX, 9, 0, 0 },
        KeyCase { "XFromTheLastPageToTheFirst", 8, 0, 0, kKeyX, 1, 0, 0 },
        KeyCase { "YFromTheFirstPageToTheLast", 2, 0, 0, kKeyY, 9, 0, 0 },
        KeyCase { "LeftWrapsTheTable", 0, 0, 0, kKeyLeft, 0, 0, 3 },
        KeyCase { "RightWrapsTheTable", 0, 0, 3, kKeyRight, 0, 0, 0 },
        KeyCase { "LWrapsTheList", 0, 0, 0, kKeyL, 0, 3, 0 },
        // R alone changes the list and nothing else in that frame.
        KeyCase { "RChangesOnlyTheList", 0, 0, 0, kKeyR | kKeyRight, 0, 1, 0 },
        // L and R together change neither list; the other keys work.
        KeyCase { "LAndRTogether", 0, 0, 0, kKeyL | kKeyR | kKeyDown, 1, 0, 0 }),
    CaseName {});

TEST_F(WarRoomTest, AOnAnOpenMapLaunchesOnALockedOneNothingAndBLeavesForTheMenuPage)
{
    ASSERT_EQ(war_open(), 0);
    EXPECT_EQ(press(kKeyA), LAUNCH_WAR_ROOM);
    war_screen.list = 2; // map 173: locked on a fresh profile
    EXPECT_EQ(press(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(press(kKeyB), LAUNCH_NONE);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 2u) << "the War Room page";
}

// The page's Continue follows the suspend file as it is now, not the save summary taken when the menu was prepared.
struct WarBackCase {
    const char* name;
    uint8_t summary; // the save summary's War Room byte
    int suspended; // port_battle_save_map_for(2)
    bool disabled; // Continue after B
};

class WarRoomBack : public WarRoomTest, public kest_test::TableRow<WarBackCase> { };

int war_suspend_map = 0;
int war_suspend_for(uint32_t kind)
{
    return kind == 2 ? war_suspend_map : 0;
}

KEST_TABLE_TEST(WarRoomBack, BackToThePageAsksTheSuspendFile)
{
    const WarBackCase& c = table_row();
    startup_records.data_022a7fac[5] = c.summary;
    war_suspend_map = c.suspended;
    FrontHooks hooks = front_hooks();
    hooks.port_battle_save_map_for = war_suspend_for;
    front_install_hooks(&hooks);
    ASSERT_EQ(war_open(), 0);
    EXPECT_EQ(press(kKeyB), LAUNCH_NONE);
    ASSERT_EQ(port_front_page(), 2u);
    EXPECT_EQ((main_menu.page.buttons[1].attr & kMenuButtonDisabled) != 0, c.disabled);
}

KEST_TABLE(War, WarRoomBack,
    kest_test::table_values(WarBackCase { "SuspendedSinceThePrepare", 0, 145, false },
        WarBackCase { "SuspendGoneSinceThePrepare", 1, 0, true }),
    CaseName {});

TEST_F(WarRoomTest, AnUnplayableLinkedPairShowsTheNoticeUntilAOrB)
{
    own_map(kLinkedMap);
    ASSERT_EQ(war_open(), 0);
    war_screen.list = 3;
    MapCatalogRow& first = map_tables.Ov000_gMapHeaders[kLinkedMap];
    MapCatalogRow& second = map_tables.Ov000_gMapHeaders[kSecondMap];
    const MapCatalogRow saved_first = first;
    const MapCatalogRow saved_second = second;
    // The kit's pair as the catalogue holds it: 180 (category 7) linked to 181 (category 8), two players each.
    first.linked_map_id = kSecondMap;
    first.category = 7;
    second.category = 8;
    first.player_count = second.player_count = 2;
    ASSERT_EQ(port_war_second_map(kLinkedMap), kSecondMap);
    EXPECT_EQ(press(kKeyA), LAUNCH_WAR_ROOM) << "a valid pair launches";
    second.category = 2;
    EXPECT_EQ(press(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(war_screen.notice, 1u);
    EXPECT_EQ(press(kKeyDown | kKeyR), LAUNCH_NONE);
    EXPECT_EQ(war_screen.list, 3u) << "nothing else while the notice is shown";
    EXPECT_EQ(press(kKeyB), LAUNCH_NONE);
    EXPECT_EQ(war_screen.notice, 0u);
    EXPECT_EQ(front_state.screen, FRONT_WAR_ROOM) << "B only closed the notice";
    first = saved_first;
    second = saved_second;
}

struct TapCase {
    const char* name;
    int32_t x;
    int32_t y;
    uint32_t want_position;
    uint32_t want_list;
    uint32_t want_table;
    uint32_t want_screen;
    int32_t launch;
};

class WarRoomTapTest : public WarRoomTest, public kest_test::TableRow<TapCase> { };

KEST_TABLE_TEST(WarRoomTapTest, TapsPickListsTablesPagesAndRows)
{
    const TapCase& c = table_row();
    ASSERT_EQ(war_open(), 0);
    ten_maps(1);
    EXPECT_EQ(port_front_click(c.x, c.y), c.launch);
    EXPECT_EQ(war_screen.positions[0], c.want_position);
    EXPECT_EQ(war_screen.list, c.want_list);
    EXPECT_EQ(war_screen.table, c.want_table);
    EXPECT_EQ(front_state.screen, c.want_screen);
}

KEST_TABLE(Taps, WarRoomTapTest,
    kest_test::table_values(TapCase { "Back", 240, 170, 1, 0, 0, FRONT_MAIN_MENU, LAUNCH_NONE },
        TapCase { "PreviousPage", 240, 100, 8, 0, 0, FRONT_WAR_ROOM, LAUNCH_NONE },
        TapCase { "NextPage", 240, 140, 8, 0, 0, FRONT_WAR_ROOM, LAUNCH_NONE },
        TapCase { "PreviousList", 40, 10, 1, 3, 0, FRONT_WAR_ROOM, LAUNCH_NONE },
        TapCase { "NextTable", 200, 40, 1, 0, 1, FRONT_WAR_ROOM, LAUNCH_NONE },
        // Row (y - 70) / 16: y 102 is row 2; the selected row 1 (y 86..101) launches its open map.
        TapCase { "AnotherRowSelects", 150, 102, 2, 0, 0, FRONT_WAR_ROOM, LAUNCH_NONE },
        TapCase { "TheSelectedRowLaunches", 150, 86, 1, 0, 0, FRONT_WAR_ROOM, LAUNCH_WAR_ROOM },
        TapCase { "PastTheScreen", 256, 50, 1, 0, 0, FRONT_WAR_ROOM, LAUNCH_NONE }),
    CaseName {});

TEST_F(WarRoomTest, AfterABattleTheScreenComesBackAsItWas)
{
    ASSERT_EQ(war_open(), 0);
    war_screen.list = 0;
    war_screen.positions[0] = 2;
    war_screen.table = 3;
    front_state.screen = FRONT_MAIN_MENU; // a battle ran in between
    port_front_war_return();
    EXPECT_EQ(front_state.screen, FRONT_WAR_ROOM);
    EXPECT_EQ(front_state.block_confirm, 1u);
    EXPECT_EQ(port_front_war_position(), 2u);
    EXPECT_EQ(port_front_war_table(), 3u);
    EXPECT_EQ(port_front_war_map(), 166u);
}

// The lower screen's touch icons of the selector skin (map_tp3, 512 bytes each) in the controls palette like every
// touch icon: icons 5 and 6 (the table arrows) at (32, 32) and (192, 32), icons 1 and 2 (previous and next page) at
// (224, 96) and (224, 128).
TEST_F(WarRoomTest, TheSkinsTouchIconsTakeTheControlsPalette)
{
    ASSERT_EQ(war_open(), 0);
    for (uint32_t icon = 1; icon <= 6; ++icon)
        std::memset(front_skin.map_tp3 + 512 * icon,
            static_cast<int>(0x11 * (icon == 5 || icon == 6 ? icon - 4 : icon + 2)), 512);
    {
        const front_test::ControlsPaletteScope palette;
        frame();
    }
    struct Probe {
        int32_t x, y;
        uint32_t want; // the controls palette entry: icon 5 entry 1, icon 6 entry 2, icon 1 entry 3, icon 2 entry 4
    };
    const Probe probes[] = { { 32, 32, 1 }, { 63, 63, 1 }, { 192, 32, 2 }, { 223, 63, 2 }, { 224, 96, 3 },
        { 255, 127, 3 }, { 224, 128, 4 }, { 255, 159, 4 } };
    for (const Probe& p : probes)
        EXPECT_EQ(lower_[static_cast<size_t>(p.y) * 256 + p.x], front_test::kControlsColours[p.want])
            << "(" << p.x << ", " << p.y << ")";
}

TEST_F(WarRoomTest, GoldenScreens)
{
    ASSERT_EQ(war_open(), 0);
    // Map 145 on table 1: three results (rank S, B and C by the best one's score 285: rank S).
    war_screen.table = 1;
    const uint32_t at = 1308 + 528 + 12 * (145 - 139);
    byte_cursor::store_u32le(save_records_state.gPlayRecords + at, 5u | 6u << 5 | 12u << 10 | 285u << 20);
    byte_cursor::store_u32le(save_records_state.gPlayRecords + at + 4, 20u | 21u << 5 | 9u << 10 | 210u << 20);
    byte_cursor::store_u32le(save_records_state.gPlayRecords + at + 8, 1u | 14u << 10 | 150u << 20);
    frame();
    EXPECT_EQ(kit::golden_check("front", "war_room_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "war_room_upper", upper_.data(), 256, 192), "");
}

// --- The CO picker -------------------------------------------------------------------------------------------------

// The kit's CO order table, which the grid shows: cell i holds CO 1 + (19 + i) mod 27 (cell 0 CO 20, cell 8 CO 1,
// cell 17 CO 10), cell 27 is empty.
int survival_on()
{
    return 1;
}
uint32_t skill_opened = 0;
int open_skills(uint32_t co, uint32_t context)
{
    skill_opened = co * 10 + context;
    return 1;
}

class WarPickerTest : public WarRoomTest {
protected:
    void SetUp() override
    {
        WarRoomTest::SetUp();
        skill_opened = 0;
        FrontHooks hooks = front_hooks();
        hooks.force_rank_open_for = open_skills;
        front_install_hooks(&hooks);
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        kit::BattleBuilder b({ "HC..CH", "B....." });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, 0).co(2, 2);
        b.build();
        // COs 1..10 unlocked (bit 31 of each play record's first word).
        for (uint32_t co = 1; co <= 10; ++co)
            kit::play_co_set_bits(save_records_state.gPlayRecords, co, kit::kPlayCoUnlockedBit);
    }
    void TearDown() override
    {
        war_room_install_hooks(nullptr);
        front_test::Fixture::TearDown();
        port_reset_modules_keeping_data();
    }
    // The battle in its setup phase: a War Room battle (kind 1) on `table`, or a Survival battle (kind 3).
    static void setup_phase(uint8_t kind, uint8_t table)
    {
        BattleState& state = *port_current_battle();
        state.rules.game_kind = kind;
        state.rules.war_room_option = table;
        state.rules.co_select_phase = 1;
        if (kind == GAME_SURVIVAL) {
            WarRoomHooks hooks = war_room_neutral_hooks();
            hooks.port_survival_active = survival_on;
            war_room_install_hooks(&hooks);
        }
    }
    int input(uint16_t keys)
    {
        const int result = port_front_war_picker_input(keys);
        port_front_war_picker_input(0);
        return result;
    }
    static uint32_t co(uint32_t slot) { return port_current_battle()->players_ptr[1].co_slot[slot] & 0x7Fu; }
    // The picker drawn on both screens.
    void frame_picker()
    {
        EXPECT_EQ(port_front_war_picker_draw(lower_.data(), 0), 0);
        EXPECT_EQ(port_front_war_picker_draw(upper_.data(), 1), 0);
    }

    std::unique_ptr<TaskRuntime> runtime_;
};

TEST_F(WarPickerTest, OpensOnlyInTheSetupPhaseOnCo20AndSkipsLockedCos)
{
    EXPECT_EQ(port_front_war_picker_open(), 0) << "a Versus battle";
    setup_phase(kGameKindWarRoom, 0);
    ASSERT_EQ(port_front_war_picker_open(), 1);
    EXPECT_EQ(port_front_war_picker_active(), 1);
    EXPECT_EQ(war_screen.pick, 0u) << "no CO yet: the cursor on CO 20";
    EXPECT_EQ(input(kKeyRight), 0);
    EXPECT_EQ(war_screen.pick, 8u) << "cells 1..7 (COs 21..27) are locked";
    EXPECT_EQ(input(kKeyUp), 0);
    EXPECT_EQ(war_screen.pick, 0u) << "cell 4 is locked: one more row up";
    EXPECT_EQ(input(kKeyLeft), 0);
    EXPECT_EQ(war_screen.pick, 17u) << "wraps to CO 10";
    EXPECT_EQ(input(kKeyX), 0);
    EXPECT_EQ(skill_opened, 0u) << "table 0 has no skills";
    EXPECT_EQ(input(kKeyA), 1);
    EXPECT_EQ(co(0), 10u);
    EXPECT_EQ(co(1), 0u);
    EXPECT_EQ(port_front_war_picker_active(), 0);
}

TEST_F(WarPickerTest, APartnerTableAsksForASecondCoAndBGoesBackAStage)
{
    setup_phase(kGameKindWarRoom, 3);
    ASSERT_EQ(port_front_war_picker_open(), 1);
    EXPECT_EQ(input(kKeyX), 0);
    EXPECT_EQ(skill_opened, 205u) << "CO 20's editor in the War Room context";
    war_screen.skills = 0;
    EXPECT_EQ(input(kKeyA), 0);
    EXPECT_EQ(war_screen.pick_row, 1u);
    EXPECT_EQ(war_screen.pick, 8u) << "CO 20 is taken: the first selectable cell";
    EXPECT_EQ(port_front_war_picker_click(8 + 10, 72 + 2), 0) << "CO 20's cell cannot be taken twice";
    EXPECT_EQ(input(kKeyB), 0);
    EXPECT_EQ(war_screen.pick_row, 0u);
    EXPECT_EQ(war_screen.pick, 0u);
    EXPECT_EQ(input(kKeyA), 0);
    // A tap on cell 9 (CO 2: column 1, row 2) chooses at once.
    EXPECT_EQ(port_front_war_picker_click(8 + 56 + 4, 72 + 32 + 4), 1);
    EXPECT_EQ(co(0), 20u);
    EXPECT_EQ(co(1), 2u);
}

TEST_F(WarPickerTest, InSurvivalBOnThePartnerStageTakesTheCoAlone)
{
    setup_phase(GAME_SURVIVAL, 0);
    ASSERT_EQ(port_front_war_picker_open(), 1);
    EXPECT_EQ(input(kKeyA), 0);
    EXPECT_EQ(war_screen.pick_row, 1u);
    frame_picker();
    EXPECT_EQ(kit::golden_check("front", "war_picker_lower", lower_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("front", "war_picker_upper", upper_.data(), 256, 192), "");
    EXPECT_EQ(input(kKeyB), 1);
    EXPECT_EQ(co(0), 20u);
    EXPECT_EQ(co(1), 0u);
    EXPECT_EQ(port_front_war_picker_active(), 0);
}

// The grid follows the prepared CO order table cell by cell, whatever order it holds.
TEST_F(WarPickerTest, TheGridFollowsThePreparedCoOrderTable)
{
    struct KeepTable {
        uint8_t saved[sizeof(art_data_0215abe4_u8)];
        KeepTable() { std::memcpy(saved, art_data_0215abe4_u8, sizeof(saved)); }
        ~KeepTable() { std::memcpy(art_data_0215abe4_u8, saved, sizeof(saved)); }
    } keep;
    // Row 0: COs 3, 1, 9, 20; row 1: CO 5 then empty cells; the rest empty.
    const uint8_t order[8] = { 3, 1, 9, 20, 5, 0, 0, 0 };
    std::memset(art_data_0215abe4_u8, 0, sizeof(art_data_0215abe4_u8));
    std::memcpy(art_data_0215abe4_u8, order, sizeof(order));
    setup_phase(kGameKindWarRoom, 0);
    ASSERT_EQ(port_front_war_picker_open(), 1);
    EXPECT_EQ(war_screen.pick, 3u) << "CO 20 stands in cell 3";
    EXPECT_EQ(input(kKeyRight), 0);
    EXPECT_EQ(war_screen.pick, 4u) << "cell 4: CO 5";
    EXPECT_EQ(input(kKeyRight), 0);
    EXPECT_EQ(war_screen.pick, 0u) << "the empty cells 5..27 are skipped";
    EXPECT_EQ(input(kKeyDown), 0);
    EXPECT_EQ(war_screen.pick, 4u);
    // A tap on cell 2 (column 2, row 0) chooses CO 9.
    EXPECT_EQ(port_front_war_picker_click(8 + 2 * 56 + 4, 72 + 4), 1);
    EXPECT_EQ(co(0), 9u);
}

} // namespace
} // namespace war_room_test
