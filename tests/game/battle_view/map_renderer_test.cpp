#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/game/battle_view/map_view_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/map_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/sample_random.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace map_renderer_test {
namespace {

using MapRendererTest = map_view_test::Fixture<>;

// The generated battle of the frames: plain, roads, sea (animated), forests and mountains (tall), properties of
// players 1 and 2 and a neutral city; units of players 1, 2 and 3. Player 1 is human, so vision grid 1 is its view.
kit::BattleBuilder generated_battle()
{
    kit::BattleBuilder battle({ "..F..M...~~~~.......", ".C..HM...~~~~..C....", "..=========.........",
        "....M.F....B....H...", "..........F.........", ".....C.......M......", "....................",
        "...........F........", "......M.............", "....................", "..F.................",
        "....................", "..............M.....", "...................." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 2);
    battle.owner(1, 1, 1).owner(4, 1, 1).owner(15, 1, 2).owner(16, 3, 2).owner(11, 3, 2);
    battle.unit(1, kit::kTank, 3, 2).unit(1, kit::kFoot, 4, 4).hp(45).unit(1, kit::kArtillery, 6, 6).flags(1);
    battle.unit(2, kit::kFoot, 13, 2).unit(2, kit::kTank, 8, 7);
    battle.unit(3, kit::kFoot, 8, 8).unit(3, kit::kScout, 2, 9);
    return battle;
}

// --- Whole frames --------------------------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    bool fog;
    uint8_t weather;
};

class MapRendererFrames : public map_view_test::Fixture<kest_test::TableTest<FrameCase>> { };

// Clear: flat and tall cells, the sea, the units of three armies (players 1 and 3 mirrored, the acted artillery
// greyed), the digit 5 over the foot soldier with 45 HP, clouds, and the map border above the first row. Fog: the
// cells player 1 does not see are halved, player 2's city far away shows the neutral roof colours while its
// headquarters keeps player 2's. Rain: the same darkening without fog, and no clouds.
KEST_TABLE_TEST(MapRendererFrames, MatchesTheGolden)
{
    const FrameCase& c = table_row();
    kit::BattleBuilder battle = generated_battle();
    battle.fog(c.fog).weather(c.weather);
    ASSERT_EQ(prepare(battle), 0) << fault();
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0) << fault();
    EXPECT_EQ(kit::golden_check("battle_view", c.name, pixels.data(), 256, 192), "");
}

const FrameCase kFrameCases[] = {
    { "clear", false, kWeatherClear },
    { "fog", true, kWeatherClear },
    { "rain", false, kWeatherRain },
};
KEST_TABLE(Renderer, MapRendererFrames, kest_test::table_rows(kFrameCases), kest_test::CaseName());

// --- Ground ---------------------------------------------------------------------------------------------------------

// Pixel (128, 0) looks at map point (128, -13.03), above the first row: the border texture there is texel (0, 2)
// (Y floors to -14, -14 mod 16 = 2).
TEST_F(MapRendererTest, AboveTheMapShowsTheBorderTexture)
{
    ASSERT_EQ(prepare(generated_battle()), 0) << fault();
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0);
    // Animated tile 0 (waves): index 3 + ((0 + 2 x 2) / 3 mod 6) x 2 = 5, row 15 (base 4, 18, 18): shade 5 is
    // (4, 18, 18) x 15 / 20 = (3, 13, 13), widened 0x18, 0x6B, 0x6B.
    EXPECT_EQ(at(pixels, 128, 0), 0xFF186B6Bu);
    EXPECT_EQ(port_map_border_kind(), 0);
    // With the alternative border (byte 41 of the catalog row is 1): flat tile 0 has its dark edge (index 1) in
    // column 0; row 14 (base 18, 4, 6) quartered is (4, 1, 1), widened 0x21, 0x08, 0x08.
    map_tables.Ov000_gMapHeaders[1].alt_border = 1;
    EXPECT_EQ(port_map_border_kind(), 1);
    ASSERT_EQ(draw(pixels), 0);
    map_tables.Ov000_gMapHeaders[1].alt_border = 0;
    EXPECT_EQ(at(pixels, 128, 0), 0xFF210808u);
}

