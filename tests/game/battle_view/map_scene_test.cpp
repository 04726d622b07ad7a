#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_scene.h"
#include "game/shell/base/fault_latch.h"
#include "tests/game/battle_view/map_view_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/command_art_writer.h"
#include "tools/fixture_kit/map_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/weather_writer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace map_scene_test {
namespace {

using MapSceneTest = map_view_test::Fixture<>;

// A Design Room map of w x h cells: plain with a column of forest, a city of player 1 and a mountain; units given
// as {x, y, byte}.
struct EditorMap {
    int32_t width;
    int32_t height;
    std::vector<uint16_t> codes;
    std::vector<uint8_t> attributes;
    std::vector<uint8_t> units;

    EditorMap(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , codes(static_cast<size_t>(w * h), kit::kPlain)
        , attributes(static_cast<size_t>(w * h), kit::kPlain)
        , units(static_cast<size_t>(w * h), 0)
    {
    }
    EditorMap& cell(int32_t x, int32_t y, uint16_t code, uint8_t attribute)
    {
        codes[static_cast<size_t>(y * width + x)] = code;
        attributes[static_cast<size_t>(y * width + x)] = attribute;
        return *this;
    }
    EditorMap& unit(int32_t x, int32_t y, uint8_t byte)
    {
        units[static_cast<size_t>(y * width + x)] = byte;
        return *this;
    }
};

constexpr uint8_t kArmies[5] = { 0, 1, 2, 3, 4 };

// The real battle of the current front the private scene stands in for.
kit::BattleBuilder real_battle()
{
    kit::BattleBuilder battle({ "..F.....", "..C.....", "........", "...M...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(2, 1, 2).unit(2, kit::kTank, 4, 2).hp(45);
    return battle;
}

EditorMap sample_map()
{
    EditorMap map(12, 10);
    for (int32_t y = 0; y < 10; ++y)
        map.cell(6, y, kit::kForest, kit::kForest);
    map.cell(2, 2, 6 + 32, 6 + 32).cell(9, 3, kit::kMountain, kit::kMountain).cell(3, 7, 8 + 64, 8 + 64);
    map.unit(2, 4, kit::kTank).unit(4, 4, 0x40 | kit::kFoot).unit(8, 6, 0x80 | kit::kScout);
    return map;
}

int editor_draw(const EditorMap& map, const uint8_t* armies, int32_t cursor_x, int32_t cursor_y, uint32_t tick,
    std::vector<uint32_t>& pixels, int32_t shown_rows = 192)
{
    pixels.assign(256 * 192, 0);
    return port_map_editor_draw(map.codes.data(), map.attributes.data(), map.units.data(), map.width, map.height,
        armies, cursor_x, cursor_y, tick, 0, shown_rows, pixels.data());
}

// The Design Room's canvas through camera preset 1: tall cells, units of three armies (player 1 mirrored), no
// badges, clouds or weather, every channel reduced to the handheld's 6-bit 3-D depth.
TEST_F(MapSceneTest, EditorViewMatchesTheGolden)
{
    ASSERT_EQ(prepare(real_battle()), 0) << fault();
    std::vector<uint32_t> pixels;
    ASSERT_EQ(editor_draw(sample_map(), kArmies, 3, 3, 1, pixels), 0) << fault();
    EXPECT_EQ(port_map_cloud_pixels(), 0);
    EXPECT_EQ(kit::golden_check("battle_view", "editor", pixels.data(), 256, 192), "");
    // 6-bit depth: every channel is (c6 << 2) | (c6 >> 4) with c6 odd or 0.
    for (uint32_t pixel : pixels)
        for (uint32_t shift : { 0u, 8u, 16u }) {
            const uint32_t value = (pixel >> shift) & 0xFFu;
            ASSERT_TRUE(value == 0 || ((value >> 2) & 1u) == 1u) << std::hex << pixel;
        }
    // The real front is back: its state, camera preset and header.
    EXPECT_EQ(port_current_battle()->map_header_ptr->width, 8);
    EXPECT_EQ(map_camera_state.gCameraPresetIndex, 0);
}

// Drawn on fewer rows, the canvas shows the whole frame's pixels above them, and the next whole frame is as before
// (the kept ground and depth are unchanged by the rows left out).
TEST_F(MapSceneTest, FewerShownRowsKeepTheRowsAboveThem)
{
    ASSERT_EQ(prepare(real_battle()), 0) << fault();
    std::vector<uint32_t> whole;
    ASSERT_EQ(editor_draw(sample_map(), kArmies, 3, 3, 1, whole), 0) << fault();
    for (int32_t shown : { 0, 40, 96, 144, 191 }) {
        std::vector<uint32_t> part;
        ASSERT_EQ(editor_draw(sample_map(), kArmies, 3, 3, 1, part, shown), 0) << fault();
        const auto end = static_cast<std::ptrdiff_t>(256 * shown);
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + end, whole.begin())) << shown;
        std::vector<uint32_t> again;
        ASSERT_EQ(editor_draw(sample_map(), kArmies, 3, 3, 1, again), 0) << fault();
        EXPECT_EQ(again, whole) << shown;
    }
}

// The size limits: 1 x 1 and 40 x 32 (1280 cells) draw; 40 x 33 (1320 cells), 41 x 1 and 0 x 5 are refused.
struct SizeCase {
    const char* name;
    int32_t width;
    int32_t height;
    int result;
};

class EditorSizeTest : public map_view_test::Fixture<kest_test::TableTest<SizeCase>> { };

KEST_TABLE_TEST(EditorSizeTest, ChecksTheSize)
{
    const SizeCase& c = table_row();
    ASSERT_EQ(prepare(real_battle()), 0);
    EditorMap map(std::max(c.width, 1), std::max(c.height, 1));
    map.width = c.width;
    map.height = c.height;
    std::vector<uint32_t> pixels;
    EXPECT_EQ(editor_draw(map, kArmies, 0, 0, 1, pixels), c.result);
    EXPECT_EQ(port_map_editor_graphics_ready(), c.result == 0 ? 1 : 0);
}

const SizeCase kSizeCases[] = {
    { "OneByOne", 1, 1, 0 },
    { "FortyByThirtyTwo", 40, 32, 0 },
    { "FortyByThirtyThree", 40, 33, -1 },
    { "FortyOneByOne", 41, 1, -1 },
    { "NoColumns", 0, 5, -1 },
};
KEST_TABLE(MapScene, EditorSizeTest, kest_test::table_rows(kSizeCases), kest_test::CaseName());

// Drawing twice with the same tick scrolls once. With preset 1's view of 14 x 10 cells and the cursor on column 13
// (pixel 208): the first draw sets the view up at scroll 0 and, as 208 - 0 > 16 x 14 - 48, moves it 4 pixels.
TEST_F(MapSceneTest, TheSameTickScrollsOnce)
{
    ASSERT_EQ(prepare(real_battle()), 0);
    const EditorMap map(40, 32);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(editor_draw(map, kArmies, 13, 0, 5, pixels), 0);
    EXPECT_EQ(port_map_editor_scroll_x(), 4);
    ASSERT_EQ(editor_draw(map, kArmies, 13, 0, 5, pixels), 0);
    EXPECT_EQ(port_map_editor_scroll_x(), 4);
    ASSERT_EQ(editor_draw(map, kArmies, 13, 0, 6, pixels), 0);
    EXPECT_EQ(port_map_editor_scroll_x(), 8);
    EXPECT_EQ(port_map_editor_scroll_y(), 0);
    // The cursor leaving the view to the right: the scroll jumps to 16 x 30 - 224 + 48 = 304.
    ASSERT_EQ(editor_draw(map, kArmies, 30, 0, 7, pixels), 0);
    EXPECT_EQ(port_map_editor_scroll_x(), 304);
    // A reset view starts at the top left again.
    port_map_editor_reset_view();
    EXPECT_EQ(port_map_editor_scroll_x(), 0);
}

// One cell to the right glides over 4 frames of 4 pixels; five cells jump at once.
TEST_F(MapSceneTest, TheCursorGlidesOneCellAndJumpsFive)
{
    ASSERT_EQ(prepare(real_battle()), 0);
    const EditorMap map(12, 10);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(editor_draw(map, kArmies, 2, 2, 1, pixels), 0);
    EXPECT_EQ(port_map_editor_cursor_x(), 32);
    std::vector<int32_t> glide;
    for (uint32_t tick = 2; tick <= 6; ++tick) {
        ASSERT_EQ(editor_draw(map, kArmies, 3, 2, tick, pixels), 0);
        glide.push_back(port_map_editor_cursor_x());
    }
    EXPECT_EQ(glide, (std::vector<int32_t> { 36, 40, 44, 48, 48 }));
    ASSERT_EQ(editor_draw(map, kArmies, 8, 2, 7, pixels), 0);
    EXPECT_EQ(port_map_editor_cursor_x(), 128);
    EXPECT_EQ(port_map_editor_cursor_y(), 32);
}

// An army byte of 0 stands for the player's own number (army and colour slot); a byte above 5 rejects the draw.
TEST_F(MapSceneTest, ArmyBytes)
{
    ASSERT_EQ(prepare(real_battle()), 0);
    EditorMap map(6, 4);
    map.unit(2, 1, 0x40 | kit::kTank); // army slot 1: player 2
    std::vector<uint32_t> given;
    std::vector<uint32_t> defaulted;
    const uint8_t armies[5] = { 0, 1, 2, 3, 4 };
    const uint8_t zero_for_two[5] = { 0, 1, 0, 3, 4 };
    ASSERT_EQ(editor_draw(map, armies, 0, 0, 1, given), 0);
    ASSERT_EQ(editor_draw(map, zero_for_two, 0, 0, 1, defaulted), 0);
    EXPECT_EQ(given, defaulted);
    const uint8_t neutral_six[5] = { 6, 1, 2, 3, 4 };
    EXPECT_EQ(editor_draw(map, neutral_six, 0, 0, 1, given), -1);
    const uint8_t player_three_five[5] = { 0, 1, 2, 5, 4 };
    EXPECT_EQ(editor_draw(map, player_three_five, 0, 0, 1, given), 0);
}

// A recap of map id 223 is refused before anything changes; 224 draws, and the recap camera is cleared after both.
TEST_F(MapSceneTest, RecapIds)
{
    ASSERT_EQ(prepare(real_battle()), 0);
    const EditorMap map(10, 8);
    std::vector<uint32_t> pixels(256 * 192, 0x12345678u);
    EXPECT_EQ(
        port_map_recap_draw(map.codes.data(), map.attributes.data(), 10, 8, kArmies, 223, 50, 0, 0, 1, pixels.data()),
        -1);
    EXPECT_FALSE(map_renderer_state.recap_camera);
    EXPECT_EQ(pixels[0], 0x12345678u);
    EXPECT_EQ(port_map_editor_graphics_ready(), 0);
    EXPECT_EQ(
        port_map_recap_draw(map.codes.data(), map.attributes.data(), 10, 8, kArmies, 269, 50, 0, 0, 1, pixels.data()),
        -1);
    EXPECT_EQ(
        port_map_recap_draw(map.codes.data(), map.attributes.data(), 10, 8, kArmies, 224, 50, 0, 0, 1, pixels.data()),
        0);
    EXPECT_FALSE(map_renderer_state.recap_camera);
    EXPECT_NE(pixels[0], 0x12345678u);
    EXPECT_EQ(
        port_map_recap_draw(map.codes.data(), map.attributes.data(), 41, 8, kArmies, 224, 50, 0, 0, 1, pixels.data()),
        -1);
    EXPECT_FALSE(map_renderer_state.recap_camera);
}

// The private scene replaces the current front's map graphics; closing the editor sets the real front's up again.
// The real battle is on land 1, whose map palette in this test's ROM tree is another than land 0's (the Design
// Room's), so a frame shows whose graphics are loaded.
TEST_F(MapSceneTest, ClosingRestoresTheRealFrontsGraphics)
{
    kit::TempDir dir("map-scene");
    kit::RomTree tree(dir.path());
    kit::MapArt().write_rom(tree);
    kit::WeatherArt().write_rom(tree);
    kit::CommandArt().write_rom(tree);
    kit::Bytes other_palette;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t colour = kit::MapArt::map_colour((i / 16 + 7) % 16, i % 16);
        other_palette.push_back(static_cast<uint8_t>(colour));
        other_palette.push_back(static_cast<uint8_t>(colour >> 8));
    }
    tree.add_raw("bmap/p1", other_palette);
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());

