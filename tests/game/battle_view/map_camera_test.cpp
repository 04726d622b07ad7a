#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "tests/game/battle_view/camera_test_support.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace map_camera_test {
namespace {

using camera_test::CaseName;
using camera_test::sounds;
using kit::kCameraPresetValues;

using MapCameraTest = camera_test::Fixture<>;

// The kit's preset 0 (see kCameraPresetValues), whose numbers the workings below use: eye (4352, -2816, 5321),
// looking straight down, a view of 16 x 12 cells. A cell is 512 world units, a map pixel 32.
//
// A pan flies to the world point of a cell (x, y): (512x + eye x - 4096, eye y - 512y + 3840, 0). Frame t of a pan
// of d frames from a to b eases out: b - (b - a)(d - t)^n / d^n, the division truncating toward zero; n is 2 toward
// the cell, 3 away from it.

// Runs camera frames until no scroll or pan is left (at most 100); the number of frames run.
int32_t follow_until_idle()
{
    int32_t frames = 0;
    while (port_camera_busy() != 0 && frames < 100) {
        port_camera_follow(0);
        ++frames;
    }
    return frames;
}

// --- Reset and presets -----------------------------------------------------------------------------------------------

TEST_F(MapCameraTest, ResetSelectsPresetZeroAndBuildsTheProjection)
{
    place(30, 20, 0, 0, 3, 3);
    port_camera_preset(2);
    port_camera_ai_control(1);
    map().scroll_direction = kScrollLeft | kScrollDown;
    port_camera_reset();
    EXPECT_EQ(map_camera_state.gCameraPresetIndex, 0);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, kCameraPresetValues[0].x);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, kCameraPresetValues[0].y);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, kCameraPresetValues[0].z);
    EXPECT_EQ(map().scroll_direction, 0);
    EXPECT_EQ(port_camera_busy(), 0);
    EXPECT_EQ(port_camera_pointer_blocked(), 0); // the computer player's view is handed back
    EXPECT_EQ(port_camera_data(), &map_camera_state.data_022a7d5c);
    // Preset 0 looks straight down: the view-projection's rotation rows are the perspective's own rows.
    port_camera_prepare(-1);
    const int32_t(&m)[4][4] = map_camera_state.data_022a7d5c.view_projection;
    EXPECT_EQ(m[0][0], 5321);
    EXPECT_EQ(m[1][1], 7094);
    EXPECT_EQ(m[2][2], -4097);
    EXPECT_EQ(m[2][3], -4096);
    EXPECT_EQ(m[0][3], 0);
}

TEST_F(MapCameraTest, ResetLeavesTheBattleZoomAlone)
{
    place(30, 20, 0, 0, 3, 3);
    port_camera_battle_enter(5, 5);
    port_camera_reset();
    EXPECT_EQ(port_camera_pointer_blocked(), 1); // the zoom still holds the eye
    port_camera_battle_cancel();
    EXPECT_EQ(port_camera_pointer_blocked(), 0);
}

TEST_F(MapCameraTest, PresetsSelectTheirEyeAndView)
{
    place(30, 20, 0, 0, 25, 3);
    port_camera_reset();
    port_camera_follow(0); // starts a smooth scroll to the far cursor
    ASSERT_EQ(port_camera_busy(), 1);
    EXPECT_EQ(port_camera_preset(5), -1);
    EXPECT_EQ(map_camera_state.gCameraPresetIndex, 0);
    EXPECT_EQ(port_camera_busy(), 1); // nothing changed
    ASSERT_EQ(port_camera_preset(2), 0);
    EXPECT_EQ(map_camera_state.gCameraPresetIndex, 2);
    EXPECT_EQ(port_camera_busy(), 0); // the scroll is dropped
    EXPECT_EQ(port_camera_view_width(), 12);
    EXPECT_EQ(port_camera_view_height(), 9);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, kCameraPresetValues[2].x);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, kCameraPresetValues[2].z);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_x, kCameraPresetValues[2].angle_x);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_y, kCameraPresetValues[2].angle_y);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_z, kCameraPresetValues[2].angle_z);
}

// --- Scroll bounds ---------------------------------------------------------------------------------------------------

struct ClampCase {
    const char* name;
    int32_t w, h, x, y;
    uint16_t bits;
    int32_t want_x, want_y;
    uint16_t want_bits;
};