// The supersampled frame (S = 3, 768 x 576) samples the ground at thirds of a screen pixel: its pixel (384, 0) looks at
// the same map point as pixel (128, 0) of a normal frame and shows the same border texel.
TEST_F(MapRendererTest, SupersampledFrame)
{
    ASSERT_EQ(prepare(generated_battle()), 0);
    std::vector<uint32_t> pixels(768 * 576, 0);
    ASSERT_EQ(port_map_camera_draw_hd(port_current_battle()->map_header_ptr->scroll_y / 16, pixels.data()), 0);
    EXPECT_EQ(pixels[384], 0xFF186B6Bu);
    EXPECT_EQ(camera_draw(0, pixels.data(), 2, 0), -1); // only 1 and 3
}

// With fog on, the ground of a cell player 1 does not see is drawn at half brightness: the centre of cell (10, 10)
// projects to pixel (162, 124).
TEST_F(MapRendererTest, FogHalvesTheGroundOfUnseenCells)
{
    kit::BattleBuilder battle = generated_battle();
    ASSERT_EQ(prepare(battle), 0) << fault();
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0);
    int32_t x = 0;
    int32_t y = 0;
    port_map_camera_point(168, 168, &x, &y);
    ASSERT_EQ(x, 162);
    ASSERT_EQ(y, 124);
    EXPECT_EQ(at(pixels, x, y), 0xFF52CE42u);
    ASSERT_EQ(prepare(battle.fog(true)), 0);
    ASSERT_EQ(draw(pixels), 0);
    EXPECT_EQ(at(pixels, x, y), 0xFF296721u); // 0x52 / 2, 0xCE / 2, 0x42 / 2
}

// The shown cell code: a fogged property shows its group's neutral code, a headquarters keeps its own, and a
// mountain shows variant (x + x / 4 + 2y + y / 8) mod 16 of gMountainCellVariants (the kit's variants are 160 + i).
struct CellCase {
    const char* name;
    bool fog;
    uint8_t weather;
    int32_t x, y;
    uint32_t want;
};

class CameraCellTest : public map_view_test::Fixture<kest_test::TableTest<CellCase>> { };

KEST_TABLE_TEST(CameraCellTest, ShowsTheCode)
{
    const CellCase& c = table_row();
    kit::BattleBuilder battle = generated_battle();
    ASSERT_EQ(prepare(battle.fog(c.fog).weather(c.weather)), 0);
    EXPECT_EQ(camera_cell(c.x, c.y), c.want);
}

const CellCase kCellCases[] = {
    { "CityOfPlayer2Seen", false, kWeatherClear, 15, 1, 6 + 32 * 2 },
    { "CityOfPlayer2Fogged", true, kWeatherClear, 15, 1, 6 },
    { "CityOfPlayer2InRain", false, kWeatherRain, 15, 1, 6 },
    { "CityOfPlayer1InFogSeen", true, kWeatherClear, 1, 1, 6 + 32 * 1 },
    { "HeadquartersOfPlayer2Fogged", true, kWeatherClear, 16, 3, 8 + 32 * 2 },
    { "BaseOfPlayer2Fogged", true, kWeatherClear, 11, 3, 14 },
    { "MountainAtFiveZero", false, kWeatherClear, 5, 0, 160 + 6 }, // 5 + 1
    { "MountainAtFiveOne", false, kWeatherClear, 5, 1, 160 + 8 }, // 5 + 1 + 2
    { "MountainAtFourThree", false, kWeatherClear, 4, 3, 160 + 11 }, // 4 + 1 + 6
    { "MountainAtSixEight", false, kWeatherClear, 6, 8, 160 + 8 }, // (6 + 1 + 16 + 1) mod 16
    { "Plain", false, kWeatherClear, 0, 0, 1 },
};
KEST_TABLE(Renderer, CameraCellTest, kest_test::table_rows(kCellCases), kest_test::CaseName());