    this->build(real_battle());
    state().map_header_ptr->land = 1;
    ASSERT_EQ(port_map_view_init(), 0) << fault();
    std::vector<uint32_t> real_frame;
    ASSERT_EQ(draw(real_frame), 0);

    std::vector<uint32_t> pixels;
    ASSERT_EQ(editor_draw(sample_map(), kArmies, 1, 1, 1, pixels), 0) << fault();
    EXPECT_EQ(port_map_editor_graphics_ready(), 1);
    std::vector<uint32_t> borrowed;
    ASSERT_EQ(draw(borrowed), 0);
    EXPECT_NE(borrowed, real_frame);

    port_map_editor_close();
    EXPECT_EQ(port_map_editor_graphics_ready(), 0);
    std::vector<uint32_t> restored;
    ASSERT_EQ(draw(restored), 0);
    EXPECT_EQ(restored, real_frame);
}

// A set-up for other armies that fails leaves the front's graphics those of a private scene: closing the editor
// still sets the real front's up again.
TEST_F(MapSceneTest, ClosingAfterAFailedSetUpRestoresTheRealFrontsGraphics)
{
    kit::TempDir dir("map-scene-failed");
    kit::RomTree tree(dir.path());
    kit::MapArt().write_rom(tree);
    kit::WeatherArt().write_rom(tree);
    kit::CommandArt().write_rom(tree);
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());

    this->build(real_battle());
    ASSERT_EQ(port_map_view_init(), 0) << fault();
    std::vector<uint32_t> real_frame;
    ASSERT_EQ(draw(real_frame), 0);

    std::vector<uint32_t> pixels;
    ASSERT_EQ(editor_draw(sample_map(), kArmies, 1, 1, 1, pixels), 0) << fault();
    ASSERT_EQ(port_map_editor_graphics_ready(), 1);
    {
        // Other armies need a new set-up, which finds no map art.
        kit::TempDir empty("map-scene-empty");
        kit::ScopedEnv no_files("KEST_FILES", empty.path().c_str());
        const uint8_t others[5] = { 0, 2, 1, 3, 4 };
        EXPECT_EQ(editor_draw(sample_map(), others, 1, 1, 2, pixels), -1);
        EXPECT_EQ(fault(), "asset file could not be opened");
        port_fault_clear(port_fault_current()); // the missing file is reported; the frames below are the point
    }
    EXPECT_EQ(port_map_editor_graphics_ready(), 1) << "the graphics were last set up for a private scene";

    port_map_editor_close();
    EXPECT_EQ(port_map_editor_graphics_ready(), 0);
    std::vector<uint32_t> restored;
    ASSERT_EQ(draw(restored), 0) << fault();
    EXPECT_EQ(restored, real_frame);
}