const ClampCase kClampCases[] = {
    // Preset 0 shows 16 x 12 cells: a 30 x 20 map scrolls to (14 x 16, 8 x 16).
    { "inside_keeps_bits", 30, 20, 100, 50, 0xF, 100, 50, 0xF },
    { "past_the_far_edges", 30, 20, 300, 200, 0xF, 224, 128, 0x0 },
    { "negative_x_only", 30, 20, -5, 50, 0xF, 0, 50, 0xC },
    { "negative_y_only", 30, 20, 40, -16, 0xF, 40, 0, 0x3 },
    { "map_as_wide_as_view", 16, 12, 32, 32, 0x0, 0, 0, 0x0 },
    { "map_smaller_than_view", 10, 8, 16, 0, 0x3, 0, 0, 0x0 },
};

class ClampViewTest : public camera_test::Fixture<kest_test::TableTest<ClampCase>> { };

KEST_TABLE_TEST(ClampViewTest, ClampsIntoTheScrollBounds)
{
    const ClampCase& c = table_row();
    port_camera_reset();
    place(c.w, c.h, c.x, c.y, 0, 0);
    map().scroll_direction = c.bits;
    clamp_view();
    EXPECT_EQ(map().scroll_x, c.want_x);
    EXPECT_EQ(map().scroll_y, c.want_y);
    EXPECT_EQ(map().scroll_direction, c.want_bits);
}

KEST_TABLE(MapCamera, ClampViewTest, kest_test::table_rows(kClampCases), CaseName());

// --- Finding the scroll for a cell -----------------------------------------------------------------------------------

struct FindCase {
    const char* name;
    uint32_t preset;
    int32_t w, h, scroll_x, scroll_y, x, y, centre;
    int32_t want_x, want_y, result;
};

const FindCase kFindCases[] = {
    // Centre mode: half the view (8, 6) before the cell, kept inside the map.
    { "centre", 0, 30, 20, 0, 0, 20, 10, 1, 12, 4, 1 },
    { "centre_at_the_far_corner", 0, 30, 20, 0, 0, 29, 19, 1, 14, 8, 1 },
    { "centre_at_the_origin", 0, 30, 20, 0, 0, 2, 1, 1, 0, 0, 0 },
    { "centre_on_a_small_map", 0, 10, 8, 0, 0, 5, 4, 1, -6, -4, 1 }, // map - view: negative
    // Edge mode from scroll (4, 2) cells: a cell within two of the near edges moves the view two cells back.
    { "edge_near_left_and_top", 0, 30, 20, 64, 32, 5, 3, 0, 3, 1, 1 },
    { "edge_near_right", 0, 30, 20, 64, 32, 18, 7, 0, 5, 2, 1 },
    { "edge_near_bottom", 0, 30, 20, 64, 32, 10, 12, 0, 4, 3, 1 },
    { "edge_in_the_middle", 0, 30, 20, 64, 32, 10, 6, 0, 4, 2, 0 },
    { "edge_at_the_map_edge", 0, 30, 20, 224, 0, 28, 5, 0, 14, 0, 0 },
    // A 3 x 3 view: both edges apply; the far edge wins, and near the bottom the row stays.
    { "edge_both_sides_small_view", 3, 10, 10, 32, 32, 3, 3, 0, 3, 2, 1 },
};

class FindScrollTest : public camera_test::Fixture<kest_test::TableTest<FindCase>> { };

KEST_TABLE_TEST(FindScrollTest, MovesTheCursorAndFindsTheScroll)
{
    const FindCase& c = table_row();
    port_camera_reset();
    ASSERT_EQ(port_camera_preset(c.preset), 0);
    place(c.w, c.h, c.scroll_x, c.scroll_y, 0, 0);
    int32_t x = c.x;
    int32_t y = c.y;
    EXPECT_EQ(MapView_FindScroll(&x, &y, c.centre), c.result);
    EXPECT_EQ(x, c.want_x);
    EXPECT_EQ(y, c.want_y);
    EXPECT_EQ(state().cursor_x, c.x);
    EXPECT_EQ(state().cursor_y, c.y);
    EXPECT_EQ(state().cursor_pixel_x, 16 * c.x);
    EXPECT_EQ(state().cursor_pixel_y, 16 * c.y);
    EXPECT_EQ(map().scroll_x, c.scroll_x); // only the cursor moves
}

KEST_TABLE(MapCamera, FindScrollTest, kest_test::table_rows(kFindCases), CaseName());

