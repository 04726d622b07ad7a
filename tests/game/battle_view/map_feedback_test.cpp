// The command state on the ground and the cursor: loading the cursor and arrow images, the range tint, the route
// arrow pieces, the drop pick's lit cells and the cursor's glide between targets, on battles driven through the
// battle input with scripted keys.
#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/projection.h"
#include "platform/fs.h"
#include "tests/game/battle_view/command_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/command_art_writer.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace map_feedback_test {
namespace {

using kit::kCopter;
using kit::kFoot;
using kit::kTank;

class FeedbackTest : public command_test::Fixture<> {
protected:
    void SetUp() override
    {
        command_test::Fixture<>::SetUp();
        if (HasFatalFailure())
            return;
        rules_test::set_frame(0);
        ASSERT_EQ(port_feedback_init(), 0);
    }
    // The kit's camera preset 1, matrices and ground inverse built.
    void aim()
    {
        const kit::CameraPresetValues& preset = kit::kCameraPresetValues[1];
        Camera_Set(&map_camera_state.data_022a7d5c, preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y,
            preset.angle_z);
        Mtx44 projection;
        G3i_PerspectiveW_(2048, 3547, 5461, 1, 8192, 4096, 0, projection);
        Camera_UpdateViewMatrix(&map_camera_state.data_022a7d5c);
        Camera_BuildMatrices(&map_camera_state.data_022a7d5c, projection);
        invert_ground();
    }
    // The camera's eye (world units, 512 a cell) tilted about X, matrices and ground inverse built.
    void aim_at(int32_t x, int32_t y, int32_t z, uint16_t angle_x)
    {
        Camera_Set(&map_camera_state.data_022a7d5c, x, y, z, angle_x, 0, 0);
        Mtx44 projection;
        G3i_PerspectiveW_(2048, 3547, 5461, 1, 8192, 4096, 0, projection);
        Camera_UpdateViewMatrix(&map_camera_state.data_022a7d5c);
        Camera_BuildMatrices(&map_camera_state.data_022a7d5c, projection);
        invert_ground();
    }
    // The ground pixel (u, v) of cell (x, y) over a terrain colour.
    uint32_t ground(int32_t x, int32_t y, int32_t u = 0, int32_t v = 0, uint32_t colour = kTerrain)
    {
        return port_feedback_ground(16 * x + u, 16 * y + v, colour);
    }

