// The front end's drawing primitives and file reading: the colour rule, read_file's limits, sprite clipping, the
// selector window's nine-slice and the menu wallpaper's cross-fade clock.
#include "game/front/front_assets.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "tests/game/front/front_test_support.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/tiles.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace front_assets_test {
namespace {

class FrontAssetsTest : public front_test::Fixture { };

TEST_F(FrontAssetsTest, ColourWidensEachChannelRoundingDown)
{
    struct Case {
        uint16_t entry;
        uint32_t pixel;
    };
    // c x 255 / 31 rounded down: 31 -> 255, 16 -> 131 (4,080 / 31 = 131.6), 1 -> 8 (8.2); bit 15 is ignored.
    const Case cases[] = {
        { 0x7FFF, 0xFFFFFFFFu },
        { 0x8000, 0xFF000000u },
        { 0x0010, 0xFF830000u },
        { 0x0400, 0xFF000008u },
        { 0x03E0, 0xFF00FF00u },
    };
    for (const Case& c : cases) {
        const uint8_t palette[2] = { static_cast<uint8_t>(c.entry), static_cast<uint8_t>(c.entry >> 8) };
        EXPECT_EQ(colour(palette, 0), c.pixel) << std::hex << c.entry;
    }
}

TEST_F(FrontAssetsTest, ReadFileTakesWholeFilesUpToTwoMebibytes)
{
    kit::TempDir dir("front-read");
    kit::RomTree tree(dir.path());
    kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    tree.add_raw("a/empty", {}).add_raw("a/largest", kit::Bytes(2097152, 7)).add_raw("a/over", kit::Bytes(2097153, 7));
    uint8_t* data = nullptr;
    uint64_t size = 1;
    EXPECT_EQ(read_file("a/empty", &data, &size), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(read_file("a/over", &data, &size), -1);
    EXPECT_EQ(read_file("a/missing", &data, &size), -1);
    ASSERT_EQ(read_file("a/largest", &data, &size), 0);
    EXPECT_EQ(size, 2097152u);
    EXPECT_EQ(data[2097151], 7);
    std::free(data);
    // A full path of 1,024 characters is refused before any file is opened.
    const std::string name(1024 - dir.path().size() - 1, 'x');
    EXPECT_EQ(read_file(name.c_str(), &data, &size), -1);
}

TEST_F(FrontAssetsTest, LoadRequiresTheExactSize)
{
    kit::TempDir dir("front-load");
    kit::RomTree tree(dir.path());
    kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    tree.add_raw("p/four", kit::Bytes { 1, 2, 3, 4 }).add_lz77("p/packed", kit::Bytes(64, 9));
    uint8_t out[64] = {};
    EXPECT_EQ(load_raw("p/four", out, 4), 0);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(load_raw("p/four", out, 5), -1);
    EXPECT_EQ(load_lz77("p/packed", out, 64), 0);
    EXPECT_EQ(out[63], 9);
    EXPECT_EQ(load_lz77("p/packed", out, 63), -1); // the stream declares more than the capacity
    EXPECT_EQ(load_lz77("p/four", out, 4), -1); // not a stream
}

TEST_F(FrontAssetsTest, SpriteClipsAtEveryEdge)
{
    // An 8 x 16 rectangle whose column c holds colour c + 1 (c 0..7), in a palette where entry n is red n.
    kit::Picture picture(16, "12345678");
    const kit::Bytes tiles = kit::tiles4(picture);
    std::vector<uint16_t> colours(16);
    for (uint32_t n = 0; n < 16; ++n)
        colours[n] = kit::bgr555(n, 0, 0);
    const kit::Bytes palette = kit::palette(colours);
    std::vector<uint32_t> screen(256 * 192, 0);
    sprite(screen.data(), -3, 190, 8, 16, tiles.data(), palette.data());
    // Art column 3 (colour 4: red 4 x 255 / 31 = 32) lands on column 0; only rows 190 and 191 are drawn.
    EXPECT_EQ(screen[190 * 256 + 0], 0xFF200000u);
    EXPECT_EQ(screen[191 * 256 + 4], 0xFF410000u); // colour 8: 8 x 255 / 31 = 65
    EXPECT_EQ(screen[191 * 256 + 5], 0u);
    EXPECT_EQ(screen[189 * 256 + 0], 0u);
    sprite(screen.data(), 252, 0, 8, 16, tiles.data(), palette.data());
    EXPECT_EQ(screen[255], 0xFF200000u); // colour 4 at column 255; columns 4..7 of the art are clipped
}

TEST_F(FrontAssetsTest, SelectorWindowDrawsItsNineSlice)
{
    open_front();
    // The 8 x 8 picture that tile t of the frame tiles gives at (x, y), every other pixel 0.
    const auto cell = [](uint32_t tile, int32_t x, int32_t y) {
        std::vector<uint32_t> one(256 * 192, 0);
        sprite(one.data(), x, y, 8, 8, map_frame_tiles + tile * 32, ui_palette);
        std::vector<uint32_t> pixels;
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t column = 0; column < 8; ++column)
                pixels.push_back(one[(y + row) * 256 + x + column]);
        return pixels;
    };
    const auto region = [](const std::vector<uint32_t>& screen, int32_t x, int32_t y) {
        std::vector<uint32_t> pixels;
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t column = 0; column < 8; ++column)
                pixels.push_back(screen[(y + row) * 256 + x + column]);
        return pixels;
    };
    // The kit's frame tiles tell the corners and edges apart (each outlined on the side it faces).
    ASSERT_NE(cell(1, 0, 0), cell(3, 0, 0));
    ASSERT_NE(cell(2, 0, 0), cell(8, 0, 0));
    std::vector<uint32_t> screen(256 * 192, 0);
    selector_window(screen.data(), 8, 16, 4, 3);
    // A 4 x 3 window: corners 1, 3, 7, 9, edges 2, 4, 6, 8, the fill 5.
    const uint32_t expected[3][4] = { { 1, 2, 2, 3 }, { 4, 5, 5, 6 }, { 7, 8, 8, 9 } };
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column) {
            const int32_t x = 8 + column * 8;
            const int32_t y = 16 + row * 8;
            EXPECT_EQ(region(screen, x, y), cell(expected[row][column], x, y)) << column << "," << row;
        }
    // A one-row window draws only the top row's tiles.
    std::vector<uint32_t> flat(256 * 192, 0);
    selector_window(flat.data(), 0, 0, 2, 1);
    EXPECT_EQ(region(flat, 0, 0), cell(1, 0, 0));
    EXPECT_EQ(region(flat, 8, 0), cell(3, 8, 0));
    EXPECT_EQ(region(flat, 0, 8), std::vector<uint32_t>(64, 0));
}