// --- Edge scroll -----------------------------------------------------------------------------------------------------

TEST_F(MapCameraTest, EdgeScrollMovesOneWholeCellInFourFrames)
{
    port_camera_reset();
    place(30, 20, 64, 32, 5, 5); // the cursor one cell from the view's left edge
    std::vector<int32_t> xs;
    std::vector<uint16_t> bits;
    for (int frame = 0; frame < 5; ++frame) {
        port_camera_follow(0);
        xs.push_back(map().scroll_x);
        bits.push_back(map().scroll_direction);
    }
    EXPECT_EQ(xs, (std::vector<int32_t> { 60, 56, 52, 48, 48 }));
    EXPECT_EQ(bits, (std::vector<uint16_t> { kScrollLeft, kScrollLeft, kScrollLeft, 0, 0 }));
    EXPECT_EQ(map().scroll_y, 32);
}

TEST_F(MapCameraTest, EdgeScrollStopsAtTheMapEdges)
{
    port_camera_reset();
    place(30, 20, 224, 0, 28, 11); // at the right edge of the map, the cursor at the view's right and bottom edges
    MapView_ScrollStep(4);
    EXPECT_EQ(map().scroll_x, 224);
    EXPECT_EQ(map().scroll_direction, kScrollDown); // right cleared at once; down runs
    EXPECT_EQ(map().scroll_y, 4);
    EXPECT_EQ(port_camera_busy(), 1);

    place(30, 20, 0, 0, 0, 0); // at the origin: left and up are cleared at once
    MapView_ScrollStep(4);
    EXPECT_EQ(map().scroll_x, 0);
    EXPECT_EQ(map().scroll_y, 0);
    EXPECT_EQ(map().scroll_direction, 0);
}

// The bits are handled in the order right, left, up, down: with up and down both set mid-cell, up moves the view
// 4 pixels off the cell and down brings it back onto it, which ends the down scroll; the up scroll goes on.
TEST_F(MapCameraTest, EdgeScrollHandlesUpBeforeDown)
{
    port_camera_reset();
    place(30, 20, 64, 32, 6, 4); // the cursor two cells into the view: no bit is set by its position
    map().scroll_direction = kScrollUp | kScrollDown;
    std::vector<int32_t> ys;
    std::vector<uint16_t> bits;
    for (int frame = 0; frame < 5; ++frame) {
        MapView_ScrollStep(4);
        ys.push_back(map().scroll_y);
        bits.push_back(map().scroll_direction);
    }
    EXPECT_EQ(ys, (std::vector<int32_t> { 32, 28, 24, 20, 16 }));
    EXPECT_EQ(bits, (std::vector<uint16_t> { kScrollUp, kScrollUp, kScrollUp, kScrollUp, 0 }));
}

// --- Smooth scroll ---------------------------------------------------------------------------------------------------

struct SpeedCase {
    const char* name;
    int32_t distance;
    std::vector<uint8_t> speeds;
};

std::vector<uint8_t> accelerate_then(std::vector<uint8_t> tail)
{
    std::vector<uint8_t> speeds { 1, 2, 3, 4, 5, 6, 7, 8 };
    speeds.insert(speeds.end(), tail.begin(), tail.end());
    return speeds;
}

const SpeedCase kSpeedCases[] = {
    { "none", 0, { 0 } },
    { "five", 5, { 1, 2, 2 } },
    { "one", 1, { 1, 0 } },
    { "accelerate_exactly", 36, accelerate_then({ 0 }) },
    { "remainder_seven", 43, accelerate_then({ 7 }) },
    { "one_cruise", 44, accelerate_then({ 8, 0 }) },
    { "hundred", 100, accelerate_then({ 8, 8, 8, 8, 8, 8, 8, 8, 0 }) },
    { "negative_hundred", -100, accelerate_then({ 8, 8, 8, 8, 8, 8, 8, 8, 0 }) },
};

class SpeedTableTest : public camera_test::Fixture<kest_test::TableTest<SpeedCase>> { };

