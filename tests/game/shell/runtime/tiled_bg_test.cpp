/*
 * Checks the software renderer for tiled backgrounds, the composer that stacks four such layers
 * and a list of sprites, and the routine that locates the map and palette inside a wallpaper
 * resource. Inputs are built from small pictures and a known palette, so the expected colour of a
 * pixel can be computed from its position. Screens start out filled with a marker value, which
 * separates untouched pixels from pixels written as transparent. Hand-made tables cover limits and
 * refusals. After them a slow reference renderer, written one pixel at a time, is compared with
 * the real one on generated frames, including damaged ones.
 */
#include "game/shell/runtime/tiled_bg.h"
#include "tests/game/shell/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/compose_frame.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/tiles.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tiled_bg_test {
namespace {

using shell_math_test::CaseName;

// A value no renderer writes (alpha 0x12): marks pixels that must stay untouched.
constexpr uint32_t kUntouched = 0x12345678u;

// Test colours: 5-bit channels and their 0xAARRGGBB widening, (c << 3) | (c >> 2), worked out by hand.
struct Swatch {
    // Example for the channels 16, 8, 1: 16 widens to 128 | 4 = 0x84, 8 to 64 | 2 = 0x42 and 1 to
    // 8 | 0 = 0x08, which gives 0xFF844208.
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t argb;
};

const Swatch kSwatches[16] = {
    { 31, 31, 31, 0xFFFFFFFFu },
    { 31, 0, 0, 0xFFFF0000u },
    { 0, 31, 0, 0xFF00FF00u },
    { 0, 0, 31, 0xFF0000FFu },
    { 16, 8, 1, 0xFF844208u },
    { 1, 2, 3, 0xFF081018u },
    { 0, 0, 0, 0xFF000000u },
    { 4, 5, 6, 0xFF212931u },
    { 10, 20, 30, 0xFF52A5F7u },
    { 7, 14, 21, 0xFF3973ADu },
    { 28, 3, 9, 0xFFE7184Au },
    { 2, 30, 17, 0xFF10F78Cu },
    { 25, 12, 0, 0xFFCE6300u },
    { 0, 19, 27, 0xFF009CDEu },
    { 13, 0, 22, 0xFF6B00B5u },
    { 31, 16, 8, 0xFFFF8442u },
};

// The test palette: entry e holds swatch (e + e / 16) mod 16, so that every bank orders the swatches its own way.
uint32_t entry_swatch(uint32_t entry)
{
    // Each bank shifts the order by one, so a wrong bank shows up as a wrong colour. Index 5 is
    // swatch 5 in bank 0, while entry 21, index 5 of bank 1, is swatch (21 + 1) mod 16 = 6.
    return (entry + entry / 16) % 16;
}

uint32_t entry_argb(uint32_t entry)
{
    return kSwatches[entry_swatch(entry)].argb;
}

// Each entry takes two bytes, so the default of 256 entries gives 512 bytes. A smaller count cuts
// the palette off without changing the entries before the cut.
kit::Bytes test_palette(uint32_t entries = 256)
{
    std::vector<uint16_t> colours;
    for (uint32_t entry = 0; entry < entries; ++entry) {
        const Swatch& swatch = kSwatches[entry_swatch(entry)];
        colours.push_back(kit::bgr555(swatch.red, swatch.green, swatch.blue));
    }
    return kit::palette(colours);
}

// The colour index a picture character stands for.
uint32_t digit(char c)
{
    if (c == '.') {
        return 0;
    }
    return c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>(c - 'a' + 10);
}

// An asymmetric 8 x 8 picture with transparent pixels.
const kit::Picture kTilePicture = {
    "1234567.",
    "89abcdef",
    "f.e.d.c.",
    ".1.2.3.4",
    "5566778.",
    "9a9a9a9a",
    "bcdef123",
    "8......1",
};

uint32_t pixel(const std::vector<uint32_t>& screen, uint32_t x, uint32_t y)
{
    // Screens are stored row by row without padding.
    return screen[y * kScreenWidth + x];
}

// The inputs of one port_text_bg call.
struct Background {
    // The vectors own the data that render() and layer() pass on as raw pointers.
    kit::Bytes tiles;
    kit::Bytes map;
    kit::Bytes palette = test_palette();
    uint32_t bpp = 4;
    uint32_t width = 32;
    uint32_t height = 32;
    int32_t scroll_x = 0;
    int32_t scroll_y = 0;

    int render(std::vector<uint32_t>& screen) const
    {
        return port_text_bg(tiles.data(), tiles.size(), map.data(), map.size(), palette.data(), palette.size(), bpp,
            width, height, scroll_x, scroll_y, screen.data());
    }

    // The returned record points into this object. The Background therefore has to outlive the
    // composition, and the record must be made again after one of the vectors is replaced. The
    // initialiser is positional: pointers, sizes, scroll, then enabled (1), priority, depth and
    // shape.
    PortComposeLayer layer(uint32_t priority) const
    {
        return { tiles.data(), map.data(), palette.data(), tiles.size(), map.size(), palette.size(), scroll_x, scroll_y,
            1, priority, bpp, width, height };
    }
};

// Tile k (0..15) of one colour index k; tile 0 is blank.
kit::Bytes solid_tiles4()
{
    // The tile number equals the colour index, so a map entry names its colour directly. With 32
    // bytes for each tile the data is 512 bytes long.
    kit::ByteWriter out;
    for (uint8_t index = 0; index < 16; ++index) {
        out.bytes(kit::solid_tile4(index));
    }
    return out.take();
}

std::vector<uint32_t> fresh_screen()
{
    return std::vector<uint32_t>(kScreenPixelCount, kUntouched);
}

// --- port_text_bg: tiles, flips, depths and banks -----------------------------------------------------------------

struct TileCase {
    const char* name;
    uint32_t bpp;
    bool hflip;
    bool vflip;
    uint32_t bank; // ignored by 8-bit tiles
};

const TileCase kTileCases[] = {
    { "plain_4bit", 4, false, false, 0 },
    { "hflip_4bit", 4, true, false, 0 },
    { "vflip_4bit", 4, false, true, 0 },
    { "both_flips_4bit", 4, true, true, 0 },
    { "bank_2_4bit", 4, false, false, 2 },
    { "bank_15_hflip_4bit", 4, true, false, 15 },
    { "plain_8bit", 8, false, false, 0 },
    { "flips_8bit_bank_ignored", 8, true, true, 3 },
};

class TextBgTileTest : public kest_test::TableTest<TileCase> { };

KEST_TABLE_TEST(TextBgTileTest, EveryCellShowsTheTile)
{
    const TileCase& c = table_row();
    // 8-bit tiles use indices 0x40 + digit.
    constexpr uint32_t kBase8 = 0x40;
    Background bg;
    bg.bpp = c.bpp;
    // Tile 0 is blank and the picture is tile 1, so a renderer that ignores the tile number in the
    // map would show an empty screen.
    bg.tiles = c.bpp == 4
        ? kit::ByteWriter().bytes(kit::solid_tile4(0)).bytes(kit::tiles4(kTilePicture)).take()
        : kit::ByteWriter().bytes(kit::solid_tile8(0)).bytes(kit::tiles8(kTilePicture, kBase8)).take();
    bg.map = kit::TileMap(32, 32, kit::map_entry(1, c.hflip, c.vflip, c.bank)).bytes();
    auto screen = fresh_screen();
    ASSERT_EQ(bg.render(screen), 0);
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            // All cells show the same tile, so a flip only mirrors positions inside the 8 x 8
            // cell: with hflip, screen column 0 shows picture column 7.
            const uint32_t column = c.hflip ? 7 - x % 8 : x % 8;
            const uint32_t row = c.vflip ? 7 - y % 8 : y % 8;
            const uint32_t index = digit(kTilePicture[row][column]);
            // A transparent pixel is written as 0 whatever the bank. For digit 1 in bank 2 the
            // entry is 2 * 16 + 1 = 33; for the same digit in 8 bits it is 0x41, and the bank of
            // the map entry plays no part.
            const uint32_t want = index == 0 ? 0 : entry_argb(c.bpp == 4 ? c.bank * 16 + index : kBase8 + index);
            ASSERT_EQ(pixel(screen, x, y), want) << "at " << x << "," << y;
        }
    }
}

KEST_TABLE(TiledBg, TextBgTileTest, kest_test::table_rows(kTileCases), CaseName());

TEST(TextBgColourTest, ChannelsWidenToEightBits)
{
    // Tile k is solid colour k; map cell k shows tile k in the top row.
    Background bg;
    bg.tiles = solid_tiles4();
    kit::TileMap map(32, 32);
    for (uint32_t k = 0; k < 16; ++k) {
        map.set(k, 0, kit::map_entry(k));
    }
    bg.map = map.bytes();
    std::vector<uint16_t> colours;
    for (const Swatch& swatch : kSwatches) {
        colours.push_back(kit::bgr555(swatch.red, swatch.green, swatch.blue));
    }
    // Here the swatches stand in their plain order, so entry k is swatch k. Swatch 0 is white,
    // which makes an index 0 drawn by mistake clearly visible.
    bg.palette = kit::palette(colours);
    auto screen = fresh_screen();
    ASSERT_EQ(bg.render(screen), 0);
    EXPECT_EQ(pixel(screen, 3, 3), 0u) << "index 0 is transparent even though its entry is white";
    for (uint32_t k = 1; k < 16; ++k) {
        EXPECT_EQ(pixel(screen, k * 8 + 4, 4), kSwatches[k].argb) << "swatch " << k;
    }
    // The bit above blue (bit 15) is not part of the colour.
    bg.palette = kit::palette({ 0, static_cast<uint16_t>(0x8000 | kit::bgr555(4, 5, 6)) });
    // Tile 1 is solid colour 1, so the whole screen shows the entry with bit 15 set. The expected
    // value is the plain widening of 4, 5, 6 to 0x21, 0x29, 0x31.
    bg.map = kit::TileMap(32, 32, kit::map_entry(1)).bytes();
    ASSERT_EQ(bg.render(screen), 0);
    EXPECT_EQ(pixel(screen, 0, 0), 0xFF212931u);
}