// A mountain variant code beyond the cell tile tables draws the cell without its tall picture.
TEST_F(MapRendererTest, AVariantBeyondTheCellTablesDrawsNoTallPicture)
{
    ASSERT_EQ(prepare(generated_battle()), 0);
    std::vector<uint32_t> normal;
    ASSERT_EQ(draw(normal), 0);
    uint8_t* variant = gMountainCellVariants + 2 * 6; // the variant of the mountain on (5, 0)
    const uint8_t kept[2] = { variant[0], variant[1] };
    variant[0] = 0xD0; // code 2000
    variant[1] = 0x07;
    std::vector<uint32_t> pixels;
    const int result = draw(pixels);
    variant[0] = kept[0];
    variant[1] = kept[1];
    EXPECT_EQ(result, 0);
    EXPECT_NE(pixels, normal);
}

// --- Units ---------------------------------------------------------------------------------------------------------

// Pixels of `frame` that differ from `base`.
std::vector<size_t> changed(const std::vector<uint32_t>& base, const std::vector<uint32_t>& frame)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < base.size(); ++i)
        if (base[i] != frame[i])
            out.push_back(i);
    return out;
}

// Two units on cells (4, 6) and (4, 7), seen through a camera tilted 56 degrees so that their pictures overlap on
// screen: the nearer one (the lower cell, whose quad has the smaller depth) is shown, whatever the drawing order.
TEST_F(MapRendererTest, TheNearerOfTwoOverlappingUnitsIsOnTop)
{
    const CameraPreset kept = gCameraPresets[0];
    gCameraPresets[0] = { 4352, -11264, 4096, 0xD800, 0, 0, 17, 13 };
    const auto frame_with = [&](bool far_unit, bool near_unit) {
        kit::BattleBuilder battle({ "..........", "..........", "..........", "..........", "..........", "..........",
            "..........", "..........", "..........", ".........." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 2);
        if (far_unit)
            battle.unit(2, kit::kTank, 4, 6);
        if (near_unit)
            battle.unit(3, kit::kFoot, 4, 7);
        EXPECT_EQ(prepare(battle), 0);
        std::vector<uint32_t> pixels;
        EXPECT_EQ(draw(pixels), 0);
        return pixels;
    };
    const std::vector<uint32_t> empty = frame_with(false, false);
    const std::vector<uint32_t> far_only = frame_with(true, false);
    const std::vector<uint32_t> near_only = frame_with(false, true);
    const std::vector<uint32_t> both = frame_with(true, true);
    const std::vector<size_t> far_pixels = changed(empty, far_only);
    size_t overlap = 0;
    for (size_t i : changed(empty, near_only))
        if (std::find(far_pixels.begin(), far_pixels.end(), i) != far_pixels.end()) {
            ++overlap;
            EXPECT_EQ(both[i], near_only[i]) << "pixel " << i % 256 << ", " << i / 256;
        }
    gCameraPresets[0] = kept;
    EXPECT_EQ(overlap, 5u); // the near unit's head over the far unit's feet
}

// A unit with full HP gets only its left badge; with 45 HP (shown 5) the digit 5 appears to its right: the two
// frames differ only inside the digit's 8 x 8 box, whose top left is 4 pixels left of and 8 above the projection of
// the unit's foot point moved 4 map pixels right.
TEST_F(MapRendererTest, TheHpDigitShowsBelowTenOnly)
{
    const auto frame_with = [&](uint8_t hp) {
        kit::BattleBuilder battle({ "......", "......", "......", "......" });
        battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 2, 1).hp(hp);
        EXPECT_EQ(prepare(battle), 0);
        std::vector<uint32_t> pixels;
        EXPECT_EQ(draw(pixels), 0);
        return pixels;
    };
    const std::vector<uint32_t> full = frame_with(100);
    const std::vector<uint32_t> damaged = frame_with(45);
    int32_t x = 0;
    int32_t y = 0;
    port_map_camera_point(2 * 16 + 8 + 4, 2 * 16, &x, &y);
    const std::vector<size_t> differ = changed(full, damaged);
    EXPECT_EQ(differ.size(), 61u); // 61 of the digit square's 64 pixels change the frame
    for (size_t i : differ) {
        const int32_t px = static_cast<int32_t>(i % 256);
        const int32_t py = static_cast<int32_t>(i / 256);
        EXPECT_TRUE(px >= x - 4 && px < x + 4 && py >= y - 8 && py < y) << px << ", " << py;
    }
}

