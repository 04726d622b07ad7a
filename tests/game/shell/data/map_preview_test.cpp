// The map previews' one drawer: the tile of a cell (the army an owned kind adds, the kinds that take none in the map
// list and in the campaign's CO picker, the river mouth), the pixels of a tile and the unit mark, drawn clipped to the
// screen. The tests write the preview tables themselves, each value chosen so that a wrong lookup shows.
#include "game/shell/data/map_preview.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace map_preview_test {
namespace {

constexpr uint32_t kBackground = 0x12345678u;

// The preview tables as the tests set them:
// - kind k has tile 31 - k (so that a kind never reads as its own tile);
// - tile 5's rows start at word 40: row 0 = pixels 1, 2, 3, 4; row 1 transparent; row 2 = 0, 0, 0, 0; row 3 = 0, 0,
//   0, 1; the words between its rows hold colour 2 everywhere (read by a drawer that steps one word a row);
// - tile 7's rows start at word 254: its row 0 (colour 1) is the table's last row word, its row 1 lies past it;
// - the preview palette: colour 1 red 31, 2 green 31, 3 blue 31, 4 red 16 (scaled to 131 = 0x83, repeated 132);
// - the unit mark: row 1 = 0, 3, 3, 0 and row 2 = 0, 3, 3, 1; army 2's unit colours 1 white and 3 blue 16, army 5's
//   colour 1 green 31 and 3 red 31.
class MapPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedKinds_.data(), art_data_02166e3c_u16, sizeof(art_data_02166e3c_u16));
        std::memcpy(savedOffsets_.data(), art_data_021587e0_u16, sizeof(art_data_021587e0_u16));
        std::memcpy(savedRows_.data(), art_data_02149080_u16, sizeof(art_data_02149080_u16));
        std::memcpy(savedColours_.data(), art_data_02149280_u16, sizeof(art_data_02149280_u16));
        std::memcpy(savedMark_.data(), art_gMapPreviewUnitMask_u16, sizeof(art_gMapPreviewUnitMask_u16));
        std::memcpy(savedArmies_.data(), gArmyPalettes, sizeof(gArmyPalettes));
        for (uint16_t kind = 0; kind < 32; ++kind)
            art_data_02166e3c_u16[kind] = static_cast<uint16_t>(31 - kind);
        std::memset(art_data_021587e0_u16, 0, sizeof(art_data_021587e0_u16));
        std::memset(art_data_02149080_u16, 0, sizeof(art_data_02149080_u16));
        art_data_021587e0_u16[5] = 40;
        const uint16_t tile5[8] = { 0x4321, 0x2222, 0x0000, 0x2222, 0x0000, 0x2222, 0x1000, 0x2222 };
        std::memcpy(art_data_02149080_u16 + 40, tile5, sizeof(tile5));
        art_data_021587e0_u16[7] = 254;
        art_data_02149080_u16[254] = 0x1111;
        art_data_02149080_u16[255] = 0x2222;
        std::memset(art_data_02149280_u16, 0, sizeof(art_data_02149280_u16));
        art_data_02149280_u16[1] = 31;
        art_data_02149280_u16[2] = 31 << 5;
        art_data_02149280_u16[3] = 31 << 10;
        art_data_02149280_u16[4] = 16;
        const uint16_t mark[4] = { 0x0000, 0x0330, 0x1330, 0x0000 };
        std::memcpy(art_gMapPreviewUnitMask_u16, mark, sizeof(mark));
        std::memset(gArmyPalettes, 0, sizeof(gArmyPalettes));
        set_army_colour(2, 1, 0x7FFF);
        set_army_colour(2, 3, 16 << 10);
        set_army_colour(5, 1, 31 << 5);
        set_army_colour(5, 3, 31);
        set_army_colour(6, 1, 31 << 10); // the greyed palette of army 1, never a unit mark's
        screen_.fill(kBackground);
    }
    void TearDown() override
    {
        std::memcpy(art_data_02166e3c_u16, savedKinds_.data(), sizeof(art_data_02166e3c_u16));
        std::memcpy(art_data_021587e0_u16, savedOffsets_.data(), sizeof(art_data_021587e0_u16));
        std::memcpy(art_data_02149080_u16, savedRows_.data(), sizeof(art_data_02149080_u16));
        std::memcpy(art_data_02149280_u16, savedColours_.data(), sizeof(art_data_02149280_u16));
        std::memcpy(art_gMapPreviewUnitMask_u16, savedMark_.data(), sizeof(art_gMapPreviewUnitMask_u16));
        std::memcpy(gArmyPalettes, savedArmies_.data(), sizeof(gArmyPalettes));
    }
    static void set_army_colour(uint32_t army, uint32_t index, uint16_t bgr)
    {
        gArmyPalettes[32 * (army - 1) + 2 * index] = static_cast<uint8_t>(bgr);
        gArmyPalettes[32 * (army - 1) + 2 * index + 1] = static_cast<uint8_t>(bgr >> 8);
    }
    // The pixels that differ from the background, as (x, y, pixel).
    std::vector<std::array<uint32_t, 3>> drawn() const
    {
        std::vector<std::array<uint32_t, 3>> pixels;
        for (uint32_t i = 0; i < screen_.size(); ++i)
            if (screen_[i] != kBackground)
                pixels.push_back({ i % 256, i / 256, screen_[i] });
        return pixels;
    }

    std::array<uint16_t, 32> savedKinds_ {};
    std::array<uint16_t, 32> savedOffsets_ {};
    std::array<uint16_t, 256> savedRows_ {};
    std::array<uint16_t, 32> savedColours_ {};
    std::array<uint16_t, 4> savedMark_ {};
    std::array<uint8_t, 320> savedArmies_ {};
    std::array<uint32_t, 256 * 192> screen_ {};
};