// A first set-up that fails before any good one has already replaced part of the front's graphics: closing or
// suspending the editor sets the real front's up again, and the battle map draws as before the editor.
struct GiveBackCase {
    const char* name;
    void (*give_back)();
};

class FailedFirstSetUpTest : public map_view_test::Fixture<kest_test::TableTest<GiveBackCase>> { };

KEST_TABLE_TEST(FailedFirstSetUpTest, TheRealFrontsGraphicsComeBack)
{
    ASSERT_EQ(prepare(real_battle()), 0) << fault();
    std::vector<uint32_t> real_frame;
    ASSERT_EQ(draw(real_frame), 0);

    std::vector<uint32_t> pixels;
    {
        // The set-up finds no map art.
        kit::TempDir empty("map-scene-first");
        kit::ScopedEnv no_files("KEST_FILES", empty.path().c_str());
        EXPECT_EQ(editor_draw(sample_map(), kArmies, 1, 1, 1, pixels), -1);
        EXPECT_EQ(fault(), "asset file could not be opened");
        port_fault_clear(port_fault_current());
    }
    std::vector<uint32_t> touched;
    ASSERT_EQ(draw(touched), 0) << fault();
    ASSERT_NE(touched, real_frame) << "the failed set-up left the front's graphics as they were";

    table_row().give_back();
    EXPECT_EQ(port_map_editor_graphics_ready(), 0);
    std::vector<uint32_t> restored;
    ASSERT_EQ(draw(restored), 0) << fault();
    EXPECT_TRUE(restored == real_frame) << "the battle map still drew with the editor's graphics";
}

