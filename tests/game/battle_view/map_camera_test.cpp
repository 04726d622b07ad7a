#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "tests/game/battle_view/camera_test_support.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using camera_test::CaseName;
using camera_test::sounds;
using kit::kCameraPresetValues;

using MapCameraTest = camera_test::Fixture<>;

// The eased value of a pan, from its definition: b - (b - a)(d - t)^n / d^n, the division truncating.
int32_t eased(int32_t power, int32_t a, int32_t b, int32_t t, int32_t d)
{
    int64_t numerator = b - a;
    int64_t denominator = 1;
    for (int32_t k = 0; k < power; ++k) {
        numerator *= d - t;
        denominator *= d;
    }
    return static_cast<int32_t>(b - numerator / denominator);
}

// The world point a pan towards cell (x, y) flies to, for preset p.
void cell_point(uint32_t p, int32_t x, int32_t y, int32_t out[3])
{
    out[0] = x * 512 + kCameraPresetValues[p].x - 4096;
    out[1] = kCameraPresetValues[p].y - y * 512 + 3840;
    out[2] = 0;
}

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
    EXPECT_EQ(gCameraPresetIndex, 0);
    EXPECT_EQ(data_022a7d5c.eye_x, kCameraPresetValues[0].x);
    EXPECT_EQ(data_022a7d5c.eye_y, kCameraPresetValues[0].y);
    EXPECT_EQ(data_022a7d5c.eye_z, kCameraPresetValues[0].z);
    EXPECT_EQ(map().scroll_direction, 0);
    EXPECT_EQ(port_camera_busy(), 0);
    EXPECT_EQ(port_camera_pointer_blocked(), 0); // the computer player's view is handed back
    EXPECT_EQ(port_camera_data(), &data_022a7d5c);
    // Preset 0 looks straight down: the view-projection's rotation rows are the perspective's own rows.
    port_camera_prepare(-1);
    const int32_t(&m)[4][4] = data_022a7d5c.view_projection;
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
    EXPECT_EQ(gCameraPresetIndex, 0);
    EXPECT_EQ(port_camera_busy(), 1); // nothing changed
    ASSERT_EQ(port_camera_preset(2), 0);
    EXPECT_EQ(gCameraPresetIndex, 2);
    EXPECT_EQ(port_camera_busy(), 0); // the scroll is dropped
    EXPECT_EQ(port_camera_view_width(), 12);
    EXPECT_EQ(port_camera_view_height(), 9);
    EXPECT_EQ(data_022a7d5c.eye_x, kCameraPresetValues[2].x);
    EXPECT_EQ(data_022a7d5c.eye_z, kCameraPresetValues[2].z);
    EXPECT_EQ(data_022a7d5c.angle_x, kCameraPresetValues[2].angle_x);
    EXPECT_EQ(data_022a7d5c.angle_y, kCameraPresetValues[2].angle_y);
    EXPECT_EQ(data_022a7d5c.angle_z, kCameraPresetValues[2].angle_z);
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

class ClampViewTest : public camera_test::Fixture<::testing::TestWithParam<ClampCase>> { };

TEST_P(ClampViewTest, ClampsIntoTheScrollBounds)
{
    const ClampCase& c = GetParam();
    port_camera_reset();
    place(c.w, c.h, c.x, c.y, 0, 0);
    map().scroll_direction = c.bits;
    clamp_view();
    EXPECT_EQ(map().scroll_x, c.want_x);
    EXPECT_EQ(map().scroll_y, c.want_y);
    EXPECT_EQ(map().scroll_direction, c.want_bits);
}

INSTANTIATE_TEST_SUITE_P(MapCamera, ClampViewTest, ::testing::ValuesIn(kClampCases), CaseName());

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

class FindScrollTest : public camera_test::Fixture<::testing::TestWithParam<FindCase>> { };

