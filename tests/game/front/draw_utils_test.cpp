// Drawing and text utilities: the affine parameters from the kit's sine table (loaded through field_v3.bin), the
// glyphs of the ending's font, and the title picture drawn through the menu quad stand-in from a kit-written
// label texture.
#include "game/front/draw_utils.h"
#include "game/front/menu_quad.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/draw_art.h"
#include "tools/fixture_kit/tiles.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace draw_utils_test {
namespace {

using rules_test::CaseName;

// --- Affine parameters ------------------------------------------------------------------------------------------

// The handheld divider written out: truncation toward zero, -1 or +1 for a division by zero.
int64_t divide(int64_t a, int64_t b)
{
    if (b == 0)
        return a >= 0 ? -1 : 1;
    return a / b;
}

// An arithmetic shift right by 4: the quotient by 16 rounded down.
int64_t floor16(int64_t value)
{
    return value >= 0 ? value / 16 : -((-value + 15) / 16);
}

// The value modulo 2^bits, as a signed number of that width.
int64_t wrap(int64_t value, int bits)
{
    const int64_t span = int64_t { 1 } << bits;
    int64_t low = ((value % span) + span) % span;
    return low >= span / 2 ? low - span : low;
}

// The parameters from their definition, with the sine table of the kit.
BgAffineMatrix reference(const BgAffineParams& in, const std::vector<int16_t>& sine)
{
    const int64_t cosine = sine[in.angle + 64u];
    const int64_t sineValue = sine[in.angle];
    BgAffineMatrix out {};
    out.pa = static_cast<int16_t>(wrap(floor16(divide(cosine * 256, in.scale_x)), 16));
    out.pb = static_cast<int16_t>(wrap(floor16(divide(sineValue * 256, in.scale_x)), 16));
    out.pc = static_cast<int16_t>(wrap(floor16(-divide(sineValue * 256, in.scale_y)), 16));
    out.pd = static_cast<int16_t>(wrap(floor16(divide(cosine * 256, in.scale_y)), 16));
    out.dx = static_cast<int32_t>(wrap(
        out.pa * -int64_t { in.origin_x } + out.pb * -int64_t { in.origin_y } + int64_t { in.centre_x } * 256, 32));
    out.dy = static_cast<int32_t>(wrap(
        out.pc * -int64_t { in.origin_x } + out.pd * -int64_t { in.origin_y } + int64_t { in.centre_y } * 256, 32));
    return out;
}

void expect_matrix(const BgAffineMatrix& got, const BgAffineMatrix& want, const std::string& what)
{
    EXPECT_EQ(got.pa, want.pa) << what;
    EXPECT_EQ(got.pb, want.pb) << what;
    EXPECT_EQ(got.pc, want.pc) << what;
    EXPECT_EQ(got.pd, want.pd) << what;
    EXPECT_EQ(got.dx, want.dx) << what;
    EXPECT_EQ(got.dy, want.dy) << what;
}

class AffineBase {
protected:
    void load()
    {
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        sine_ = kit::sine_table();
        ASSERT_EQ(sine_.size(), sizeof(gSineTable) / sizeof(gSineTable[0]));
        for (size_t entry = 0; entry < sine_.size(); ++entry)
            ASSERT_EQ(gSineTable[entry], sine_[entry]) << "entry " << entry << " is not the kit's table";
    }
    std::vector<int16_t> sine_;
};

// Cases computed by hand. The kit's table is 0, 4096, 0, -4096 at the quarter turns, 2891 at steps 32 and 96,
// 4094 at step 63 and -102 at step 255.
struct AffineCase {
    const char* name;
    BgAffineParams in;
    BgAffineMatrix want;
};

const AffineCase kAffineCases[] = {
    // cos 4096 / 256 = 16 -> 256; dx = 100 x 256 - 10 x 256.
    { "Angle0IsTheIdentity", { 100, 50, 10, 20, 256, 256, 0 }, { 256, 0, 0, 256, 23040, 7680 } },
    // sin 4096: pb = 4096 x 256 / 512 >> 4 = 128, pc = -(4096 x 256 / 128) >> 4 = -512.
    // dx = 128 x 4 + 3 x 256; dy = -512 x -8 + 7 x 256.
    { "Angle64QuarterTurn", { 3, 7, 8, -4, 512, 128, 64 }, { 0, 128, -512, 0, 1280, 5888 } },
    { "Angle128HalfTurn", { 0, 0, 1, 2, 256, 256, 128 }, { -256, 0, 0, -256, 256, 512 } },
    // sin -4096: pb = -1024 >> 4 = -64; pc = -(-1048576 / 300 = -3495) = 3495 >> 4 = 218.
    // dx = -64 x -50 - 2 x 256 = 2688; dy = 218 x -100 + 5 x 256 = -20520.
    { "Angle192ThreeQuarters", { -2, 5, 100, 50, 1024, 300, 192 }, { 0, -64, 218, 0, 2688, -20520 } },
    // -1048576 / 300 = -3495 (truncated), >> 4 = -219 (rounded down); -1048576 / 700 = -1497, >> 4 = -94.
    { "NegativeQuotientsShiftDown", { 0, 0, 0, 0, 300, 700, 128 }, { -219, 0, 0, -94, 0, 0 } },
    // cos = sin = 2891: 2891 >> 4 = 180 and -2891 >> 4 = -181; dx = -180 x 4 - 180 x 8 + 256 = -1904;
    // dy = 181 x 4 - 180 x 8 + 512 = -204.
    { "OddAngle32", { 1, 2, 4, 8, 256, 256, 32 }, { 180, 180, -181, 180, -1904, -204 } },
    // cos = entry 319 = 4094 -> 255, sin = -102 -> pb = -7, pc = 102 >> 4 = 6; dx = -255 x 2 + 7 x 3 = -489;
    // dy = -6 x 2 - 255 x 3 = -777.
    { "Angle255ReadsEntry319", { 0, 0, 2, 3, 256, 256, 255 }, { 255, -7, 6, 255, -489, -777 } },
    // Division by zero: 1048576 / 0 = -1 and 0 / 0 = -1, each >> 4 = -1; pc = -(-1) >> 4 = 0.
    // dx = -1 x -3 - 1 x -4 + 256 = 263; dy = -1 x -4 + 256 = 260.
    { "ScaleZeroTakesTheDividerResult", { 1, 1, 3, 4, 0, 0, 0 }, { -1, -1, 0, -1, 263, 260 } },
    // A negative dividend over 0 gives +1: pa = 1 >> 4 = 0.
    { "ScaleZeroWithNegativeCosine", { 0, 0, 3, 4, 0, 0, 128 }, { 0, -1, 0, 0, 4, 0 } },
    // 1048576 / 2 >> 4 = 32768 keeps its low 16 bits (-32768); 1048576 >> 4 = 65536 keeps 0; dx = 32768.
    { "SmallScalesKeepLow16Bits", { 0, 0, 1, 1, 2, 1, 0 }, { -32768, 0, 0, 0, 32768, 0 } },
    { "NegativeScaleMirrors", { 0, 0, 5, 0, -256, 256, 0 }, { -256, 0, 0, 256, 1280, 0 } },
    // 0x7FFF0000 x 256 wraps to 0xFF000000 (-16777216), plus 256 x 32768; 2^23 x 256 wraps to -2^31.
    { "ReferencePointWrapsAt32Bits", { 0x7FFF0000, 8388608, -32768, 0, 256, 256, 0 },
        { 256, 0, 0, 256, -8388608, INT32_MIN } },
};

class AffineByHandTest : public AffineBase, public kest_test::TableTest<AffineCase> {
protected:
    void SetUp() override { load(); }
};

KEST_TABLE_TEST(AffineByHandTest, ParametersFollowTheRotationAndScale)
{
    const AffineCase& c = table_row();
    BgAffineMatrix out {};
    BgAffine_FromParams(&c.in, &out);
    expect_matrix(out, c.want, c.name);
}

KEST_TABLE(DrawUtils, AffineByHandTest, kest_test::table_rows(kAffineCases), CaseName());

class AffineTest : public AffineBase, public ::testing::Test {
protected:
    void SetUp() override { load(); }
};

TEST_F(AffineTest, TheHandCasesSeeTheKitTable)
{
    EXPECT_EQ(sine_[0], 0);
    EXPECT_EQ(sine_[64], 4096);
    EXPECT_EQ(sine_[128], 0);
    EXPECT_EQ(sine_[192], -4096);
    EXPECT_EQ(sine_[256], 0);
    EXPECT_EQ(sine_[32], 2891);
    EXPECT_EQ(sine_[96], 2891);
    EXPECT_EQ(sine_[319], 4094);
    EXPECT_EQ(sine_[255], -102);
}

TEST_F(AffineTest, EveryAngleAndScaleFollowsTheDefinition)
{
    const int16_t scales[] = { 256, 1, 2, 3, 7, 100, 255, 511, 4096, 32767, -1, -256, -300, INT16_MIN, 0 };
    const int16_t origins[][2] = { { 0, 0 }, { 128, 96 }, { -32768, 32767 }, { 17, -5 } };
    const int32_t centres[][2] = { { 0, 0 }, { 128, 96 }, { INT32_MAX, INT32_MIN }, { -70000, 8388607 } };
    uint32_t checked = 0;
    for (uint32_t angle = 0; angle < 256; ++angle) {
        for (const int16_t scaleX : scales) {
            for (size_t place = 0; place < 4; ++place) {
                const int16_t scaleY = scales[(angle + place) % (sizeof(scales) / sizeof(scales[0]))];
                const BgAffineParams in { centres[place][0], centres[place][1], origins[place][0], origins[place][1],
                    scaleX, scaleY, static_cast<uint8_t>(angle) };
                BgAffineMatrix out {};
                BgAffine_FromParams(&in, &out);
                const BgAffineMatrix want = reference(in, sine_);
                if (out.pa != want.pa || out.pb != want.pb || out.pc != want.pc || out.pd != want.pd
                    || out.dx != want.dx || out.dy != want.dy) {
                    expect_matrix(out, want,
                        "angle " + std::to_string(angle) + " scales " + std::to_string(scaleX) + ", "
                            + std::to_string(scaleY) + " place " + std::to_string(place));
                    return;
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 256u * 15u * 4u);
}

// The cosine is entry angle + 64 of the 320-entry table, past the first turn for angles 192..255: a table whose
// tail differs from its head shows which entry is read.
TEST_F(AffineTest, TheCosineIsReadAtAnglePlus64)
{
    const int16_t saved = gSineTable[300];
    ASSERT_NE(sine_[236 + 64], 1234);
    gSineTable[300] = 1234;
    const BgAffineParams in { 0, 0, 0, 0, 256, 256, 236 };
    BgAffineMatrix out {};
    BgAffine_FromParams(&in, &out);
    gSineTable[300] = saved;
    // 1234 x 256 / 256 >> 4 = 77.
    EXPECT_EQ(out.pa, 77);
    EXPECT_EQ(out.pd, 77);
}

// --- Glyphs of the ending's font --------------------------------------------------------------------------------

struct GlyphCase {
    const char* name;
    uint32_t character;
    uint32_t want;
};

const GlyphCase kGlyphCases[] = {
    { "A", 'A', 0 },
    { "M", 'M', 12 },
    { "Z", 'Z', 25 },
    { "Comma", ',', 26 },
    { "Period", '.', 27 },
    { "Hyphen", '-', 28 },
    { "Apostrophe", '\'', 29 },
    { "AtSignBeforeA", '@', 31 },
    { "BracketAfterZ", '[', 31 },
    { "LowerCaseA", 'a', 31 },
    { "LowerCaseZ", 'z', 31 },
    { "Digit0", '0', 31 },
    { "Digit9", '9', 31 },
    { "Space", ' ', 31 },
    { "Plus", '+', 31 },
    { "Slash", '/', 31 },
    { "QuotationMark", '"', 31 },
    { "Nul", 0, 31 },
    { "Byte255", 255, 31 },
    { "AAbove255", 0x141, 31 },
    { "AllBits", 0xFFFFFFFFu, 31 },
};

class GlyphTest : public kest_test::TableTest<GlyphCase> { };

KEST_TABLE_TEST(GlyphTest, CharacterMapsToItsGlyph)
{
    EXPECT_EQ(Ov005_CharToGlyphIndex(table_row().character), table_row().want);
}

KEST_TABLE(DrawUtils, GlyphTest, kest_test::table_rows(kGlyphCases), CaseName());

TEST(GlyphTable, EveryByteFollowsTheRule)
{
    const std::string punctuation = ",.-'";
    for (uint32_t character = 0; character < 256; ++character) {
        uint32_t want = 31;
        if (character >= 'A' && character <= 'Z')
            want = character - 'A';
        else if (punctuation.find(static_cast<char>(character)) != std::string::npos)
            want = 26 + static_cast<uint32_t>(punctuation.find(static_cast<char>(character)));
        EXPECT_EQ(Ov005_CharToGlyphIndex(character), want) << "character " << character;
    }
}

// --- The title picture and the menu quads ------------------------------------------------------------------------

constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 192;
constexpr uint32_t kBackground = 0x12345678;

// A palette colour as drawn: each 5-bit channel c widened to c x 255 / 31, alpha 255.
uint32_t drawn(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | (red * 255 / 31) << 16 | (green * 255 / 31) << 8 | (blue * 255 / 31);
}

// Channels of colour i of the test palettes (palette p shifts them so that palettes differ).
uint32_t red_of(uint32_t p, uint32_t i)
{
    return (i * 2 + 1 + p) % 32;
}
uint32_t green_of(uint32_t p, uint32_t i)
{
    return (31 - i * 2 + p) % 32;
}
uint32_t blue_of(uint32_t p, uint32_t i)
{
    return (i * 5 + p) % 32;
}

class MenuQuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pixels_.assign(kWidth * kHeight, kBackground);
        for (uint32_t p = 0; p < kit::MenuArt::kPalettes; ++p)
            for (uint32_t i = 0; i < 16; ++i)
                art_.colour(p, i, kit::bgr555(red_of(p, i), green_of(p, i), blue_of(p, i)));
    }
    void TearDown() override
    {
        port_front_quad_target(nullptr, nullptr, 0, nullptr, 0);
        port_fault_set_current(nullptr);
    }
    void start()
    {
        port_front_quad_target(
            pixels_.data(), art_.labels().data(), art_.labels().size(), art_.palettes().data(), art_.palettes().size());
    }
    uint32_t untouched() const
    {
        uint32_t count = 0;
        for (uint32_t pixel : pixels_)
            count += pixel == kBackground ? 1 : 0;
        return count;
    }

    kit::MenuArt art_;
    std::vector<uint32_t> pixels_;
};

TEST_F(MenuQuadTest, ThePictureLiesCentredWithItsColours)
{
    const uint32_t pictureWidth = kit::MenuArt::kPictureWidth;
    const uint32_t pictureHeight = kit::MenuArt::kPictureHeight;
    std::vector<uint8_t> picture(pictureWidth * pictureHeight);
    for (uint32_t row = 0; row < pictureHeight; ++row)
        for (uint32_t column = 0; column < pictureWidth; ++column)
            picture[row * pictureWidth + column]
                = static_cast<uint8_t>((column * 7 + row * 11 + (column / 16) * 3 + (row / 8) * 5) % 16);
    art_.picture(picture);
    // Texels all around the picture's blocks, so that a block read from elsewhere shows.
    art_.place(0, 2, std::vector<uint8_t>(92928 * 2, 15));
    art_.place(106752, 2, std::vector<uint8_t>((kit::MenuArt::kLabelBytes - 106752) * 2, 14));
    start();

    EXPECT_EQ(MainMenu_DrawPicture192x144(), 0);
    EXPECT_EQ(port_front_quad_failed(), 0);
    // Columns 128 - 96 .. 128 + 95 and rows 96 - 72 .. 96 + 71; texel 0 leaves the background.
    const uint32_t left = 32;
    const uint32_t top = 24;
    uint32_t wrong = 0;
    std::string first;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint32_t want = kBackground;
            if (x >= left && x < left + pictureWidth && y >= top && y < top + pictureHeight) {
                const uint32_t index = picture[(y - top) * pictureWidth + (x - left)];
                const uint32_t p = kit::MenuArt::kPicturePalette;
                if (index != 0)
                    want = drawn(red_of(p, index), green_of(p, index), blue_of(p, index));
            }
            if (pixels_[y * kWidth + x] != want && wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(wrong, 0u) << "first wrong pixel at " << first;
}

TEST_F(MenuQuadTest, OutsideARenderPassThePictureFaults)
{
    FaultLatch latch { 0, -1, nullptr };
    port_fault_set_current(&latch);
    EXPECT_EQ(MainMenu_DrawPicture192x144(), -1);
    EXPECT_EQ(latch.flag, 1u);
    EXPECT_STREQ(latch.text, "menu quad outside native render pass");
}

// A refused quad before the last one is not in the picture's result but in the pass's failure flag.
TEST_F(MenuQuadTest, ArtTooSmallForTheFirstBlockSetsTheFailureFlag)
{
    art_.picture(std::vector<uint8_t>(kit::MenuArt::kPictureWidth * kit::MenuArt::kPictureHeight, 1));
    // Texture only up to the end of the first block: the three others do not fit.
    port_front_quad_target(
        pixels_.data(), art_.labels().data(), 92928 + 8192, art_.palettes().data(), art_.palettes().size());
    EXPECT_EQ(MainMenu_DrawPicture192x144(), -1);
    EXPECT_EQ(port_front_quad_failed(), 1);
    // Only the 128 x 128 block at column 32, row 24 was drawn.
    EXPECT_EQ(untouched(), kWidth * kHeight - 128u * 128u);
    EXPECT_NE(pixels_[24 * kWidth + 32], kBackground);
    EXPECT_EQ(pixels_[24 * kWidth + 160], kBackground);
}

struct QuadCheckCase {
    const char* name;
    uint32_t format;
    uint32_t width_code;
    uint32_t height_code;
    uint32_t texture_offset;
    uint32_t palette_offset;
    int want;
};

const QuadCheckCase kQuadCheckCases[] = {
    { "Drawn", 3, 1, 1, 0, 0, 0 },
    { "Format2Refused", 2, 1, 1, 0, 0, -1 },
    { "WidthCode5Refused", 3, 5, 0, 0, 0, -1 },
    { "HeightCode5Refused", 3, 0, 5, 0, 0, -1 },
    { "LargestCodesDrawn", 3, 4, 4, 0, 0, 0 },
    { "LastPaletteDrawn", 3, 0, 0, 0, 576, 0 },
    { "PaletteOffset608Refused", 3, 0, 0, 0, 608, -1 },
    { "PaletteOffsetNotAMultipleOf32Refused", 3, 0, 0, 0, 600, -1 },
    // A 16 x 16 quad holds 128 bytes of texels: ending exactly at 107,264 is drawn, one byte later is not.
    { "TexelsEndingAtTheTextureEndDrawn", 3, 1, 1, 107136, 0, 0 },
    { "TexelsPastTheTextureEndRefused", 3, 1, 1, 107137, 0, -1 },
    { "OffsetFarPastTheTextureRefused", 3, 0, 0, 0xFFFFFFF0u, 0, -1 },
};

class QuadCheckTest : public MenuQuadTest, public kest_test::TableRow<QuadCheckCase> { };

KEST_TABLE_TEST(QuadCheckTest, OnlyQuadsThatFitAreDrawn)
{
    const QuadCheckCase& c = table_row();
    art_.place(0, 2, std::vector<uint8_t>(kit::MenuArt::kLabelBytes * 2, 9));
    start();
    // At (-64, -64) even the largest quad (128 x 128) lies wholly on the screen.
    EXPECT_EQ(Gx_DrawTexturedQuadFormat(
                  -64, -64, 0, c.width_code, c.height_code, c.format, c.texture_offset, c.palette_offset, 0, 0),
        c.want);
    EXPECT_EQ(port_front_quad_failed(), c.want == 0 ? 0 : 1);
    const uint32_t area = (8u << c.width_code) * (8u << c.height_code);
    EXPECT_EQ(untouched(), c.want == 0 ? kWidth * kHeight - area : kWidth * kHeight);
}

KEST_TABLE(DrawUtils, QuadCheckTest, kest_test::table_rows(kQuadCheckCases), CaseName());

struct QuadPlaceCase {
    const char* name;
    int32_t x;
    int32_t y;
    uint32_t mirrorX;
    uint32_t mirrorY;
};

const QuadPlaceCase kQuadPlaceCases[] = {
    { "Centre", 0, 0, 0, 0 },
    { "MirroredColumns", 10, -20, 1, 0 },
    { "MirroredRows", -30, 5, 0, 1 },
    { "MirroredBoth", 40, 40, 1, 1 },
    { "ClippedAtTheLowerLeft", -132, 92, 0, 0 },
    { "ClippedAtTheUpperRight", 124, -100, 1, 0 },
    { "WhollyOutside", 200, 0, 0, 0 },
};

class QuadPlaceTest : public MenuQuadTest, public kest_test::TableRow<QuadPlaceCase> { };

KEST_TABLE_TEST(QuadPlaceTest, TexelsLandRelativeToTheScreenCentre)
{
    const QuadPlaceCase& c = table_row();
    // An 8 x 8 quad whose texel (u, v) has index 1 + (u + 2v) mod 15: every mirrored texel differs.
    std::vector<uint8_t> texels(64);
    for (uint32_t v = 0; v < 8; ++v)
        for (uint32_t u = 0; u < 8; ++u)
            texels[v * 8 + u] = static_cast<uint8_t>(1 + (u + 2 * v) % 15);
    art_.place(4096, 8, texels);
    start();
    const uint32_t palette = 5;
    EXPECT_EQ(Gx_DrawTexturedQuadFormat(c.x, c.y, 77, 0, 0, 3, 4096, palette * 32, c.mirrorX, c.mirrorY), 0);

    std::vector<uint32_t> want(kWidth * kHeight, kBackground);
    for (uint32_t v = 0; v < 8; ++v) {
        for (uint32_t u = 0; u < 8; ++u) {
            const int32_t x = 128 + c.x + static_cast<int32_t>(u);
            const int32_t y = 96 + c.y + static_cast<int32_t>(v);
            if (x < 0 || x >= 256 || y < 0 || y >= 192)
                continue;
            const uint32_t su = c.mirrorX != 0 ? 7 - u : u;
            const uint32_t sv = c.mirrorY != 0 ? 7 - v : v;
            const uint32_t index = texels[sv * 8 + su];
            want[static_cast<uint32_t>(y) * kWidth + static_cast<uint32_t>(x)]
                = drawn(red_of(palette, index), green_of(palette, index), blue_of(palette, index));
        }
    }
    uint32_t wrong = 0;
    for (size_t at = 0; at < want.size(); ++at)
        wrong += pixels_[at] != want[at] ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
}

KEST_TABLE(DrawUtils, QuadPlaceTest, kest_test::table_rows(kQuadPlaceCases), CaseName());

} // namespace
} // namespace draw_utils_test
