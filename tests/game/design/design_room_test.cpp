#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_panels.h"
#include "game/design/design_room.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "platform/fs.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace design_room_test {
namespace {

using design_test::doubles;

// Own-map brushes: plain, mountain, the HQs of armies 1 and 2. Unit bytes: a foot of army 1 and of army 2.
constexpr uint8_t kRoomPlain = 0;
constexpr uint8_t kRoomMountain = 3;
constexpr uint8_t kRoomHq1 = 6;
constexpr uint8_t kRoomHq2 = 7;
constexpr uint8_t kRoomFoot1 = 1;
constexpr uint8_t kRoomFoot2 = 0x40 | 1;

// What the room asked of the front end and the editor view.
struct RoomCalls {
    uint32_t leaves = 0;
    uint32_t shows = 0;
    uint32_t closes = 0;
    uint32_t suspends = 0;
    int retail_mode = 0;
    int32_t screen = 8; // the front end's screen: the room's
};
RoomCalls& calls()
{
    static RoomCalls instance;
    return instance;
}

// The canvas double: 16-pixel cells from the top-left of the lower screen below the toolbar.
int32_t room_cell(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* cell_x, int32_t* cell_y)
{
    if (y < 32 || x / 16 >= width || (y - 32) / 16 >= height)
        return 0;
    *cell_x = x / 16;
    *cell_y = (y - 32) / 16;
    return 1;
}

class DesignRoomTest : public design_test::Fixture<> {
protected:
    void SetUp() override
    {
        design_test::Fixture<>::SetUp();
        calls() = RoomCalls {};
        hooks_.port_front_leave_design = [] { ++calls().leaves; };
        hooks_.port_front_show_design = [] { ++calls().shows; };
        hooks_.port_map_editor_close = [] { ++calls().closes; };
        hooks_.port_map_editor_suspend = [] { ++calls().suspends; };
        hooks_.port_retail_save_enabled = [] { return calls().retail_mode; };
        hooks_.port_camera_screen_tile = room_cell;
        hooks_.port_front_screen = [] { return calls().screen; };
        design_install_hooks(&hooks_);
        // A plain own map with the introduction over and the toolbar long shown.
        design_room.design_retail = kDesignKindOwn;
        std::memset(design_room.design_tiles, kRoomPlain, kDesignOwnCells);
        std::memset(design_room.design_roster, 0, kDesignOwnCells);
        design_guide.design_intro = 0;
        doubles().frame = 100;
    }
    int32_t press(uint32_t keys) { return design_room_keys(keys, keys, keys); }
    // A pointer press on cell (x, y) of the canvas.
    void tap_cell(int32_t x, int32_t y) { design_room_tap(16 * x + 8, 16 * y + 40); }
    void drag_cell(uint32_t kind, int32_t x, int32_t y) { design_room_stroke(kind, 16 * x + 8, 16 * y + 40); }
    uint8_t tile(uint32_t x, uint32_t y) { return design_room.design_tiles[y * 16 + x]; }
};

TEST_F(DesignRoomTest, AStrokePaintsTheCellsOfItsLineOnce)
{
    design_room.design_pointer_tool = kToolPaintTerrain;
    design_room.design_unit_mode = 0;
    design_room.design_brush = kRoomMountain;
    tap_cell(0, 0);
    EXPECT_EQ(design_screen.design_stroke_active, 1u);
    drag_cell(kDesignStrokeDrag, 3, 1);
    // The line from (0, 0) to (3, 1): (1, 0), (2, 1), (3, 1) after the tapped (0, 0).
    const std::vector<std::string> expected = { "MM..", "..MM" };
    std::vector<std::string> painted;
    for (uint32_t y = 0; y < 2; ++y) {
        std::string row;
        for (uint32_t x = 0; x < 4; ++x)
            row += tile(x, y) == kRoomMountain ? 'M' : '.';
        painted.push_back(row);
    }
    EXPECT_EQ(painted, expected);
    EXPECT_EQ(design_room.design_x, 3);
    EXPECT_EQ(design_room.design_y, 1);
    drag_cell(kDesignStrokeRelease, 3, 2);
    EXPECT_EQ(tile(3, 2), kRoomMountain);
    EXPECT_EQ(design_screen.design_stroke_active, 0u);
    // Without a stroke a drag paints nothing; a drag over the toolbar ends a stroke.
    drag_cell(kDesignStrokeDrag, 5, 5);
    EXPECT_EQ(tile(5, 5), kRoomPlain);
    tap_cell(6, 6);
    design_room_stroke(kDesignStrokeDrag, 8, 10);
    EXPECT_EQ(design_screen.design_stroke_active, 0u);
}

TEST_F(DesignRoomTest, APickToolMovesTheCursorWithoutPainting)
{
    design_room.design_tiles[0] = kRoomMountain;
    design_room.design_pointer_tool = kToolPickTerrain;
    tap_cell(0, 0);
    EXPECT_EQ(design_screen.design_stroke_active, 0u);
    EXPECT_EQ(design_room.design_brush, kRoomMountain);
    EXPECT_EQ(design_room.design_dirty, 0u);
}

TEST_F(DesignRoomTest, BackOnAChangedMapWarnsOnceThenLeaves)
{
    design_room.design_dirty = 1;
    press(kKeyB);
    EXPECT_STREQ(design_room.design_status, "Press Back again to discard changes");
    EXPECT_EQ(calls().leaves, 0u);
    press(kKeyRight); // any other key clears the warning
    EXPECT_EQ(design_room.design_leave, 0u);
    press(kKeyB);
    EXPECT_EQ(calls().leaves, 0u);
    press(kKeyB);
    EXPECT_EQ(calls().leaves, 1u);
    EXPECT_EQ(calls().closes, 1u);
}

TEST_F(DesignRoomTest, SelectStartsOnlyAPlayableTestBattle)
{
    // Army 2 has neither units nor an HQ: refused, the room stays.
    design_room.design_tiles[0] = kRoomHq1;
    design_room.design_roster[1] = kRoomFoot1;
    EXPECT_EQ(press(kKeySelect), kDesignLaunchNone);
    EXPECT_STREQ(design_room.design_status, "Both armies need HQ and units or production");
    EXPECT_EQ(calls().suspends, 0u);
    design_room.design_tiles[2] = kRoomHq2;
    design_room.design_roster[3] = kRoomFoot2;
    EXPECT_EQ(press(kKeySelect), kDesignLaunchTest);
    EXPECT_EQ(calls().suspends, 1u);
}

TEST_F(DesignRoomTest, ShouldersSwitchTheKindOnlyWhenAllowed)
{
    const uint32_t shoulders = kKeyL | kKeyR;
    calls().retail_mode = 1;
    press(shoulders);
    EXPECT_EQ(design_room.design_retail, kDesignKindOwn);
    calls().retail_mode = 0;
    design_room.design_dirty = 1;
    press(shoulders);
    EXPECT_EQ(design_room.design_retail, kDesignKindOwn);
    EXPECT_STREQ(design_room.design_status, "Save before switching slots");
    // Shoulders held with neither newly pressed change nothing either.
    design_room.design_dirty = 0;
    design_room_keys(shoulders, 0, shoulders);
    EXPECT_EQ(design_room.design_retail, kDesignKindOwn);
}

TEST_F(DesignRoomTest, KeysMoveTheCursorAndPaintWithinTheMap)
{
    struct Step {
        uint32_t held, pressed, repeated;
        int32_t x, y;
    };
    design_room.design_x = 14;
    design_room.design_y = 0;
    design_room.design_unit_mode = 0;
    design_room.design_brush = kRoomMountain;
    design_room.design_pointer_tool = kToolFollowMode;
    const Step steps[] = {
        { kKeyUp, kKeyUp, kKeyUp, 14, 0 }, // row 0 is the top
        { kKeyRight, kKeyRight, kKeyRight, 15, 0 }, { kKeyRight, 0, kKeyRight, 15, 0 }, // column 15 is the last
        { kKeyA | kKeyDown, 0, kKeyDown, 15, 1 }, // A held while a direction repeats paints (15, 1)
    };
    for (const Step& s : steps) {
        design_room_keys(s.held, s.pressed, s.repeated);
        EXPECT_EQ(design_room.design_x, s.x);
        EXPECT_EQ(design_room.design_y, s.y);
    }
    EXPECT_EQ(tile(15, 0), kRoomPlain);
    EXPECT_EQ(tile(15, 1), kRoomMountain);
}

TEST_F(DesignRoomTest, TheToolbarCountsFromItsSixteenthFrame)
{
    design_screen.design_toolbar_frame = 100;
    design_room.design_pointer_tool = kToolFollowMode;
    doubles().frame = 115;
    design_room_tap(5 * 32 + 4, 8); // button 5
    EXPECT_EQ(design_room.design_pointer_tool, kToolFollowMode);
    doubles().frame = 116;
    design_room_tap(5 * 32 + 4, 8);
    EXPECT_EQ(design_room.design_pointer_tool, kToolPickTerrain);
    EXPECT_EQ(doubles().sounds.back(), 0x10001u);
    design_room_tap(5 * 32 + 4, 8); // the chosen tool again drops it
    EXPECT_EQ(design_room.design_pointer_tool, kToolNone);
    EXPECT_EQ(doubles().sounds.back(), 0x10002u);
}

TEST_F(DesignRoomTest, AfterATestBattleKeysWaitUntilAllAreReleased)
{
    design_room.design_x = 3;
    port_front_return_to_design();
    EXPECT_EQ(calls().shows, 1u);
    design_room_keys(kKeyRight, 0, kKeyRight);
    EXPECT_EQ(design_room.design_x, 3);
    design_room_keys(0, 0, 0);
    design_room_keys(kKeyRight, kKeyRight, kKeyRight);
    EXPECT_EQ(design_room.design_x, 4);
}

TEST_F(DesignRoomTest, TheIntroductionTakesTheKeysAndTaps)
{
    design_guide.design_intro = 1;
    design_guide.design_open_frame = 100;
    design_guide.design_guide_count = 1;
    doubles().frame = 141; // 41 frames after opening: B is not yet taken
    press(kKeyB);
    EXPECT_EQ(design_guide.design_guide_exit, 0u);
    EXPECT_EQ(calls().leaves, 0u);
    doubles().frame = 142;
    press(kKeyB);
    EXPECT_EQ(design_guide.design_guide_exit, 142u);
    tap_cell(0, 0); // a tap does not paint while the guide shows
    EXPECT_EQ(design_room.design_dirty, 0u);
}

// --- Panels ---------------------------------------------------------------------------------------------------------

class DesignPanelTest : public DesignRoomTest {
protected:
    void SetUp() override
    {
        DesignRoomTest::SetUp();
        dir_ = std::make_unique<kit::TempDir>("design-panels");
        env_ = std::make_unique<kit::ScopedEnv>("KEST_DESIGN_DIR", dir_->path().c_str());
        format_ = std::make_unique<kit::ScopedEnv>("KEST_SAVE_FORMAT", nullptr);
    }
    // Runs `frames` frames of the transitions.
    void run(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            ++doubles().frame;
            design_transition_step();
        }
    }
    // Opens panel `panel` with `selection` and lets any opening transition end.
    void open(uint32_t panel, uint32_t selection)
    {
        design_set_panel(panel, selection);
        run(10);
    }
    // Forces the confirm dialog ready (A after its 12th frame) and answers yes.
    int32_t answer_yes()
    {
        run(12);
        if (design_confirm_ready() == 0)
            press(kKeyA);
        press(kKeyLeft);
        return press(kKeyA);
    }
    uint32_t selection() const { return design_guide.design_panel_selection; }
    uint32_t panel() const { return design_room.design_panel; }

