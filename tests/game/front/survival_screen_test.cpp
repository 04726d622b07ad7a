// The Survival screen (front-end screen 17): the course list, the records view, the start prompt, the continue
// prompt and the summary by keys and taps, the launch of a run and of its next map, the ways back, and goldens of
// every state on both screens.
#include "game/battle_view/co_info.h"
#include "game/battle_view/menu_buttons.h"
#include "game/front/front_assets.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/survival_screen.h"
#include "game/front/versus.h"
#include "game/modes/survival_run.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/play_records.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace survival_screen_test {
namespace {

// The run as the screen sees it: the courses asked to start, and the run's answers.
struct SurvivalStub {
    std::vector<uint32_t> starts;
    int start_result = 1;
    uint32_t course = 0;
    int index = 0;
    uint32_t map = 0;
    uint32_t remaining = 0;
    SurvivalSummary summary {};
};
SurvivalStub stub;

int stub_start(uint32_t course)
{
    stub.starts.push_back(course);
    return stub.start_result;
}
const SurvivalSummary* stub_summary()
{
    return &stub.summary;
}
uint32_t stub_course()
{
    return stub.course;
}
int stub_index()
{
    return stub.index;
}
uint32_t stub_map()
{
    return stub.map;
}
uint32_t stub_remaining()
{
    return stub.remaining;
}

class SurvivalScreenTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        stub = SurvivalStub {};
        FrontHooks hooks = front_hooks();
        hooks.port_survival_start = stub_start;
        hooks.port_survival_summary = stub_summary;
        hooks.port_survival_course_mode = stub_course;
        hooks.port_survival_map_index = stub_index;
        hooks.port_survival_current_map = stub_map;
        hooks.port_survival_remaining = stub_remaining;
        hooks.Survival_GetRecordIndex = Survival_GetRecordIndex;
        hooks.SurvivalRecord_GetRankIcon = SurvivalRecord_GetRankIcon;
        hooks.port_co_small_face = port_co_small_face;
        front_install_hooks(&hooks);
        open_front();
    }
    void tap(int32_t x, int32_t y) { port_front_pointer(PointerEvent { kPointerPress, x, y }); }
    // The screen opened on course 1 after its first map, at the continue prompt for map 195.
    void continue_prompt()
    {
        stub.course = 1;
        stub.index = 1;
        stub.map = 195;
        stub.remaining = 17001;
        ASSERT_EQ(survival_open(1), 0);
        port_front_survival_next();
    }
    // A course record of `course` (CO, partner, best value).
    static void course_record(uint32_t course, uint8_t co, uint8_t partner, uint32_t best)
    {
        save_records_state.gPlayRecords[kSurvivalCourseRecords + 8 * course] = co;
        save_records_state.gPlayRecords[kSurvivalCourseRecords + 8 * course + 1] = partner;
        kit::poke_u32le(save_records_state.gPlayRecords, kSurvivalCourseRecords + 8 * course + 4, best);
    }
    void check(const char* name)
    {
        frame();
        EXPECT_EQ(kit::golden_check("front", std::string("survival_") + name + "_upper", upper_.data(), 256, 192), "");
        EXPECT_EQ(kit::golden_check("front", std::string("survival_") + name + "_lower", lower_.data(), 256, 192), "");
    }
};

// One key a frame (each followed by a frame without keys): the row, notice, records view and cursor after it.
struct SurvivalKeyStep {
    uint16_t key;
    uint32_t row;
    uint32_t notice;
    uint32_t records;
    uint32_t cursor;
};