// --- port_text_bg: map sizes, screen blocks and scrolling ---------------------------------------------------------

// The solid tile of map cell (column, row) in the layout tests: 1..15, different for neighbours in both directions.
uint32_t layout_tile(uint32_t column, uint32_t row)
{
    // One step right adds 1 and one step down adds 4. A step of 32 cells, the size of a screen
    // block, adds 32 mod 15 = 2 sideways and 128 mod 15 = 8 downwards, so a renderer that takes
    // the wrong block shows a wrong colour as well.
    return 1 + (column + 4 * row) % 15;
}

struct LayoutCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    int32_t scroll_x;
    int32_t scroll_y;
};

// The cases cover windows inside one screen block, across the border of two or four blocks, and
// past the end of the map, where the picture starts again. Negative and extreme scroll values must
// give the same wrapping.
const LayoutCase kLayoutCases[] = {
    { "map_32x32", 32, 32, 0, 0 },
    { "map_32x32_wraps_right", 32, 32, 200, 0 },
    { "map_32x32_wraps_down", 32, 32, 0, 100 },
    { "map_32x32_scroll_above_size", 32, 32, 300, 700 },
    { "map_32x32_negative_scroll", 32, 32, -1, -9 },
    { "map_64x32", 64, 32, 0, 0 },
    { "map_64x32_across_blocks", 64, 32, 200, 120 },
    { "map_64x32_wraps", 64, 32, 400, 0 },
    { "map_32x64", 32, 64, 0, 0 },
    { "map_32x64_across_blocks", 32, 64, 100, 180 },
    { "map_32x64_wraps", 32, 64, 0, 400 },
    { "map_64x64", 64, 64, 0, 0 },
    { "map_64x64_across_blocks", 64, 64, 130, 170 },
    { "map_64x64_wraps_both", 64, 64, 380, 420 },
    { "map_64x64_extreme_scroll", 64, 64, INT32_MIN, INT32_MAX },
};

class TextBgLayoutTest : public kest_test::TableTest<LayoutCase> { };

KEST_TABLE_TEST(TextBgLayoutTest, ScreenShowsTheScrolledWindow)
{
    const LayoutCase& c = table_row();
    Background bg;
    bg.tiles = solid_tiles4();
    bg.width = c.width;
    bg.height = c.height;
    bg.scroll_x = c.scroll_x;
    bg.scroll_y = c.scroll_y;
    kit::TileMap map(c.width, c.height);
    for (uint32_t row = 0; row < c.height; ++row) {
        for (uint32_t column = 0; column < c.width; ++column) {
            map.set(column, row, kit::map_entry(layout_tile(column, row)));
        }
    }
    bg.map = map.bytes();
    auto screen = fresh_screen();
    ASSERT_EQ(bg.render(screen), 0);
    // The sizes are held in 64 bits so that INT32_MAX plus a screen coordinate cannot overflow in
    // the sums below.
    const int64_t mapWidth = c.width * 8;
    const int64_t mapHeight = c.height * 8;
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            // The remainder in C++ takes the sign of the dividend, so the map size is added and
            // the remainder taken a second time. A scroll of -1 on a 256-pixel map gives -1, then
            // 255, which is the last map column at the left screen edge.
            const int64_t mapX = ((c.scroll_x + static_cast<int64_t>(x)) % mapWidth + mapWidth) % mapWidth;
            const int64_t mapY = ((c.scroll_y + static_cast<int64_t>(y)) % mapHeight + mapHeight) % mapHeight;
            const uint32_t want
                = entry_argb(layout_tile(static_cast<uint32_t>(mapX / 8), static_cast<uint32_t>(mapY / 8)));
            ASSERT_EQ(pixel(screen, x, y), want) << "at " << x << "," << y;
        }
    }
}

KEST_TABLE(TiledBg, TextBgLayoutTest, kest_test::table_rows(kLayoutCases), CaseName());

// Places a single map entry by byte offset and not through kit::TileMap, so the block order is
// checked independently of the helper that the layout cases rely on.
struct BlockCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    uint32_t block; // screen block holding the entry
    uint32_t map_x; // map pixel of that block's top-left corner
    uint32_t map_y;
};

// Screen blocks are 2,048 bytes; the entry of block row 3, column 5 is written at its byte offset by hand.
const BlockCase kBlockCases[] = {
    { "wide_block_1_is_right_half", 64, 32, 1, 256, 0 },
    { "square_block_1_is_top_right", 64, 64, 1, 256, 0 },
    { "square_block_2_is_bottom_left", 64, 64, 2, 0, 256 },
    { "square_block_3_is_bottom_right", 64, 64, 3, 256, 256 },
    { "tall_block_1_is_lower_half", 32, 64, 1, 0, 256 },
    { "small_block_0", 32, 32, 0, 0, 0 },
};

class TextBgBlockTest : public kest_test::TableTest<BlockCase> { };

KEST_TABLE_TEST(TextBgBlockTest, EntryOffsetLandsInItsBlock)
{
    const BlockCase& c = table_row();
    // For block 3 this is 3 * 2048 + 101 * 2 = 6346. An entry is two bytes, and a block holds 32
    // rows of 32 entries.
    const uint32_t entryOffset = c.block * 2048 + (3 * 32 + 5) * 2;
    Background bg;
    bg.tiles = solid_tiles4();
    bg.width = c.width;
    bg.height = c.height;
    // The other entries are 0 and so name the blank tile 0. The second fill brings the map to its
    // full size; the 2 subtracted there is the entry itself.
    bg.map = kit::ByteWriter()
                 .fill(entryOffset)
                 .u16(kit::map_entry(9))
                 .fill(c.width * c.height * 2 - entryOffset - 2)
                 .take();
    // Scrolling to the cell's map pixel puts it in the top-left corner of the screen. In a wide
    // map, block 1 begins at pixel 256, so the scroll is 256 + 40 = 296.
    bg.scroll_x = static_cast<int32_t>(c.map_x + 5 * 8);
    bg.scroll_y = static_cast<int32_t>(c.map_y + 3 * 8);
    auto screen = fresh_screen();
    ASSERT_EQ(bg.render(screen), 0);
    EXPECT_EQ(pixel(screen, 0, 0), entry_argb(9));
    EXPECT_EQ(pixel(screen, 7, 7), entry_argb(9));
    // The neighbours to the right and below are blank, so an entry spread over more than its one
    // cell would be noticed.
    EXPECT_EQ(pixel(screen, 8, 0), 0u);
    EXPECT_EQ(pixel(screen, 0, 8), 0u);
}

KEST_TABLE(TiledBg, TextBgBlockTest, kest_test::table_rows(kBlockCases), CaseName());

// --- port_text_bg: rejections ----------------------------------------------------------------------------------

struct RejectCase {
    const char* name;
    uint32_t bpp;
    uint32_t width;
    uint32_t height;
    // One byte short is enough to be refused. The change of -6144 turns the 8192 bytes that a 64 x
    // 64 map needs into the 2048 bytes of a 32 x 32 map.
    int64_t map_size_change; // added to width x height x 2
    bool null_tiles;
    bool null_map;
    bool null_palette;
};

const RejectCase kRejectCases[] = {
    { "bpp_5", 5, 32, 32, 0, false, false, false },
    { "bpp_0", 0, 32, 32, 0, false, false, false },
    { "bpp_16", 16, 32, 32, 0, false, false, false },
    { "width_48", 4, 48, 32, 0, false, false, false },
    { "width_16", 4, 16, 32, 0, false, false, false },
    { "height_48", 4, 32, 48, 0, false, false, false },
    { "height_0", 4, 32, 0, 0, false, false, false },
    { "map_32x32_short", 4, 32, 32, -1, false, false, false },
    { "map_64x32_short", 8, 64, 32, -1, false, false, false },
    { "map_32x64_short", 4, 32, 64, -1, false, false, false },
    { "map_64x64_short", 4, 64, 64, -2, false, false, false },
    { "map_64x64_sized_as_32x32", 4, 64, 64, -6144, false, false, false },
    { "null_tiles", 4, 32, 32, 0, true, false, false },
    { "null_map", 4, 32, 32, 0, false, true, false },
    { "null_palette", 4, 32, 32, 0, false, false, true },
};

class TextBgRejectTest : public kest_test::TableTest<RejectCase> { };

KEST_TABLE_TEST(TextBgRejectTest, RejectedWithoutWriting)
{
    const RejectCase& c = table_row();
    const kit::Bytes tiles = solid_tiles4();
    // The buffer is as long as the largest map whatever size is passed on, so a renderer that
    // misses the check reads valid memory and the test fails on the result, not with a crash.
    const kit::Bytes map(static_cast<size_t>(64 * 64 * 2), 0);
    const kit::Bytes palette = test_palette();
    // The size fits the case's own shape before the change is added. The cases with a bad width or
    // height are therefore refused for the shape and not for a short map.
    const uint64_t mapSize = static_cast<uint64_t>(c.width * c.height * 2 + c.map_size_change);
    auto screen = fresh_screen();
    EXPECT_EQ(
        port_text_bg(c.null_tiles ? nullptr : tiles.data(), tiles.size(), c.null_map ? nullptr : map.data(), mapSize,
            c.null_palette ? nullptr : palette.data(), palette.size(), c.bpp, c.width, c.height, 0, 0, screen.data()),
        -1);
    // These refusals are decided before drawing starts, so not a single pixel may differ from the
    // marker.
    EXPECT_EQ(screen, fresh_screen());
}

KEST_TABLE(TiledBg, TextBgRejectTest, kest_test::table_rows(kRejectCases), CaseName());

TEST(TextBgRejectTest, NullOutput)
{
    const kit::Bytes tiles = solid_tiles4();
    const kit::Bytes map = kit::TileMap(32, 32).bytes();
    const kit::Bytes palette = test_palette();
    EXPECT_EQ(port_text_bg(tiles.data(), tiles.size(), map.data(), map.size(), palette.data(), palette.size(), 4, 32,
                  32, 0, 0, nullptr),
        -1);
}

