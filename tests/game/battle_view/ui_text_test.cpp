// The game-font text services: the two-cell glyph renderer (offsets, spill into the second cell, clearing rules,
// colour variant), one line of text (colours, advance, the 80-character limit, clipping) and the text width, all on
// fonts written by the fixture kit and loaded through the ui data loader.
#include "game/battle_view/ui_text.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_ui.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui_text_test {
namespace {

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 192;
constexpr uint32_t kBackground = 0xFF123456;
constexpr uint32_t kColour = 0xFFC6D3DF;

// The glyphs of the test font (every other glyph keeps the kit's invented contents).
constexpr uint8_t kRowGlyph = 200; // every row "1A2BA3C4": body in a high and a low nibble; width set per test
constexpr char kRowText[] = "\xC8"; // the same glyph as text (a code above 127)
constexpr uint8_t kShape = 'H'; // width 5, outline, body and shading, junk right of its width
constexpr uint8_t kBar = '|'; // width 1, body in every row
constexpr uint8_t kEmpty = 'z'; // width 0, though its bitmap is full of body pixels
constexpr uint8_t kBlock = 'B'; // width 4, 4 x 16 body pixels

const std::vector<std::string> kShapePicture = {
    "3...3F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1AAA1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "1A.A1F.2",
    "11.11F.2",
};
// The shape as port_ui_text draws it, one column more than its width: '#' colour, 'o' black, '.' untouched.
const std::vector<std::string> kShapeDrawn = {
    "o...o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o###o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "o#.#o.",
    "oo.oo.",
};

kit::UiDataBuilder test_font(uint8_t rowGlyphWidth = 8)
{
    kit::UiDataBuilder font;
    font.glyph_picture(kRowGlyph, std::vector<std::string>(16, "1A2BA3C4")).glyph_width(kRowGlyph, rowGlyphWidth);
    font.glyph_picture(kShape, kShapePicture).glyph_width(kShape, 5);
    font.glyph_picture(kBar, std::vector<std::string>(16, "A")).glyph_width(kBar, 1);
    font.glyph_picture(kEmpty, std::vector<std::string>(16, "AAAAAAAA")).glyph_width(kEmpty, 0);
    font.glyph_picture(kBlock, std::vector<std::string>(16, "AAAA")).glyph_width(kBlock, 4);
    return font;
}

// The two cells of a glyph buffer as 16 rows of 16 hexadecimal digits, first cell on the left.
std::vector<std::string> cell_picture(const uint8_t* cells)
{
    std::vector<std::string> rows;
    for (uint32_t row = 0; row < kGlyphRows; ++row) {
        std::string line;
        for (uint32_t column = 0; column < 16; ++column)
            line += "0123456789ABCDEF"[port_glyph_cell_pixel(cells, column, row)];
        rows.push_back(line);
    }
    return rows;
}

// A 256 x 192 screen of background pixels followed by one guard row that nothing may write.
struct Screen {
    std::vector<uint32_t> pixels = std::vector<uint32_t>((kHeight + 1) * kWidth, kBackground);

    uint32_t* data() { return pixels.data(); }
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * kWidth + x]; }
    // A rectangle as rows of '#' (kColour), 'o' (black), '.' (background) and '?' (anything else).
    std::vector<std::string> region(uint32_t x0, uint32_t y0, uint32_t width, uint32_t height) const
    {
        std::vector<std::string> rows;
        for (uint32_t y = y0; y < y0 + height; ++y) {
            std::string line;
            for (uint32_t x = x0; x < x0 + width; ++x) {
                uint32_t value = at(x, y);
                line += value == kColour ? '#' : value == kUiTextOutline ? 'o' : value == kBackground ? '.' : '?';
            }
            rows.push_back(line);
        }
        return rows;
    }
    // Pixels that are no longer background, the guard row included.
    uint32_t changed() const
    {
        uint32_t count = 0;
        for (uint32_t value : pixels)
            count += value != kBackground ? 1 : 0;
        return count;
    }
};

