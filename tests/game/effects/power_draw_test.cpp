/*
 * Checks the pixel arithmetic and data loading behind the power presentations: sprite pieces,
 * their scaled and mirrored forms, whole-screen brightness, overlay blending, background blocks
 * and file reads. The drawing tests start from a frame filled with one colour, draw generated
 * tiles whose colour tells their number, then probe single pixels and count the changed ones. The
 * overlay and background tests work on the module's shared power_draw state, so the modules are
 * reset around every test.
 */
#include "game/effects/power_draw.h"
#include "game/shell/base/module_resets.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/obj_cells.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace power_draw_test {
namespace {

// The frame's colour before drawing.
constexpr uint32_t kBackground = 0xFF204060u;
// Palette: index n is red n (5 bits), so the drawn red byte is n x 255 / 31.
const kit::Bytes kPalette = kit::bgr555_palette({ 0, 1, 2, 3, 4, 5 });
// The palette has no green or blue, so no sprite pixel can equal the background and be missed by
// the count of changed pixels.
constexpr uint32_t kColour1 = 0xFF080000u; // 1 x 255 / 31 = 8
constexpr uint32_t kColour2 = 0xFF100000u; // 2 x 255 / 31 = 16

// Tile t is filled with colour t + 1.
uint8_t tile_number_colour(uint32_t tile, uint32_t, uint32_t)
{
    // Starting at colour 1 gives tile 0 a visible colour too. Four tiles use colours 1 to 4,
    // within the six set palette entries.
    return static_cast<uint8_t>(tile + 1);
}

class PowerDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        frame.assign(kPowerScreenPixels, kBackground);
    }
    void TearDown() override { port_reset_modules(); }

    // No bounds check: x must be 0 to 255 and y 0 to 191.
    uint32_t at(int x, int y) const { return frame[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }
    size_t drawn() const
    {
        return static_cast<size_t>(
            std::count_if(frame.begin(), frame.end(), [](uint32_t p) { return p != kBackground; }));
    }
    // Draws over whatever the frame already holds, so a test that counts pixels refills the frame
    // between draws. A cell lists y offset, shape, x offset, flip, size and first tile; with shape
    // 0, size 0 is 8 x 8 and size 1 is 16 x 16. The tile byte count passed along is the limit
    // beyond which tiles are skipped.
    void draw(const kit::Bytes& cells, uint32_t tile_count, int32_t x, int32_t y, uint32_t tile_base = 0)
    {
        tiles = kit::obj_tiles(tile_count, tile_number_colour);
        piece(frame.data(), tiles.data(), static_cast<uint32_t>(tiles.size()), kPalette.data(), cells.data(), tile_base,
            x, y);
    }

    std::vector<uint32_t> frame;
    kit::Bytes tiles;
};

TEST_F(PowerDrawTest, PieceClipsPixelByPixelAlsoAtNegativePositions)
{
    // A 16 x 16 sprite (tiles 0, 1 above 2, 3) at x offset -4 from (0, 188): columns 4..15 of rows 0..3 show.
    draw(kit::obj_cells({ { 0, 0, -4, 0, 1, 0 } }), 4, 0, 188);
    // 12 columns by rows 188 to 191 make 48. Pixels that wrapped into a neighbouring row instead
    // of being clipped would raise the count.
    EXPECT_EQ(drawn(), 48u);
    EXPECT_EQ(at(0, 188), kColour1) << "sprite column 4: tile 0";
    EXPECT_EQ(at(11, 188), kColour2) << "sprite column 15: tile 1";
    EXPECT_EQ(at(12, 188), kBackground);
}

TEST_F(PowerDrawTest, PieceFlipsSkipsShapeThreeAndTilesBeyondTheData)
{
    draw(kit::obj_cells({ { 0, 0, -4, 1, 1, 0 } }), 4, 0, 188);
    EXPECT_EQ(at(0, 188), kColour2) << "flipped: sprite column 4 reads column 11, tile 1";
    frame.assign(kPowerScreenPixels, kBackground);
    draw(kit::obj_cells({ { 0, 3, 0, 0, 1, 0 } }), 4, 50, 50);
    EXPECT_EQ(drawn(), 0u) << "shape 3";
    // Tiles 2 and 3 exist, 4 and 5 (the lower half) lie beyond the data.
    draw(kit::obj_cells({ { 0, 0, 0, 0, 1, 2 } }), 4, 50, 50);
    // The shape 3 piece left the frame untouched, so no refill was needed. Two tiles of 64 pixels
    // make 128; row 57 is their last row and row 58 the first of the missing half.
    EXPECT_EQ(drawn(), 128u);
    EXPECT_EQ(at(50, 57), 0xFF180000u) << "tile 2: colour 3 (3 x 255 / 31 = 24)";
    EXPECT_EQ(at(50, 58), kBackground);
    // The tile base is added to every tile number.
    frame.assign(kPowerScreenPixels, kBackground);
    draw(kit::obj_cells({ { 0, 0, 0, 0, 0, 0 } }), 4, 10, 10, 1);
    // Cell tile 0 plus base 1 selects tile 1, which is filled with colour 2.
    EXPECT_EQ(at(10, 10), kColour2);
}

