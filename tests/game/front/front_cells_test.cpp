// The front end's cell-list drawing: one 16 x 16 piece placed, scaled, mirrored, flipped and cut at the tile bytes;
// and the CO body portrait read once, kept while it is asked for again and left out when its file is missing.
#include "game/front/front_assets.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/case_name.h"
#include "tests/game/front/front_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace front_cells_test {
namespace {

// Four tiles of one value each, 1..4: a 16 x 16 piece shows tile 0 top left, 1 top right, 2 and 3 below.
kit::Bytes four_tiles()
{
    kit::Bytes tiles;
    for (uint8_t value = 1; value <= 4; ++value)
        tiles.insert(tiles.end(), 32, static_cast<uint8_t>(value | value << 4));
    return tiles;
}

// Palette entry n: red n (the colour rule widens 5-bit n to n x 255 / 31).
kit::Bytes red_palette()
{
    kit::Bytes palette(32, 0);
    for (uint8_t n = 0; n < 16; ++n)
        palette[2 * n] = n;
    return palette;
}

uint32_t red(uint32_t n)
{
    return 0xFF000000u | (n * 255 / 31) << 16;
}

// A list of `count` pieces whose first is a 16 x 16 square at offset (-8, -8) with `flips` (0x1000 horizontal,
// 0x2000 vertical) and tile 0.
kit::Bytes one_piece(uint16_t flips = 0, uint16_t shape = 0, uint32_t count = 1)
{
    kit::ByteWriter out;
    out.u16(count)
        .u16(static_cast<uint16_t>(shape << 14 | 0xF8))
        .u16(static_cast<uint16_t>(1u << 14 | flips | 0x1F8))
        .u16(0);
    return out.take();
}

struct CellCase {
    const char* name;
    kit::Bytes cells;
    uint64_t tile_bytes;
    uint32_t tile_base;
    int32_t scale;
    int mirror;
    // Expected pixels at (x, y): entry value 1..4, or 0 for untouched.
    std::vector<std::array<int32_t, 3>> pixels;
};

// Drawn at (100, 50).
const CellCase kCells[] = {
    // Rows 50 - 8 = 42 .. 57, columns 92 .. 107.
    { "Plain", one_piece(), 128, 0, 256, 0,
        { { 92, 42, 1 }, { 100, 42, 2 }, { 92, 50, 3 }, { 107, 57, 4 }, { 91, 42, 0 }, { 108, 57, 0 }, { 92, 58, 0 },
            { 92, 41, 0 } } },
    // Half height: 8 rows from 50 - 4 = 46, row i showing source row 2 i: row 49 source 6, row 50 source 8.
    { "HalfScale", one_piece(), 128, 0, 128, 0,
        { { 92, 46, 1 }, { 92, 49, 1 }, { 92, 50, 3 }, { 92, 53, 3 }, { 92, 54, 0 }, { 92, 45, 0 } } },
    // Double height: 32 rows from 50 - 16 = 34, row i showing source row i / 2: row 49 source 7, row 50 source 8.
    { "DoubleScale", one_piece(), 128, 0, 512, 0,
        { { 92, 34, 1 }, { 92, 49, 1 }, { 92, 50, 3 }, { 107, 65, 4 }, { 92, 66, 0 } } },
    // Mirrored about the line before column 100: source column j at 107 - j.
    { "Mirrored", one_piece(), 128, 0, 256, 1, { { 107, 42, 1 }, { 99, 42, 2 }, { 92, 42, 2 }, { 91, 42, 0 } } },
    { "FlippedHorizontally", one_piece(0x1000), 128, 0, 256, 0, { { 92, 42, 2 }, { 107, 42, 1 } } },
    { "FlippedVertically", one_piece(0x2000), 128, 0, 256, 0, { { 92, 42, 3 }, { 92, 57, 1 } } },
    // Only tiles 0 and 1 lie within the 64 bytes: the lower half is left out.
    { "CutAtTheTileBytes", one_piece(), 64, 0, 256, 0,
        { { 92, 42, 1 }, { 100, 49, 2 }, { 92, 50, 0 }, { 107, 57, 0 } } },
    // Tile base 1: the piece starts at tile 1; its lower right (tile 4) lies past the bytes.
    { "TileBase", one_piece(), 128, 1, 256, 0, { { 92, 42, 2 }, { 100, 42, 3 }, { 92, 50, 4 }, { 107, 57, 0 } } },
    { "HiddenShape", one_piece(0, 3), 128, 0, 256, 0, { { 92, 42, 0 }, { 100, 50, 0 } } },
    // A count of two with the bytes of one entry: the second is not read.
    { "CountBeyondTheBytes", one_piece(0, 0, 2), 128, 0, 256, 0, { { 92, 42, 1 } } },
    { "ZeroScale", one_piece(), 128, 0, 0, 0, { { 92, 42, 0 } } },
};

class CellListTest : public front_test::Fixture, public kest_test::TableRow<CellCase> { };

KEST_TABLE_TEST(CellListTest, PiecesArePlacedScaledAndCut)
{
    const CellCase& c = table_row();
    const kit::Bytes tiles = four_tiles();
    const kit::Bytes palette = red_palette();
    std::vector<uint32_t> pixels(256 * 192, 0);
    campaign_cells(pixels.data(), tiles.data(), c.tile_bytes, palette.data(), c.cells.data(), c.cells.size(),
        c.tile_base, 100, 50, c.scale, c.mirror);
    for (const auto& p : c.pixels)
        EXPECT_EQ(pixels[p[1] * 256 + p[0]], p[2] != 0 ? red(static_cast<uint32_t>(p[2])) : 0u)
            << "(" << p[0] << ", " << p[1] << ")";
}

KEST_TABLE(Cells, CellListTest, kest_test::table_rows(kCells), kest_test::CaseName());

class PortraitTest : public front_test::Fixture {
protected:
    void SetUp() override
    {
        front_test::Fixture::SetUp();
        std::memcpy(saved_files_, co_info_body_files, sizeof(saved_files_));
        std::memcpy(saved_cells_, co_info_body_oam, sizeof(saved_cells_));
        std::memcpy(saved_palettes_, port_co_mood_palettes, sizeof(saved_palettes_));
        std::memset(co_info_body_files, 0, sizeof(co_info_body_files));
        std::strcpy(reinterpret_cast<char*>(co_info_body_files + (2 * 3 + 0) * 48), "kitbody3");
        std::memset(co_info_body_oam, 0, sizeof(co_info_body_oam));
        const kit::Bytes cells = one_piece();
        std::memcpy(co_info_body_oam, cells.data(), cells.size());
        // CO 3, mood 2: entry n red n.
        const kit::Bytes palette = red_palette();
        std::memcpy(port_co_mood_palettes + (3 * 8 + 2) * 32, palette.data(), palette.size());
        tree_.add_lz77("syogun/kitbody3", four_tiles());
    }
    void TearDown() override
    {
        std::memcpy(co_info_body_files, saved_files_, sizeof(saved_files_));
        std::memcpy(co_info_body_oam, saved_cells_, sizeof(saved_cells_));
        std::memcpy(port_co_mood_palettes, saved_palettes_, sizeof(saved_palettes_));
        front_test::Fixture::TearDown();
    }
    // The portrait's top-left pixel: the piece at (x - 8, 128 - 8).
    uint32_t drawn(uint32_t co, uint32_t variant, uint32_t mood)
    {
        std::vector<uint32_t> pixels(256 * 192, 0);
        extra_co_portrait_at_flip(pixels.data(), co, variant, mood, 40, 0);
        return pixels[120 * 256 + 32];
    }