    std::unique_ptr<kit::TempDir> dir_;
    std::unique_ptr<kit::ScopedEnv> env_;
    std::unique_ptr<kit::ScopedEnv> format_;
};

// Tap button 0 at frame 116: the toolbar's easing (694682, then v += (-v - 196608) / 5) falls below -131071 at its
// 12th step (-135356), so the menu opens on the 13th frame; keys wait for it.
TEST_F(DesignPanelTest, TheToolbarSlidesOutBeforeTheMenuOpens)
{
    design_screen.design_toolbar_frame = 100;
    doubles().frame = 116;
    design_room_tap(8, 8);
    EXPECT_EQ(design_screen.design_transition, kTransitionToolbarOut);
    run(11);
    press(kKeyDown);
    EXPECT_EQ(panel(), kDesignPanelNone);
    run(1);
    EXPECT_EQ(panel(), kDesignPanelMenu);
    EXPECT_EQ(selection(), 0u);
    EXPECT_EQ(design_screen.design_transition, 0u);
}

TEST_F(DesignPanelTest, ListsWrapAndTheLeaveDialogLeavesTheRoom)
{
    open(kDesignPanelMenu, 0);
    for (uint32_t expected : { 1u, 2u, 3u, 0u }) {
        press(kKeyDown);
        EXPECT_EQ(selection(), expected);
    }
    press(kKeyLeft); // no vertical key: the horizontal one moves
    EXPECT_EQ(selection(), 3u);
    press(kKeyA);
    ASSERT_EQ(panel(), kDesignPanelConfirm);
    EXPECT_EQ(selection(), 1u); // "no" first
    EXPECT_EQ(design_guide.design_confirm_action, kConfirmLeave);
    run(20);
    press(kKeyB); // once it is ready: back to the menu on the leave row
    EXPECT_EQ(panel(), kDesignPanelMenu);
    EXPECT_EQ(selection(), 3u);
    press(kKeyA);
    run(11);
    press(kKeyA); // the 11th frame: not yet taken
    EXPECT_EQ(design_guide.design_confirm_forced, 0u);
    EXPECT_EQ(design_confirm_ready(), 0);
    EXPECT_EQ(answer_yes(), kDesignLaunchNone);
    EXPECT_EQ(calls().leaves, 1u);
    EXPECT_EQ(calls().closes, 1u);
}