// A unit picture whose offset lies beyond the unit bank fails the frame.
TEST_F(MapRendererTest, AUnitOffsetBeyondTheBankFailsTheFrame)
{
    kit::BattleBuilder battle({ "....", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).unit(2, kit::kTank, 1, 1);
    ASSERT_EQ(prepare(battle), 0);
    // Player 2's colour slot 3 uses style row 3 of gUnit3dTextureBlocks: block 34 is at 34 x 512 = 0x4400.
    ASSERT_EQ(state().players_ptr[2].colour_slot, 3);
    uint8_t* entry = gUnit3dTextureBlocks + 4 * (3 * 27 + kit::kTank);
    const uint8_t kept = entry[0];
    entry[0] = 34;
    std::vector<uint32_t> pixels;
    EXPECT_EQ(draw(pixels), -1);
    entry[0] = 33; // 0x4200, the last picture
    EXPECT_EQ(draw(pixels), 0);
    entry[0] = kept;
}

// --- Failures and set-up -----------------------------------------------------------------------------------------

// An army byte above 5 fails the palette preparation before anything is drawn.
TEST_F(MapRendererTest, AnArmyAboveFiveFailsTheFrameBeforeDrawing)
{
    ASSERT_EQ(prepare(generated_battle()), 0);
    state().players_ptr[2].army = 6;
    std::vector<uint32_t> pixels(256 * 192, 0x12345678u);
    EXPECT_EQ(port_map_camera_draw_current(pixels.data()), -1);
    EXPECT_EQ(pixels[0], 0x12345678u);
    EXPECT_EQ(pixels[256 * 192 - 1], 0x12345678u);
}

// The clouds change pixels only in clear weather on land 0.
TEST_F(MapRendererTest, CloudsOnlyInClearWeather)
{
    kit::BattleBuilder battle = generated_battle();
    ASSERT_EQ(prepare(battle), 0);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0);
    EXPECT_EQ(port_map_cloud_pixels(), 8126);
    ASSERT_EQ(prepare(battle.weather(kWeatherRain)), 0);
    ASSERT_EQ(draw(pixels), 0);
    EXPECT_EQ(port_map_cloud_pixels(), 0);
}

// A missing or short graphics file fails the set-up; a missing packed file also latches the file layer's fault.
struct InitCase {
    const char* name;
    const char* file; // removed, or cut short when `cut`
    bool cut;
    const char* fault;
};

class CameraInitTest : public map_view_test::Fixture<kest_test::TableTest<InitCase>> { };

KEST_TABLE_TEST(CameraInitTest, Fails)
{
    const InitCase& c = table_row();
    ASSERT_EQ(prepare(generated_battle()), 0);
    kit::TempDir dir("camera-init");
    kit::RomTree tree(dir.path());
    kit::MapArt().write_rom(tree);
    if (c.cut)
        tree.add_raw(c.file, kit::Bytes(20, 1));
    else
        std::remove(tree.path(c.file).c_str());
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());
    EXPECT_EQ(port_map_camera_init(), -1);
    EXPECT_EQ(fault(), c.fault);
}

const InitCase kInitCases[] = {
    { "MissingPalette", "bmap/p0", false, "" },
    { "ShortPalette", "bmap/p0", true, "" },
    { "ShortCloudPalette", "bmap/02c", true, "" },
    { "MissingCloudImage", "bmap/02b", false, "asset file could not be opened" },
};
KEST_TABLE(Renderer, CameraInitTest, kest_test::table_rows(kInitCases), kest_test::CaseName());

// --- Effect images -------------------------------------------------------------------------------------------------

// A 16 x 16 effect image on cell (3, 4) covers the projection of the cell's centre in its own palette; index 0 stays
// transparent.
TEST_F(MapRendererTest, EffectCellLiesOnTheGround)
{
    ASSERT_EQ(prepare(generated_battle()), 0);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0);
    const std::vector<uint32_t> before = pixels;
    std::vector<uint8_t> image(128, 0x11); // every texel index 1
    uint16_t palette[16] = { 0, 0x001F }; // index 1 pure red
    port_map_camera_effect_cell(pixels.data(), 48, 64, 16, 16, 0, image.data(), palette);
    int32_t x = 0;
    int32_t y = 0;
    port_map_camera_point(56, 72, &x, &y);
    EXPECT_EQ(at(pixels, x, y), 0xFFFF0000u);
    port_map_camera_point(16, 16, &x, &y);
    EXPECT_EQ(at(pixels, x, y), before[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]);
    std::fill(image.begin(), image.end(), 0);
    std::vector<uint32_t> again = before;
    port_map_camera_effect_cell(again.data(), 48, 64, 16, 16, 0, image.data(), palette);
    EXPECT_EQ(again, before);
}