KEST_TABLE_TEST(SpeedTableTest, AcceleratesCruisesAndEndsWithTheRemainder)
{
    const SpeedCase& c = table_row();
    place(40, 40, 200, 100, 0, 0);
    ScrollMotion motion {};
    motion.target_x = static_cast<int16_t>(200 + c.distance);
    motion.target_y = static_cast<int16_t>(100 + c.distance / 3); // the minor axis does not count
    MapScroll_BuildSpeedTable(&motion);
    EXPECT_EQ(motion.start_x, 200);
    EXPECT_EQ(motion.start_y, 100);
    EXPECT_EQ(motion.dx, c.distance);
    EXPECT_EQ(motion.travelled, 0);
    ASSERT_EQ(motion.step + 1u, c.speeds.size());
    EXPECT_EQ(
        std::vector<uint8_t>(map_camera_state.gMapScrollSpeeds, map_camera_state.gMapScrollSpeeds + c.speeds.size()),
        c.speeds);
}

KEST_TABLE(MapCamera, SpeedTableTest, kest_test::table_rows(kSpeedCases), CaseName());

// Runs a smooth scroll from `start` to `target` and returns the scroll after each frame.
std::vector<std::pair<int32_t, int32_t>> run_scroll(MapHeader& map, int32_t sx, int32_t sy, int32_t tx, int32_t ty)
{
    map.scroll_x = static_cast<int16_t>(sx);
    map.scroll_y = static_cast<int16_t>(sy);
    ScrollMotion motion {};
    motion.target_x = static_cast<int16_t>(tx);
    motion.target_y = static_cast<int16_t>(ty);
    MapScroll_BuildSpeedTable(&motion);
    std::vector<std::pair<int32_t, int32_t>> frames;
    const uint32_t count = motion.step + 1u;
    for (uint32_t frame = 0; frame < count; ++frame) {
        MapScroll_Step(&motion);
        frames.emplace_back(map.scroll_x, map.scroll_y);
    }
    return frames;
}

TEST_F(MapCameraTest, AHundredPixelScrollTakesSeventeenFrames)
{
    place(40, 40, 0, 0, 0, 0);
    const auto frames = run_scroll(map(), 0, 0, 100, 0);
    ASSERT_EQ(frames.size(), 17u);
    const int32_t moves[17] = { 0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1 };
    int32_t x = 0;
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        x += moves[frame];
        EXPECT_EQ(frames[frame].first, x) << frame;
        EXPECT_EQ(frames[frame].second, 0) << frame;
    }
    EXPECT_EQ(x, 100);
}

// A diagonal scroll moves the major axis (the longer one) by the speeds, used from the last entry down, and puts the
// minor axis at (minor start x 65536 + t x slope) / 65536, both divisions truncating toward zero, where t is the
// signed distance travelled and slope = minor delta x 65536 / major delta. The last frame lands on the target.
struct DiagonalCase {
    const char* name;
    int32_t sx, sy, tx, ty;
    std::vector<std::pair<int32_t, int32_t>> frames; // the scroll after each frame
};

const DiagonalCase kDiagonalCases[] = {
    // Speeds 0, 8 x 9, 7 .. 1 (travelled 0, 8, .., 72, 79, 85, 90, 94, 97, 99); slope 30 x 65536 / 100 = 19660.
    // Frame 5: 40 x 19660 / 65536 = 11.9995, so 11, not 12; frame 15: 99 x 19660 / 65536 = 29.7, so 29.
    { "right_and_down", 0, 0, 100, 30,
        { { 0, 0 }, { 8, 2 }, { 16, 4 }, { 24, 7 }, { 32, 9 }, { 40, 11 }, { 48, 14 }, { 56, 16 }, { 64, 19 },
            { 72, 21 }, { 79, 23 }, { 85, 25 }, { 90, 26 }, { 94, 28 }, { 97, 29 }, { 99, 29 }, { 100, 30 } } },
    // The way back: t = -travelled, slope -30 x 65536 / -100 = 19660 again. Frame 1: (30 x 65536 - 8 x 19660) / 65536
    // = 27.6, so 27; frame 5: (1966080 - 786400) / 65536 = 18.0004, so 18.
    { "left_and_up", 100, 30, 0, 0,
        { { 100, 30 }, { 92, 27 }, { 84, 25 }, { 76, 22 }, { 68, 20 }, { 60, 18 }, { 52, 15 }, { 44, 13 }, { 36, 10 },
            { 28, 8 }, { 21, 6 }, { 15, 4 }, { 10, 3 }, { 6, 1 }, { 3, 0 }, { 1, 0 }, { 0, 0 } } },
    // Major axis y (192 up, x 48 right): speeds 1..8 make 36, 19 of 8 another 152, 4 remain, so 28 frames, the 4
    // first. Slope 48 x 65536 / -192 = -16384: x = (16 x 65536 + travelled x 16384) / 65536 = (64 + travelled) / 4.
    // Travelled 4, 12, .., 156 (x 17, 19, .., 55), then 164, 171, 177, 182, 186, 189, 191: x 57, 58, 60, 61, 62,
    // 63, 63.
    { "up_and_right", 16, 200, 64, 8,
        { { 17, 196 }, { 19, 188 }, { 21, 180 }, { 23, 172 }, { 25, 164 }, { 27, 156 }, { 29, 148 }, { 31, 140 },
            { 33, 132 }, { 35, 124 }, { 37, 116 }, { 39, 108 }, { 41, 100 }, { 43, 92 }, { 45, 84 }, { 47, 76 },
            { 49, 68 }, { 51, 60 }, { 53, 52 }, { 55, 44 }, { 57, 36 }, { 58, 29 }, { 60, 23 }, { 61, 18 }, { 62, 14 },
            { 63, 11 }, { 63, 9 }, { 64, 8 } } },
};