TEST(TextBgDataTest, TileBeyondTheDataStopsAtItsFirstPixel)
{
    // Tiles 0 and 1 exist; cell (5, 6) names tile 2.
    Background bg;
    // The data ends after 64 bytes. Cell (5, 6) covers the screen pixels from x = 40 and y = 48.
    bg.tiles = kit::ByteWriter().bytes(kit::solid_tile4(0)).bytes(kit::solid_tile4(1)).take();
    bg.map = kit::TileMap(32, 32, kit::map_entry(1)).set(5, 6, kit::map_entry(2)).bytes();
    auto screen = fresh_screen();
    EXPECT_EQ(bg.render(screen), -1);
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            ASSERT_EQ(pixel(screen, x, y), entry_argb(1)) << "rows above stay written, at " << x << "," << y;
        }
    }
    // Drawing goes line by line across the screen and not cell by cell. The first line of cell row
    // 6 is written up to x = 39, and the line below it is not started although its first cells
    // name a valid tile.
    EXPECT_EQ(pixel(screen, 39, 48), entry_argb(1));
    EXPECT_EQ(pixel(screen, 40, 48), kUntouched);
    EXPECT_EQ(pixel(screen, 0, 49), kUntouched);
}

// The tile and the bank decide how much data is needed. Tile 2 in 4 bits ends at byte 3 * 32 = 96
// and has colour index 3, whose palette entry ends at byte 8. Tile 0 in bank 1 uses entry 16 + 1 =
// 17, which ends at byte 36.
struct DataSizeCase {
    const char* name;
    uint32_t bpp;
    uint32_t tile; // tile named by every map entry
    uint32_t bank;
    uint64_t tiles_size; // bytes of tile data offered (the data is longer)
    uint64_t palette_size; // bytes of palette offered
    int want;
};

// Tile t of both depths is solid colour index t + 1 (tile 0 index 1); the whole tile must lie inside the data and
// the whole two-byte palette entry inside the palette.
const DataSizeCase kDataSizeCases[] = {
    { "tile_4bit_fits", 4, 2, 0, 96, 512, 0 },
    { "tile_4bit_one_byte_short", 4, 2, 0, 95, 512, -1 },
    { "tile_8bit_fits", 8, 1, 0, 128, 512, 0 },
    { "tile_8bit_one_byte_short", 8, 1, 0, 127, 512, -1 },
    { "tile_1023_of_4bit", 4, 1023, 0, 0, 512, -1 },
    { "palette_entry_fits", 4, 2, 0, 96, 8, 0 },
    { "palette_entry_one_byte_short", 4, 2, 0, 96, 7, -1 },
    { "palette_entry_missing", 4, 2, 0, 96, 6, -1 },
    { "palette_bank_1_fits", 4, 0, 1, 32, 36, 0 },
    { "palette_bank_1_short", 4, 0, 1, 32, 35, -1 },
    { "palette_bank_15_short", 4, 0, 15, 32, 480, -1 },
    { "palette_8bit_short", 8, 2, 0, 192, 6, -1 },
    { "palette_8bit_fits", 8, 2, 0, 192, 8, 0 },
    // Only the colours drawn need to exist: index 1 of bank 0 needs 4 bytes.
    { "palette_only_used_colours", 4, 0, 0, 32, 4, 0 },
};

class TextBgDataSizeTest : public kest_test::TableTest<DataSizeCase> { };

KEST_TABLE_TEST(TextBgDataSizeTest, ReadsStayInsideTheData)
{
    const DataSizeCase& c = table_row();
    kit::ByteWriter tiles;
    for (uint8_t t = 0; t < 4; ++t) {
        tiles.bytes(c.bpp == 4 ? kit::solid_tile4(static_cast<uint8_t>(t + 1)) : kit::solid_tile8(t + 1));
    }
    // The full data is built for each case and only the size passed on is cut. Reading too far
    // therefore hits valid memory and shows up as a result of 0 where -1 is expected.
    const kit::Bytes tileData = tiles.take();
    const kit::Bytes map = kit::TileMap(32, 32, kit::map_entry(c.tile, false, false, c.bank)).bytes();
    const kit::Bytes palette = test_palette();
    auto screen = fresh_screen();
    EXPECT_EQ(port_text_bg(tileData.data(), c.tiles_size, map.data(), map.size(), palette.data(), c.palette_size, c.bpp,
                  32, 32, 0, 0, screen.data()),
        c.want);
    if (c.want == 0) {
        // The last pixel is checked because it is drawn only when the whole screen succeeded. The
        // 8-bit cases have bank 0, so one formula serves both depths.
        EXPECT_EQ(pixel(screen, 255, 191), entry_argb(c.bank * 16 + c.tile + 1));
    } else {
        // The map names the same tile in each cell, so missing data is met at the very first pixel
        // and nothing is written.
        EXPECT_EQ(pixel(screen, 0, 0), kUntouched) << "the first pixel already fails";
    }
}

KEST_TABLE(TiledBg, TextBgDataSizeTest, kest_test::table_rows(kDataSizeCases), CaseName());

TEST(TextBgDataTest, TransparentPixelsOverwriteWithZero)
{
    Background bg;
    bg.tiles = solid_tiles4();
    bg.map = kit::TileMap(32, 32).fill(0, 0, 16, 24, kit::map_entry(3)).bytes();
    // The screen starts with an opaque colour in place of the marker. The cells outside the filled
    // 16 columns must come out as 0, not keep what was there.
    std::vector<uint32_t> screen(kScreenPixelCount, 0xFFABCDEFu);
    ASSERT_EQ(bg.render(screen), 0);
    EXPECT_EQ(pixel(screen, 127, 0), entry_argb(3));
    EXPECT_EQ(pixel(screen, 128, 0), 0u);
    EXPECT_EQ(pixel(screen, 255, 191), 0u);
}

// --- port_compose ------------------------------------------------------------------------------------------------

// A full-screen layer of solid colour index `index`, or only the cells of the given column range.
Background solid_layer(uint32_t index, uint32_t first_column = 0, uint32_t columns = 32)
{
    Background bg;
    bg.tiles = solid_tiles4();
    // Cells outside the given columns keep entry 0, which names the blank tile, so the layer is
    // transparent there. A column count of 0 gives a layer that is enabled but shows nothing.
    bg.map = kit::TileMap(32, 32).fill(first_column, 0, columns, 32, kit::map_entry(index)).bytes();
    return bg;
}

// A width x height picture whose digit at (column, row) is sprite_digit(column, row); 0 (transparent) included.
uint32_t sprite_digit(uint32_t column, uint32_t row)
{
    // The tile terms keep the pattern from repeating every 16 pixels, so that a mirror inside each tile alone
    // differs from a mirror of the whole sprite.
    return (5 * column + 3 * row + column / 8 + 7 * (row / 8)) % 16;
}

kit::Picture sprite_picture(uint32_t width, uint32_t height)
{
    static const char kDigits[] = "0123456789abcdef";
    kit::Picture picture;
    for (uint32_t row = 0; row < height; ++row) {
        std::string line;
        for (uint32_t column = 0; column < width; ++column) {
            // Row 0 shows what the tile terms do: column 0 gives 0, while column 16 gives (80 + 2)
            // mod 16 = 2, where the column term alone would give 0 again.
            line += kDigits[sprite_digit(column, row)];
        }
        picture.push_back(line);
    }
    return picture;
}

// The data of one sprite: tiles and palette it points at.
struct SpriteData {
    // Owns the bytes, while sprite only refers to them. Its pointers stay null until bind() is
    // called.
    kit::Bytes tiles;
    kit::Bytes palette = test_palette();
    PortComposeSprite sprite {};

    // A 4-bit sprite of sprite_picture at (x, y), tiles in rows of `stride` (0: width / 8).
    static SpriteData picture4(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t stride = 0)
    {
        SpriteData data;
        data.tiles = kit::tiles4(sprite_picture(width, height), stride);
        data.sprite.x = x;
        data.sprite.y = y;
        data.sprite.width = width;
        data.sprite.height = height;
        // The stride counts tiles from one tile row to the next. A value above width / 8 leaves
        // unused tiles between the rows, and it has to match the value the tile data was built
        // with.
        data.sprite.stride = stride == 0 ? width / 8 : stride;
        data.sprite.bpp = 4;
        return data;
    }

    // A 4-bit sprite of one colour index.
    static SpriteData solid(int32_t x, int32_t y, uint32_t width, uint32_t height, uint8_t index)
    {
        SpriteData data = picture4(x, y, width, height);
        // A byte holds two 4-bit pixels, so the index is written into both halves: index 9 becomes
        // 0x99. The data keeps the length that picture4 gave it.
        data.tiles.assign(data.tiles.size(), static_cast<uint8_t>(index | index << 4));
        return data;
    }

    // Sets the pointers late on purpose: copying a SpriteData gives its vectors new memory, so an
    // address taken earlier would still refer to the original. Each call also sets both sizes back
    // to the real lengths.
    const PortComposeSprite& bind()
    {
        sprite.tiles = tiles.data();
        sprite.palette = palette.data();
        sprite.tiles_size = tiles.size();
        sprite.palette_size = palette.size();
        return sprite;
    }
};

class ComposeTest : public ::testing::Test {
protected:
    // The layers are all zero and thus disabled, so a test sets up only those it needs. The others
    // have null pointers, which must not matter while they are disabled.
    void SetUp() override
    {
        scratch_ = std::make_unique<PortComposeScratch>();
        screen_ = fresh_screen();
        for (PortComposeLayer& layer : layers_) {
            layer = PortComposeLayer {};
        }
    }

    // The records of the given sprites, bound to their data.
    static std::vector<PortComposeSprite> records(std::vector<SpriteData>& sprites)
    {
        // The records are copies that point into the given sprites. These must stay in place and
        // unchanged in size for as long as the records are used.
        std::vector<PortComposeSprite> bound;
        for (SpriteData& data : sprites) {
            bound.push_back(data.bind());
        }
        return bound;
    }

    // Composes the layers of layers_ and the given sprites over the backdrop kBackdrop.
    int compose(const std::vector<PortComposeSprite>& sprites)
    {
        return port_compose(layers_, sprites.data(), sprites.size(), kBackdrop, screen_.data(), scratch_.get());
    }
    // Binds anew on each call, which undoes edits to sizes or pointers. Tests that need such edits
    // pass bound records to the other overload.
    int compose(std::vector<SpriteData>& sprites) { return compose(records(sprites)); }
    int compose() { return compose(std::vector<PortComposeSprite> {}); }