// A prepared folder named by KEST_DATA and the ui data forgotten before and after each test.
template <class Base = ::testing::Test> class FontFixture : public Base {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // Writes and loads a font; true when it loaded.
    bool load(const kit::UiDataBuilder& font)
    {
        port_native_ui_reset();
        return font.write(folder) && port_native_ui_load() == 1;
    }

    kit::TempDir dir { "ui-text" };
    kit::PreparedFolder folder { dir.path() };
    kit::ScopedEnv env { "KEST_DATA", folder.native_dir().c_str() };
};

using UiTextTest = FontFixture<>;

// --- Font_DrawGlyph -------------------------------------------------------------------------------------------------

struct GlyphCase {
    const char* name;
    uint8_t width; // of the glyph whose every row is "1A2BA3C4"
    uint32_t offset; // x offset as given
    uint32_t variant; // colour variant
    uint8_t prefill; // every byte of both cells before the call
    const char* want; // every row of the two cells afterwards
    uint8_t result;
};

const GlyphCase kGlyphCases[] = {
    // Offsets 0 and 1 clear the first cell; the second is kept while the glyph fits the first.
    { "OffsetZeroClearsTheFirstCell", 3, 0, 0, 0x11, "1A2B000011111111", 3 },
    { "FullWidthFillsTheFirstCell", 8, 0, 0, 0x11, "1A2BA3C411111111", 8 },
    { "OffsetOneAlsoClearsTheFirstCell", 4, 1, 0, 0x11, "01A2B00011111111", 4 },
    // From offset 2 on the glyph is ORed into the first cell; spilling past it clears the second cell.
    { "OffsetTwoOrsIntoTheFirstCell", 3, 2, 0, 0x11, "111B3B1111111111", 3 },
    { "SpillClearsAndFillsTheSecondCell", 5, 4, 0, 0x11, "11111B3BA3000000", 5 },
    { "OffsetSevenSpillsAllButOnePixel", 8, 7, 0, 0x11, "11111111A2BA3C40", 8 },
    { "OddWidthBringsThePixelAfterIt", 7, 3, 0, 0x00, "0001A2BA3C400000", 7 },
    { "OffsetIsTakenModuloEight", 3, 10, 0, 0x11, "111B3B1111111111", 3 },
    // An empty glyph answers 0 after the first cell's clearing rule and draws nothing.
    { "EmptyGlyphAtOffsetZero", 0, 0, 0, 0x11, "0000000011111111", 0 },
    { "EmptyGlyphAtOffsetTwo", 0, 2, 0, 0x11, "1111111111111111", 0 },
    // The colour variant moves body pixels (10) in both nibbles of a byte to 10 + v.
    { "DisabledVariantMovesTheBody", 8, 0, 2, 0x00, "1C2BC3C400000000", 8 },
    { "VariantFiveWithSpill", 5, 6, 5, 0x00, "0000001F2BF30000", 5 },
};

class GlyphTest : public FontFixture<kest_test::TableTest<GlyphCase>> { };

KEST_TABLE_TEST(GlyphTest, RendersIntoTwoCells)
{
    const GlyphCase& c = table_row();
    ASSERT_TRUE(load(test_font(c.width)));
    uint8_t cells[kGlyphCellsBytes];
    std::memset(cells, c.prefill, sizeof(cells));
    EXPECT_EQ(Font_DrawGlyph(kRowGlyph, cells, c.offset, c.variant), c.result);
    EXPECT_EQ(cell_picture(cells), std::vector<std::string>(kGlyphRows, c.want));
}

KEST_TABLE(UiText, GlyphTest, kest_test::table_rows(kGlyphCases), CaseName<GlyphCase>);

TEST_F(UiTextTest, GlyphRowsKeepTheirOrderAndIgnoreBytesPastTheWidth)
{
    ASSERT_TRUE(load(test_font()));
    uint8_t cells[kGlyphCellsBytes];
    std::memset(cells, 0x77, sizeof(cells));
    EXPECT_EQ(Font_DrawGlyph(kShape, cells, 0, 0), 5);
    std::vector<std::string> want;
    for (const std::string& row : kShapePicture)
        want.push_back(row.substr(0, 6) + "0077777777"); // three bytes read: columns 0..5; the second cell kept
    for (std::string& row : want)
        for (char& pixel : row)
            pixel = pixel == '.' ? '0' : pixel;
    EXPECT_EQ(cell_picture(cells), want);
}