// Save list, dialog, then transition 9: with the slot empty the save runs on the 2nd frame and the panel closes 49
// frames later.
TEST_F(DesignPanelTest, SavingGoesThroughTheListTheDialogAndTheSaveTransition)
{
    design_room.design_tiles[0] = kRoomMountain;
    design_room.design_dirty = 1;
    open(kDesignPanelMenu, 0);
    press(kKeyA); // file
    ASSERT_EQ(panel(), kDesignPanelFile);
    press(kKeyDown);
    press(kKeyA); // save: the list slides in
    EXPECT_EQ(design_screen.design_transition, kTransitionList);
    run(2);
    ASSERT_EQ(panel(), kDesignPanelSave);
    EXPECT_EQ(selection(), 0u);
    press(kKeyDown);
    press(kKeyA);
    ASSERT_EQ(panel(), kDesignPanelConfirm);
    EXPECT_EQ(design_guide.design_confirm_target, 1u);
    doubles().sounds.clear();
    answer_yes();
    EXPECT_EQ(design_screen.design_transition, kTransitionSave);
    EXPECT_EQ(doubles().sounds.back(), 68u);
    const std::string path = dir_->path() + "/kest-design-2.map";
    run(1);
    EXPECT_FALSE(platform::file_exists(path));
    run(1);
    EXPECT_TRUE(platform::file_exists(path));
    EXPECT_STREQ(design_room.design_status, kDesignMapSaved);
    EXPECT_EQ(design_room.design_slot, 1u);
    EXPECT_EQ(doubles().sounds.back(), 67u);
    run(48);
    EXPECT_EQ(design_screen.design_transition, kTransitionSave);
    run(1);
    EXPECT_EQ(design_screen.design_transition, 0u);
    EXPECT_EQ(panel(), kDesignPanelNone);
}