    uint32_t at(uint32_t x, uint32_t y) const { return pixel(screen_, x, y); }

    static constexpr uint32_t kBackdrop = 0x123456;
    // The backdrop as it appears on screen: the top byte is replaced by 0xFF, whatever the caller
    // passed there.
    static constexpr uint32_t kBackdropPixel = 0xFF123456u;
    std::unique_ptr<PortComposeScratch> scratch_;
    std::vector<uint32_t> screen_;
    PortComposeLayer layers_[kComposeLayers] {};
};

TEST_F(ComposeTest, BackdropIsOpaqueAndKeepsOnlyItsColourBits)
{
    ASSERT_EQ(compose(), 0);
    EXPECT_EQ(screen_, std::vector<uint32_t>(kScreenPixelCount, kBackdropPixel));
    // A null sprite list is accepted together with a count of 0; with a count of 1 it is refused.
    ASSERT_EQ(port_compose(layers_, nullptr, 0, 0xAB000001u, screen_.data(), scratch_.get()), 0);
    EXPECT_EQ(at(0, 0), 0xFF000001u);
}

struct LayerOrderCase {
    const char* name;
    uint32_t enabled[4];
    uint32_t priority[4];
    int want; // the layer on top, -1 for the backdrop
};

// A smaller priority value lies further in front, and among equal values the layer with the lower
// number wins. In equal_pairs the layers 2 and 3 share priority 0, so layer 2 is on top. The value
// 7 is out of range but belongs to a disabled layer and does no harm.
const LayerOrderCase kLayerOrderCases[] = {
    { "equal_priority_lowest_number_wins", { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 0 },
    { "priority_beats_number", { 1, 1, 1, 1 }, { 3, 2, 1, 0 }, 3 },
    { "equal_pairs", { 1, 1, 1, 1 }, { 1, 1, 0, 0 }, 2 },
    { "back_layer_alone", { 1, 0, 0, 0 }, { 3, 0, 0, 0 }, 0 },
    { "disabled_front_layer", { 0, 1, 1, 1 }, { 0, 0, 0, 0 }, 1 },
    { "disabled_layer_priority_ignored", { 0, 1, 0, 0 }, { 7, 2, 0, 0 }, 1 },
    { "nothing_enabled", { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, -1 },
    { "middle_priorities", { 1, 1, 1, 1 }, { 3, 1, 2, 1 }, 1 },
};

class ComposeLayerOrderTest : public ComposeTest, public kest_test::TableRow<LayerOrderCase> { };

KEST_TABLE_TEST(ComposeLayerOrderTest, TopLayerCoversTheScreen)
{
    const LayerOrderCase& c = table_row();
    // Layer i is solid colour index i + 1.
    std::vector<Background> backgrounds;
    // All backgrounds are created before the first layer record is made. Growing the vector may
    // relocate its elements, and the records hold pointers into them.
    for (uint32_t i = 0; i < kComposeLayers; ++i) {
        backgrounds.push_back(solid_layer(i + 1));
    }
    for (uint32_t i = 0; i < kComposeLayers; ++i) {
        layers_[i] = backgrounds[i].layer(c.priority[i]);
        layers_[i].enabled = c.enabled[i];
    }
    ASSERT_EQ(compose(), 0);
    const uint32_t want = c.want < 0 ? kBackdropPixel : entry_argb(static_cast<uint32_t>(c.want) + 1);
    EXPECT_EQ(screen_, std::vector<uint32_t>(kScreenPixelCount, want));
}

KEST_TABLE(TiledBg, ComposeLayerOrderTest, kest_test::table_rows(kLayerOrderCases), CaseName());

TEST_F(ComposeTest, PaletteChangedInPlaceShowsItsNewColoursInTheNextFrame)
{
    // The same palette memory, layer and scratch in both frames; colour 5 becomes pure red (0x001F) in between.
    Background bg = solid_layer(5);
    layers_[0] = bg.layer(0);
    ASSERT_EQ(compose(), 0);
    EXPECT_EQ(at(40, 40), entry_argb(5));
    // Entry 5 lies at bytes 10 and 11, low byte first. A renderer that kept the converted colours
    // because the palette pointer had not changed would show the old colour in the second frame.
    bg.palette[10] = 0x1F;
    bg.palette[11] = 0x00;
    ASSERT_EQ(compose(), 0);
    EXPECT_EQ(at(40, 40), 0xFFFF0000u); // red 31 widens to 0xFF
}

TEST_F(ComposeTest, TransparentLayerPixelsShowWhatLiesBehind)
{
    // Layer 0 (front) covers the left 16 columns, layer 2 the columns 8..23, layer 1 (back) nothing.
    const Background front = solid_layer(5, 0, 2);
    const Background middle = solid_layer(6, 1, 2);
    const Background empty = solid_layer(7, 0, 0);
    layers_[0] = front.layer(0);
    // The layer numbers run against the priorities here: layer 2 lies in front of layer 1. Pixels
    // 8 to 15 are covered by both visible layers and belong to the front one.
    layers_[2] = middle.layer(1);
    layers_[1] = empty.layer(2);
    ASSERT_EQ(compose(), 0);
    EXPECT_EQ(at(3, 3), entry_argb(5));
    EXPECT_EQ(at(12, 100), entry_argb(5));
    EXPECT_EQ(at(16, 100), entry_argb(6));
    EXPECT_EQ(at(23, 191), entry_argb(6));
    EXPECT_EQ(at(24, 0), kBackdropPixel);
    EXPECT_EQ(at(255, 191), kBackdropPixel);
}

struct SpriteLayerCase {
    const char* name;
    uint32_t layer_priority;
    uint32_t sprite_priority;
    bool sprite_on_top;
};

// At equal priority the sprite covers the layer. The layer wins only when its value is strictly
// smaller.
const SpriteLayerCase kSpriteLayerCases[] = {
    { "equal_priority_sprite_covers", 1, 1, true },
    { "front_layer_covers_sprite", 0, 1, false },
    { "front_sprite_covers_layer", 1, 0, true },
    { "both_at_back", 3, 3, true },
    { "layer_one_step_in_front", 2, 3, false },
};

class ComposeSpriteLayerTest : public ComposeTest, public kest_test::TableRow<SpriteLayerCase> { };

KEST_TABLE_TEST(ComposeSpriteLayerTest, PriorityDecides)
{
    const SpriteLayerCase& c = table_row();
    const Background bg = solid_layer(2);
    layers_[3] = bg.layer(c.layer_priority);
    // The sprite covers x 40 to 55 and y 50 to 57. The test reads its first and last pixel and
    // then the pixels just past its right and lower edge, where the layer has to show.
    std::vector<SpriteData> sprites = { SpriteData::solid(40, 50, 16, 8, 9) };
    sprites[0].sprite.priority = c.sprite_priority;
    ASSERT_EQ(compose(sprites), 0);
    EXPECT_EQ(at(40, 50), c.sprite_on_top ? entry_argb(9) : entry_argb(2));
    EXPECT_EQ(at(55, 57), c.sprite_on_top ? entry_argb(9) : entry_argb(2));
    EXPECT_EQ(at(56, 50), entry_argb(2));
    EXPECT_EQ(at(40, 58), entry_argb(2));
}

KEST_TABLE(TiledBg, ComposeSpriteLayerTest, kest_test::table_rows(kSpriteLayerCases), CaseName());

TEST_F(ComposeTest, EarlierSpriteWinsEvenAtALowerPriority)
{
    // Sprite A (first, priority 3) and sprite B (second, priority 0) overlap at 10..17; a layer of priority 1 lies
    // between them. A owns the overlap, so there the layer covers it; B shows only where A does not reach.
    const Background bg = solid_layer(2);
    std::vector<SpriteData> sprites = { SpriteData::solid(10, 10, 8, 8, 4), SpriteData::solid(10, 10, 16, 8, 11) };
    sprites[0].sprite.priority = 3;
    sprites[1].sprite.priority = 0;
    ASSERT_EQ(compose(sprites), 0);
    // With no layer in between, the earlier sprite shows although its priority value of 3 lies
    // behind the 0 of the other one: order in the list decides between sprites, not priority.
    EXPECT_EQ(at(10, 10), entry_argb(4));
    EXPECT_EQ(at(20, 10), entry_argb(11));
    layers_[0] = bg.layer(1);
    ASSERT_EQ(compose(sprites), 0);
    EXPECT_EQ(at(10, 10), entry_argb(2));
    EXPECT_EQ(at(17, 17), entry_argb(2));
    EXPECT_EQ(at(18, 10), entry_argb(11));
}

TEST_F(ComposeTest, TransparentPixelsOfAnEarlierSpriteLetALaterOneThrough)
{
    std::vector<SpriteData> sprites = { SpriteData::picture4(0, 0, 8, 8), SpriteData::solid(0, 0, 8, 8, 13) };
    ASSERT_EQ(compose(sprites), 0);
    int transparent = 0;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t index = sprite_digit(x, y);
            transparent += index == 0;
            EXPECT_EQ(at(x, y), entry_argb(index == 0 ? 13 : index)) << "at " << x << "," << y;
        }
    }
    // Guards the test itself: if the picture had no transparent pixel, the case in the title would
    // not be exercised at all.
    EXPECT_GT(transparent, 0);
}

struct SpriteDrawCase {
    const char* name;
    uint32_t bpp;
    uint32_t bank;
    uint32_t stride; // 0: width / 8
    bool hflip;
    bool vflip;
};

// The strides 3 and 0 describe the same layout for a sprite three tiles wide. The others put gaps
// between the two tile rows, which a renderer that assumes packed tiles would read as picture
// data.
const SpriteDrawCase kSpriteDrawCases[] = {
    { "plain", 4, 0, 0, false, false },
    { "wide_stride", 4, 0, 5, false, false },
    { "hflip_across_tiles", 4, 0, 3, true, false },
    { "vflip_across_tiles", 4, 0, 0, false, true },
    { "both_flips", 4, 0, 32, true, true },
    { "bank_5", 4, 5, 0, false, false },
    { "eight_bit", 8, 0, 0, false, false },
    { "eight_bit_flipped_bank_ignored", 8, 7, 4, true, true },
};