// Scales are in 256ths, so 128 halves and 256 keeps full size. The two mirrored draws flip the
// offset together with the image, so a piece lands on the other side of its origin.
TEST_F(PowerDrawTest, HalfScaleHalvesSpritesAndOffsets)
{
    tiles = kit::obj_tiles(4, tile_number_colour);
    const kit::Bytes cells = kit::obj_cells({ { 8, 0, 8, 0, 1, 0 } });
    transition_piece_scaled(frame.data(), tiles.data(), static_cast<uint32_t>(tiles.size()), kPalette.data(),
        cells.data(), 0, 100, 100, 0, 128);
    // Offset (8, 8) becomes (4, 4), 16 x 16 becomes 8 x 8; destination column c reads source column 2c.
    EXPECT_EQ(drawn(), 64u);
    EXPECT_EQ(at(104, 104), kColour1);
    EXPECT_EQ(at(107, 104), kColour1) << "source column 6";
    EXPECT_EQ(at(108, 104), kColour2) << "source column 8: tile 1";
    EXPECT_EQ(at(112, 104), kBackground);
    EXPECT_EQ(at(104, 107), kColour1) << "source row 6";

    frame.assign(kPowerScreenPixels, kBackground);
    transition_piece_scaled(frame.data(), tiles.data(), static_cast<uint32_t>(tiles.size()), kPalette.data(),
        cells.data(), 0, 100, 100, 1, 128);
    // Mirrored around y = 100: rows 100 - 4 - 8 = 88 .. 95, the sprite upside down (tile 2 on top: colour 3).
    EXPECT_EQ(drawn(), 64u);
    EXPECT_EQ(at(104, 88), 0xFF180000u);
    // The last row shows the sprite's top edge, hence tile 0.
    EXPECT_EQ(at(104, 95), kColour1);

    frame.assign(kPowerScreenPixels, kBackground);
    transition_piece_scaled_flip(frame.data(), 100, tiles.data(), static_cast<uint32_t>(tiles.size()), kPalette.data(),
        cells.data(), 100, 1, 256);
    // Mirrored around x = 100 at full size: columns 100 - 8 - 16 = 76 .. 91, tile 1 on the left.
    EXPECT_EQ(drawn(), 256u);
    // Row 108 is 100 + 8: only x is mirrored here, so the upper tiles 0 and 1 are seen, swapped.
    EXPECT_EQ(at(76, 108), kColour2);
    EXPECT_EQ(at(91, 108), kColour1);
}

struct BrightnessCase {
    const char* name;
    // In sixteenths: positive levels blend towards white, negative ones towards black, and 16
    // either way leaves nothing of the original colour.
    int32_t level;
    uint32_t want; // from 0xFF204060
};

const BrightnessCase kBrightnessCases[] = {
    { "White", 16, 0xFFFFFFFFu },
    { "Black", -16, 0xFF000000u },
    { "Unchanged", 0, 0xFF204060u },
    // (255 x 8 + 8 x c) / 16: 0x20 -> 143, 0x40 -> 159, 0x60 -> 175.
    { "HalfWhite", 8, 0xFF8F9FAFu },
    // c x 8 / 16.
    { "HalfBlack", -8, 0xFF102030u },
};

class BrightnessTest : public PowerDrawTest, public kest_test::TableRow<BrightnessCase> { };

KEST_TABLE_TEST(BrightnessTest, EveryPixel)
{
    transition_brightness(frame.data(), table_row().level);
    // The first and last pixel together catch a loop that starts late or stops short.
    EXPECT_EQ(at(0, 0), table_row().want);
    EXPECT_EQ(at(255, 191), table_row().want);
}

KEST_TABLE(Power, BrightnessTest, kest_test::table_rows(kBrightnessCases), kest_test::CaseName());