TEST_F(DesignPanelTest, FillNeedsADraftAndFillsItWholeAtItsAction)
{
    open(kDesignPanelFill, 0);
    press(kKeyA);
    answer_yes();
    run(32);
    EXPECT_STREQ(design_room.design_status, kDesignFillNeedsDraft);
    run(33);
    ASSERT_EQ(design_screen.design_transition, 0u);
    attach({ "MMM", "..C" }, kDesignKindRetail, 0, 0);
    draft()[kDesignRecordUnits + 1] = 1;
    design_room.design_status = nullptr;
    open(kDesignPanelFill, 0);
    press(kKeyA);
    answer_yes();
    run(31);
    EXPECT_EQ(design_test::record_code(draft(), 0, 0), 32u);
    run(1);
    EXPECT_EQ(design_test::record_rows(draft()), (std::vector<std::string> { "42 42 42", "42 42 42" }));
    EXPECT_EQ(draft()[kDesignRecordUnits + 1], 0u);
    EXPECT_EQ(draft()[kDesignRecordSitesMost], 1u);
    EXPECT_STREQ(design_room.design_status, kDesignUnsaved);
    EXPECT_EQ(design_room.design_dirty, 1u);
}

// The Random fill makes a new random draft (30 x 20) that keeps the old name, with owner 1 and army 0 chosen and the
// status "Unsaved changes"; the map is marked changed with it (kept so that Back warns before the map is dropped).
TEST_F(DesignPanelTest, TheRandomFillKeepsTheNameAndMarksTheMapChanged)
{
    attach({ "MMM", "..C" }, kDesignKindRetail, 0, 0);
    std::memcpy(draft() + kDesignRecordName, "Ridge", 5);
    design_room.design_terrain_owner = 2;
    design_room.design_army = 1;
    design_room.design_dirty = 0;
    open(kDesignPanelFill, 4);
    press(kKeyA);
    answer_yes();
    run(32);
    EXPECT_EQ(draft()[kDesignRecordWidth], 30u);
    EXPECT_EQ(draft()[kDesignRecordHeight], 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(draft() + kDesignRecordName)), "Ridge");
    EXPECT_EQ(design_room.design_terrain_owner, 1u);
    EXPECT_EQ(design_room.design_army, 0u);
    EXPECT_STREQ(design_room.design_status, kDesignUnsaved);
    EXPECT_EQ(design_room.design_dirty, 1u);
}