TEST_F(SurvivalScreenTest, KeysMoveBetweenTheCoursesRecordsAndPrompts)
{
    // Funds courses; the hard course is unlocked (flag 49) with a best of 3 maps cleared.
    port_progress_flag_set(kFlagSurvivalHardFundsUnlocked);
    course_record(4, 5, 0, 3);
    ASSERT_EQ(survival_open(1), 0);
    static constexpr SurvivalKeyStep kSteps[] = {
        { kKeyDown, 1, 0, 0, 0 }, // the hard row
        { kKeyR, 1, 0, 1, 0 }, // its records
        { kKeyRight, 1, 0, 1, 1 }, { kKeyRight, 1, 0, 1, 2 },
        { kKeyRight, 1, 0, 1, 2 }, // 3 maps cleared: the cursor stops at 2 though the list holds 6
        { kKeyLeft, 1, 0, 1, 1 }, { kKeyB, 1, 0, 0, 1 }, // back to the list
        { kKeyUp, 0, 0, 0, 1 }, { kKeyA, 0, 1, 0, 1 }, // the start prompt
        { kKeyB, 0, 0, 0, 1 }, // cancelled
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        const SurvivalKeyStep& step = kSteps[i];
        EXPECT_EQ(frame(step.key), LAUNCH_NONE) << "step " << i;
        frame();
        EXPECT_EQ(survival_screen.row, step.row) << "step " << i;
        EXPECT_EQ(survival_screen.notice, step.notice) << "step " << i;
        EXPECT_EQ(survival_screen.records, step.records) << "step " << i;
        EXPECT_EQ(survival_screen.cursor, step.cursor) << "step " << i;
    }
    // A in the start prompt starts course 1 and launches it.
    frame(kKeyA);
    frame();
    EXPECT_EQ(frame(kKeyA), LAUNCH_SURVIVAL);
    EXPECT_EQ(stub.starts, std::vector<uint32_t> { 1 });
    EXPECT_EQ(survival_screen.notice, 0u);
    // A refused start launches nothing and closes the prompt.
    stub.start_result = 0;
    frame();
    frame(kKeyA);
    frame();
    EXPECT_EQ(frame(kKeyA), LAUNCH_NONE);
    EXPECT_EQ(survival_screen.notice, 0u);
    // B leaves for the menu page of the Survival kinds.
    frame();
    frame(kKeyB);
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 9u);
}

TEST_F(SurvivalScreenTest, WithoutItsFlagTheHardRowCannotBeChosen)
{
    ASSERT_EQ(survival_open(0), 0);
    frame(kKeyDown);
    frame();
    EXPECT_EQ(survival_screen.row, 0u);
    tap(100, 120); // the hard row's place
    EXPECT_EQ(survival_screen.row, 0u);
    EXPECT_EQ(survival_screen.notice, 0u);
    frame(kKeyR); // a normal course needs no record: both its maps can be browsed
    frame();
    frame(kKeyRight);
    frame();
    EXPECT_EQ(survival_screen.cursor, 1u);
    EXPECT_EQ(port_front_survival_map(), 192u); // course 0 lists 191, 192
}

// Taps: the point, and the row, notice and records view after it.
struct SurvivalTapStep {
    int32_t x;
    int32_t y;
    uint32_t row;
    uint32_t notice;
    uint32_t records;
};

TEST_F(SurvivalScreenTest, TapsChooseARowOpenThePromptsAndTheRecords)
{
    port_progress_flag_set(kFlagSurvivalHardTimeUnlocked);
    ASSERT_EQ(survival_open(0), 0);
    static constexpr SurvivalTapStep kTaps[] = {
        { 100, 120, 1, 0, 0 }, // the hard row is selected
        { 100, 40, 0, 0, 0 }, // the normal row
        { 100, 60, 0, 1, 0 }, // the selected row again: the start prompt
        { 200, 130, 0, 0, 0 }, // "B: Cancel"
        { 240, 140, 0, 0, 1 }, // the records button
        { 100, 100, 0, 0, 1 }, // the records view takes only the corner
        { 240, 170, 0, 0, 0 }, // the corner closes it
    };
    for (size_t i = 0; i < sizeof(kTaps) / sizeof(kTaps[0]); ++i) {
        tap(kTaps[i].x, kTaps[i].y);
        EXPECT_EQ(survival_screen.row, kTaps[i].row) << "tap " << i;
        EXPECT_EQ(survival_screen.notice, kTaps[i].notice) << "tap " << i;
        EXPECT_EQ(survival_screen.records, kTaps[i].records) << "tap " << i;
    }
    tap(100, 40); // the start prompt again, then "A: Start"
    EXPECT_EQ(port_front_pointer(PointerEvent { kPointerPress, 60, 130 }), LAUNCH_SURVIVAL);
    EXPECT_EQ(stub.starts, std::vector<uint32_t> { 0 });
}