    kit::TempDir dir_ { "front-portrait" };
    kit::RomTree tree_ { dir_.path() };
    kit::ScopedEnv files_ { "KEST_FILES", dir_.path().c_str() };
    uint8_t saved_files_[2688] = {};
    uint8_t saved_cells_[76] = {};
    uint8_t saved_palettes_[7168] = {};
};

TEST_F(PortraitTest, TheBodyIsReadOnceAndKeptWhileAskedForAgain)
{
    EXPECT_EQ(drawn(3, 0, 2), red(1));
    EXPECT_EQ(co_body_cache.key, 7u); // picture 0 + 2 x 3 + 1
    EXPECT_EQ(co_body_cache.size, 128u);
    std::filesystem::remove(dir_.path() + "/syogun/kitbody3");
    EXPECT_EQ(drawn(3, 0, 2), red(1)); // from the cache
    // Variant 1 has no file name: nothing, and the cache is emptied; variant 0 then finds its file gone.
    EXPECT_EQ(drawn(3, 1, 2), 0u);
    EXPECT_EQ(co_body_cache.key, 0u);
    EXPECT_EQ(drawn(3, 0, 2), 0u);
    EXPECT_EQ(co_body_cache.key, 0u);
    // Once the file is back the next call reads it again.
    tree_.add_lz77("syogun/kitbody3", four_tiles());
    EXPECT_EQ(drawn(3, 0, 2), red(1));
}

TEST_F(PortraitTest, OtherCosAndMoodsDrawNothing)
{
    EXPECT_EQ(drawn(0, 0, 2), 0u);
    EXPECT_EQ(drawn(28, 0, 2), 0u);
    EXPECT_EQ(drawn(3, 0, 8), 0u);
    EXPECT_EQ(co_body_cache.key, 0u);
}

} // namespace
} // namespace front_cells_test
