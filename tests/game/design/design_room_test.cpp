#include "game/design/design_guide.h"
#include "game/design/design_room.h"
#include "game/shell/base/handheld_keys.h"
#include "tests/game/design/design_fixture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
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

} // namespace
} // namespace design_room_test