class DiagonalScrollTest : public camera_test::Fixture<kest_test::TableTest<DiagonalCase>> { };

KEST_TABLE_TEST(DiagonalScrollTest, MovesTheMinorAxisProportionally)
{
    const DiagonalCase& c = table_row();
    place(40, 40, 0, 0, 0, 0);
    EXPECT_EQ(run_scroll(map(), c.sx, c.sy, c.tx, c.ty), c.frames);
}

KEST_TABLE(MapCamera, DiagonalScrollTest, kest_test::table_rows(kDiagonalCases), CaseName());

TEST_F(MapCameraTest, AZeroDistanceScrollEndsInOneFrame)
{
    place(40, 40, 48, 32, 0, 0);
    const auto frames = run_scroll(map(), 48, 32, 48, 32);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.back(), std::make_pair(48, 32));
    EXPECT_EQ(port_camera_busy(), 0);
}

TEST_F(MapCameraTest, AScrollLongerThanTheTableStillLandsOnItsTarget)
{
    place(200, 40, 0, 0, 0, 0);
    const auto frames = run_scroll(map(), 0, 0, 3000, 0);
    EXPECT_LE(frames.size(), size_t { kMapScrollSpeedCapacity });
    EXPECT_EQ(frames.back(), std::make_pair(3000, 0));
}

TEST_F(MapCameraTest, FollowStartsASmoothScrollForAFarCursor)
{
    port_camera_reset();
    place(40, 40, 0, 0, 30, 5);
    // Edge mode: 30 is past the view's right margin, so the view moves to 30 + 3 - 16 = 17 cells: 272 pixels,
    // too far for the edge scroll. The speeds 1..8 cover 36, 29 frames of 8 another 232, and 4 remain.
    int32_t frames = 0;
    do {
        port_camera_follow(0);
        ++frames;
        ASSERT_LE(frames, 100);
    } while (port_camera_busy() != 0);
    EXPECT_EQ(frames, 8 + 29 + 1);
    EXPECT_EQ(map().scroll_x, 272);
    EXPECT_EQ(map().scroll_y, 0);
    EXPECT_EQ(port_camera_pointer_blocked(), 0);
}

TEST_F(MapCameraTest, ScrollToATile)
{
    port_camera_reset();
    place(30, 20, 64, 32, 0, 0);
    // Already in view: only the cursor moves.
    EXPECT_EQ(port_camera_scroll_tile(10, 6, 0), 1);
    EXPECT_EQ(state().cursor_x, 10);
    EXPECT_EQ(state().cursor_y, 6);
    EXPECT_EQ(port_camera_busy(), 0);
    // Centred on (20, 10): the view (12, 4) cells.
    EXPECT_EQ(port_camera_scroll_tile(20, 10, 1), 1);
    EXPECT_EQ(port_camera_busy(), 1);
    EXPECT_EQ(PortRetailAi_ScrollPending(), 1);
    // Refused while the scroll runs; the cursor stays.
    EXPECT_EQ(port_camera_scroll_tile(2, 2, 1), 0);
    EXPECT_EQ(state().cursor_x, 20);
    EXPECT_LT(follow_until_idle(), 100);
    EXPECT_EQ(map().scroll_x, 192);
    EXPECT_EQ(map().scroll_y, 64);
    // The computer player's purchases scroll the same way.
    PortRetailAi_ScrollToSite(0, 0);
    EXPECT_EQ(port_camera_busy(), 1);
    EXPECT_EQ(state().cursor_x, 0);
}