TEST_F(SurvivalScreenTest, TheContinuePromptTakesBAndTheSummaryGoesBackToTheList)
{
    ASSERT_NO_FATAL_FAILURE(continue_prompt());
    EXPECT_EQ(survival_screen.notice, 2u);
    EXPECT_EQ(frame(kKeyB), LAUNCH_NONE); // held since the battle: ignored until released
    frame();
    EXPECT_EQ(frame(kKeyB), LAUNCH_SURVIVAL);
    EXPECT_EQ(front_test::effects, std::vector<uint32_t> { 0x10006 });
    EXPECT_TRUE(stub.starts.empty());

    stub.summary.course = 4;
    port_front_survival_summary();
    EXPECT_EQ(survival_screen.notice, 3u);
    EXPECT_EQ(survival_screen.row, 1u);
    EXPECT_EQ(survival_screen.base, 1u);
    frame();
    frame(kKeyA);
    EXPECT_EQ(survival_screen.notice, 0u);
    EXPECT_EQ(front_state.screen, FRONT_SURVIVAL);

    port_front_survival_exit();
    EXPECT_EQ(front_state.screen, FRONT_MAIN_MENU);
    EXPECT_EQ(port_front_page(), 0u);
}

TEST_F(SurvivalScreenTest, ContinueOfARunBetweenMapsOpensOnTheContinuePrompt)
{
    // A hard funds run (course 4) stands between its maps.
    stub.course = 4;
    stub.index = 2;
    stub.map = 196;
    FrontHooks hooks = front_hooks();
    hooks.port_survival_can_resume = [] { return 1; };
    hooks.port_survival_resume = [] { return 1; };
    front_install_hooks(&hooks);
    build_page(4);
    MenuButton continue_button {};
    continue_button.id = 1; // Continue of the Survival page
    main_menu_confirm(&continue_button);
    EXPECT_EQ(front_state.screen, FRONT_SURVIVAL);
    EXPECT_EQ(survival_screen.notice, 2u);
    EXPECT_EQ(survival_screen.base, 1u);
    EXPECT_EQ(survival_screen.row, 1u);
    // Its confirm launches the next map, and the launch reads the run's map on this screen.
    frame();
    EXPECT_EQ(frame(kKeyA), LAUNCH_SURVIVAL);
    EXPECT_EQ(port_front_map_id(), 196u);
    // Off the Survival screen the map id is the Versus list's choice again.
    port_front_survival_exit();
    ASSERT_NE(versus_chosen(), nullptr);
    ASSERT_NE(versus_chosen()->map_id, 196u);
    EXPECT_EQ(port_front_map_id(), versus_chosen()->map_id);
}

// The continue prompt and the summary draw their wallpaper from the skin already loaded: with the skin's files gone
// after the screen opened, both still draw, the prompt as before.
TEST_F(SurvivalScreenTest, ThePromptsDrawFromTheLoadedSkin)
{
    ASSERT_NO_FATAL_FAILURE(continue_prompt());
    std::vector<uint32_t> with_files(256 * 192, 0);
    ASSERT_EQ(survival_draw(with_files.data(), 1), 0);

    kit::TempDir empty { "survival-no-files" };
    kit::ScopedEnv files { "KEST_FILES", empty.path().c_str() };
    std::vector<uint32_t> without_files(256 * 192, 0);
    EXPECT_EQ(survival_draw(without_files.data(), 1), 0);
    EXPECT_TRUE(without_files == with_files) << "the continue prompt drew otherwise";
    stub.summary = SurvivalSummary { 1, 3, 20001, 10000, 770, 50, 820, 3, 1, 5, 7, 9500, 10320, 400, 1220 };
    port_front_survival_summary();
    ASSERT_EQ(survival_screen.notice, 3u);
    EXPECT_EQ(survival_draw(without_files.data(), 1), 0);
    EXPECT_NE(front_skin.map_wall.tile_bytes, 0u);
}

// The course list's shared control art: the selection corners are cells 8, 10, 12 and 14 of the common controls
// (bytes 256, 320, 384, 448) at (0, y), (216, y), (0, y + 56), (216, y + 56) with y = 32 + 64 x row; the back button
// is the 32 x 32 picture from byte 512 at (224, 160); the records button the first 32 x 32 touch icon at (224, 128);
// all in the controls palette.
TEST_F(SurvivalScreenTest, TheCourseListDrawsTheSharedControlsInTheControlsPalette)
{
    port_progress_flag_set(kFlagSurvivalHardFundsUnlocked);
    ASSERT_EQ(survival_open(1), 0);
    frame(kKeyDown);
    ASSERT_EQ(survival_screen.row, 1u);
    // Common controls: colour 5 up to byte 511 but the four corner cells (colours 1..4), colour 6 from byte 512; the
    // touch icons colour 7.
    std::memset(front_art.common_controls, 0x55, 512);
    const uint32_t corners[4] = { 256, 320, 384, 448 };
    for (uint32_t i = 0; i < 4; ++i)
        std::memset(front_art.common_controls + corners[i], 0x11 * (i + 1), 32);
    std::memset(front_art.common_controls + 512, 0x66, 512);
    std::memset(front_art.tp_icons, 0x77, 512);
    {
        const front_test::ControlsPaletteScope palette;
        frame();
    }
    const auto at = [&](int32_t x, int32_t y) { return lower_[static_cast<size_t>(y) * 256 + x]; };
    struct Probe {
        const char* name;
        int32_t x, y;
        uint32_t want; // the controls palette entry
    };
    const Probe probes[] = {
        { "top left corner", 0, 96, 1 },
        { "top left corner's last", 7, 103, 1 },
        { "top right corner", 216, 96, 2 },
        { "top right corner's last", 223, 103, 2 },
        { "bottom left corner", 0, 152, 3 },
        { "bottom left corner's last", 7, 159, 3 },
        { "bottom right corner", 216, 152, 4 },
        { "bottom right corner's last", 223, 159, 4 },
        { "back button", 224, 160, 6 },
        { "back button's last", 255, 191, 6 },
        { "records button", 224, 128, 7 },
        { "records button's last", 255, 159, 7 },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), front_test::kControlsColours[p.want]) << p.name;
}

