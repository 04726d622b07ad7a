// The popup sprites' cell-list drawing: one frame of cells of several shapes, sizes, flips and scales drawn against
// a golden image, the colour-index reader, and the refusals of damaged frames.
#include "game/ai/cpu_service.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/obj_cells.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace cpu_sprite_test {
namespace {

// Linear 4-bit bitmaps: cell A (16 x 16 from tile 0): four colour bands of 4 rows, a transparent diagonal; cell B
// (32 x 8 from tile 8): a colour step every 8 columns, the first column of each step transparent.
std::vector<uint8_t> tiles()
{
    std::vector<uint8_t> bytes(12 * 32, 0);
    auto put = [&](uint32_t tile, uint32_t width, uint32_t x, uint32_t y, uint8_t colour) {
        uint32_t at = tile * 32 + y * width / 2 + x / 2;
        bytes[at] = static_cast<uint8_t>((x & 1) == 0 ? (bytes[at] & 0xF0) | colour : (bytes[at] & 0x0F) | colour << 4);
    };
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            put(0, 16, x, y, x == y ? 0 : static_cast<uint8_t>(1 + y / 4));
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            put(8, 32, x, y, x % 8 == 0 ? 0 : static_cast<uint8_t>(5 + x / 8 + (y >= 4 ? 4 : 0)));
    return bytes;
}

// Colours 1..4 reds to yellows, 5..8 blues, 9..12 greens (BGR555).
kit::Bytes colours()
{
    return kit::bgr555_palette(
        { 0, 0x001F, 0x011F, 0x021F, 0x03FF, 0x7C00, 0x7D00, 0x7E00, 0x7FE0, 0x03E0, 0x03E8, 0x03F0, 0x03F8 });
}

// A picture of the drawing: cell A at scale 256 and 512 and flipped both ways at 384; cell B plain at 256, flipped
// horizontally at 512, and vertically at 128 (half size); a cell half off the screen's right edge.
TEST(PopupSprite, DrawsCellsWithScaleAndFlips)
{
    const std::vector<uint8_t> t = tiles();
    const kit::Bytes p = colours();
    std::vector<uint32_t> screen(256 * 192, 0xFF404040u);
    struct Draw {
        kit::Bytes frame;
        int32_t x;
        int32_t y;
        int32_t scale;
    };
    // ObjCell: y, shape, x, flips (1 horizontal, 2 vertical), size, tile.
    const Draw draws[] = {
        { kit::obj_cells({ { -8, 0, -8, 0, 1, 0 } }), 24, 24, 256 },
        { kit::obj_cells({ { -8, 0, -8, 0, 1, 0 } }), 80, 32, 512 },
        { kit::obj_cells({ { -8, 0, -8, 3, 1, 0 } }), 160, 32, 384 },
        { kit::obj_cells({ { 0, 1, 0, 0, 1, 8 }, { 12, 1, 0, 1, 1, 8 } }), 16, 96, 256 },
        { kit::obj_cells({ { 0, 1, 0, 1, 1, 8 } }), 80, 96, 512 },
        { kit::obj_cells({ { 0, 1, 0, 2, 1, 8 } }), 180, 96, 128 },
        { kit::obj_cells({ { 0, 0, -8, 0, 1, 0 } }), 252, 150, 256 },
    };
    for (const Draw& d : draws)
        ASSERT_EQ(PortRetailAiSprite_DrawFrame(screen.data(), d.frame.data(), static_cast<uint32_t>(d.frame.size()), 0,
                      t.data(), static_cast<uint32_t>(t.size()), p.data(), d.x, d.y, d.scale),
            0);
    // Colour 1 (BGR555 0x001F, full red) at the first drawn pixel of cell A's top band: (24 - 8 + 1, 24 - 8).
    EXPECT_EQ(screen[16 * 256 + 17], 0xFFFF0000u);
    EXPECT_EQ(screen[16 * 256 + 16], 0xFF404040u) << "the transparent diagonal";
    EXPECT_EQ(kit::golden_check("ai", "popup_sprite_cells", screen.data(), 256, 192), "");
}

// Refusals: missing buffers, scale 0, a frame or a cell past the data, the prohibited shape, a coloured palette
// bank, and a pixel past the tiles.
TEST(PopupSprite, RefusesDamagedFrames)
{
    const std::vector<uint8_t> t = tiles();
    const kit::Bytes p = colours();
    std::vector<uint32_t> screen(256 * 192, 0);
    const kit::Bytes good = kit::obj_cells({ { 0, 0, 0, 0, 1, 0 } });
    auto draw = [&](const kit::Bytes& frame, uint32_t length, uint32_t start, int32_t scale, uint32_t tiles_length) {
        return PortRetailAiSprite_DrawFrame(
            screen.data(), frame.data(), length, start, t.data(), tiles_length, p.data(), 10, 10, scale);
    };
    const uint32_t size = static_cast<uint32_t>(good.size());
    EXPECT_EQ(draw(good, size, 0, 256, 384), 0);
    EXPECT_EQ(draw(good, size, 0, 0, 384), -1) << "scale 0";
    EXPECT_EQ(draw(good, size, size - 1, 256, 384), -1) << "frame start past the data";
    EXPECT_EQ(draw(good, size - 1, 0, 256, 384), -1) << "cell past the data";
    EXPECT_EQ(draw(kit::obj_cells({ { 0, 3, 0, 0, 0, 0 } }), 8, 0, 256, 384), -1) << "shape 3";
    EXPECT_EQ(draw(good, size, 0, 256, 100), -1) << "pixels past the tiles";
    kit::Bytes banked = good;
    banked[7] = 0x10; // attribute 2's palette bank 1
    EXPECT_EQ(draw(banked, size, 0, 256, 384), -1) << "palette bank 1";
    EXPECT_EQ(draw(banked, size, 0, 8, 384), 0) << "a cell scaled to no width is skipped";
    EXPECT_EQ(PortRetailAiSprite_DrawFrame(nullptr, good.data(), size, 0, t.data(), 384, p.data(), 0, 0, 256), -1);
}

// The colour index of one pixel, and its refusals.
TEST(PopupSprite, ReadsColourIndices)
{
    const std::vector<uint8_t> t = tiles();
    const uint32_t n = static_cast<uint32_t>(t.size());
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 16, 16, 1, 0), 1) << "top band";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 16, 16, 0, 5), 2) << "second band, even x";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 16, 16, 5, 5), 0) << "diagonal";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 8, 32, 8, 9, 0), 6);
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 8, 32, 8, 9, 7), 10);
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(nullptr, n, 0, 16, 16, 0, 0), -1);
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 15, 16, 0, 0), -1) << "odd width";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 0, 16, 0, 0), -1) << "width 0";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 16, 16, 16, 0), -1) << "x outside";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 0, 16, 16, 0, -1), -1) << "y outside";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 1024, 16, 16, 0, 0), -1) << "tile above 1023";
    EXPECT_EQ(PortRetailAiSprite_TextureIndex(t.data(), n, 11, 16, 16, 0, 8), -1) << "byte beyond the tiles";
}

} // namespace
} // namespace cpu_sprite_test