// The renderer's quads against the plain per-pixel sampling (quad_bounds, quad_uv): random effect images at random
// places (on the map, partly or wholly off the screen, across the eye's plane while the eye flies down), mirrored
// or not, at S = 1 and 3, draw exactly the pixels and colours the plain sampling gives.
TEST_F(MapRendererTest, EffectCellsMatchThePlainSampling)
{
    ASSERT_EQ(prepare(generated_battle()), 0);
    kit::SampleRandom random { 7 };
    uint16_t palette[16];
    for (uint16_t& colour : palette)
        colour = static_cast<uint16_t>(random.next() & 0x7FFF);
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const uint32_t r = palette[i] & 31u;
        const uint32_t g = (palette[i] >> 5) & 31u;
        const uint32_t b = (palette[i] >> 10) & 31u;
        colours[i] = 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
    }
    std::vector<uint32_t> frame(768 * 576);
    int64_t compared = 0;
    int32_t clipped = 0;
    for (int view = 0; view < 16; ++view) {
        // Presets 0..4, then the battle zoom's flight down onto cell (6, 5).
        if (view < 5) {
            ASSERT_EQ(port_camera_preset(static_cast<uint32_t>(view)), 0);
        } else {
            if (view == 5)
                port_camera_battle_enter(6, 5);
            port_camera_battle_step();
        }
        const int32_t scale = view % 2 == 0 ? 1 : 3;
        ASSERT_EQ(
            scale == 1 ? port_map_camera_draw_current(frame.data()) : port_map_camera_draw_hd(0, frame.data()), 0);
        const int32_t width = 256 * scale;
        for (int cell = 0; cell < 12; ++cell) {
            // Every fourth image at S = 1 is large enough to be clipped by the planes beside the screen.
            const bool large = cell % 4 == 0 && scale == 1;
            const int32_t x = large ? random.between(-600, 200) : random.between(-60, 330);
            const int32_t y = large ? random.between(-600, 100) : random.between(-60, 240);
            const int32_t w = 2 * (large ? random.between(200, 500) : random.between(1, 48));
            const int32_t h = large ? random.between(400, 1000) : random.between(1, 96);
            const uint32_t flags = static_cast<uint32_t>(random.between(0, 3)) << 12;
            std::vector<uint8_t> image(static_cast<size_t>(w / 2 * h));
            for (uint8_t& pair : image)
                pair = static_cast<uint8_t>(random.next());
            std::vector<uint32_t> drawn(static_cast<size_t>(width) * 192 * scale, 0);
            port_map_camera_effect_cell(drawn.data(), x, y, w, h, flags, image.data(), palette);
            // The plain sampling of the same quad: an image on the ground 0.25 up over x .. x + w + 0.125, y .. y + h.
            ProjectedPoint corners[4];
            port_camera_project(x + w + 0.125, y + h, 0.25, &corners[0]);
            port_camera_project(x + w + 0.125, y, 0.25, &corners[1]);
            port_camera_project(x, y, 0.25, &corners[2]);
            port_camera_project(x, y + h, 0.25, &corners[3]);
            std::vector<uint32_t> expected(drawn.size(), 0);
            ClippedQuad quad;
            int32_t x0 = 0;
            int32_t y0 = 0;
            int32_t x1 = 0;
            int32_t y1 = 0;
            if (quad_bounds(corners, &quad, &x0, &y0, &x1, &y1) != 0) {
                clipped += quad.count > 4 ? 1 : 0;
                for (int32_t py = y0; py < y1; ++py)
                    for (int32_t px = x0; px < x1; ++px) {
                        double u = 0.0;
                        double v = 0.0;
                        if (quad_uv(quad, px, py, &u, &v) == 0)
                            continue;
                        uint32_t column = static_cast<uint32_t>(u * w);
                        uint32_t row = static_cast<uint32_t>(v * h);
                        if ((flags & 0x1000u) != 0)
                            column = static_cast<uint32_t>(w) - 1 - column;
                        if ((flags & 0x2000u) != 0)
                            row = static_cast<uint32_t>(h) - 1 - row;
                        const uint32_t index
                            = (image[row * static_cast<uint32_t>(w / 2) + column / 2] >> (4 * (column & 1u))) & 15u;
                        if (index != 0)
                            expected[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)]
                                = colours[index];
                        ++compared;
                    }
            }
            ASSERT_EQ(drawn, expected) << "view " << view << " cell " << cell << " at (" << x << ", " << y << ") size "
                                       << w << " x " << h << " flags " << flags;
        }
    }
    port_camera_battle_cancel();
    // The cases reach many pixels, and many quads are clipped at the screen's edges (fans of more than two
    // triangles).
    EXPECT_GT(compared, 1000000);
    EXPECT_GE(clipped, 8);
}