// The record kinds' unit palette moves up and down by its tables (positions = entry - 1).
TEST_F(DesignPanelTest, TheRecordUnitPaletteMovesByItsTables)
{
    attach({ "..", ".." }, kDesignKindRetail, 0, 0);
    struct Move {
        uint32_t flags_high; // bit 11: game flag 43, 27 entries
        uint32_t from;
        uint32_t key;
        uint32_t to;
    };
    const Move moves[] = {
        { 0, 1, kKeyUp, 20 }, // position 0, Up +19
        { 0, 20, kKeyDown, 1 }, // position 19, Down -19
        { 0, 7, kKeyDown, 7 }, // position 6 stays
        { 0, 8, kKeyUp, 1 }, // position 7, Up -7
        { 1u << 11, 14, kKeyDown, 7 }, // 27 entries: position 13, Down -7
        { 1u << 11, 7, kKeyUp, 14 }, // position 6, Up +7
        { 0, 7, kKeyRight, 1 }, // the first row of 7 wraps
        { 0, 0, kKeyRight, 1 }, // the eraser is never chosen
    };
    for (const Move& m : moves) {
        doubles().flags_high = m.flags_high;
        open(kDesignPanelUnits, m.from);
        press(m.key);
        EXPECT_EQ(selection(), m.to) << "from " << m.from << " key " << m.key;
    }
}