// --- port_ui_text ----------------------------------------------------------------------------------------------

TEST_F(UiTextTest, DrawsTheBodyInTheColourAndOtherPixelsBlack)
{
    ASSERT_TRUE(load(test_font()));
    Screen screen;
    port_ui_text(screen.data(), 10, 20, "H", kColour);
    EXPECT_EQ(screen.region(10, 20, 6, 16), kShapeDrawn);
    EXPECT_EQ(screen.region(9, 19, 8, 1), std::vector<std::string> { "........" });
    EXPECT_EQ(screen.region(9, 36, 8, 1), std::vector<std::string> { "........" });
    uint32_t drawn = 0;
    for (const std::string& row : kShapeDrawn)
        for (char pixel : row)
            drawn += pixel != '.' ? 1 : 0;
    EXPECT_EQ(screen.changed(), drawn) << "nothing outside the glyph";
}

TEST_F(UiTextTest, AdvancesByTheWidthPlusOneAlsoForEmptyGlyphs)
{
    ASSERT_TRUE(load(test_font()));
    Screen screen;
    port_ui_text(screen.data(), 3, 0, "||z|H|", kColour);
    // Bars at 3 and 5, the empty glyph takes one pixel (7), a bar at 8, the shape at 10..14, a bar at 16.
    EXPECT_EQ(screen.region(0, 1, 20, 1), std::vector<std::string> { "...#.#..#.o#.#o.#..." });
    EXPECT_EQ(screen.region(0, 15, 20, 1), std::vector<std::string> { "...#.#..#.oo.oo.#..." });
}

TEST_F(UiTextTest, DrawsAtMostEightyCharacters)
{
    ASSERT_TRUE(load(test_font()));
    for (uint32_t length : { 80u, 81u, 120u }) {
        Screen screen;
        port_ui_text(screen.data(), 0, 0, std::string(length, '|').c_str(), kColour);
        EXPECT_EQ(screen.at(158, 0), kColour) << length << " characters: the 80th bar";
        EXPECT_EQ(screen.at(160, 0), kBackground) << length << " characters: no 81st bar";
        EXPECT_EQ(screen.changed(), 80u * 16u) << length << " characters";
    }
}

TEST_F(UiTextTest, CharacterCodesAbove127UseTheirOwnGlyphs)
{
    ASSERT_TRUE(load(test_font()));
    Screen screen;
    port_ui_text(screen.data(), 0, 0, kRowText, kColour);
    EXPECT_EQ(screen.region(0, 0, 9, 1), std::vector<std::string> { "o#oo#ooo." });
    EXPECT_EQ(Text_GetPrintWidth(kRowText), 8);
}

struct ClipCase {
    const char* name;
    const char* text; // block glyphs, 4 x 16 pixels each
    int32_t x, y;
    uint32_t x0, y0, x1, y1; // the pixels drawn: [x0, x1) x [y0, y1); none when x0 == x1
};

const ClipCase kClipCases[] = {
    { "Inside", "B", 100, 50, 100, 50, 104, 66 },
    { "RightEdgeDoesNotWrap", "B", 253, 10, 253, 10, 256, 26 },
    { "PastTheRightEdge", "B", 256, 10, 0, 0, 0, 0 },
    { "BottomEdge", "B", 10, 180, 10, 180, 14, 192 },
    { "BelowTheBottom", "B", 10, 192, 0, 0, 0, 0 },
    { "BottomRightCorner", "B", 254, 190, 254, 190, 256, 192 },
    { "NegativeXKeepsTheVisibleColumns", "B", -2, 10, 0, 10, 2, 26 },
    { "NegativeYKeepsTheVisibleRows", "B", 10, -5, 10, 0, 14, 11 },
    { "PenCrossesZero", "BB", -6, 10, 0, 10, 3, 26 },
    { "FarNegative", "BB", INT32_MIN, INT32_MIN, 0, 0, 0, 0 },
    { "FarPositive", "BB", INT32_MAX, INT32_MAX, 0, 0, 0, 0 },
};