// The continue prompt's caption (text 0x7D00000F) in the large mode letters centred on x = 128 at y 48. With the
// widths A 20, B 12, '-' 10 and C 16, and 16 for the space, "AB -C" is 74 - 2 x 4 = 66 wide, from 128 - 33 = 95: A at
// 95, B at 113 (95 + 20 - 2), the space's gap from 123 (113 + 12 - 2), '-' at 137 (123 + 14), C at 145 (137 + 8).
// Each letter is its 16 x 32 picture (256 bytes), here all of one colour: A 1, B 2, '-' 3, C 4.
TEST_F(SurvivalScreenTest, TheCaptionStandsInTheModeLettersCentred)
{
    kit::TempDir dir { "survival-caption" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv data { "KEST_DATA", folder.native_dir().c_str() };
    kit::UiDataBuilder ui;
    uint32_t id = 0;
    for (uint32_t n = 0; n < 16; ++n)
        id = ui.add_text(22, n == 15 ? "AB -C" : "X");
    ASSERT_EQ(id, 0x7D00000Fu);
    port_native_ui_reset();
    ASSERT_TRUE(ui.write(folder));
    uint8_t widths[28];
    std::memcpy(widths, art_data_02159814_u8, sizeof(widths));
    art_data_02159814_u8[0] = 20;
    art_data_02159814_u8[1] = 12;
    art_data_02159814_u8[2] = 16;
    art_data_02159814_u8[27] = 10;
    std::memset(front_art.mode_letters + 256 * 0, 0x11, 256);
    std::memset(front_art.mode_letters + 256 * 1, 0x22, 256);
    std::memset(front_art.mode_letters + 256 * 27, 0x33, 256);
    std::memset(front_art.mode_letters + 256 * 2, 0x44, 256);
    const uint16_t colours[5] = { 0, 0x001F, 0x03E0, 0x7C00, 0x7FFF }; // red, green, blue, white
    for (uint32_t n = 0; n < 5; ++n)
        byte_cursor::store_u16le(front_art.mode_palettes + 2 * n, colours[n]);
    stub.course = 4;
    stub.index = 7;
    stub.map = 195;
    port_front_survival_next();
    frame();
    std::memcpy(art_data_02159814_u8, widths, sizeof(widths));
    port_native_ui_reset();
    const auto at = [&](int32_t x, int32_t y) { return upper_[static_cast<size_t>(y) * 256 + x]; };
    struct Probe {
        int32_t x, y;
        uint32_t want;
    };
    const Probe probes[] = {
        { 95, 48, 0xFFFF0000u }, { 110, 79, 0xFFFF0000u }, // A: 95..110
        { 113, 48, 0xFF00FF00u }, { 128, 79, 0xFF00FF00u }, // B: 113..128
        { 137, 48, 0xFF0000FFu }, { 144, 79, 0xFF0000FFu }, // '-': 137..152 under C from 145
        { 145, 48, 0xFFFFFFFFu }, { 160, 79, 0xFFFFFFFFu }, // C: 145..160
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.want) << "(" << p.x << ", " << p.y << ")";
    // The gaps between A and B and of the space, and the rows above and below, show no letter.
    const uint32_t letters[4] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu };
    for (const Probe& p : { Probe { 111, 60, 0 }, Probe { 112, 60, 0 }, Probe { 129, 60, 0 }, Probe { 136, 60, 0 },
             Probe { 161, 60, 0 }, Probe { 120, 47, 0 }, Probe { 120, 80, 0 } })
        for (const uint32_t letter : letters)
            EXPECT_NE(at(p.x, p.y), letter) << "(" << p.x << ", " << p.y << ")";
}