// The own map's palettes move to the nearest entry strictly above or below.
TEST_F(DesignPanelTest, TheOwnPalettesMoveToTheNearestEntryAboveOrBelow)
{
    struct Move {
        uint32_t panel;
        uint32_t from;
        uint32_t key;
        uint32_t to;
    };
    const Move moves[] = {
        { kDesignPanelTerrain, 0, kKeyDown, 6 }, // (2, 14) -> (2, 62)
        { kDesignPanelTerrain, 5, kKeyDown, 11 }, { kDesignPanelTerrain, 0, kKeyUp, 0 }, // nothing above
        { kDesignPanelTerrain, 17, kKeyRight, 0 }, // left and right wrap over all
        { kDesignPanelUnits, 1, kKeyDown, 8 }, // (2, 24) -> (2, 57)
        { kDesignPanelUnits, 20, kKeyDown, 0 }, // (2, 123) -> the eraser at (8, 164)
        { kDesignPanelUnits, 0, kKeyUp, 20 }, // (8, 164) -> the nearest above, (2, 123)
    };
    for (const Move& m : moves) {
        open(m.panel, m.from);
        press(m.key);
        EXPECT_EQ(selection(), m.to) << "panel " << m.panel << " from " << m.from << " key " << m.key;
    }
}

// R starts the army change: applied once more than 4 frames have passed, ended after more than 11.
TEST_F(DesignPanelTest, AnArmyChangeTurnsTheEntriesThenApplies)
{
    open(kDesignPanelUnits, 3);
    doubles().sounds.clear();
    press(kKeyR);
    EXPECT_EQ(design_screen.design_transition, kTransitionArmy);
    EXPECT_EQ(doubles().sounds.back(), 0x10001u);
    run(4);
    EXPECT_EQ(design_room.design_army, 0u);
    run(1);
    EXPECT_EQ(design_room.design_army, 1u);
    run(7);
    EXPECT_EQ(design_screen.design_transition, 0u);
    EXPECT_EQ(doubles().sounds.back(), 0x1000Au);
    design_room_tap(60 + 32 + 4, 170); // the button of the army already chosen
    EXPECT_EQ(doubles().sounds.back(), 0x10008u);
    press(kKeyA); // choosing closes the palette towards the toolbar
    EXPECT_EQ(design_room.design_unit, 3u);
    EXPECT_EQ(design_room.design_pointer_tool, kToolPlaceUnit);
    EXPECT_EQ(design_screen.design_transition, kTransitionPaletteClose);
    run(5);
    EXPECT_EQ(panel(), kDesignPanelNone);
}

TEST_F(DesignPanelTest, TheRecordKindsRefuseALoadListWithoutMapsWithTheNoDataMessage)
{
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    open(kDesignPanelFile, 0);
    press(kKeyA);
    EXPECT_EQ(panel(), kDesignPanelFile);
    EXPECT_EQ(design_screen.design_no_data, 1u);
    EXPECT_EQ(doubles().sounds.back(), 0x10008u);
    run(11);
    press(kKeyA); // its first 12 frames take nothing
    EXPECT_EQ(design_screen.design_no_data, 1u);
    run(1);
    press(kKeyA); // skips its typing
    press(kKeyA); // closes it
    EXPECT_EQ(design_screen.design_no_data, 0u);
}

// A or Start on the no-data message from its 12th frame until its 44th moves its start 44 frames further back (open
// 20 frames, its age becomes 64); from its 44th frame on it closes.
struct NoDataCase {
    const char* name;
    uint32_t age; // frames since the message appeared
    uint32_t key;
    uint32_t start_back; // how far its start then lies before its appearance
    uint32_t open;
};

class DesignNoDataTest : public DesignPanelTest, public kest_test::TableRow<NoDataCase> { };

const NoDataCase kNoDataCases[] = {
    { "first_frames_take_nothing", 11, kKeyA, 0, 1 },
    { "frame_12_skips", 12, kKeyA, 44, 1 },
    { "open_20_frames_skips_to_age_64", 20, kKeyA, 44, 1 },
    { "start_skips_too", 20, kKeyStart, 44, 1 },
    { "frame_43_skips", 43, kKeyA, 44, 1 },
    { "frame_44_closes", 44, kKeyA, 0, 0 },
};

