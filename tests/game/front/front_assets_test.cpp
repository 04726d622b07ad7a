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
#include <random>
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

// A row of 4-bit art: texel 2k is the low nibble of byte k. Bytes 0x21, 0x03 hold texels 1, 2, 3, 0 through a palette
// of pure red (1), green (2) and blue (3); forward the last pixel keeps what was under it, mirrored (texels 0, 3, 2)
// the first.
TEST_F(FrontAssetsTest, TexelRowReadsNibblesLowFirst)
{
    std::vector<uint16_t> entries(16, 0);
    entries[1] = kit::bgr555(31, 0, 0);
    entries[2] = kit::bgr555(0, 31, 0);
    entries[3] = kit::bgr555(0, 0, 31);
    const kit::Bytes palette = kit::palette(entries);
    TexelPalette colours;
    texel_palette(palette.data(), colours);
    const uint8_t bytes[2] = { 0x21, 0x03 };
    uint32_t forward[4] = { 7, 7, 7, 7 };
    texel_row(bytes, 4, false, colours, 0, 4, forward);
    EXPECT_EQ(std::vector<uint32_t>(forward, forward + 4),
        (std::vector<uint32_t> { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 7 }));
    uint32_t mirrored[3] = { 7, 7, 7 };
    texel_row(bytes, 4, true, colours, 0, 3, mirrored);
    EXPECT_EQ(std::vector<uint32_t>(mirrored, mirrored + 3), (std::vector<uint32_t> { 7, 0xFF0000FFu, 0xFF00FF00u }));
}

// texel_row's blocks of 16 give the plain form's pixels on random art, palettes, spans and pixels under them, and
// touch no pixel outside the span.
TEST_F(FrontAssetsTest, TexelRowMatchesItsPlainForm)
{
    std::mt19937 random(20261216);
    const auto byte = [&random] { return static_cast<uint8_t>(random() & 0xFF); };
    for (uint32_t round = 0; round < 2000; ++round) {
        const uint32_t width = 8 * (1 + random() % 32);
        kit::Bytes bytes(width / 2);
        for (uint8_t& b : bytes)
            b = random() % 4 == 0 ? 0 : byte(); // some whole bytes transparent
        kit::Bytes palette(32);
        for (uint8_t& b : palette)
            b = byte();
        TexelPalette colours;
        texel_palette(palette.data(), colours);
        const uint32_t first = random() % width;
        const uint32_t count = random() % (width - first + 1);
        const bool mirrored = random() % 3 == 0;
        std::vector<uint32_t> under(width + 2);
        for (uint32_t& pixel : under)
            pixel = random();
        std::vector<uint32_t> fast = under;
        std::vector<uint32_t> plain = under;
        texel_row(bytes.data(), width, mirrored, colours, first, count, fast.data() + 1);
        texel_row_plain(bytes.data(), width, mirrored, colours, first, count, plain.data() + 1);
        ASSERT_EQ(fast, plain) << "width " << width << " first " << first << " count " << count;
        EXPECT_EQ(fast.front(), under.front());
        EXPECT_EQ(fast[count + 1], under[count + 1]);
    }
}

TEST_F(FrontAssetsTest, SelectorWindowDrawsItsNineSlice)
{
    open_front();
    // The 8 x 8 picture that tile t of the frame tiles gives at (x, y), every other pixel 0.
    const auto cell = [](uint32_t tile, int32_t x, int32_t y) {
        std::vector<uint32_t> one(256 * 192, 0);
        sprite(one.data(), x, y, 8, 8, front_skin.map_frame_tiles + tile * 32, front_art.ui_palette);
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
        const std::vector<uint32_t> base = alone(front_art.wall_layers[1], c.base_scroll);
        const std::vector<uint32_t> chosen = alone(front_art.wall_layers[2], c.chosen_scroll);
        EXPECT_EQ(drawn == base, c.shows == 0) << "frame " << c.frame;
        EXPECT_EQ(drawn == chosen, c.shows == 1) << "frame " << c.frame;
    }
    // Before the origin (after a clock reset) the clock stands at the phase offset alone.
    front_state.frame = 10;
    front_state.wallpaper_origin = 10;
    ASSERT_EQ(wallpaper(drawn.data(), 0), 0);
    EXPECT_EQ(drawn, alone(front_art.wall_layers[1], 32));
}

// A wallpaper picture is held for the frames whose layers and scrolls are the same; a change to a layer's palette,
// tiles or shape shows on the next frame, and a hidden layer that cannot be drawn still fails it.
TEST_F(FrontAssetsTest, AHeldWallpaperFollowsItsLayers)
{
    open_front();
    const auto chosen_alone = [](int32_t scroll) {
        std::vector<uint32_t> pixels(256 * 192);
        EXPECT_EQ(tiled_background_draw(front_art.wall_layers[2], scroll, 0, pixels.data()), 0);
        for (uint32_t& pixel : pixels)
            pixel = 0xFF000000u | (pixel != 0 ? pixel : colour(front_art.wall_layers[2].palette, 0));
        return pixels;
    };
    // Frame 300: t 299, stage 4 (the wallpaper alone), chosen scroll 64 - 37 = 27 on both screens.
    front_state.frame = 300;
    front_state.wallpaper_origin = 0;
    std::vector<uint32_t> drawn(256 * 192);
    ASSERT_EQ(wallpaper(drawn.data(), 0), 0);
    const std::vector<uint32_t> before = chosen_alone(27);
    EXPECT_EQ(drawn, before);
    ASSERT_EQ(wallpaper(drawn.data(), 1), 0);
    EXPECT_EQ(drawn, before);
    // Every colour index of the wallpaper's tiles made colour 1, whose entry then changes.
    std::memset(front_art.wall_layers[2].tiles, 1, front_art.wall_layers[2].tile_bytes);
    ASSERT_EQ(wallpaper(drawn.data(), 0), 0);
    const std::vector<uint32_t> retiled = chosen_alone(27);
    EXPECT_NE(retiled, before);
    EXPECT_EQ(drawn, retiled);
    front_art.wall_layers[2].palette[2] ^= 0x1F;
    ASSERT_EQ(wallpaper(drawn.data(), 0), 0);
    EXPECT_NE(chosen_alone(27), retiled);
    EXPECT_EQ(drawn, chosen_alone(27));
    // The base layer is hidden at this weight, but one that cannot be drawn fails the frame.
    front_art.wall_layers[1].bits_per_pixel = 5;
    std::fill(drawn.begin(), drawn.end(), 9u);
    EXPECT_EQ(wallpaper(drawn.data(), 0), -1);
    EXPECT_EQ(drawn, std::vector<uint32_t>(256 * 192, 9u));
}

} // namespace
} // namespace front_assets_test