class ComposeSpriteDrawTest : public ComposeTest, public kest_test::TableRow<SpriteDrawCase> { };

KEST_TABLE_TEST(ComposeSpriteDrawTest, SpriteShowsItsPicture)
{
    const SpriteDrawCase& c = table_row();
    // A 24 x 16 sprite (3 x 2 tiles) at (20, 30); 8-bit sprites use indices 0x80 + digit.
    constexpr uint32_t kBase8 = 0x80;
    constexpr uint32_t kWidth = 24;
    constexpr uint32_t kHeight = 16;
    SpriteData data = SpriteData::picture4(20, 30, kWidth, kHeight, c.stride);
    if (c.bpp == 8) {
        // The 8-bit data replaces the 4-bit tiles built above; position, size and stride stay.
        // Index 0 remains transparent and is not moved up by the base.
        data.tiles = kit::tiles8(sprite_picture(kWidth, kHeight), kBase8, c.stride);
        data.sprite.bpp = 8;
    }
    data.sprite.bank = c.bank;
    data.sprite.hflip = c.hflip;
    data.sprite.vflip = c.vflip;
    std::vector<SpriteData> sprites = { data };
    ASSERT_EQ(compose(sprites), 0);
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            uint32_t want = kBackdropPixel;
            if (x >= 20 && x < 20 + kWidth && y >= 30 && y < 30 + kHeight) {
                // A flip mirrors the whole 24-pixel width and not each tile on its own: screen
                // column 0 shows picture column 23, which is in the third tile.
                const uint32_t column = c.hflip ? kWidth - 1 - (x - 20) : x - 20;
                const uint32_t row = c.vflip ? kHeight - 1 - (y - 30) : y - 30;
                const uint32_t index = sprite_digit(column, row);
                if (index != 0) {
                    // Digit 1 in bank 5 uses entry 81. In 8 bits it uses entry 0x81, and the bank
                    // of 7 in that case must not be added.
                    want = entry_argb(c.bpp == 8 ? kBase8 + index : c.bank * 16 + index);
                }
            }
            ASSERT_EQ(at(x, y), want) << "at " << x << "," << y;
        }
    }
}

KEST_TABLE(TiledBg, ComposeSpriteDrawTest, kest_test::table_rows(kSpriteDrawCases), CaseName());

struct ClipCase {
    const char* name;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
};

// The corner case at -60 leaves 4 x 4 pixels of a 64 x 64 sprite visible. At x = -64 a sprite 64
// wide ends exactly before the first column. The far cases sit at the limits of the accepted
// coordinates, where nothing is visible and the call still succeeds.
const ClipCase kClipCases[] = {
    { "left_edge", -4, 20, 16, 8 },
    { "right_edge", 250, 20, 16, 16 },
    { "top_edge", 100, -5, 8, 16 },
    { "bottom_edge", 100, 188, 32, 8 },
    { "top_left_corner", -60, -60, 64, 64 },
    { "bottom_right_corner", 240, 180, 64, 64 },
    { "far_left", -512, 0, 64, 64 },
    { "far_right", 511, 0, 8, 8 },
    { "far_below", 0, 255, 8, 8 },
    { "far_above", 0, -256, 64, 64 },
    { "just_off_left", -64, 40, 64, 8 },
    { "just_off_bottom", 40, 192, 8, 8 },
};

class ComposeClipTest : public ComposeTest, public kest_test::TableRow<ClipCase> { };

KEST_TABLE_TEST(ComposeClipTest, OnlyTheVisiblePartIsDrawn)
{
    const ClipCase& c = table_row();
    std::vector<SpriteData> sprites = { SpriteData::picture4(c.x, c.y, c.width, c.height) };
    ASSERT_EQ(compose(sprites), 0);
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            // The difference is formed in signed 64 bits. With unsigned values, a screen position
            // left of or above the sprite would wrap to a huge number instead of going negative.
            const int64_t column = static_cast<int64_t>(x) - c.x;
            const int64_t row = static_cast<int64_t>(y) - c.y;
            uint32_t want = kBackdropPixel;
            if (column >= 0 && column < c.width && row >= 0 && row < c.height) {
                const uint32_t index = sprite_digit(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
                // The picture position is taken relative to the unclipped corner, so clipping must
                // cut the picture and not shift it.
                want = index == 0 ? kBackdropPixel : entry_argb(index);
            }
            ASSERT_EQ(at(x, y), want) << "at " << x << "," << y;
        }
    }
}

KEST_TABLE(TiledBg, ComposeClipTest, kest_test::table_rows(kClipCases), CaseName());

TEST_F(ComposeTest, HiddenPixelsReadNoData)
{
    // Off screen, or under an earlier sprite, nothing of a sprite is read: no tile data at all is no fault there.
    std::vector<SpriteData> sprites
        = { SpriteData::solid(300, 0, 8, 8, 1), SpriteData::solid(0, 0, 8, 8, 3), SpriteData::solid(0, 0, 8, 8, 1) };
    // The sizes are changed in the bound records and passed on as they are. Going through the
    // sprites again would restore the real sizes.
    std::vector<PortComposeSprite> bound = records(sprites);
    bound[0].tiles_size = 0;
    bound[2].tiles_size = 0;
    ASSERT_EQ(compose(bound), 0);
    EXPECT_EQ(at(0, 0), entry_argb(3));
    // The third sprite now covers x 1 to 8. The second one still hides 1 to 7, but at x = 8 a
    // pixel has to be read from data of size 0.
    bound[2].x = 1;
    EXPECT_EQ(compose(bound), -1) << "column 8 of the third sprite is visible";
}

TEST_F(ComposeTest, AllowsExactly128Sprites)
{
    std::vector<SpriteData> sprites;
    for (int32_t i = 0; i < 128; ++i) {
        sprites.push_back(SpriteData::solid(i * 2, i, 8, 8, static_cast<uint8_t>(1 + i % 15)));
    }
    ASSERT_EQ(compose(sprites), 0);
    EXPECT_EQ(at(0, 0), entry_argb(1));
    // The last sprite starts at (254, 127), so (255, 134) lies in its bottom row. The one before
    // it ends at row 133, which means only sprite 127 can have drawn this pixel.
    EXPECT_EQ(at(255, 127 + 7), entry_argb(1 + 127 % 15));
    sprites.push_back(SpriteData::solid(0, 0, 8, 8, 1));
    screen_ = fresh_screen();
    EXPECT_EQ(compose(sprites), -1);
    // One sprite too many is noticed before drawing begins, so not even the backdrop is written.
    EXPECT_EQ(screen_, fresh_screen());
}

// Changes one field of a valid 16 x 16 sprite at (0, 0).
struct SpriteFieldCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(PortComposeSprite&);
    int want;
};

// Each limit is tested from both sides where it can be: x runs from -512 to 511 and y from -256 to
// 255. The 16 x 16 picture needs 4 tiles, or 128 bytes, and uses index 15, whose palette entry
// ends at byte 32. A palette of 31 bytes is therefore refused and one of 32 accepted.
const SpriteFieldCase kSpriteFieldCases[] = {
    { "width_72", [](PortComposeSprite& s) { s.width = 72; }, -1 },
    { "width_0", [](PortComposeSprite& s) { s.width = 0; }, -1 },
    { "width_12", [](PortComposeSprite& s) { s.width = 12; }, -1 },
    { "height_4", [](PortComposeSprite& s) { s.height = 4; }, -1 },
    { "height_72", [](PortComposeSprite& s) { s.height = 72; }, -1 },
    { "x_512", [](PortComposeSprite& s) { s.x = 512; }, -1 },
    { "x_minus_513", [](PortComposeSprite& s) { s.x = -513; }, -1 },
    { "y_256", [](PortComposeSprite& s) { s.y = 256; }, -1 },
    { "y_minus_257", [](PortComposeSprite& s) { s.y = -257; }, -1 },
    { "stride_below_width", [](PortComposeSprite& s) { s.stride = 1; }, -1 },
    { "stride_33", [](PortComposeSprite& s) { s.stride = 33; }, -1 },
    { "bpp_2", [](PortComposeSprite& s) { s.bpp = 2; }, -1 },
    { "bank_16", [](PortComposeSprite& s) { s.bank = 16; }, -1 },
    { "priority_4", [](PortComposeSprite& s) { s.priority = 4; }, -1 },
    { "null_tiles", [](PortComposeSprite& s) { s.tiles = nullptr; }, -1 },
    { "null_palette", [](PortComposeSprite& s) { s.palette = nullptr; }, -1 },
    { "tiles_short", [](PortComposeSprite& s) { s.tiles_size -= 1; }, -1 },
    { "palette_short", [](PortComposeSprite& s) { s.palette_size = 2 * 15 + 1; }, -1 },
    { "bank_beyond_palette",
        [](PortComposeSprite& s) {
            // Bank 15 begins at entry 240. The 482 bytes hold entries 0 to 240, so index 1, which
            // is entry 241, is already missing.
            s.bank = 15;
            s.palette_size = 2 * 241;
        },
        -1 },
    { "x_511", [](PortComposeSprite& s) { s.x = 511; }, 0 },
    { "x_minus_512", [](PortComposeSprite& s) { s.x = -512; }, 0 },
    { "y_255", [](PortComposeSprite& s) { s.y = 255; }, 0 },
    { "y_minus_256", [](PortComposeSprite& s) { s.y = -256; }, 0 },
    // One row of tiles: with a stride of 32 only tiles 0 and 1 are read.
    { "stride_32",
        [](PortComposeSprite& s) {
            // The height has to shrink as well: with 16 rows the second tile row would begin at
            // tile 32, far beyond the four tiles that exist.
            s.stride = 32;
            s.height = 8;
        },
        0 },
    { "bank_15", [](PortComposeSprite& s) { s.bank = 15; }, 0 },
    { "priority_3", [](PortComposeSprite& s) { s.priority = 3; }, 0 },
    { "palette_exactly_16_entries", [](PortComposeSprite& s) { s.palette_size = 32; }, 0 },
    // Clipped rows of other lengths than whole groups of 8 pixels.
    { "clipped_narrow_palette_missing",
        [](PortComposeSprite& s) {
            // Four columns stay visible, and the palette holds nothing but entry 0, so the first
            // visible pixel with a colour fails.
            s.x = -4;
            s.width = 8;
            s.palette_size = 2;
        },
        -1 },
    { "clipped_narrow",
        [](PortComposeSprite& s) {
            s.x = -4;
            s.width = 8;
        },
        0 },
    { "clipped_wide_palette_short",
        [](PortComposeSprite& s) {
            // The visible part is 13 columns wide, from 243 to 255: one group of eight and a rest
            // of five.
            s.x = 243;
            s.palette_size = 2 * 15 + 1;
        },
        -1 },
};