TEST_P(FindScrollTest, MovesTheCursorAndFindsTheScroll)
{
    const FindCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(MapCamera, FindScrollTest, ::testing::ValuesIn(kFindCases), CaseName());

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

class SpeedTableTest : public camera_test::Fixture<::testing::TestWithParam<SpeedCase>> { };

TEST_P(SpeedTableTest, AcceleratesCruisesAndEndsWithTheRemainder)
{
    const SpeedCase& c = GetParam();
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
    EXPECT_EQ(std::vector<uint8_t>(gMapScrollSpeeds, gMapScrollSpeeds + c.speeds.size()), c.speeds);
}

INSTANTIATE_TEST_SUITE_P(MapCamera, SpeedTableTest, ::testing::ValuesIn(kSpeedCases), CaseName());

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

TEST_F(MapCameraTest, DiagonalScrollsMoveTheMinorAxisProportionally)
{
    place(40, 40, 0, 0, 0, 0);
    struct Diagonal {
        int32_t sx, sy, tx, ty;
    };
    const Diagonal diagonals[] = { { 0, 0, 100, 30 }, { 100, 30, 0, 0 }, { 16, 200, 64, 8 } };
    for (const Diagonal& d : diagonals) {
        const auto frames = run_scroll(map(), d.sx, d.sy, d.tx, d.ty);
        const int32_t dx = d.tx - d.sx;
        const int32_t dy = d.ty - d.sy;
        const bool major_x = std::abs(dy) < std::abs(dx);
        const int32_t major = major_x ? dx : dy;
        const int32_t minor = major_x ? dy : dx;
        const int64_t slope = static_cast<int64_t>(minor) * 65536 / major; // truncating, as the divider
        int32_t travelled = 0;
        for (size_t frame = 0; frame + 1 < frames.size(); ++frame) {
            // The speeds are used from the last entry down.
            travelled += gMapScrollSpeeds[frames.size() - 1 - frame];
            const int64_t t = major < 0 ? -travelled : travelled;
            const int64_t minor_start = major_x ? d.sy : d.sx;
            const int32_t want_minor = static_cast<int32_t>((minor_start * 65536 + t * slope) / 65536);
            const int32_t want_major = static_cast<int32_t>((major_x ? d.sx : d.sy) + t);
            EXPECT_EQ(frames[frame].first, major_x ? want_major : want_minor) << frame;
            EXPECT_EQ(frames[frame].second, major_x ? want_minor : want_major) << frame;
        }
        EXPECT_EQ(frames.back(), std::make_pair(d.tx, d.ty)); // exactly on the target in the last frame
    }
}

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
    // Margins of preset 0: more than 13 cells past the scroll, or less than 2 cells.
    port_camera_ai_follow_pixel(300, 40);
    EXPECT_EQ(map().scroll_x, 300 - 13 * 16);
    EXPECT_EQ(map().scroll_y, 40 - 32);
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
    int32_t want[3];
    cell_point(1, 7, 4, want);
    EXPECT_EQ(point[0], want[0]);
    EXPECT_EQ(point[1], want[1]);
    EXPECT_EQ(point[2], 0);
}

TEST_F(MapCameraTest, PanTowardTheCursorCellEasesOutQuadratically)
{
    port_camera_reset();
    place(30, 20, 0, 0, 6, 4);
    const int32_t eye[3] = { kCameraPresetValues[0].x, kCameraPresetValues[0].y, kCameraPresetValues[0].z };
    int32_t cell[3];
    cell_point(0, 6, 4, cell);
    port_camera_pan(1, 8);
    EXPECT_EQ(sounds(), (std::vector<int32_t> { static_cast<int32_t>(kSoundZoomIn) }));
    EXPECT_EQ(port_camera_busy(), 1);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);
    for (int32_t t = 0; t < 8; ++t) {
        port_camera_follow(0);
        EXPECT_EQ(data_022a7d5c.eye_x, eased(2, eye[0], cell[0], t, 8)) << t;
        EXPECT_EQ(data_022a7d5c.eye_y, eased(2, eye[1], cell[1], t, 8)) << t;
        EXPECT_EQ(data_022a7d5c.eye_z, eased(2, eye[2], cell[2], t, 8)) << t;
    }
    EXPECT_EQ(port_camera_busy(), 1);
    port_camera_follow(0); // the ninth frame ends the pan; the eye stays
    EXPECT_EQ(port_camera_busy(), 0);
    EXPECT_EQ(data_022a7d5c.eye_z, eased(2, eye[2], cell[2], 7, 8));
    EXPECT_EQ(data_022a7d5c.angle_x, kCameraPresetValues[0].angle_x);
}