class ClipTest : public FontFixture<kest_test::TableTest<ClipCase>> { };

KEST_TABLE_TEST(ClipTest, DrawsOnlyInsideTheScreen)
{
    const ClipCase& c = table_row();
    ASSERT_TRUE(load(test_font()));
    Screen screen;
    port_ui_text(screen.data(), c.x, c.y, c.text, kColour);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            ASSERT_EQ(screen.at(x, y), inside ? kColour : kBackground) << "at " << x << "," << y;
        }
    EXPECT_EQ(screen.changed(), (c.x1 - c.x0) * (c.y1 - c.y0)) << "the guard row below the screen is untouched";
}

KEST_TABLE(UiText, ClipTest, kest_test::table_rows(kClipCases), CaseName<ClipCase>);

// --- Text_GetPrintWidth --------------------------------------------------------------------------------------

struct WidthCase {
    const char* name;
    const char* text;
    uint32_t repeat; // the text repeated
    uint16_t want;
};

const WidthCase kWidthCases[] = {
    { "Empty", "", 1, 0 },
    { "OneGlyph", "H", 1, 5 },
    { "SeveralGlyphs", "HH|", 1, 5 + 1 + 5 + 1 + 1 },
    { "LeadingEmptyGlyphAddsNoGap", "z|", 1, 1 },
    { "EmptyGlyphBetweenKeepsItsGap", "|z|", 1, 1 + 1 + 0 + 1 + 1 },
    { "OnlyEmptyGlyphs", "zz", 1, 0 },
    { "NoCharacterLimit", "|", 100, 199 },
    { "WrapsAtSixteenBits", "H", 12000, static_cast<uint16_t>(12000 * 6 - 1 - 65536) },
};

class WidthTest : public FontFixture<kest_test::TableTest<WidthCase>> { };

KEST_TABLE_TEST(WidthTest, SumsWidthsAndGaps)
{
    const WidthCase& c = table_row();
    ASSERT_TRUE(load(test_font()));
    std::string text;
    for (uint32_t index = 0; index < c.repeat; ++index)
        text += c.text;
    EXPECT_EQ(Text_GetPrintWidth(text.c_str()), c.want);
}

KEST_TABLE(UiText, WidthTest, kest_test::table_rows(kWidthCases), CaseName<WidthCase>);

// --- Without a font ---------------------------------------------------------------------------------------------

TEST_F(UiTextTest, WithoutAFontNothingIsDrawnOrMeasured)
{
    // Never loaded, then a refused file (a glyph wider than 8): the tables stay empty either way.
    for (bool damagedFile : { false, true }) {
        if (damagedFile) {
            ASSERT_TRUE(test_font().glyph_width(kShape, 9).write(folder));
            testing::internal::CaptureStderr();
            EXPECT_EQ(port_native_ui_load(), 0);
            EXPECT_EQ(
                testing::internal::GetCapturedStderr(), "Native data: ui_data.bin has invalid font/text records.\n");
        }
        uint8_t cells[kGlyphCellsBytes];
        std::memset(cells, 0x5A, sizeof(cells));
        EXPECT_EQ(Font_DrawGlyph(kShape, cells, 0, 0), 0);
        EXPECT_EQ(cell_picture(cells), std::vector<std::string>(kGlyphRows, "A5A5A5A5A5A5A5A5")) << "untouched";
        Screen screen;
        port_ui_text(screen.data(), 0, 0, "H|B", kColour);
        EXPECT_EQ(screen.changed(), 0u);
        EXPECT_EQ(Text_GetPrintWidth("H|B"), 0);
    }
}

TEST_F(UiTextTest, MissingTextOrScreenDrawsNothing)
{
    ASSERT_TRUE(load(test_font()));
    Screen screen;
    port_ui_text(screen.data(), 0, 0, nullptr, kColour);
    port_ui_text(nullptr, 0, 0, "H", kColour);
    EXPECT_EQ(screen.changed(), 0u);
    EXPECT_EQ(Text_GetPrintWidth(nullptr), 0);
}

} // namespace
} // namespace ui_text_test