    static constexpr uint32_t kTerrain = 0xFF102030;
    // kTerrain tinted at frame 0: lit at (0, 0) of a cell, lit at (5, 5), dimmed (worked out in kTintCases).
    static constexpr uint32_t kLitCorner = 0xFFD15287;
    static constexpr uint32_t kLitMiddle = 0xFF7A9A4F;
    static constexpr uint32_t kDimmed = 0xFF0B1723;
};

// --- Loading -------------------------------------------------------------------------------------------------------

TEST_F(FeedbackTest, AMissingOrShortPaletteFailsTheLoad)
{
    kit::TempDir dir { "feedback-files" };
    kit::RomTree tree(dir.path());
    kit::CommandArt().write_rom(tree);
    kit::ScopedEnv files { "KEST_FILES", tree.root().c_str() };
    EXPECT_EQ(port_feedback_init(), 0);
    tree.add_raw("bmap/02a", kit::Bytes(30, 1));
    EXPECT_EQ(port_feedback_init(), -1) << "30 bytes";
    tree.add_raw("bmap/02a", kit::Bytes(32, 1));
    EXPECT_EQ(port_feedback_init(), 0);
    platform::remove_file(tree.path("bmap/028"));
    EXPECT_EQ(port_feedback_init(), -1) << "no cursor palette";
    EXPECT_EQ(fault(), "");
}

TEST_F(FeedbackTest, AMissingImageFailsTheLoadThroughTheFaultLatch)
{
    kit::TempDir dir { "feedback-empty" };
    kit::ScopedEnv files { "KEST_FILES", dir.path().c_str() };
    EXPECT_EQ(port_feedback_init(), -1);
    EXPECT_NE(fault(), "");
}

// --- Tint --------------------------------------------------------------------------------------------------------

struct TintCase {
    const char* name;
    uint32_t colour;
    uint32_t frame;
    int32_t u, v;
    int lit;
    uint32_t want;
};

// The kit's shimmer rows give, at phase p = (frame / 2) AND 63, A = p, B = p + 8, C = p + 16, D = p + 24 (mod 32);
// its tint colour of s has red s, green 31 - s, blue s / 2. A lit channel becomes min(255, (c x s + t x 255) / 31),
// a dimmed one c x 23 / 31.
const TintCase kTintCases[] = {
    // s = 16 D / 16 = 24, t = (24, 7, 12): (16 x 24 + 24 x 255) / 31 = 209, (32 x 24 + 7 x 255) / 31 = 82,
    // (48 x 24 + 12 x 255) / 31 = 135.
    { "TopLeftCorner", 0xFF102030, 0, 0, 0, 1, 0xFFD15287 },
    // s = (5 x 16 + 5 x 0 + 6 x 24) / 16 = 14, t = (14, 17, 7): 122, 154, 79.
    { "UpperTriangle", 0xFF102030, 0, 5, 5, 1, 0xFF7A9A4F },
    // u + v > 15: s = (14 x 8 + 1 x 0 + 1 x 16) / 16 = 8, t = (8, 23, 4): 131, 255, 98.
    { "LowerTriangle", 0xFFFFFFFF, 0, 15, 15, 1, 0xFF83FF62 },
    // Frame 10, phase 5: A 5, C 21, D 29; s = (8 x 21 + 4 x 5 + 4 x 29) / 16 = 19, t = (19, 12, 9): 156, 98, 74.
    { "LaterPhase", 0xFF000000, 10, 4, 8, 1, 0xFF9C624A },
    // s = 24 on white: every channel above 255 is held at 255.
    { "Saturates", 0xFFFFFFFF, 0, 0, 0, 1, 0xFFFFFFFF },
    // Frame 129: phase (129 / 2) AND 63 = 0, as at frame 0.
    { "RepeatsAfter128Frames", 0xFF102030, 129, 0, 0, 1, 0xFFD15287 },
    // 16 x 23 / 31 = 11, 32 x 23 / 31 = 23, 48 x 23 / 31 = 35.
    { "Dimmed", 0xFF102030, 7, 9, 3, 0, 0xFF0B1723 },
};

class TintTest : public command_test::Fixture<kest_test::TableTest<TintCase>> { };

KEST_TABLE_TEST(TintTest, RangeColour)
{
    const TintCase& c = table_row();
    EXPECT_EQ(port_feedback_range_colour(c.colour, c.frame, c.u, c.v, c.lit), c.want);
}

KEST_TABLE(Feedback, TintTest, kest_test::table_rows(kTintCases), rules_test::CaseName());

// --- Route arrows and tints on the ground ----------------------------------------------------------------------------

TEST_F(FeedbackTest, AThreeCellStraightRouteDrawsStartStraightAndHeadPieces)
{
    kit::BattleBuilder b = battle({ "....", "...~" });
    b.unit(1, kTank, 0, 0);
    build(kit::CombatData(), b);
    a_on(0, 0);
    frame(0);
    cursor_to(2, 0);
    port_feedback_prepare();

    // Pieces (row, column): start (1, 0), straight (1, 3), head (0, 3); the kit's images 20, 32 and 12 hold pixel
    // values 6, 9 and 4, whose arrow colours (i, 0, 31 - i) widen to (i x 255 / 31, 0, (31 - i) x 255 / 31).
    EXPECT_EQ(ground(0, 0, 5, 5), 0xFF3100CDu);
    EXPECT_EQ(ground(1, 0, 5, 5), 0xFF4A00B4u);
    EXPECT_EQ(ground(2, 0, 5, 5), 0xFF2000DEu);
    EXPECT_EQ(ground(0, 0), kLitCorner) << "a transparent arrow pixel keeps the tint";
    EXPECT_EQ(ground(3, 0, 5, 5), kLitMiddle) << "off the route: the tint of a reachable cell";
    EXPECT_EQ(ground(3, 1), kDimmed) << "the sea is out of reach";
    EXPECT_EQ(port_feedback_ground(-1, 5, kTerrain), kTerrain) << "off the map";
    EXPECT_EQ(port_feedback_ground(64, 5, kTerrain), kTerrain) << "off the map";

    cursor_to(0, 0);
    port_feedback_prepare();
    EXPECT_EQ(ground(0, 0, 5, 5), kLitMiddle) << "a one-cell route draws no arrow";
    EXPECT_EQ(ground(1, 0, 5, 5), kLitMiddle);
}

TEST_F(FeedbackTest, NothingIsTintedWithoutASelectionOrPreview)
{
    kit::BattleBuilder b = battle({ "...", "..." });
    b.unit(1, kTank, 0, 0);
    build(kit::CombatData(), b);
    port_feedback_prepare();
    EXPECT_EQ(ground(1, 1, 5, 5), kTerrain);
}

TEST_F(FeedbackTest, DuringADropPickOnlyTheFreeCellShimmers)
{
    kit::BattleBuilder b = battle({ "~~~", "~.~", "~=~" });
    b.unit(1, kCopter, 1, 1).unit(1, kFoot, 1, 1);
    build(kit::CombatData(), b);
    unit(b.slot(0)).cargo[0] = static_cast<uint8_t>(b.slot(1));
    unit(b.slot(0)).flags |= 1u << 4;
    unit(b.slot(1)).flags |= 1u << 3;
    Map_RebuildUnitTiles();
    a_on(1, 1);
    frame(0);
    a_on(1, 1);
    ASSERT_EQ(choose(kCommandDrop1), 1);
    port_feedback_prepare();

    EXPECT_EQ(ground(1, 2), kLitCorner) << "below: the road";
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>> { { 1, 1 }, { 1, 0 }, { 0, 1 }, { 2, 1 }, { 0, 0 } })
        EXPECT_EQ(ground(x, y), kDimmed) << x << "," << y;
}