TEST_F(FrontAssetsTest, TheWallpaperCrossFadesOnItsClock)
{
    open_front();
    // Each layer rendered alone at the scroll of that clock, its transparent pixels in its backdrop: a weight of 0
    // shows the base layer exactly, 16 the chosen wallpaper exactly, anything between neither.
    const auto alone = [](const TiledBackground& layer, int32_t scroll) {
        std::vector<uint32_t> pixels(256 * 192);
        EXPECT_EQ(tiled_background_draw(layer, scroll, 0, pixels.data()), 0);
        for (uint32_t& pixel : pixels)
            pixel = pixel != 0 ? pixel : colour(layer.palette, 0);
        return pixels;
    };
    struct Case {
        uint32_t frame;
        int32_t base_scroll; // (t / 8 + 32) mod 64 with t = frame - 1
        int32_t chosen_scroll; // 64 - (t / 8) mod 64
        int shows; // 0 the base layer, 1 the wallpaper, 2 a blend of both
    };
    // Stages of 64 frames: 0..2 the base alone, 3 fading in (t 255: 15 sixteenths), 4..6 the wallpaper alone, 7
    // fading out (t 511: 1 sixteenth), then the base again at t 512.
    const Case cases[] = {
        { 1, 32, 64, 0 },
        { 192, 55, 41, 0 },
        { 256, 63, 33, 2 },
        { 257, 0, 32, 1 },
        { 449, 24, 8, 1 },
        { 512, 31, 1, 2 },
        { 513, 32, 64, 0 },
    };
    std::vector<uint32_t> drawn(256 * 192);
    for (const Case& c : cases) {
        front_state.frame = c.frame;
        front_state.wallpaper_origin = 0;
        ASSERT_EQ(wallpaper(drawn.data(), 0), 0);
        const std::vector<uint32_t> base = alone(wall_layers[1], c.base_scroll);
        const std::vector<uint32_t> chosen = alone(wall_layers[2], c.chosen_scroll);
        EXPECT_EQ(drawn == base, c.shows == 0) << "frame " << c.frame;
        EXPECT_EQ(drawn == chosen, c.shows == 1) << "frame " << c.frame;
    }
    // Before the origin (after a clock reset) the clock stands at the phase offset alone.
    front_state.frame = 10;
    front_state.wallpaper_origin = 10;
    ASSERT_EQ(wallpaper(drawn.data(), 0), 0);
    EXPECT_EQ(drawn, alone(wall_layers[1], 32));
}

} // namespace
} // namespace front_assets_test
