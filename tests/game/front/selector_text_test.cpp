// The selector skin's icons and numbers, its map names, the mode heading, and the centred and clipped texts, on the
// fixture's font and a small icon bank of the test's own.
#include "game/front/front_assets.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_ui.h"
#include "tests/game/front/front_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace selector_text_test {
namespace {

// The drawn pixels' bounding box.
struct Box {
    int32_t left = 256;
    int32_t right = -1;
    int32_t top = 192;
    int32_t bottom = -1;
    uint32_t count = 0;
};

Box box_of(const std::vector<uint32_t>& pixels)
{
    Box b;
    for (int32_t y = 0; y < 192; ++y)
        for (int32_t x = 0; x < 256; ++x)
            if (pixels[y * 256 + x] != 0) {
                b.left = x < b.left ? x : b.left;
                b.right = x > b.right ? x : b.right;
                b.top = y < b.top ? y : b.top;
                b.bottom = y > b.bottom ? y : b.bottom;
                ++b.count;
            }
    return b;
}

class SelectorTextTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        open_front();
        pixels_.assign(256 * 192, 0);
        std::memcpy(saved_sizes_, art_gIconSize_u8_2, sizeof(saved_sizes_));
        std::memcpy(saved_bank_.data(), front_skin.map_icon_bank, sizeof(front_skin.map_icon_bank));
    }
    // The icon sizes are loaded data that outlives the test.
    void TearDown() override
    {
        std::memcpy(art_gIconSize_u8_2, saved_sizes_, sizeof(saved_sizes_));
        std::memcpy(front_skin.map_icon_bank, saved_bank_.data(), sizeof(front_skin.map_icon_bank));
        front_test::Fixture::TearDown();
    }
    // An icon bank whose tile t is solid colour 1 + t % 15; icon 102 one tile, the digits 150..159 one tile each,
    // every other icon without a size.
    void small_bank()
    {
        std::memset(art_gIconSize_u8_2, 0, sizeof(art_gIconSize_u8_2));
        art_gIconSize_u8_2[102][0] = 1;
        art_gIconSize_u8_2[102][1] = 1;
        for (uint32_t icon = 150; icon <= 159; ++icon) {
            art_gIconSize_u8_2[icon][0] = 1;
            art_gIconSize_u8_2[icon][1] = 1;
        }
        for (uint32_t t = 0; t < sizeof(front_skin.map_icon_bank) / 32; ++t)
            std::memset(front_skin.map_icon_bank + t * 32, static_cast<int>((1 + t % 15) * 0x11), 32);
    }
    std::vector<uint32_t> pixels_;
    uint8_t saved_sizes_[sizeof(art_gIconSize_u8_2)] = {};
    std::vector<uint8_t> saved_bank_ = std::vector<uint8_t>(sizeof(front_skin.map_icon_bank));
};

TEST_F(SelectorTextTest, NumbersDrawOneDigitIconEightPixelsApart)
{
    small_bank();
    // Digit d is icon 150 + d, the tile after icon 102's: tile 1 + d, colour 2 + d.
    selector_number(pixels_.data(), 20, 30, 0, 150);
    Box b = box_of(pixels_);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.right, 27);
    EXPECT_EQ(b.top, 30);
    EXPECT_EQ(b.bottom, 37);
    const uint8_t* icon_palette = reinterpret_cast<const uint8_t*>(art_data_02139288_u32);
    EXPECT_EQ(pixels_[30 * 256 + 20], colour(icon_palette, 2));
    pixels_.assign(256 * 192, 0);
    selector_number(pixels_.data(), 0, 0, 4294967295u, 150);
    b = box_of(pixels_);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 79); // ten digits
    EXPECT_EQ(pixels_[0 * 256 + 0], colour(icon_palette, 2 + 4));
    EXPECT_EQ(pixels_[0 * 256 + 72], colour(icon_palette, 2 + 5));
}

TEST_F(SelectorTextTest, IconsOutsideTheBankOrWithoutASizeDrawNothing)
{
    small_bank();
    selector_icon(pixels_.data(), 0, 0, 101);
    selector_icon(pixels_.data(), 0, 0, 276);
    selector_icon(pixels_.data(), 0, 0, 103); // no size
    EXPECT_EQ(box_of(pixels_).count, 0u);
    // Icon 200 of 16 x 42 tiles would start at tile 11 and end past the bank's 672 tiles.
    art_gIconSize_u8_2[200][0] = 16;
    art_gIconSize_u8_2[200][1] = 42;
    selector_icon(pixels_.data(), 0, 0, 200);
    EXPECT_EQ(box_of(pixels_).count, 0u);
    // A digit whose icon is outside the bank's numbers keeps its 8 pixels: "10" with digit-0 icon 101 draws only
    // the 1 (icon 102) at x 0; the 0 (icon 101) is skipped.
    selector_number(pixels_.data(), 0, 0, 10, 101);
    const Box b = box_of(pixels_);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 7);
}