KEST_TABLE_TEST(DesignNoDataTest, AcceptMovesItsStartBackThenClosesIt)
{
    const NoDataCase& c = table_row();
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    open(kDesignPanelFile, 0);
    const uint32_t appeared = doubles().frame;
    press(kKeyA); // load: no slot holds a map
    ASSERT_EQ(design_screen.design_no_data, 1u);
    ASSERT_EQ(design_screen.design_no_data_frame, appeared);
    run(c.age);
    press(c.key);
    EXPECT_EQ(design_screen.design_no_data, c.open);
    if (c.open != 0) {
        EXPECT_EQ(design_screen.design_no_data_frame, appeared - c.start_back);
        EXPECT_EQ(doubles().frame - design_screen.design_no_data_frame, c.age + c.start_back);
    }
}

KEST_TABLE(Design, DesignNoDataTest, kest_test::table_rows(kNoDataCases), design_test::CaseName());

TEST_F(DesignPanelTest, TheRoomComesBackFromATestBattleWithItsStatus)
{
    open(kDesignPanelMenu, 2);
    port_front_return_to_design();
    EXPECT_EQ(panel(), kDesignPanelNone);
    EXPECT_STREQ(design_room.design_status, "Returned from test battle");
    design_room.design_dirty = 1;
    port_front_return_to_design();
    EXPECT_STREQ(design_room.design_status, "Unsaved changes");
    port_front_design_launch_failed();
    EXPECT_STREQ(design_room.design_status, "Could not start the test battle");
    EXPECT_EQ(design_screen.design_return_release, 1u);
    EXPECT_EQ(calls().shows, 3u);
}

// A load starts the screen afresh: a stroke begun on the old map paints nothing on the new one, the no-data message
// goes, and the toolbar counts its delay from the load.
TEST_F(DesignPanelTest, ALoadEndsTheStrokeAndTheNoDataMessage)
{
    design_room.design_pointer_tool = kToolPaintTerrain;
    design_room.design_unit_mode = 0;
    design_room.design_brush = kRoomPlain; // plain over plain: the map stays clean
    tap_cell(0, 0);
    ASSERT_EQ(design_screen.design_stroke_active, 1u);
    doubles().frame = 500;
    press(kKeyY); // terrain mode: the next slot, loaded
    EXPECT_EQ(design_room.design_slot, 1u);
    EXPECT_EQ(design_screen.design_stroke_active, 0u);
    EXPECT_EQ(design_screen.design_toolbar_frame, 500u);
    design_room.design_brush = kRoomMountain;
    drag_cell(kDesignStrokeDrag, 3, 0);
    EXPECT_EQ(tile(1, 0), kRoomPlain);
    EXPECT_EQ(tile(3, 0), kRoomPlain);
    EXPECT_EQ(design_room.design_dirty, 0u);
    design_screen.design_no_data = 1;
    design_load();
    EXPECT_EQ(design_screen.design_no_data, 0u);
}

// --- Opening --------------------------------------------------------------------------------------------------------

// The opening's log names the editing kind the room settled on: an empty own-map slot turns to a new draft, a retail
// draft stays, and the retail save format always works on new drafts.
struct OpeningCase {
    const char* name;
    int retail_mode;
    uint32_t kind_before;
    uint32_t kind_after;
};

const OpeningCase kOpenings[] = {
    { "EmptyOwnSlotTurnsToANewDraft", 0, kDesignKindOwn, kDesignKindNew },
    { "RetailDraftStays", 0, kDesignKindRetail, kDesignKindRetail },
    { "RetailSaveFormatUsesNewDrafts", 1, kDesignKindOwn, kDesignKindNew },
};

class DesignOpeningTest : public DesignPanelTest, public kest_test::TableRow<OpeningCase> { };