class ComposeSpriteFieldTest : public ComposeTest, public kest_test::TableRow<SpriteFieldCase> { };

KEST_TABLE_TEST(ComposeSpriteFieldTest, RangesAndDataSizes)
{
    const SpriteFieldCase& c = table_row();
    // A second, valid sprite before the changed one: a rejection leaves the screen untouched all the same.
    SpriteData first = SpriteData::solid(100, 100, 8, 8, 2);
    SpriteData data = SpriteData::picture4(0, 0, 16, 16);
    PortComposeSprite records[2] = { first.bind(), data.bind() };
    // The change comes after binding, so that altered pointers and sizes are not overwritten.
    c.change(records[1]);
    EXPECT_EQ(port_compose(layers_, records, 2, kBackdrop, screen_.data(), scratch_.get()), c.want);
    if (c.want != 0) {
        EXPECT_EQ(screen_, fresh_screen());
    } else {
        EXPECT_EQ(at(100, 100), entry_argb(2));
    }
}

KEST_TABLE(TiledBg, ComposeSpriteFieldTest, kest_test::table_rows(kSpriteFieldCases), CaseName());

TEST_F(ComposeTest, RejectsMissingBuffersAndSpriteLists)
{
    SpriteData data = SpriteData::solid(0, 0, 8, 8, 1);
    const PortComposeSprite record = data.bind();
    EXPECT_EQ(port_compose(nullptr, &record, 1, kBackdrop, screen_.data(), scratch_.get()), -1);
    EXPECT_EQ(port_compose(layers_, &record, 1, kBackdrop, nullptr, scratch_.get()), -1);
    EXPECT_EQ(port_compose(layers_, &record, 1, kBackdrop, screen_.data(), nullptr), -1);
    EXPECT_EQ(port_compose(layers_, nullptr, 1, kBackdrop, screen_.data(), scratch_.get()), -1);
    // The array holds a single record, so a count of 129 must be refused before the records are
    // read.
    EXPECT_EQ(port_compose(layers_, &record, 129, kBackdrop, screen_.data(), scratch_.get()), -1);
    EXPECT_EQ(screen_, fresh_screen());
}

TEST_F(ComposeTest, EnabledLayerOfPriorityFourLeavesTheBackdrop)
{
    const Background bg = solid_layer(2);
    layers_[1] = bg.layer(4);
    layers_[0] = bg.layer(0);
    std::vector<SpriteData> sprites = { SpriteData::solid(0, 0, 8, 8, 1) };
    // The out-of-range priority stops the frame after the backdrop is written and before anything
    // is drawn on it. Neither the valid layer 0 nor the sprite appears.
    EXPECT_EQ(compose(sprites), -1);
    EXPECT_EQ(screen_, std::vector<uint32_t>(kScreenPixelCount, kBackdropPixel));
}

TEST_F(ComposeTest, LayerRenderFailureFailsTheFrame)
{
    Background bg = solid_layer(2);
    bg.width = 48;
    layers_[2] = bg.layer(1);
    EXPECT_EQ(compose(), -1);
    Background shortTiles = solid_layer(2);
    // The map names tile 2, which takes up bytes 64 to 95. With 95 bytes the last one is missing,
    // although the tiles before it are complete.
    shortTiles.tiles.resize(2 * 32 + 31);
    layers_[2] = shortTiles.layer(1);
    EXPECT_EQ(compose(), -1);
}

TEST_F(ComposeTest, SpritePlanesHoldColourAndPriority)
{
    const Background back = solid_layer(2);
    layers_[0] = back.layer(1);
    std::vector<SpriteData> sprites = { SpriteData::solid(8, 0, 8, 8, 4) };
    sprites[0].sprite.priority = 2;
    ASSERT_EQ(compose(sprites), 0);
    EXPECT_EQ(scratch_->sprite_colour[8], entry_argb(4));
    EXPECT_EQ(scratch_->sprite_priority[8], 2u);
    EXPECT_EQ(scratch_->sprite_colour[0], 0u);
    // The planes use the same row-by-row layout as the screen. This is the sprite's last pixel
    // (15, 7); the next check reads (8, 8), just below the sprite, where the plane must be empty.
    EXPECT_EQ(scratch_->sprite_colour[7 * kScreenWidth + 15], entry_argb(4));
    EXPECT_EQ(scratch_->sprite_colour[8 * kScreenWidth + 8], 0u);
    EXPECT_EQ(at(8, 0), entry_argb(2)) << "the priority-1 layer covers the priority-2 sprite";
}

TEST_F(ComposeTest, FailingLayerLeavesTheLayersBehindIt)
{
    // Layer 3 (priority 3) is drawn first; layer 1 (priority 1) fails in its last row, and nothing of it shows.
    const Background back = solid_layer(2);
    Background failing = solid_layer(5);
    // The screen shows 24 rows of 32 cells, so (31, 23) is the last visible cell. Tile 40 does not
    // exist in data of 16 tiles. A layer drawn straight onto the screen would already have covered
    // nearly all of it by then.
    failing.map = kit::TileMap(32, 32, kit::map_entry(5)).set(31, 23, kit::map_entry(40)).bytes();
    layers_[3] = back.layer(3);
    layers_[1] = failing.layer(1);
    EXPECT_EQ(compose(), -1);
    EXPECT_EQ(screen_, std::vector<uint32_t>(kScreenPixelCount, entry_argb(2)));
}

TEST_F(ComposeTest, ShortPaletteLayerDrawsWhenItsColoursExist)
{
    // Bank 1 is cut after its index 5 (entry 21); the tiles use indices 0 and 5 of it, so the layer still draws.
    Background bg;
    bg.tiles = kit::ByteWriter().bytes(kit::solid_tile4(0)).bytes(kit::solid_tile4(5)).take();
    bg.map = kit::TileMap(32, 32, kit::map_entry(1, false, false, 1))
                 .fill(0, 0, 32, 1, kit::map_entry(0, false, false, 1))
                 .bytes();
    // 22 entries are 44 bytes, which ends exactly behind entry 16 + 5 = 21. With 21 entries the
    // same layer has to fail.
    bg.palette = test_palette(22);
    layers_[0] = bg.layer(0);
    ASSERT_EQ(compose(), 0);
    EXPECT_EQ(at(0, 0), kBackdropPixel);
    EXPECT_EQ(at(0, 8), entry_argb(21));
    EXPECT_EQ(at(255, 191), entry_argb(21));
    bg.palette = test_palette(21);
    // Replacing the palette may change its address and does change its size, so the layer record
    // has to be made again.
    layers_[0] = bg.layer(0);
    EXPECT_EQ(compose(), -1);
}

// --- port_text_bg and port_compose against a pixel-by-pixel rendering of random frames ----------------------------

// A rendering written from the rules alone, one pixel at a time: the standard the fast paths are held to.
namespace reference {

uint32_t byte_at(const void* data, uint64_t offset)
{
    return static_cast<const uint8_t*>(data)[offset];
}

// The colour of palette entry `index` as 0xAARRGGBB; false when the entry ends beyond the palette.
bool palette_colour(const void* palette, uint64_t palette_size, uint32_t index, uint32_t& colour)
{
    // Both bytes of the entry must lie inside: entry 3 needs 8 bytes. The index is widened first
    // so that doubling it cannot overflow.
    if (2 * static_cast<uint64_t>(index) + 2 > palette_size) {
        return false;
    }
    // The low byte comes first. Red sits in the lowest five bits, green above it and blue above
    // that; bit 15 is dropped by the masks.
    const uint32_t bgr = byte_at(palette, 2 * index) | byte_at(palette, 2 * index + 1) << 8;
    const auto widen = [](uint32_t channel) { return (channel << 3) | (channel >> 2); };
    colour = 0xFF000000u | widen(bgr & 31) << 16 | widen((bgr >> 5) & 31) << 8 | widen((bgr >> 10) & 31);
    return true;
}

// The colour index of pixel (column, row) of tile `tile`; false when the tile ends beyond the tile data.
bool tile_index(
    const void* tiles, uint64_t tiles_size, uint32_t bpp, uint64_t tile, uint32_t column, uint32_t row, uint32_t& index)
{
    const uint64_t tileBytes = 8 * bpp;
    // The whole tile has to fit, even when the wanted pixel itself would lie inside the data.
    if ((tile + 1) * tileBytes > tiles_size) {
        return false;
    }
    const uint64_t start = tile * tileBytes;
    // In 8 bits a pixel is one byte. In 4 bits two pixels share one, with the left one in the low
    // half: column 3 is byte 1 shifted right by 4.
    index = bpp == 8 ? byte_at(tiles, start + row * 8 + column)
                     : (byte_at(tiles, start + row * 4 + column / 2) >> (column % 2 * 4)) & 15;
    return true;
}

// a mod b for b > 0, as a mathematician means it.
uint32_t wrap(int64_t a, uint32_t b)
{
    // For a = -9 and b = 256 the first remainder is -9, and adding 256 gives 247. For a value that
    // is not negative the second remainder takes the added b off again.
    return static_cast<uint32_t>(((a % b) + b) % b);
}

int text_bg(const PortComposeLayer& layer, uint32_t* out)
{
    if (layer.tiles == nullptr || layer.map == nullptr || layer.palette == nullptr || out == nullptr) {
        return -1;
    }
    if ((layer.bpp != 4 && layer.bpp != 8) || (layer.width != 32 && layer.width != 64)
        || (layer.height != 32 && layer.height != 64) || layer.map_size < uint64_t { layer.width } * layer.height * 2) {
        return -1;
    }
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            const uint32_t mapX = wrap(int64_t { layer.scroll_x } + x, layer.width * 8);
            const uint32_t mapY = wrap(int64_t { layer.scroll_y } + y, layer.height * 8);
            // Blocks are 256 x 256 pixels and are counted along the rows. Map pixel (300, 260) of
            // a 64 x 64 map lies in block 1 * 2 + 1 = 3, and its cell is column 5, row 0 of that
            // block. In a 32-wide map only the vertical part can count.
            const uint32_t block = (mapY / 256) * (layer.width / 32) + mapX / 256;
            const uint64_t at = 2 * (block * 1024 + (mapY / 8 % 32) * 32 + mapX / 8 % 32);
            const uint32_t entry = byte_at(layer.map, at) | byte_at(layer.map, at + 1) << 8;
            // The entry holds the tile number in bits 0 to 9, the horizontal flip in bit 10, the
            // vertical flip in bit 11 and the bank in bits 12 to 15.
            const uint32_t column = (entry >> 10 & 1) ? 7 - mapX % 8 : mapX % 8;
            const uint32_t row = (entry >> 11 & 1) ? 7 - mapY % 8 : mapY % 8;
            uint32_t index = 0;
            // The tile is checked before its index is known, so a missing tile fails even where
            // the pixel would have been transparent.
            if (!tile_index(layer.tiles, layer.tiles_size, layer.bpp, entry & 0x3FF, column, row, index)) {
                return -1;
            }
            // The bank is added only to a visible index. Adding it to index 0 would turn a
            // transparent pixel of bank 2 into entry 32 and draw it.
            if (index != 0 && layer.bpp == 4) {
                index += 16 * (entry >> 12);
            }
            uint32_t colour = 0;
            // A transparent pixel does not touch the palette, so a cut palette does no harm as
            // long as the colours in use exist.
            if (index != 0 && !palette_colour(layer.palette, layer.palette_size, index, colour)) {
                return -1;
            }
            // Written at once, so on a failure the pixels before it stay written, as the tests
            // above expect from port_text_bg.
            out[y * kScreenWidth + x] = colour;
        }
    }
    return 0;
}