TEST_F(SurvivalScreenTest, GoldensOfEveryState)
{
    port_progress_flag_set(kFlagSurvivalHardFundsUnlocked);
    course_record(1, 5, 7, 12001); // 20001 - 12001 = 8000G used; grade 3 (12001 left): rank icon 2
    course_record(4, 9, 0, 7); // hard funds: 7 maps cleared
    // Position 0 of course 1: 3000G by CO 5 and partner 7.
    kit::poke_u32le(save_records_state.gPlayRecords, kSurvivalMapRecords, 3000);
    kit::poke_u32le(save_records_state.gPlayRecords, kSurvivalMapRecords + 8, 5 | 7 << 5);
    ASSERT_EQ(survival_open(1), 0);
    frame(kKeyA);
    check("start_prompt");
    frame(kKeyB);
    frame(kKeyR);
    check("records");

    // The continue prompt of the hard funds course in its second pass (index 7 of 6 maps: position 1 large).
    stub.course = 4;
    stub.index = 7;
    stub.map = 195;
    stub.remaining = 31234;
    port_front_survival_next();
    check("continue");

    // The summary of a cleared funds run: 3 maps, 10000 left, grade 3; CO 5 from 9500 to 10320 (rank 9 to 10).
    stub.summary = SurvivalSummary { 1, 3, 20001, 10000, 770, 50, 820, 3, 1, 5, 7, 9500, 10320, 400, 1220 };
    port_front_survival_summary();
    check("summary");
}

// The summary's windows take their cells from the window-frame tables: a table entry changed to the fill tile turns
// that part of the frame into fill.
struct SurvivalFrameCase {
    const char* name;
    uint16_t* table;
    uint32_t slot; // the entry changed
    int32_t x, y; // a cell of the CO's window drawn from that entry
};

class SurvivalFrameTest : public SurvivalScreenTest, public kest_test::TableRow<SurvivalFrameCase> {
protected:
    // The 8 x 8 cell at (x, y) of the lower screen.
    std::vector<uint32_t> cell(int32_t x, int32_t y) const
    {
        std::vector<uint32_t> pixels;
        for (int32_t row = y; row < y + 8; ++row)
            for (int32_t column = x; column < x + 8; ++column)
                pixels.push_back(lower_[static_cast<size_t>(row * 256 + column)]);
        return pixels;
    }
};

KEST_TABLE_TEST(SurvivalFrameTest, TheSummaryWindowsFollowTheFrameTables)
{
    const SurvivalFrameCase& c = table_row();
    const uint16_t kept = c.table[c.slot];
    stub.summary = SurvivalSummary { 1, 3, 20001, 10000, 770, 50, 820, 3, 1, 5, 0, 9500, 10320, 400, 1220 };
    port_front_survival_summary();
    // The CO's window: 15 x 11 cells at (8, 48), its bottom row at y 136; the cell at (112, 56) is fill.
    frame();
    const std::vector<uint32_t> fill = cell(112, 56);
    ASSERT_NE(cell(c.x, c.y), fill);
    c.table[c.slot] = art_data_0215874c_u16[1];
    frame();
    c.table[c.slot] = kept;
    EXPECT_EQ(cell(c.x, c.y), fill);
    EXPECT_NE(cell(8, 48 + 8 * 5), fill) << "the left edge stays";
}

KEST_TABLE(Entries, SurvivalFrameTest,
    kest_test::table_values(SurvivalFrameCase { "TopLeftCorner", art_data_02158748_u16, 0, 8, 48 },
        SurvivalFrameCase { "TopRightCorner", art_data_02158748_u16, 1, 8 + 8 * 14, 48 },
        SurvivalFrameCase { "TopEdge", art_data_0215874c_u16, 0, 8 + 8 * 13, 48 },
        SurvivalFrameCase { "RightEdge", art_data_02158754_u16, 1, 8 + 8 * 14, 48 + 8 * 5 },
        SurvivalFrameCase { "BottomLeftCorner", art_data_02158758_u16, 0, 8, 136 },
        SurvivalFrameCase { "BottomEdge", art_gWindowFrameBottomTiles_u16, 0, 8 + 8 * 13, 136 }),
    kest_test::CaseName());

} // namespace
} // namespace survival_screen_test