// An icon in a palette of the caller's: the same pixels in that palette's colours (digit 3, icon 153, is tile 4:
// colour 5 everywhere); an icon without a size still draws nothing.
TEST_F(SelectorTextTest, AnIconInAnotherPaletteTakesThatPalettesColours)
{
    small_bank();
    uint8_t palette[32] = {};
    for (uint32_t i = 1; i < 16; ++i)
        palette[2 * i] = static_cast<uint8_t>(2 * i); // red 2i
    selector_icon_coloured(pixels_.data(), 40, 50, 153, palette);
    const Box b = box_of(pixels_);
    EXPECT_EQ(b.left, 40);
    EXPECT_EQ(b.right, 47);
    EXPECT_EQ(b.top, 50);
    EXPECT_EQ(b.bottom, 57);
    EXPECT_EQ(b.count, 64u);
    EXPECT_EQ(pixels_[53 * 256 + 44], colour(palette, 5));
    EXPECT_NE(colour(palette, 5), colour(reinterpret_cast<const uint8_t*>(art_data_02139288_u32), 5));
    pixels_.assign(256 * 192, 0);
    selector_icon_coloured(pixels_.data(), 0, 0, 103, palette);
    EXPECT_EQ(box_of(pixels_).count, 0u);
}

TEST_F(SelectorTextTest, MapNamesStopAtTheWidthLimitCuttingTheLastGlyph)
{
    selector_map_name(pixels_.data(), 10, 10, 0, "MAP");
    EXPECT_EQ(box_of(pixels_).count, 0u);
    selector_map_name(pixels_.data(), 10, 10, 200, "MMM");
    const Box whole = box_of(pixels_);
    ASSERT_GT(whole.count, 0u);
    ASSERT_GT(whole.right, 15);
    pixels_.assign(256 * 192, 0);
    selector_map_name(pixels_.data(), 10, 10, 5, "MMM");
    const Box cut = box_of(pixels_);
    EXPECT_GT(cut.count, 0u);
    EXPECT_LE(cut.right, 14);
}

TEST_F(SelectorTextTest, CentredTextStartsAtEightWhenWiderThanTheScreen)
{
    text_center(pixels_.data(), 20, "");
    EXPECT_EQ(box_of(pixels_).count, 0u);
    std::string wide;
    uint32_t width = 0;
    while (width < 300 && wide.size() < 80) {
        wide += 'M';
        width += ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>('M')] + 1u;
    }
    ASSERT_GE(width, 256u);
    text_center(pixels_.data(), 20, wide.c_str());
    const Box b = box_of(pixels_);
    EXPECT_GE(b.left, 8);
    EXPECT_LE(b.left, 9);
    EXPECT_GE(b.right, 248); // cut at the screen's edge
    // "I": centred on (256 - width) / 2.
    pixels_.assign(256 * 192, 0);
    text_center(pixels_.data(), 20, "I");
    const int32_t left = (256 - (ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>('I')] + 1)) >> 1;
    const Box one = box_of(pixels_);
    EXPECT_GE(one.left, left);
    EXPECT_LE(one.right, left + ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>('I')]);
}

TEST_F(SelectorTextTest, ClippedNamesKeepToTheirBoxAndTheScreen)
{
    clipped_name(pixels_.data(), 100, 185, 12, "MMMMMMMM", 0xFFFFFFFFu);
    const Box b = box_of(pixels_);
    ASSERT_GT(b.count, 0u);
    EXPECT_GE(b.left, 100);
    EXPECT_LE(b.right, 111);
    EXPECT_LE(b.bottom, 191);
}

TEST_F(SelectorTextTest, AnEmptyModeHeadingDrawsTheEndPiecesAt86And109)
{
    mode_heading(pixels_.data(), 0x7D0000FEu); // no such text
    std::vector<uint32_t> want(256 * 192, 0);
    sprite(want.data(), 86, 0, 64, 64, front_art.mode_ends, front_art.mode_palettes + 32);
    sprite(want.data(), 109, 0, 64, 64, front_art.mode_ends + 2048, front_art.mode_palettes + 32);
    EXPECT_EQ(pixels_, want);
    // "Mode Select" of the fixture: the letters lie between the two pieces, on rows 16..47.
    pixels_.assign(256 * 192, 0);
    mode_heading(pixels_.data(), 0x7D00000Au);
    EXPECT_NE(pixels_, want);
}

} // namespace
} // namespace selector_text_test