KEST_TABLE_TEST(DesignOpeningTest, TheReadyLineNamesTheKindInUse)
{
    const OpeningCase& c = table_row();
    calls().retail_mode = c.retail_mode;
    design_room.design_retail = c.kind_before;
    design_room.design_slot = 0;
    const std::string log = dir_->path() + "/design.log";
    ASSERT_EQ(port_diagnostic_open(log.c_str()), 0);
    design_room_open();
    port_diagnostic_close();
    EXPECT_EQ(design_room.design_retail, c.kind_after);
    const std::string lines = kit::read_text(log);
    EXPECT_NE(lines.find("Design Room: opening editor\n"), std::string::npos) << lines;
    const std::string ready = "Design Room: draft ready (retail mode " + std::to_string(c.kind_after) + ", intro 1)\n";
    EXPECT_NE(lines.find(ready), std::string::npos) << lines;
}

KEST_TABLE(Room, DesignOpeningTest, kest_test::table_rows(kOpenings), design_test::CaseName {});

// --- Queries --------------------------------------------------------------------------------------------------------

class DesignQueryTest : public DesignPanelTest {
protected:
    // Runs `count` frames as the drawing does: the transitions step and the introduction may end.
    void frames(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            ++doubles().frame;
            design_transition_step();
            design_guide_step();
        }
    }
    struct Step {
        const char* what;
        std::function<void()> act;
        int intro, transition;
        uint32_t panel, selection;
    };
    void play(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(port_front_design_intro_active(), s.intro) << s.what;
            EXPECT_EQ(port_front_design_transition_active(), s.transition) << s.what;
            EXPECT_EQ(port_front_design_panel(), s.panel) << s.what;
            EXPECT_EQ(port_front_design_selection(), s.selection) << s.what;
        }
    }
};

// Opened at frame 100: keys count from frame 142, B there begins the 14-frame exit, then the menu button slides the
// toolbar out for 12 frames and the leave dialog takes no answer before A skips its typing at its 12th frame.
TEST_F(DesignQueryTest, TheQueriesFollowTheIntroductionTheMenuAndTheLeaveDialog)
{
    play({
        { "the room opens", [] { design_room_open(); }, 1, 1, 0, 0 },
        { "another screen shows", [] { calls().screen = 1; }, 0, 0, 0, 0 },
        { "the room shows again", [] { calls().screen = 8; }, 1, 1, 0, 0 },
        { "frame 141", [this] { frames(41); }, 1, 1, 0, 0 },
        { "frame 142 takes keys", [this] { frames(1); }, 1, 0, 0, 0 },
        { "B begins the exit", [this] { press(kKeyB); }, 1, 1, 0, 0 },
        { "the exit's 13th frame", [this] { frames(13); }, 1, 1, 0, 0 },
        { "the exit ends", [this] { frames(1); }, 0, 0, 0, 0 },
        { "the menu button", [] { design_room_tap(8, 8); }, 0, 1, 0, 0 },
        { "the slide's 11th frame", [this] { frames(11); }, 0, 1, 0, 0 },
        { "the menu opens", [this] { frames(1); }, 0, 0, kDesignPanelMenu, 0 },
        { "Up wraps to leave", [this] { press(kKeyUp); }, 0, 0, kDesignPanelMenu, 3 },
        { "the leave dialog on no", [this] { press(kKeyA); }, 0, 1, kDesignPanelConfirm, 1 },
        { "A at its 12th frame",
            [this] {
                frames(12);
                press(kKeyA);
            },
            0, 0, kDesignPanelConfirm, 1 },
        { "Left chooses yes", [this] { press(kKeyLeft); }, 0, 0, kDesignPanelConfirm, 0 },
    });
}

TEST_F(DesignQueryTest, TheNameEntryTakesNoKeysInItsFirst32Frames)
{
    attach({ "..", ".." }, kDesignKindNew, 0, 0);
    play({
        { "the file panel on rename", [this] { open(kDesignPanelFile, 2); }, 0, 0, kDesignPanelFile, 2 },
        { "the entry opens", [this] { press(kKeyA); }, 0, 1, kDesignPanelName, 0 },
        { "its 31st frame", [this] { frames(31); }, 0, 1, kDesignPanelName, 0 },
        { "its 32nd frame", [this] { frames(1); }, 0, 0, kDesignPanelName, 0 },
    });
}

} // namespace
} // namespace design_room_test