TEST_F(PowerDrawTest, OverlayBlendsOnlyItsNonZeroPixels)
{
    // Only pixels 0 and 1 of the layer are set. The check at (2, 0) needs pixel 2 to be 0 already.
    power_draw.transition_layer[0] = 0xFFFF0000u;
    power_draw.transition_layer[1] = 0xFFFFFFFFu;
    transition_overlay(frame.data(), 12, 4);
    // (12 x 255 + 4 x 0x20) / 16 = 199, (4 x 0x40) / 16 = 16, (4 x 0x60) / 16 = 24.
    EXPECT_EQ(at(0, 0), 0xFFC71018u);
    EXPECT_EQ(at(2, 0), kBackground) << "an overlay pixel of 0 leaves the frame";
    // The first overlay has already changed pixel 1 to red 199, but at full weights 255 + 199
    // still exceeds 255, so the clamp decides the result.
    transition_overlay(frame.data(), 16, 16);
    EXPECT_EQ(at(1, 0), 0xFFFFFFFFu) << "clamped at 255";
}

TEST_F(PowerDrawTest, BackgroundLoadChecksOffsetsAndTheMapSize)
{
    // A block: 64 tile bytes compressed at 0, an 8-byte map compressed after them, a 32-byte palette at the end.
    const kit::Bytes tileBytes(64, 0x21);
    const kit::Bytes mapBytes(8, 0x01);
    kit::ByteWriter block;
    block.bytes(kit::lz77_compress(tileBytes));
    const uint32_t mapAt = static_cast<uint32_t>(block.size());
    block.bytes(kit::lz77_compress(mapBytes));
    const uint32_t paletteAt = static_cast<uint32_t>(block.size());
    block.bytes(kPalette);
    const kit::Bytes source = block.take();
    const uint32_t length = static_cast<uint32_t>(source.size());

    TransitionBg& layer = power_draw.transition_bg[0];
    // The map takes two bytes per tile, so 2 x 2 tiles need exactly the 8 bytes stored. The
    // palette's 32 bytes end exactly at the block's end, which is still accepted.
    ASSERT_EQ(transition_bg_load(&layer, source.data(), length, 0, mapAt, paletteAt, 32, 2, 2, 4), 0);
    EXPECT_EQ(layer.tile_bytes, 64u);
    EXPECT_EQ(layer.tiles[63], 0x21);
    EXPECT_EQ(layer.map[7], 0x01);
    EXPECT_EQ(layer.palette[2], 1) << "palette entry 1";
    EXPECT_EQ(layer.palette_bytes, 32u);
    EXPECT_EQ(layer.width, 2u);
    EXPECT_EQ(layer.depth, 4u);

    // The loads from here on must fail. They target the same layer, so its contents are checked
    // before them.
    EXPECT_EQ(transition_bg_load(&layer, source.data(), length, 0, mapAt, paletteAt, 32, 1, 2, 4), -1)
        << "8 map bytes for 1 x 2 tiles";
    EXPECT_EQ(transition_bg_load(&layer, source.data(), length, 0, length, paletteAt, 32, 2, 2, 4), -1)
        << "map offset at the end";
    EXPECT_EQ(transition_bg_load(&layer, source.data(), length, 0, mapAt, paletteAt, 33, 2, 2, 4), -1)
        << "palette past the end";
    // With 600 more bytes appended, the long palette lies wholly inside the block, so only the
    // layer's own limit can reject it.
    kit::ByteWriter longPalette;
    longPalette.bytes(source).fill(600, 3);
    const kit::Bytes bigger = longPalette.take();
    EXPECT_EQ(transition_bg_load(
                  &layer, bigger.data(), static_cast<uint32_t>(bigger.size()), 0, mapAt, paletteAt, 600, 2, 2, 4),
        -1)
        << "a palette longer than the layer's 512 bytes";
}

TEST_F(PowerDrawTest, ReadTakesExactlySizedFilesOfTheTree)
{
    kit::TempDir tree("power-read");
    // Declared after the folder, so it is destroyed before the folder it points to.
    kit::ScopedEnv files("KEST_FILES", tree.path().c_str());
    ASSERT_TRUE(kit::write_file(tree.path() + "/wall.bin", kit::Bytes(40, 7)));
    const auto whole = transition_read("/wall.bin", 40);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->size(), 40u);
    EXPECT_EQ((*whole)[39], 7);
    EXPECT_FALSE(transition_read("/wall.bin", 41).has_value()) << "a short read";
    EXPECT_FALSE(transition_read("/missing.bin", 4).has_value());
    EXPECT_FALSE(transition_read(("/" + std::string(1100, 'a')).c_str(), 4).has_value()) << "path too long";
}

} // namespace
} // namespace power_draw_test