TEST_F(MapCameraTest, JumpCentresTheCursorInsideTheBounds)
{
    port_camera_reset();
    place(30, 20, 0, 0, 20, 10);
    map().scroll_direction = kScrollDown;
    port_camera_follow(1);
    EXPECT_EQ(map().scroll_x, 192);
    EXPECT_EQ(map().scroll_y, 64);
    EXPECT_EQ(map().scroll_direction, 0);
    place(10, 8, 0, 0, 5, 4); // a map smaller than the view stays at 0
    port_camera_follow(1);
    EXPECT_EQ(map().scroll_x, 0);
    EXPECT_EQ(map().scroll_y, 0);
}

// --- The computer player's view --------------------------------------------------------------------------------------

TEST_F(MapCameraTest, TheComputerPlayerViewOnlyClampsAndFollowsPixels)
{
    port_camera_reset();
    place(30, 20, 64, 32, 29, 19);
    EXPECT_EQ(port_camera_ai_control(7), 1);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);
    port_camera_follow(0); // no cursor follow
    EXPECT_EQ(map().scroll_x, 64);
    EXPECT_EQ(map().scroll_y, 32);
    // Margins of preset 0: more than 13 cells past the scroll, or less than 2 cells: 300 - 13 x 16 and 40 - 2 x 16.
    port_camera_ai_follow_pixel(300, 40);
    EXPECT_EQ(map().scroll_x, 92);
    EXPECT_EQ(map().scroll_y, 8);
    port_camera_ai_follow_pixel(5, 500); // clamped into the bounds
    EXPECT_EQ(map().scroll_x, 0);
    EXPECT_EQ(map().scroll_y, 128);
    port_camera_ai_follow_pixel(100, 200); // inside the margins
    EXPECT_EQ(map().scroll_x, 0);
    EXPECT_EQ(map().scroll_y, 128);
    EXPECT_EQ(port_camera_ai_control(0), 0);
    port_camera_ai_follow_pixel(300, 40); // not steering: nothing
    EXPECT_EQ(map().scroll_x, 0);
    EXPECT_EQ(port_camera_pointer_blocked(), 0);
}

// --- Pans and the battle zoom ----------------------------------------------------------------------------------------

TEST_F(MapCameraTest, WorldPointOfACellUsesTheActivePreset)
{
    place(30, 20, 0, 0, 0, 0);
    port_camera_reset();
    port_camera_preset(1);
    int32_t point[3] = { -1, -1, -1 };
    Camera_TileToWorld(point, 7, 4);
    // Preset 1's eye (4096, -9216): (7 x 512 + 4096 - 4096, -9216 - 4 x 512 + 3840).
    EXPECT_EQ(point[0], 3584);
    EXPECT_EQ(point[1], -7424);
    EXPECT_EQ(point[2], 0);
}

TEST_F(MapCameraTest, PanTowardTheCursorCellEasesOutQuadratically)
{
    port_camera_reset();
    place(30, 20, 0, 0, 6, 4);
    port_camera_pan(1, 8);
    EXPECT_EQ(sounds(), (std::vector<int32_t> { static_cast<int32_t>(kSoundZoomIn) }));
    EXPECT_EQ(port_camera_busy(), 1);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);
    // From the eye (4352, -2816, 5321) to cell (6, 4) at (3072 + 256, -2816 - 2048 + 3840, 0) = (3328, -1024, 0),
    // (8 - t)^2 / 64 = 64, 49, .., 1 sixty-fourths of the way left: x 3328 + 16 (8 - t)^2, y -1024 - 28 (8 - t)^2,
    // z 5321 (8 - t)^2 / 64 truncated (5321 x 49 / 64 = 4073.9, so 4073).
    const int32_t want[8][3] = { { 4352, -2816, 5321 }, { 4112, -2396, 4073 }, { 3904, -2032, 2993 },
        { 3728, -1724, 2078 }, { 3584, -1472, 1330 }, { 3472, -1276, 748 }, { 3392, -1136, 332 }, { 3344, -1052, 83 } };
    for (int32_t t = 0; t < 8; ++t) {
        port_camera_follow(0);
        EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, want[t][0]) << t;
        EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, want[t][1]) << t;
        EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, want[t][2]) << t;
    }
    EXPECT_EQ(port_camera_busy(), 1);
    port_camera_follow(0); // the ninth frame ends the pan; the eye stays
    EXPECT_EQ(port_camera_busy(), 0);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, 83);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_x, kCameraPresetValues[0].angle_x);
}