struct TileCase {
    const char* name;
    uint32_t kind, army, above;
    uint32_t list, picker; // the tile in the map list's rule and in the CO picker's
};

class MapPreviewTileTest : public MapPreviewTest, public kest_test::TableRow<TileCase> { };

KEST_TABLE_TEST(MapPreviewTileTest, TheTileOfACell)
{
    const TileCase& c = table_row();
    EXPECT_EQ(map_preview_tile(c.kind, c.army, c.above, kMapPreviewListUnowned), c.list);
    EXPECT_EQ(map_preview_tile(c.kind, c.army, c.above, kMapPreviewPickerUnowned), c.picker);
}

// Kind k's tile is 31 - k; an owned kind adds the army.
KEST_TABLE(MapPreview, MapPreviewTileTest,
    kest_test::table_values(
        // Kind 8: tile 23, + army 3.
        TileCase { "OwnedKindAddsItsArmy", 8, 3, 0, 26, 26 },
        // The owner bits above the kind's five are not part of it: kind 8 again.
        TileCase { "OwnerBitsAreNotTheKind", 0x28, 2, 0, 25, 25 },
        TileCase { "UnownedCellAddsNothing", 8, 0, 0, 23, 23 },
        // Kind 21 (tile 10) and 28 (tile 3) take no army in either rule.
        TileCase { "Kind21TakesNoArmy", 21, 4, 0, 10, 10 }, TileCase { "Kind28TakesNoArmy", 28, 4, 0, 3, 3 },
        // Kind 25 (tile 6): the list adds the army, the picker does not; kind 26 (tile 5) the other way round.
        TileCase { "Kind25OnlyThePickerLeavesUnowned", 25, 2, 0, 8, 6 },
        TileCase { "Kind26OnlyTheListLeavesUnowned", 26, 2, 0, 5, 7 },
        // A river mouth (kind 9, tile 22) under kind 26 or 29 takes army + 31 instead (owner bits of the cell above
        // are not its kind): 31 for no army, above 31 (no picture) for an army.
        TileCase { "MouthUnder26", 9, 0, 26, 31, 31 }, TileCase { "MouthUnder29OfAnArmy", 9, 2, 29, 33, 33 },
        TileCase { "MouthUnderAnOwned29", 9, 0, 0x20 | 29, 31, 31 },
        TileCase { "RiverUnderAnotherKindKeepsItsTile", 9, 1, 25, 23, 23 },
        TileCase { "RiverInTheTopRow", 9, 1, 0, 23, 23 }),
    kest_test::CaseName());

struct PixelCase {
    const char* name;
    uint32_t tile, sx, sy;
    uint32_t want; // 0: transparent
};