// The lower screen of a selected tank with its route to the cursor: the ground of every screen pixel (a checker of
// two greens, sea in blue) through the camera's ground inverse and the feedback, then the cursor.
TEST_F(FeedbackTest, GroundAndCursorThroughTheCamera)
{
    kit::BattleBuilder b = battle({ "......", "......", "...~..", "......" });
    b.unit(1, kTank, 1, 1);
    build(kit::CombatData(), b);
    aim_at(1536, -3900, 3000, 0xE800);
    a_on(1, 1);
    frame(0);
    cursor_to(4, 2);
    rules_test::set_frame(6);
    port_feedback_prepare();

    std::vector<uint32_t> screen(256 * 192, 0xFF000000);
    for (int32_t sy = 0; sy < 192; ++sy)
        for (int32_t sx = 0; sx < 256; ++sx) {
            double mx = 0;
            double my = 0;
            port_camera_ground(sx + 0.5, sy + 0.5, &mx, &my);
            if (mx < 0 || my < 0 || mx >= 96 || my >= 64)
                continue;
            const int32_t x = static_cast<int32_t>(mx);
            const int32_t y = static_cast<int32_t>(my);
            const uint32_t base
                = x / 16 == 3 && y / 16 == 2 ? 0xFF3050C0u : ((x / 16 + y / 16) % 2 != 0 ? 0xFF58983Cu : 0xFF60A040u);
            screen[sy * 256 + sx] = port_feedback_ground(x, y, base);
        }
    port_feedback_cursor(screen.data(), 6);
    EXPECT_EQ(kit::golden_check("battle_view", "feedback_route_cursor", screen.data(), 256, 192, { 2, 0.001 }), "");
}

// --- Cursor --------------------------------------------------------------------------------------------------------

TEST_F(FeedbackTest, ASecondRetargetWithinSixFramesStartsFromThePointReached)
{
    // Targets around the tank on (1, 1): the lowest slot on (2, 1), then in reading order (1, 2) and (1, 0).
    kit::BattleBuilder b = battle({ "...", "...", "..." });
    b.unit(1, kTank, 1, 1).unit(2, kFoot, 2, 1).unit(2, kFoot, 1, 2).unit(2, kFoot, 1, 0);
    kit::CombatData data;
    data.chart(kTank, 0, kFoot, 50);
    build(data, b);
    aim();
    a_on(1, 1);
    frame(0);
    a_on(1, 1);
    port_menu_close();
    port_battle_target_fire();
    ASSERT_EQ(port_battle_targeting_active(), 1);

    // The attack cursor (kind 16) drawn by the feedback at a frame, against the same kind drawn at a map point.
    auto drawn_at = [&](uint32_t at, int32_t x, int32_t y) {
        std::vector<uint32_t> got(256 * 192, 0);
        std::vector<uint32_t> want(256 * 192, 0);
        port_feedback_cursor(got.data(), at);
        feedback_cursor_at(want.data(), at, 16, x, y);
        EXPECT_NE(want, std::vector<uint32_t>(256 * 192, 0)) << "the point is on screen";
        return got == want;
    };
    EXPECT_TRUE(drawn_at(100, 40, 24)) << "the first target's centre";
    press(kKeyRight); // to (1, 2): centre (24, 40)
    EXPECT_TRUE(drawn_at(101, 40, 24)) << "the slide starts";
    EXPECT_TRUE(drawn_at(102, 38, 26)) << "1/6 of (-16, 16), toward zero";
    EXPECT_FALSE(drawn_at(102, 40, 24)) << "a two-pixel step shows on screen (the same frame drawn again)";
    EXPECT_TRUE(drawn_at(103, 35, 29)) << "2/6";
    press(kKeyRight); // to (1, 0): centre (24, 8)
    EXPECT_TRUE(drawn_at(104, 32, 32)) << "3/6: the point reached, where the second slide starts";
    EXPECT_FALSE(drawn_at(104, 24, 40)) << "not from the first slide's end";
    EXPECT_TRUE(drawn_at(105, 31, 28)) << "(32, 32) + 1/6 of (-8, -24)";
    EXPECT_TRUE(drawn_at(110, 24, 8)) << "the second slide is over";
    EXPECT_TRUE(drawn_at(113, 24, 8)) << "a gap of frames: drawn at the cursor cell";
}