TEST_F(MapCameraTest, PanAwayStartsAtTheCellAndEasesOutCubically)
{
    port_camera_reset();
    place(30, 20, 0, 0, 2, 9);
    port_camera_pan(0, 5);
    EXPECT_EQ(sounds(), (std::vector<int32_t> { static_cast<int32_t>(kSoundZoomOut) }));
    port_camera_follow(0);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 1280); // cell (2, 9): 1024 + 4352 - 4096
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, -3584); // -2816 - 4608 + 3840
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, 0);
    port_camera_follow(0);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, 2597); // 5321 - 5321 x 4^3 / 5^3 = 5321 - 2724 (2724.35 truncated)
}

TEST_F(MapCameraTest, PanFrameCountsOutsideTheRangeAreIgnored)
{
    port_camera_reset();
    place(30, 20, 0, 0, 2, 2);
    port_camera_pan(1, 0);
    port_camera_pan(1, 32768);
    port_camera_pan(0, -3);
    EXPECT_EQ(port_camera_busy(), 0);
    EXPECT_TRUE(sounds().empty());
    port_camera_pan(1, 32767);
    EXPECT_EQ(port_camera_busy(), 1);
}

TEST_F(MapCameraTest, BattleZoomFliesDownHoldsAndFliesBack)
{
    port_camera_reset();
    place(30, 20, 64, 32, 9, 7);
    port_camera_prepare(-1);
    const MapCamera before = map_camera_state.data_022a7d5c;
    // The eye above scroll (64, 32): (64 x 32 + 4352 - 256, -2816 - 32 x 32, 5321) = (6144, -3840, 5321); cell (12, 8)
    // lies at (6144 + 4352 - 4096, -2816 - 4096 + 3840) = (6400, -3072). Over 16 frames x eases out from 6144 by
    // 256 (16 - t)^2 / 256: 6400 - (16 - t)^2.
    ASSERT_EQ(before.eye_x, 6144);
    ASSERT_EQ(before.eye_z, 5321);
    const int32_t want_x[16]
        = { 6144, 6175, 6204, 6231, 6256, 6279, 6300, 6319, 6336, 6351, 6364, 6375, 6384, 6391, 6396, 6399 };

    port_camera_battle_enter(12, 8);
    EXPECT_EQ(state().cursor_x, 9); // the cursor is put back
    EXPECT_EQ(state().cursor_y, 7);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);
    for (int32_t t = 0; t < 16; ++t) {
        ASSERT_EQ(port_camera_battle_step(), 0) << t;
        EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, want_x[t]) << t;
    }
    EXPECT_EQ(port_camera_battle_step(), 1); // the pan has ended
    const int32_t held_x = map_camera_state.data_022a7d5c.eye_x;
    const int32_t held_z = map_camera_state.data_022a7d5c.eye_z;
    EXPECT_EQ(held_z, 20); // 5321 x 1 / 256 = 20.8, truncated
    // Holding: the map scroll no longer moves the camera.
    EXPECT_EQ(port_camera_battle_step(), 1);
    map().scroll_x = 128;
    port_camera_prepare(-1);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, held_x);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, held_z);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);

    port_camera_battle_exit();
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 6400); // the zoom-out begins at the ground, on the cell
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, -3072);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, 0);
    for (int32_t t = 0; t < 32; ++t)
        ASSERT_EQ(port_camera_battle_step(), 0) << t;
    EXPECT_EQ(port_camera_battle_step(), 1); // restored
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, before.eye_x);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, before.eye_y);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, before.eye_z);
    EXPECT_EQ(port_camera_pointer_blocked(), 0);
    EXPECT_EQ(
        sounds(), (std::vector<int32_t> { static_cast<int32_t>(kSoundZoomIn), static_cast<int32_t>(kSoundZoomOut) }));
    port_camera_prepare(-1); // the scroll moves the camera again
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 8192); // 128 x 32 + 4352 - 256
    EXPECT_EQ(port_camera_battle_step(), 1); // no zoom
}