class MapPreviewPixelTest : public MapPreviewTest, public kest_test::TableRow<PixelCase> { };

KEST_TABLE_TEST(MapPreviewPixelTest, ThePixelOfATile)
{
    const PixelCase& c = table_row();
    EXPECT_EQ(map_preview_pixel(c.tile, c.sx, c.sy), c.want);
}

KEST_TABLE(MapPreview, MapPreviewPixelTest,
    kest_test::table_values(
        // Row 0 of tile 5 (word 40, 0x4321): the leftmost pixel in the low nibble.
        PixelCase { "LowNibbleIsTheLeftPixel", 5, 0, 0, 0xFFFF0000u },
        PixelCase { "SecondPixel", 5, 1, 0, 0xFF00FF00u }, PixelCase { "ThirdPixel", 5, 2, 0, 0xFF0000FFu },
        // Colour 4, red 16: 16 x 255 / 31 = 131 (0x83).
        PixelCase { "ChannelsScaled", 5, 3, 0, 0xFF830000u },
        // Row 1 is word 42 (transparent), not word 41 (colour 2).
        PixelCase { "RowsLieTwoWordsApart", 5, 0, 1, 0u }, PixelCase { "LastRow", 5, 3, 3, 0xFFFF0000u },
        PixelCase { "TransparentPixel", 5, 0, 3, 0u }, PixelCase { "TheTablesLastRowWord", 7, 2, 0, 0xFFFF0000u },
        // Row 1 of tile 7 would be word 256: past the table.
        PixelCase { "RowPastTheTable", 7, 2, 1, 0u }, PixelCase { "TileAbove31", 32, 0, 0, 0u },
        PixelCase { "FarTile", 0xFFFF, 0, 0, 0u }, PixelCase { "ColumnOutsideTheCell", 5, 4, 0, 0u }),
    kest_test::CaseName());

// A cell drawn at the screen's bottom-right corner keeps its two pixels on the screen; one above the top-left corner
// its one pixel at (0, 0); transparent pixels leave the screen as it was.
TEST_F(MapPreviewTest, ACellIsDrawnClippedToTheScreen)
{
    map_preview_draw_cell(screen_.data(), 254, 191, 5);
    map_preview_draw_cell(screen_.data(), -3, -3, 5);
    map_preview_draw_cell(screen_.data(), 100, 100, 32); // no picture
    const std::vector<std::array<uint32_t, 3>> want = {
        { 0, 0, 0xFFFF0000u }, // tile 5's pixel (3, 3)
        { 254, 191, 0xFFFF0000u }, // its pixels (0, 0) and (1, 0)
        { 255, 191, 0xFF00FF00u },
    };
    EXPECT_EQ(drawn(), want);
}

// The unit mark in an army's unit colours: army 2 white and blue 16 (131 scaled), army 5 green and red; armies 0 and
// 6 draw nothing (6 would be the greyed palette of army 1). The mark's transparent pixels leave the terrain as it was.
TEST_F(MapPreviewTest, TheUnitMarkTakesItsArmysUnitColours)
{
    map_preview_draw_unit(screen_.data(), 10, 20, 2);
    map_preview_draw_unit(screen_.data(), 30, 20, 5);
    map_preview_draw_unit(screen_.data(), 50, 20, 0);
    map_preview_draw_unit(screen_.data(), 70, 20, 6);
    map_preview_draw_unit(screen_.data(), 254, 190, 2); // clipped: only its pixel (1, 1) stays
    const std::vector<std::array<uint32_t, 3>> want = {
        { 11, 21, 0xFF000083u },
        { 12, 21, 0xFF000083u },
        { 31, 21, 0xFFFF0000u },
        { 32, 21, 0xFFFF0000u },
        { 11, 22, 0xFF000083u },
        { 12, 22, 0xFF000083u },
        { 13, 22, 0xFFFFFFFFu },
        { 31, 22, 0xFFFF0000u },
        { 32, 22, 0xFFFF0000u },
        { 33, 22, 0xFF00FF00u },
        { 255, 191, 0xFF000083u },
    };
    EXPECT_EQ(drawn(), want);
}

} // namespace
} // namespace map_preview_test