const GiveBackCase kGiveBackCases[] = {
    { "Close", port_map_editor_close },
    { "Suspend", port_map_editor_suspend },
};
KEST_TABLE(MapScene, FailedFirstSetUpTest, kest_test::table_rows(kGiveBackCases), kest_test::CaseName());

// A set-up that fails leaves no map and armies remembered: the next draw asking again for the map and armies of the
// last good set-up sets the graphics up anew and draws as that set-up did.
TEST_F(MapSceneTest, AFailedSetUpIsTriedAgainByTheNextDraw)
{
    ASSERT_EQ(prepare(real_battle()), 0) << fault();
    std::vector<uint32_t> first;
    ASSERT_EQ(editor_draw(sample_map(), kArmies, 1, 1, 1, first), 0) << fault();
    std::vector<uint32_t> pixels;
    {
        // Other armies need a new set-up, which finds no map art.
        kit::TempDir empty("map-scene-again");
        kit::ScopedEnv no_files("KEST_FILES", empty.path().c_str());
        const uint8_t others[5] = { 0, 2, 1, 3, 4 };
        ASSERT_EQ(editor_draw(sample_map(), others, 1, 1, 2, pixels), -1);
        port_fault_clear(port_fault_current());
    }
    // The same map, armies, cursor and tick as the first draw: the same picture.
    ASSERT_EQ(editor_draw(sample_map(), kArmies, 1, 1, 1, pixels), 0) << fault();
    EXPECT_TRUE(pixels == first) << "the draw used graphics the failed set-up left half replaced";
    EXPECT_EQ(port_map_editor_graphics_ready(), 1);
}

} // namespace
} // namespace map_scene_test