TEST_F(FeedbackTest, AnIdleComputerTurnShowsTheCursorOnlyOnSeenCells)
{
    // Player 2 (a computer) is current under fog; the human player 1's tank on (0, 0) sees the cells near it.
    kit::BattleBuilder b({ "........", "........" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).current(2).fog(true).unit(1, kTank, 0, 0);
    build(kit::CombatData(), b);
    BattleViewHooks hooks = battle_view_hooks();
    hooks.PortRetailAi_CursorPosition = [](int32_t*, int32_t*, int32_t*) { return -1; };
    battle_view_install_hooks(&hooks);
    aim_at(2048, -3900, 3000, 0xE800);
    const std::vector<uint32_t> empty(256 * 192, 0);
    for (auto [x, seen] : std::vector<std::pair<int32_t, bool>> { { 1, true }, { 7, false } }) {
        ASSERT_EQ(cell(state().map_grid_ptr->vision[1], x, 0) != 0, seen) << x;
        state().cursor_x = static_cast<int16_t>(x);
        std::vector<uint32_t> screen(256 * 192, 0);
        port_feedback_cursor(screen.data(), 0);
        EXPECT_EQ(screen != empty, seen) << "cursor on " << x << ",0";
    }
    // The unseen cell lies on screen: seen, it shows the cursor.
    state().map_grid_ptr->vision[1][state().map_grid_ptr->row_starts[0] + 7] = 1;
    std::vector<uint32_t> screen(256 * 192, 0);
    port_feedback_cursor(screen.data(), 0);
    EXPECT_NE(screen, empty);
}

struct CornerCase {
    const char* name;
    int32_t x, y;
    uint32_t want;
};

const CornerCase kCornerCases[] = {
    { "Middle", 223, 159, 0 },
    { "RightEdge", 224, 159, 1 },
    { "LowerRightCorner", 224, 160, 2 },
    { "BottomEdge", 223, 160, 3 },
    { "FarCorner", 255, 191, 2 },
};

class CornerTest : public kest_test::TableTest<CornerCase> { };

KEST_TABLE_TEST(CornerTest, CornerZoneOfAScreenPoint)
{
    const CornerCase& c = table_row();
    EXPECT_EQ(Screen_AddCornerIndex(c.x, c.y), c.want);
}

KEST_TABLE(Feedback, CornerTest, kest_test::table_rows(kCornerCases), rules_test::CaseName());

TEST_F(FeedbackTest, NoCursorWhileAUnitWalks)
{
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTank, 0, 0);
    build(kit::CombatData(), b);
    aim();
    std::vector<uint32_t> screen(256 * 192, 0);
    port_feedback_cursor(screen.data(), 0);
    EXPECT_NE(screen, std::vector<uint32_t>(256 * 192, 0)) << "the cursor shows";
    a_on(0, 0);
    frame(0);
    a_on(3, 0);
    ASSERT_EQ(port_battle_motion_active(), 1);
    std::fill(screen.begin(), screen.end(), 0u);
    port_feedback_cursor(screen.data(), 1);
    EXPECT_EQ(screen, std::vector<uint32_t>(256 * 192, 0));
}

} // namespace
} // namespace map_feedback_test