TEST_F(MapCameraTest, CancellingAZoomInRestoresCameraScrollAndPan)
{
    port_camera_reset();
    place(30, 20, 0, 0, 0, 0);
    ASSERT_EQ(port_camera_scroll_tile(20, 10, 1), 1); // a smooth scroll is pending
    port_camera_follow(0);
    const MapCamera before = map_camera_state.data_022a7d5c;
    const int16_t scroll_x = map().scroll_x;
    port_camera_battle_enter(3, 3);
    port_camera_battle_step();
    port_camera_battle_step();
    EXPECT_NE(map_camera_state.data_022a7d5c.eye_z, before.eye_z);
    port_camera_battle_cancel();
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, before.eye_x);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, before.eye_y);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, before.eye_z);
    EXPECT_EQ(std::memcmp(map_camera_state.data_022a7d5c.view, before.view, sizeof(before.view)), 0);
    EXPECT_EQ(port_camera_pointer_blocked(), 0);
    EXPECT_EQ(port_camera_busy(), 1); // the scroll runs on
    port_camera_follow(0);
    EXPECT_GT(map().scroll_x, scroll_x);
    EXPECT_LT(follow_until_idle(), 100);
    EXPECT_EQ(map().scroll_x, 192);
    EXPECT_EQ(map().scroll_y, 64);
}

TEST_F(MapCameraTest, EnteringAgainCancelsTheRunningZoom)
{
    port_camera_reset();
    place(30, 20, 0, 0, 0, 0);
    port_camera_prepare(-1);
    const int32_t eye_z = map_camera_state.data_022a7d5c.eye_z;
    port_camera_battle_enter(3, 3);
    for (int32_t t = 0; t < 5; ++t)
        port_camera_battle_step();
    port_camera_battle_enter(4, 4); // saves the first zoom's starting camera, not the lowered one
    port_camera_battle_cancel();
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, eye_z);
}

// --- Frame preparation -----------------------------------------------------------------------------------------------

TEST_F(MapCameraTest, PrepareSetsTheEyeFromTheClampedScroll)
{
    port_camera_reset();
    place(30, 20, 64, 32, 0, 0);
    map().scroll_direction = kScrollLeft;
    port_camera_prepare(-1);
    // A map pixel is 32 world units: x 64 x 32 + 4352 - 256, y -2816 - 32 x 32; z stays.
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 6144);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, -3840);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, 5321);
    EXPECT_EQ(map_camera_state.data_022a7d5c.view[3][0],
        -map_camera_state.data_022a7d5c.eye_x); // straight down: translation -eye
    EXPECT_EQ(map_camera_state.data_022a7d5c.view[3][2], -map_camera_state.data_022a7d5c.eye_z);
    // The ground inverse follows the camera: the screen centre shows the map point under the eye.
    double x = 0;
    double y = 0;
    port_camera_ground(128.0, 96.0, &x, &y);
    EXPECT_NEAR(x, 192.0, 0.05); // 6144 / 32
    EXPECT_NEAR(y, 120.0, 0.05); // 3840 / 32

    port_camera_prepare(48); // a row for this preparation only
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, -4352); // -2816 - 48 x 32
    EXPECT_EQ(map().scroll_y, 32);
    map().scroll_x = 1000; // past the bounds: the eye uses 14 cells, the scroll is left as it was
    port_camera_prepare(-1);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 11264); // 224 x 32 + 4352 - 256
    EXPECT_EQ(map().scroll_x, 1000);
    EXPECT_EQ(map().scroll_direction, kScrollLeft);
}

TEST_F(MapCameraTest, RecapCameraMovesPresetZeroByHundredthsOfACell)
{
    port_camera_reset();
    place(30, 20, 0, 0, 0, 0);
    port_camera_preset(2);
    port_camera_prepare_recap(150, 100, -50);
    // Preset 0's eye (4352, -2816, 5321) moved by 512 world units a cell, in hundredths: (150 - 50) x 512 / 100 = 512
    // to the right, 100 x 512 / 100 = 512 up, -50 x 512 / 100 = -256 in height.
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 4864);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, -2304);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, 5065);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_x, kCameraPresetValues[0].angle_x);
    EXPECT_EQ(map_camera_state.gCameraPresetIndex, 2);
    port_camera_prepare_recap(49, -1, 0); // -512 / 100 and -5.12 truncate toward zero: 4352 - 5, -2816 - 5
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, 4347);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, -2821);
    EXPECT_EQ(map_camera_state.data_022a7d5c.view[3][0], -4347);
}

} // namespace
} // namespace map_camera_test
