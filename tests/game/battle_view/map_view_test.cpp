#include "game/shell/data/native_battle_art.h"
#include "tests/game/battle_view/map_view_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/command_art_writer.h"
#include "tools/fixture_kit/map_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/weather_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace map_view_test {
namespace {

using MapViewTest = map_view_test::Fixture<>;

constexpr uint32_t kBlack = 0xFF000000u;

// A second front: map with sea (animated ground), units of players 1 and 2 and a cell of terrain kind 21 (a sprite).
kit::BattleBuilder other_front_battle()
{
    kit::BattleBuilder battle(
        { "..~~~~..............", "..~~~~~.............", "...~~~..............", "....................",
            "......~~~...........", ".....~~~~~..........", "....................", "...................." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    battle.unit(1, kit::kTank, 1, 1).unit(1, kit::kFoot, 8, 2).flags(1).unit(2, kit::kTank, 12, 3);
    battle.unit(2, kit::kCruiser, 3, 1);
    return battle;
}

// The other front of a two-front battle, drawn flat at its own scroll: animated sea tiles, unit sprites of players 1
// (mirrored) and 2, the acted foot soldier greyed, the sprite of a terrain-kind-21 cell, the black backdrop.
TEST_F(MapViewTest, TheOtherFrontIsDrawnFlatThroughTheComposer)
{
    set_current_front(1);
    kit::BattleBuilder second = other_front_battle();
    ASSERT_EQ(prepare(second), 0) << fault();
    // Terrain kind 21 (owner bits 0: first tile 24) on cell (14, 5).
    state().map_grid_ptr->terrain[state().map_grid_ptr->row_starts[5] + 14] = 21;
    set_current_front(0);
    kit::BattleBuilder first({ "....", "...." });
    first.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    ASSERT_EQ(prepare(first), 0) << fault();
    std::vector<uint32_t> pixels(256 * 192, 0);
    ASSERT_EQ(port_map_view_draw_other(pixels.data(), 7), 0) << fault();
    EXPECT_EQ(current_front(), 0u); // the current front is restored
    EXPECT_EQ(MainLoop_GetFrameCount(), 0u);
    EXPECT_EQ(kit::golden_check("battle_view", "flat_other_front", pixels.data(), 256, 192), "");
    // Plain cells have no terrain of their own yet: the backdrop shows.
    EXPECT_EQ(at(pixels, 8 * 16 + 8, 6 * 16 + 8), kBlack);
}

// A map narrower than the view leaves its columns past the edge empty in all three maps: the backdrop shows there,
// while the sea of its last column is drawn.
TEST_F(MapViewTest, AMapNarrowerThanTheViewLeavesTheBackdrop)
{
    kit::BattleBuilder battle({ "~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~~~" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    ASSERT_EQ(prepare(battle), 0);
    std::vector<uint32_t> pixels(256 * 192, 0);
    ASSERT_EQ(port_map_view_draw(0, 0, pixels.data()), 0);
    EXPECT_NE(at(pixels, 9 * 16 + 8, 8), kBlack);
    for (int32_t x : { 10 * 16, 12 * 16 + 5, 255 })
        for (int32_t y : { 0, 20, 40 })
            EXPECT_EQ(at(pixels, x, y), kBlack) << x << ", " << y;
    EXPECT_EQ(at(pixels, 8, 3 * 16 + 8), kBlack); // below the last row
}

// At most 128 sprites: 128 visible units draw, a 129th unit fails the frame.
TEST_F(MapViewTest, TheHundredAndTwentyNinthSpriteIsRefused)
{
    const auto frame_with = [&](uint32_t units) {
        std::vector<std::string> rows(13, std::string(17, '.'));
        kit::BattleBuilder battle(rows);
        battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 2);
        for (uint32_t n = 0; n < units; ++n)
            battle.unit(1 + n / 43, kit::kFoot, n % 17, n / 17);
        EXPECT_EQ(prepare(battle), 0);
        std::vector<uint32_t> pixels(256 * 192, 0);
        return port_map_view_draw(0, 0, pixels.data());
    };
    EXPECT_EQ(frame_with(128), 0);
    EXPECT_EQ(frame_with(129), -1);
}

// Kind-0x200 map objects get a sprite only in a Survival battle on a catalog map whose object graphic is "0a5"
// (first sprite) or "0a6" (second); a kind-0x80 object keeps its own sprite.
TEST_F(MapViewTest, SurvivalObjectsTakeTheSpriteTheirMapNames)
{
    std::vector<std::string> rows(13, std::string(17, '.'));
    kit::BattleBuilder battle(rows);
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    ASSERT_EQ(prepare(battle), 0) << fault();
    const auto frame = [&](uint8_t game_kind, uint16_t map_id, uint16_t kind) {
        state().rules.game_kind = game_kind;
        state().map_header_ptr->map_id = map_id;
        state().map_objects[0] = MapObject { 2, 1, static_cast<uint16_t>(kind | 1u | 1u << 3), 10, 0, 0, 0 };
        std::vector<uint32_t> pixels(256 * 192, 0);
        EXPECT_EQ(port_map_view_draw(0, 0, pixels.data()), 0) << fault();
        return pixels;
    };
    const std::vector<uint32_t> none = frame(GAME_SURVIVAL, 192, 0x100);
    const std::vector<uint32_t> first = frame(GAME_SURVIVAL, 192, 0x200); // "0a5"
    const std::vector<uint32_t> second = frame(GAME_SURVIVAL, 188, 0x200); // "0a6"
    EXPECT_NE(first, none);
    EXPECT_NE(second, none);
    EXPECT_NE(first, second);
    // The sprite covers 64 x 64 pixels from the object's cell (32, 16).
    EXPECT_NE(at(first, 40, 30), at(none, 40, 30));
    EXPECT_EQ(at(first, 100, 100), at(none, 100, 100));
    EXPECT_EQ(frame(kGameKindFreeBattle, 192, 0x200), none); // not a Survival battle
    EXPECT_EQ(frame(GAME_SURVIVAL, 10, 0x200), none); // a map without an object graphic
}

// A first cell beyond the map is refused; the other front's scroll outside its map draws it from cell 0.
TEST_F(MapViewTest, ScrollOutsideTheMapDrawsFromCellZero)
{
    set_current_front(1);
    ASSERT_EQ(prepare(other_front_battle()), 0) << fault();
    std::vector<uint32_t> from_zero(256 * 192, 0);
    ASSERT_EQ(port_map_view_draw(0, 0, from_zero.data()), 0);
    std::vector<uint32_t> pixels(256 * 192, 0);
    EXPECT_EQ(port_map_view_draw(20, 0, pixels.data()), -1);
    EXPECT_EQ(port_map_view_draw(0, 8, pixels.data()), -1);
    set_current_front(0);
    kit::BattleBuilder first({ "....", "...." });
    first.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    ASSERT_EQ(prepare(first), 0);
    for (auto [x, y] : { std::pair<int16_t, int16_t> { -32, 0 }, { 0, -16 }, { 20 * 16, 0 }, { 0, 8 * 16 } }) {
        set_current_front(1);
        state().map_header_ptr->scroll_x = x;
        state().map_header_ptr->scroll_y = y;
        set_current_front(0);
        ASSERT_EQ(port_map_view_draw_other(pixels.data(), 0), 0);
        EXPECT_EQ(pixels, from_zero) << x << ", " << y;
    }
}

// The set-up refuses a player without an army 1..5 or a colour slot 1..6.
TEST_F(MapViewTest, SetUpNeedsEveryArmyPlayersArmyAndColour)
{
    kit::BattleBuilder battle({ "....", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    this->build(battle);
    state().players_ptr[3].army = 0;
    EXPECT_EQ(port_map_view_init(), -1);
    state().players_ptr[3].army = 3;
    state().players_ptr[4].colour_slot = 7;
    EXPECT_EQ(port_map_view_init(), -1);
    state().players_ptr[4].colour_slot = 6;
    EXPECT_EQ(port_map_view_init(), 0);
}

// Palette_Load copies into the background palette when offset <= 512 and offset + length <= 512, and faults
// otherwise without copying.
struct PaletteCase {
    const char* name;
    uint32_t offset;
    uint32_t length;
    bool faults;
};

class PaletteLoadTest : public map_view_test::Fixture<kest_test::TableTest<PaletteCase>> { };

KEST_TABLE_TEST(PaletteLoadTest, ChecksTheRange)
{
    const PaletteCase& c = table_row();
    port_map_view_bind();
    uint8_t* bg_palette = port_map_view_palette(0);
    std::memset(bg_palette, 0, 1024);
    std::vector<uint8_t> source(600, 0xAB);
    Palette_Load(source.data(), c.offset, c.length);
    EXPECT_EQ(fault(), c.faults ? "invalid map BG view_palette range" : "");
    uint32_t copied = 0;
    for (uint32_t i = 0; i < kViewPaletteSize; ++i)
        copied += bg_palette[i] == 0xAB ? 1u : 0u;
    EXPECT_EQ(copied, c.faults ? 0u : c.length);
    EXPECT_EQ(bg_palette[kViewPaletteSize], 0); // the sprite palette after it is untouched
}

const PaletteCase kPaletteCases[] = {
    { "Row11", 352, 32, false },
    { "WholePalette", 0, 512, false },
    { "EmptyAtTheEnd", 512, 0, false },
    { "PastTheEnd", 500, 16, true },
    { "OffsetBeyond", 514, 0, true },
    { "HugeLengthWraps", 32, 0xFFFFFFF0u, true },
};
KEST_TABLE(MapView, PaletteLoadTest, kest_test::table_rows(kPaletteCases), kest_test::CaseName());

// Mem_CopyAuto copies only into the current front's unit graphics area.
TEST_F(MapViewTest, UnitGraphicsCopiesStayInTheArea)
{
    const std::vector<uint8_t> source(64, 0x5A);
    uint8_t* area = port_map_view_store(0) + kViewUnitAreaOffset;
    Mem_CopyAuto(source.data(), area + kViewUnitAreaSize - 64, 64);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(area[kViewUnitAreaSize - 1], 0x5A);
    Mem_CopyAuto(source.data(), area + kViewUnitAreaSize - 32, 64);
    EXPECT_EQ(fault(), "unregistered unit graphics destination");
    EXPECT_EQ(area[kViewUnitAreaSize], 0); // map A after the area is untouched
}

TEST_F(MapViewTest, UnitGraphicsCopiesOfTheOtherFrontAreRefused)
{
    const std::vector<uint8_t> source(16, 0x5A);
    Mem_CopyAuto(source.data(), port_map_view_store(1) + kViewUnitAreaOffset, 16);
    EXPECT_EQ(fault(), "unregistered unit graphics destination");
    EXPECT_EQ(port_map_view_store(1)[kViewUnitAreaOffset], 0);
}

// A terrain-kind-21 sprite file that cannot be read fails the frame; it is tried again at the next frame.
TEST_F(MapViewTest, AMissingSpriteFileFailsTheFrameUntilItIsThere)
{
    kit::TempDir dir("map-view");
    kit::RomTree tree(dir.path());
    kit::MapArt().write_rom(tree);
    kit::WeatherArt().write_rom(tree);
    kit::CommandArt().write_rom(tree);
    const kit::Bytes sprites = kit::read_file(tree.path("bmap/0a1"));
    std::remove(tree.path("bmap/0a1").c_str());
    kit::ScopedEnv files("KEST_FILES", tree.root().c_str());
    kit::BattleBuilder battle({ "....", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    ASSERT_EQ(prepare(battle), 0) << fault();
    state().map_grid_ptr->terrain[1] = 21;
    std::vector<uint32_t> pixels(256 * 192, 0);
    EXPECT_EQ(port_map_view_draw(0, 0, pixels.data()), -1);
    tree.add_raw("bmap/0a1", sprites);
    EXPECT_EQ(port_map_view_draw(0, 0, pixels.data()), 0);
}

// The set-up keeps the land's decoded tiles for the next set-up; from another data folder it takes that folder's tiles,
// and back in the first folder the first ones again.
TEST_F(MapViewTest, ASetUpFromAnotherDataFolderTakesItsLandTiles)
{
    kit::TempDir first_dir("map-view-first");
    kit::TempDir second_dir("map-view-second");
    kit::RomTree first(first_dir.path());
    kit::RomTree second(second_dir.path());
    for (kit::RomTree* tree : { &first, &second }) {
        kit::MapArt().write_rom(*tree);
        kit::WeatherArt().write_rom(*tree);
        kit::CommandArt().write_rom(*tree);
    }
    kit::BattleBuilder battle({ "....", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    this->build(battle);
    const std::string tiles_file(battle_art.land_tiles[state().map_header_ptr->land & 3u] + 1);
    const kit::Bytes other_tiles(512, 0x37);
    second.add_lz77(tiles_file, other_tiles);
    const uint8_t* tiles = port_map_view_store(0) + kViewTilesOffset;
    auto first_tiles = [&] {
        kit::ScopedEnv files("KEST_FILES", first.root().c_str());
        EXPECT_EQ(port_map_view_init(), 0) << fault();
        return kit::Bytes(tiles, tiles + other_tiles.size());
    };
    const kit::Bytes kept = first_tiles();
    ASSERT_NE(kept, other_tiles);
    {
        kit::ScopedEnv files("KEST_FILES", second.root().c_str());
        ASSERT_EQ(port_map_view_init(), 0) << fault();
        EXPECT_EQ(kit::Bytes(tiles, tiles + other_tiles.size()), other_tiles);
    }
    EXPECT_EQ(first_tiles(), kept);
}

} // namespace
} // namespace map_view_test