bool sprite_in_range(const PortComposeSprite& s)
{
    // The ranges hold for a sprite that is entirely off screen too, whereas missing tile or
    // palette bytes count only where a pixel is really read.
    const auto side = [](uint32_t v) { return v >= 8 && v <= 64 && v % 8 == 0; };
    return s.tiles != nullptr && s.palette != nullptr && s.x >= -512 && s.x <= 511 && s.y >= -256 && s.y <= 255
        && side(s.width) && side(s.height) && s.stride >= s.width / 8 && s.stride <= 32 && (s.bpp == 4 || s.bpp == 8)
        && s.bank <= 15 && s.priority <= 3;
}

// Draws one sprite into the empty pixels of the sprite planes; -1 as the rules say.
int draw_sprite(const PortComposeSprite& s, std::vector<uint32_t>& colours, std::vector<uint8_t>& priorities)
{
    for (uint32_t row = 0; row < s.height; ++row) {
        const int64_t screenY = int64_t { s.y } + row;
        for (uint32_t column = 0; column < s.width; ++column) {
            const int64_t screenX = int64_t { s.x } + column;
            // Clipped pixels are skipped before anything is read, and before the position is
            // turned into an array index that would be out of bounds.
            if (screenY < 0 || screenY >= kScreenHeight || screenX < 0 || screenX >= kScreenWidth) {
                continue;
            }
            const size_t at = static_cast<size_t>(screenY * kScreenWidth + screenX);
            // Zero marks a free pixel. This works because palette_colour sets the top byte to
            // 0xFF, so even black is not zero. Skipping here gives the pixel to the earlier sprite
            // and also means that hidden data is not read.
            if (colours[at] != 0) {
                continue;
            }
            const uint32_t sourceRow = s.vflip ? s.height - 1 - row : row;
            const uint32_t sourceColumn = s.hflip ? s.width - 1 - column : column;
            // Tiles are numbered row by row with stride tiles to a row: source row 9, column 17
            // with a stride of 5 is tile 5 * 1 + 2 = 7.
            const uint64_t tile = uint64_t { s.stride } * (sourceRow / 8) + sourceColumn / 8;
            uint32_t index = 0;
            if (!tile_index(s.tiles, s.tiles_size, s.bpp, tile, sourceColumn % 8, sourceRow % 8, index)) {
                return -1;
            }
            if (index == 0) {
                continue;
            }
            if (s.bpp == 4) {
                index += 16 * s.bank;
            }
            // The colour goes straight into the plane. On failure the slot stays 0, and the caller
            // gives up the frame.
            if (!palette_colour(s.palette, s.palette_size, index, colours[at])) {
                return -1;
            }
            priorities[at] = static_cast<uint8_t>(s.priority);
        }
    }
    return 0;
}

// The frame's composition into `pixels`, its sprite planes into the two vectors.
int compose(const kit::ComposeFrame& frame, uint32_t* pixels, std::vector<uint32_t>& sprite_colours,
    std::vector<uint8_t>& sprite_priorities)
{
    if (frame.sprites.size() > kComposeMaxSprites) {
        return -1;
    }
    // Sprites are drawn into their own planes first, so a bad sprite ends the frame while pixels
    // is still untouched.
    sprite_colours.assign(kScreenPixelCount, 0);
    sprite_priorities.assign(kScreenPixelCount, 0);
    for (const PortComposeSprite& sprite : frame.sprites) {
        if (!sprite_in_range(sprite) || draw_sprite(sprite, sprite_colours, sprite_priorities) != 0) {
            return -1;
        }
    }
    std::fill(pixels, pixels + kScreenPixelCount, 0xFF000000u | frame.backdrop);
    // This check comes after the backdrop is filled in and before the first layer is drawn, so a
    // bad priority leaves the plain backdrop behind.
    for (const PortComposeLayer& layer : frame.layers) {
        if (layer.enabled != 0 && layer.priority > 3) {
            return -1;
        }
    }
    std::vector<uint32_t> plane(kScreenPixelCount);
    // Counts 3, 2, 1, 0, from back to front. The test compares before it decrements, so the
    // unsigned counter stops correctly at 0.
    for (uint32_t priority = 4; priority-- > 0;) {
        // Layers of equal priority are drawn from the highest number down, so the lowest number is
        // drawn last and ends up in front.
        for (uint32_t index = kComposeLayers; index-- > 0;) {
            const PortComposeLayer& layer = frame.layers[index];
            if (layer.enabled == 0 || layer.priority != priority) {
                continue;
            }
            // Each layer is rendered into a plane of its own and merged afterwards. When it fails,
            // nothing of it reaches pixels, while the layers and sprites behind it stay.
            if (text_bg(layer, plane.data()) != 0) {
                return -1;
            }
            for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
                pixels[i] = plane[i] != 0 ? plane[i] : pixels[i];
            }
        }
        // Sprites follow the layers of their own priority, and so they cover them.
        for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
            if (sprite_colours[i] != 0 && sprite_priorities[i] == priority) {
                pixels[i] = sprite_colours[i];
            }
        }
    }
    return 0;
}

} // namespace reference

// "" when the two planes are equal, else where they first differ and how.
template <typename Pixel> std::string first_difference(const Pixel* got, const Pixel* want)
{
    // Returning a short text keeps a failure readable; comparing the vectors directly would print
    // their contents instead of the one position that matters.
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        if (got[i] != want[i]) {
            return "at " + std::to_string(i % kScreenWidth) + "," + std::to_string(i / kScreenWidth) + ": got "
                + std::to_string(got[i]) + ", want " + std::to_string(want[i]);
        }
    }
    return "";
}

struct FrameCase {
    const char* name;
    kit::ComposeDamage damage;
    // The seed decides the frame, so a failing one can be repeated from the number in the trace.
    uint32_t frames; // seeds 1..frames
};

const FrameCase kFrameCases[] = {
    { "intact", kit::ComposeDamage::None, 24 },
    { "layer_tiles_short", kit::ComposeDamage::LayerTilesShort, 10 },
    { "layer_palette_short", kit::ComposeDamage::LayerPaletteShort, 10 },
    { "layer_shape", kit::ComposeDamage::LayerShape, 6 },
    { "layer_priority", kit::ComposeDamage::LayerPriority, 4 },
    { "sprite_tiles_short", kit::ComposeDamage::SpriteTilesShort, 10 },
    { "sprite_palette_short", kit::ComposeDamage::SpritePaletteShort, 10 },
};

// Moves added to every layer's scroll, each frame composed once per move: fine steps, whole tiles, a wrap.
const int32_t kScrollMoves[][2] = { { 0, 0 }, { 1, -1 }, { -9, 250 }, { 263, 7 } };

class ComposeFrameTest : public kest_test::TableTest<FrameCase> { };