TEST_F(MapCameraTest, PanAwayStartsAtTheCellAndEasesOutCubically)
{
    port_camera_reset();
    place(30, 20, 0, 0, 2, 9);
    const int32_t eye_z = kCameraPresetValues[0].z;
    int32_t cell[3];
    cell_point(0, 2, 9, cell);
    port_camera_pan(0, 5);
    EXPECT_EQ(sounds(), (std::vector<int32_t> { static_cast<int32_t>(kSoundZoomOut) }));
    port_camera_follow(0);
    EXPECT_EQ(data_022a7d5c.eye_x, cell[0]);
    EXPECT_EQ(data_022a7d5c.eye_z, 0);
    port_camera_follow(0);
    EXPECT_EQ(data_022a7d5c.eye_z, eased(3, cell[2], eye_z, 1, 5));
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
    const MapCamera before = data_022a7d5c;
    int32_t cell[3];
    cell_point(0, 12, 8, cell);

    port_camera_battle_enter(12, 8);
    EXPECT_EQ(state().cursor_x, 9); // the cursor is put back
    EXPECT_EQ(state().cursor_y, 7);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);
    for (int32_t t = 0; t < 16; ++t) {
        ASSERT_EQ(port_camera_battle_step(), 0) << t;
        EXPECT_EQ(data_022a7d5c.eye_x, eased(2, before.eye_x, cell[0], t, 16)) << t;
    }
    EXPECT_EQ(port_camera_battle_step(), 1); // the pan has ended
    const int32_t held_x = data_022a7d5c.eye_x;
    const int32_t held_z = data_022a7d5c.eye_z;
    EXPECT_EQ(held_z, eased(2, before.eye_z, 0, 15, 16));
    // Holding: the map scroll no longer moves the camera.
    EXPECT_EQ(port_camera_battle_step(), 1);
    map().scroll_x = 128;
    port_camera_prepare(-1);
    EXPECT_EQ(data_022a7d5c.eye_x, held_x);
    EXPECT_EQ(data_022a7d5c.eye_z, held_z);
    EXPECT_EQ(port_camera_pointer_blocked(), 1);

    port_camera_battle_exit();
    EXPECT_EQ(data_022a7d5c.eye_x, cell[0]); // the zoom-out begins at the ground
    EXPECT_EQ(data_022a7d5c.eye_y, cell[1]);
    EXPECT_EQ(data_022a7d5c.eye_z, 0);
    for (int32_t t = 0; t < 32; ++t)
        ASSERT_EQ(port_camera_battle_step(), 0) << t;
    EXPECT_EQ(port_camera_battle_step(), 1); // restored
    EXPECT_EQ(data_022a7d5c.eye_x, before.eye_x);
    EXPECT_EQ(data_022a7d5c.eye_y, before.eye_y);
    EXPECT_EQ(data_022a7d5c.eye_z, before.eye_z);
    EXPECT_EQ(port_camera_pointer_blocked(), 0);
    EXPECT_EQ(
        sounds(), (std::vector<int32_t> { static_cast<int32_t>(kSoundZoomIn), static_cast<int32_t>(kSoundZoomOut) }));
    port_camera_prepare(-1); // the scroll moves the camera again
    EXPECT_EQ(data_022a7d5c.eye_x, 128 * 32 + kCameraPresetValues[0].x - 256);
    EXPECT_EQ(port_camera_battle_step(), 1); // no zoom
}