// The cloud column from floor(16 half) agrees with the full arithmetic wherever the renderer takes it: random
// offsets, offsets at and just below and above the sixteenths (where the full arithmetic's roundings matter) and
// random drifts.
TEST(MapRendererCloudTest, ColumnBySixteenthsMatchesTheFullArithmetic)
{
    kit::SampleRandom random { 11 };
    int32_t near = 0;
    for (int i = 0; i < 200000; ++i) {
        const int32_t sixteenth = random.between(-1025, 1025);
        double half = 0.0;
        switch (i % 4) {
        case 0: half = static_cast<double>(random.next() % 2050001) / 16000.0 - 64.0625; break;
        case 1: half = sixteenth / 16.0; break;
        case 2: half = std::nextafter(sixteenth / 16.0, -100.0); break;
        default: half = sixteenth / 16.0 - static_cast<double>(random.next() % 4096) * 0x1p-30; break;
        }
        half = std::clamp(half, -64.0625, 64.0625);
        const int32_t j = random.between(-1001023, 1001023);
        const double shift = 64.0 + j / 16.0;
        if (cloud_column_near(half)) {
            ++near;
            continue;
        }
        ASSERT_EQ(cloud_column_by_sixteenths(half, shift), cloud_column_in_full(half, shift))
            << "half " << half << " shift " << shift;
    }
    // Offsets just below a sixteenth take the full arithmetic.
    EXPECT_GT(near, 50000);
    EXPECT_TRUE(cloud_column_near(std::nextafter(1.0 / 16.0, 0.0)));
    EXPECT_FALSE(cloud_column_near(1.0 / 16.0));
}

// --- The handheld's own screen-to-cell mapping -------------------------------------------------------------------

// The ray from the eye meets the ground in the cell the ground inverse gives, away from cell edges; a point above
// the horizon is not on the ground, and points beyond the map are clamped to its last cells.
struct TileAtCase {
    const char* name;
    int32_t x, y;
    int32_t result;
    int32_t cell_x, cell_y;
};

class TileAtTest : public map_view_test::Fixture<kest_test::TableTest<TileAtCase>> { };

KEST_TABLE_TEST(TileAtTest, FindsTheCell)
{
    const TileAtCase& c = table_row();
    ASSERT_EQ(prepare(generated_battle()), 0);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(draw(pixels), 0); // prepares the camera
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_EQ(port_camera_tile_at(c.x, c.y, &x, &y), c.result);
    EXPECT_EQ(x, c.cell_x);
    EXPECT_EQ(y, c.cell_y);
}

const TileAtCase kTileAtCases[] = {
    { "NearTheScreenCentre", 140, 96, 1, 8, 8 }, // ground (140.6, 134.6): the screen tile is (8, 8)
    { "CellOfTheFoot", 85, 52, 1, 4, 4 }, // near the foot soldier on (4, 4)
    { "AboveTheMapClamped", 140, 0, 1, 9, 0 }, // ground (145.5, -13): y is clamped to row 0
    { "LeftOfTheMapClamped", 2, 100, 1, 0, 8 }, // ground x -17 is clamped to column 0
};
KEST_TABLE(Renderer, TileAtTest, kest_test::table_rows(kTileAtCases), kest_test::CaseName());

} // namespace
} // namespace map_renderer_test