KEST_TABLE_TEST(ComposeFrameTest, MatchesThePixelByPixelRendering)
{
    const FrameCase& c = table_row();
    // One scratch serves all frames of a case, so anything left over from an earlier frame that
    // still had an effect would show as a difference.
    auto scratch = std::make_unique<PortComposeScratch>();
    std::vector<uint32_t> got(kScreenPixelCount);
    std::vector<uint32_t> want(kScreenPixelCount);
    std::vector<uint32_t> wantColours;
    std::vector<uint8_t> wantPriorities;
    uint32_t failures = 0;
    for (uint32_t seed = 1; seed <= c.frames; ++seed) {
        kit::ComposeFrame frame = kit::random_compose_frame(seed, c.damage);
        // The moves are added to these copies, so they replace one another and do not add up.
        const PortComposeLayer unmoved[kComposeLayers]
            = { frame.layers[0], frame.layers[1], frame.layers[2], frame.layers[3] };
        for (const auto& move : kScrollMoves) {
            for (uint32_t i = 0; i < kComposeLayers; ++i) {
                // The sum is formed in unsigned arithmetic because signed overflow is undefined in
                // C++. A scroll of INT32_MAX moved by 1 wraps to INT32_MIN.
                frame.layers[i].scroll_x = static_cast<int32_t>(static_cast<uint32_t>(unmoved[i].scroll_x) + move[0]);
                frame.layers[i].scroll_y = static_cast<int32_t>(static_cast<uint32_t>(unmoved[i].scroll_y) + move[1]);
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + ", scroll move " + std::to_string(move[0]) + ","
                + std::to_string(move[1]));
            // Both screens start with the same marker, so a pixel written by only one of the two
            // renderers counts as a difference, also after a refusal or a partial rendering.
            std::fill(got.begin(), got.end(), kUntouched);
            std::fill(want.begin(), want.end(), kUntouched);
            const int result = port_compose(
                frame.layers, frame.sprites.data(), frame.sprites.size(), frame.backdrop, got.data(), scratch.get());
            const int wantResult = reference::compose(frame, want.data(), wantColours, wantPriorities);
            ASSERT_EQ(result, wantResult);
            ASSERT_EQ(first_difference(got.data(), want.data()), "");
            // The sprite planes are compared only for frames that succeeded; after a failure just
            // the result and the screen have to agree.
            if (result == 0) {
                ASSERT_EQ(first_difference(scratch->sprite_colour, wantColours.data()), "");
                ASSERT_EQ(first_difference(scratch->sprite_priority, wantPriorities.data()), "");
            }
            failures += result != 0;
            // Each layer alone, enabled or not.
            for (const PortComposeLayer& layer : frame.layers) {
                // Rendering a layer directly also covers layers that the composer skipped, as well
                // as the pixels a failing layer leaves behind, which the composed frame does not
                // show.
                std::fill(got.begin(), got.end(), kUntouched);
                std::fill(want.begin(), want.end(), kUntouched);
                const int layerResult = port_text_bg(layer.tiles, layer.tiles_size, layer.map, layer.map_size,
                    layer.palette, layer.palette_size, layer.bpp, layer.width, layer.height, layer.scroll_x,
                    layer.scroll_y, got.data());
                ASSERT_EQ(layerResult, reference::text_bg(layer, want.data()));
                ASSERT_EQ(first_difference(got.data(), want.data()), "");
            }
        }
    }
    // The damage must reach the composer in some frames (and miss it in none of the intact ones).
    if (c.damage == kit::ComposeDamage::None) {
        EXPECT_EQ(failures, 0u);
    } else {
        EXPECT_GT(failures, 0u);
    }
}

KEST_TABLE(TiledBg, ComposeFrameTest, kest_test::table_rows(kFrameCases), CaseName());

// --- port_wallpaper_offsets ----------------------------------------------------------------------------------------

uint64_t round_up4(uint64_t value)
{
    // Adds up to three and cuts down to a multiple of four: 5 becomes 8, and 8 stays 8.
    return (value + 3) / 4 * 4;
}

class WallpaperTest : public ::testing::Test {
protected:
    // 4,096 bytes of map entries and 512 bytes of palette, distinct from each other.
    const kit::Bytes map_
        = kit::TileMap(32, 64, kit::map_entry(1, true, false, 3)).set(7, 40, kit::map_entry(2)).bytes();
    const kit::Bytes palette_ = test_palette();
    const kit::Bytes tiles_ = kit::ByteWriter().bytes(kit::tiles4(kTilePicture)).bytes(kit::solid_tile4(5)).take();
    std::vector<uint8_t> scratch_ = std::vector<uint8_t>(65536);
    // 77 is neither 0 nor a multiple of 4, so the tests can tell an output that was left alone
    // from one that was cleared or filled in.
    uint64_t map_offset_ = 77;
    uint64_t palette_offset_ = 77;

    int split(const kit::Bytes& resource)
    {
        return port_wallpaper_offsets(
            resource.data(), resource.size(), scratch_.data(), scratch_.size(), &map_offset_, &palette_offset_);
    }
};

TEST_F(WallpaperTest, LocatesMapAndPalette)
{
    // Two different padding values show that the bytes between the streams are skipped and not
    // read as data.
    for (const uint8_t pad : { 0x00, 0xEE }) {
        const kit::Bytes resource = kit::wallpaper(tiles_, map_, palette_, pad);
        ASSERT_EQ(split(resource), 0);
        const uint64_t tilesStream = kit::lz77_compress(tiles_).size();
        const uint64_t mapStream = kit::lz77_compress(map_).size();
        // The tile stream starts at the beginning, and the map follows at the next multiple of 4
        // behind its compressed length. The palette follows the map in the same way.
        EXPECT_EQ(map_offset_, round_up4(tilesStream));
        EXPECT_EQ(palette_offset_, round_up4(tilesStream) + round_up4(mapStream));
        ASSERT_EQ(resource.size(), palette_offset_ + 512);
        EXPECT_EQ(
            kit::Bytes(resource.begin() + static_cast<std::ptrdiff_t>(palette_offset_), resource.end()), palette_);
        // Both streams are decoded to the start of scratch, so the map has overwritten the tiles.
        // Its 4096 bytes are 32 x 64 entries of two bytes.
        EXPECT_EQ(kit::Bytes(scratch_.begin(), scratch_.begin() + 4096), map_) << "the map was decoded last";
    }
}

TEST_F(WallpaperTest, BytesAfterThePaletteAreAllowed)
{
    kit::Bytes resource = kit::wallpaper(tiles_, map_, palette_);
    resource.resize(resource.size() + 100, 9);
    EXPECT_EQ(split(resource), 0);
}

struct WallpaperCase {
    const char* name;
    uint64_t tiles_bytes; // decoded size of the tile stream
    uint64_t map_bytes; // decoded size of the map stream
    int64_t palette_bytes; // palette bytes after the map stream
    int want;
};

// The tile stream passes with 64 or 128 decoded bytes and is refused with 0, 32 or 100. The map
// must decode to exactly 4096 bytes; two more are refused as well as two fewer. Fewer than 512
// bytes of palette are refused too.
const WallpaperCase kWallpaperCases[] = {
    { "tiles_100_bytes", 100, 4096, 512, -1 },
    { "tiles_empty", 0, 4096, 512, -1 },
    { "tiles_64_bytes", 64, 4096, 512, 0 },
    { "tiles_32_bytes", 32, 4096, 512, -1 },
    { "map_4094_bytes", 128, 4094, 512, -1 },
    { "map_4098_bytes", 128, 4098, 512, -1 },
    { "palette_511_bytes", 128, 4096, 511, -1 },
    { "palette_missing", 128, 4096, 0, -1 },
};

class WallpaperSizeTest : public WallpaperTest, public kest_test::TableRow<WallpaperCase> { };

KEST_TABLE_TEST(WallpaperSizeTest, StreamSizes)
{
    const WallpaperCase& c = table_row();
    const kit::Bytes resource = kit::wallpaper(kit::Bytes(c.tiles_bytes, 0x21), kit::Bytes(c.map_bytes, 0x43),
        kit::Bytes(static_cast<size_t>(c.palette_bytes), 0x65));
    EXPECT_EQ(split(resource), c.want);
    if (c.want != 0) {
        // A refused resource clears both offsets, so the 77 from the fixture is gone and a caller
        // does not find an old position there.
        EXPECT_EQ(map_offset_, 0u);
        EXPECT_EQ(palette_offset_, 0u);
    }
}

KEST_TABLE(TiledBg, WallpaperSizeTest, kest_test::table_rows(kWallpaperCases), CaseName());

TEST_F(WallpaperTest, ResourceEndingAfterTheTilesIsRefused)
{
    // The data ends exactly where the map stream would begin, on a multiple of 4, so there is not
    // even a header to read.
    const kit::Bytes resource = kit::ByteWriter().bytes(kit::lz77_compress(tiles_)).align(4).take();
    EXPECT_EQ(split(resource), -1);
    EXPECT_EQ(map_offset_, 0u);
    EXPECT_EQ(palette_offset_, 0u);
}

TEST_F(WallpaperTest, MapStreamCutShortIsRefused)
{
    const kit::Bytes full = kit::wallpaper(tiles_, map_, palette_);
    const uint64_t mapStart = round_up4(kit::lz77_compress(tiles_).size());
    // Keeps ten bytes of the map stream, so decoding it starts and then runs out of input.
    const kit::Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(mapStart + 10));
    EXPECT_EQ(split(cut), -1);
    EXPECT_EQ(map_offset_, 0u);
}

TEST_F(WallpaperTest, ScratchTooSmallForTheTilesIsRefused)
{
    // Needs 8192 bytes of scratch for the tiles, twice what the map needs, so the tiles alone set
    // the limit: 8191 fails and 8192 is enough.
    const kit::Bytes resource = kit::wallpaper(kit::Bytes(8192, 1), map_, palette_);
    scratch_.resize(8191);
    EXPECT_EQ(split(resource), -1);
    scratch_.resize(8192);
    EXPECT_EQ(split(resource), 0);
}

TEST_F(WallpaperTest, MissingPointers)
{
    const kit::Bytes resource = kit::wallpaper(tiles_, map_, palette_);
    EXPECT_EQ(port_wallpaper_offsets(
                  resource.data(), resource.size(), scratch_.data(), scratch_.size(), nullptr, &palette_offset_),
        -1);
    EXPECT_EQ(palette_offset_, 77u) << "a null output leaves the other untouched";
    EXPECT_EQ(port_wallpaper_offsets(
                  resource.data(), resource.size(), scratch_.data(), scratch_.size(), &map_offset_, nullptr),
        -1);
    EXPECT_EQ(map_offset_, 77u);
    EXPECT_EQ(port_wallpaper_offsets(
                  nullptr, resource.size(), scratch_.data(), scratch_.size(), &map_offset_, &palette_offset_),
        -1);
    // A missing input clears the offsets, while a missing output leaves the other one alone. The
    // output pointers are therefore checked first, then cleared, and the remaining checks follow.
    EXPECT_EQ(map_offset_, 0u);
    EXPECT_EQ(port_wallpaper_offsets(
                  resource.data(), resource.size(), nullptr, scratch_.size(), &map_offset_, &palette_offset_),
        -1);
}

} // namespace
} // namespace tiled_bg_test