TEST_F(MapCameraTest, CancellingAZoomInRestoresCameraScrollAndPan)
{
    port_camera_reset();
    place(30, 20, 0, 0, 0, 0);
    ASSERT_EQ(port_camera_scroll_tile(20, 10, 1), 1); // a smooth scroll is pending
    port_camera_follow(0);
    const MapCamera before = data_022a7d5c;
    const int16_t scroll_x = map().scroll_x;
    port_camera_battle_enter(3, 3);
    port_camera_battle_step();
    port_camera_battle_step();
    EXPECT_NE(data_022a7d5c.eye_z, before.eye_z);
    port_camera_battle_cancel();
    EXPECT_EQ(data_022a7d5c.eye_x, before.eye_x);
    EXPECT_EQ(data_022a7d5c.eye_y, before.eye_y);
    EXPECT_EQ(data_022a7d5c.eye_z, before.eye_z);
    EXPECT_EQ(std::memcmp(data_022a7d5c.view, before.view, sizeof(before.view)), 0);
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
    const int32_t eye_z = data_022a7d5c.eye_z;
    port_camera_battle_enter(3, 3);
    for (int32_t t = 0; t < 5; ++t)
        port_camera_battle_step();
    port_camera_battle_enter(4, 4); // saves the first zoom's starting camera, not the lowered one
    port_camera_battle_cancel();
    EXPECT_EQ(data_022a7d5c.eye_z, eye_z);
}

// --- Frame preparation -----------------------------------------------------------------------------------------------

TEST_F(MapCameraTest, PrepareSetsTheEyeFromTheClampedScroll)
{
    port_camera_reset();
    place(30, 20, 64, 32, 0, 0);
    map().scroll_direction = kScrollLeft;
    port_camera_prepare(-1);
    const kit::CameraPresetValues& p = kCameraPresetValues[0];
    EXPECT_EQ(data_022a7d5c.eye_x, 64 * 32 + p.x - 256);
    EXPECT_EQ(data_022a7d5c.eye_y, p.y - 32 * 32);
    EXPECT_EQ(data_022a7d5c.eye_z, p.z);
    EXPECT_EQ(data_022a7d5c.view[3][0], -data_022a7d5c.eye_x); // straight down: translation -eye
    EXPECT_EQ(data_022a7d5c.view[3][2], -data_022a7d5c.eye_z);
    // The ground inverse follows the camera: the screen centre shows the map point under the eye.
    double x = 0;
    double y = 0;
    port_camera_ground(128.0, 96.0, &x, &y);
    EXPECT_NEAR(x, (64 * 32 + p.x - 256) / 32.0, 0.05);
    EXPECT_NEAR(y, -(p.y - 32 * 32) / 32.0, 0.05);

    port_camera_prepare(48); // a row for this preparation only
    EXPECT_EQ(data_022a7d5c.eye_y, p.y - 48 * 32);
    EXPECT_EQ(map().scroll_y, 32);
    map().scroll_x = 1000; // past the bounds: the eye uses 14 cells, the scroll is left as it was
    port_camera_prepare(-1);
    EXPECT_EQ(data_022a7d5c.eye_x, 224 * 32 + p.x - 256);
    EXPECT_EQ(map().scroll_x, 1000);
    EXPECT_EQ(map().scroll_direction, kScrollLeft);
}

TEST_F(MapCameraTest, RecapCameraMovesPresetZeroByHundredthsOfACell)
{
    port_camera_reset();
    place(30, 20, 0, 0, 0, 0);
    port_camera_preset(2);
    port_camera_prepare_recap(150, 100, -50);
    const kit::CameraPresetValues& p = kCameraPresetValues[0];
    EXPECT_EQ(data_022a7d5c.eye_x, p.x + 512);
    EXPECT_EQ(data_022a7d5c.eye_y, p.y + 512);
    EXPECT_EQ(data_022a7d5c.eye_z, p.z - 256);
    EXPECT_EQ(data_022a7d5c.angle_x, p.angle_x);
    EXPECT_EQ(gCameraPresetIndex, 2);
    port_camera_prepare_recap(49, -1, 0); // -512 / 100 and -5.12 truncate toward zero
    EXPECT_EQ(data_022a7d5c.eye_x, p.x - 5);
    EXPECT_EQ(data_022a7d5c.eye_y, p.y - 5);
    EXPECT_EQ(data_022a7d5c.view[3][0], -(p.x - 5));
}

} // namespace
