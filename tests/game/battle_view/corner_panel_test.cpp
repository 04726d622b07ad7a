// The corner info panel on generated battles, with the kit's working panel art (tools/fixture_kit/corner_panel_art.h:
// side 0 columns terrain 0, unit 40, cargo 80; widths 40, 80, 104; panel y 134) and unit icon art.
#include "game/battle_view/corner_data.h"
#include "game/battle_view/corner_panel.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"
#include "unit_icon_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace corner_panel_test {
namespace {

// One queued entry: x (9 bits), y (8 bits), attribute 2.
using Sprite = std::tuple<int32_t, int32_t, uint16_t>;

template <class Base = ::testing::Test> class CornerFixture : public icon_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        icon_test::Fixture<Base>::SetUp();
        port_corner_art_reset();
        ASSERT_TRUE(kit::corner_panel_art().write(folder_));
        kit::ScopedEnv env { "KEST_DATA", folder_.native_dir().c_str() };
        ASSERT_EQ(port_corner_art_load(), 1);
        rules_test::set_frame(0);
    }
    void TearDown() override
    {
        port_corner_art_reset();
        icon_test::Fixture<Base>::TearDown();
    }

    // A 20 x 12 map of plains with a city at (12, 8) and (5, 8); player 1 human, player 2 computer.
    kit::BattleBuilder map()
    {
        std::vector<std::string> rows(12, std::string(20, '.'));
        rows[8][12] = 'C';
        rows[8][5] = 'C';
        kit::BattleBuilder battle(rows);
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        return battle;
    }
    void cursor(int16_t x, int16_t y)
    {
        this->state().cursor_x = x;
        this->state().cursor_y = y;
    }
    // The panel x after each of `frames` draws.
    std::vector<int32_t> slide(uint32_t frames)
    {
        std::vector<int32_t> positions;
        std::vector<uint32_t> screen(256 * 192, 0);
        for (uint32_t frame = 0; frame < frames; ++frame) {
            EXPECT_EQ(port_corner_panel_draw(screen.data()), 0);
            positions.push_back(this->state().corner_panel_x);
        }
        return positions;
    }
    // The queued entries whose attribute 2 lies in [first, last], in queue order.
    std::vector<Sprite> sprites(uint16_t first, uint16_t last)
    {
        std::vector<Sprite> found;
        for (uint32_t index = 0; index < port_corner_queue_count(); ++index) {
            const uint16_t* entry = port_corner_queue_entry(index);
            if (entry[2] >= first && entry[2] <= last)
                found.emplace_back(entry[1] & 0x1FF, entry[0] & 0xFF, entry[2]);
        }
        return found;
    }

    kit::TempDir dir_ { "corner-panel" };
    kit::PreparedFolder folder_ { dir_.path() };
};

class CornerPanelTest : public CornerFixture<> { };

TEST_F(CornerPanelTest, SlidesAwayFromTheCursorAndBack)
{
    build(map());
    cursor(10, 8); // screen x 160, y 128: the right half, below the top rows
    EXPECT_EQ(slide(3), std::vector<int32_t>({ 3, 3, 3 })) << "resting on the left";

    // Into the left half: toward -8 - 40 = -48 by halves (3 - 51 / 2 = -22, ...), then 258 and in the same frame
    // 258 - 129 + 82 = 211, settling by P - P / 2 + 82 to 164.
    cursor(2, 8);
    std::vector<int32_t> right = slide(4);
    EXPECT_EQ(right, std::vector<int32_t>({ -22, -35, -41, -44 }));
    EXPECT_EQ(state().corner_cell_x, 10) << "leaving, it keeps describing the old cell";
    right = slide(11);
    EXPECT_EQ(right, std::vector<int32_t>({ -46, -47, 211, 188, 176, 170, 167, 166, 165, 164, 164 }));
    EXPECT_EQ(state().corner_panel_side, 1);
    EXPECT_EQ(state().corner_cell_x, 2);

    // Back into the right half: toward 40 + 176 = 216 (164 + 26 = 190, ...), then -90 and in the same frame
    // -90 - (-93 / 2) = -44, settling to 3.
    cursor(12, 8);
    EXPECT_EQ(slide(15), std::vector<int32_t>({ 190, 203, 209, 212, 214, 215, -44, -21, -9, -3, 0, 1, 2, 3, 3 }));
    EXPECT_EQ(state().corner_panel_side, 0);
    EXPECT_EQ(state().corner_cell_x, 12);
}

TEST_F(CornerPanelTest, TopRowsNeverChangeTheSide)
{
    build(map());
    cursor(10, 8);
    slide(1);
    // Left half but within the top 32 pixels (y 16, then 32): the panel keeps heading left.
    cursor(2, 1);
    EXPECT_EQ(slide(3), std::vector<int32_t>({ 3, 3, 3 }));
    cursor(2, 2);
    EXPECT_EQ(slide(2), std::vector<int32_t>({ 3, 3 }));
    cursor(2, 3); // y 48
    EXPECT_EQ(slide(1), std::vector<int32_t>({ -22 }));
}

TEST_F(CornerPanelTest, AResetPutsThePanelAtTheLeftAndKeepsItsSide)
{
    build(map());
    cursor(2, 8); // the left half: the panel goes to the right and rests at 164
    slide(15);
    ASSERT_EQ(state().corner_panel_x, 164);
    ASSERT_EQ(state().corner_panel_side, 1);
    // After a reset the panel starts at 3 on the cursor cell; with the cursor in the top rows it keeps heading right:
    // from 3 toward -8 - 40 = -48 by halves (3 - 51 / 2 = -22, -35), as any panel leaving the left side.
    port_corner_panel_reset();
    cursor(2, 1);
    EXPECT_EQ(slide(2), std::vector<int32_t>({ -22, -35 }));
    EXPECT_EQ(state().corner_panel_side, 1);
}

TEST_F(CornerPanelTest, NothingWithTheCursorOffTheMap)
{
    build(map());
    cursor(20, 3);
    std::vector<uint32_t> screen(256 * 192, 0x00808080);
    EXPECT_EQ(port_corner_panel_draw(screen.data()), 0);
    EXPECT_EQ(port_corner_queue_count(), 0u);
    EXPECT_EQ(screen[170 * 256 + 10], 0x00808080u);
}

struct HpCase {
    const char* name;
    uint8_t hp;
    std::vector<Sprite> want;
};

// The HP item (30, 36) of the unit column: x 3 + 40 + 30 = 73, y 134 + 36 = 170; the tens digit 7 to the left.
// Small digit d has attribute 2 = 16 + d + 0xF360.
const HpCase kHpCases[] = {
    { "Hp100", 100, { { 73, 170, 0xF370 }, { 66, 170, 0xF371 } } },
    { "Hp95", 95, { { 73, 170, 0xF370 }, { 66, 170, 0xF371 } } },
    { "Hp91", 91, { { 73, 170, 0xF370 }, { 66, 170, 0xF371 } } },
    { "Hp90", 90, { { 73, 170, 0xF379 } } },
    { "Hp1", 1, { { 73, 170, 0xF371 } } },
    { "Hp0", 0, { { 73, 170, 0xF370 } } },
};

class CornerHpTest : public CornerFixture<kest_test::TableTest<HpCase>> { };

KEST_TABLE_TEST(CornerHpTest, ShowsTheHpDigits)
{
    kit::BattleBuilder battle = map();
    battle.unit(1, kit::kTank, 12, 8).hp(table_row().hp);
    build(battle);
    cursor(12, 8);
    slide(1);
    std::vector<Sprite> hp;
    for (const Sprite& sprite : sprites(0xF360, 0xF3A0))
        if (std::get<1>(sprite) == 170 && std::get<0>(sprite) >= 60)
            hp.push_back(sprite);
    EXPECT_EQ(hp, table_row().want);
}

KEST_TABLE(Hp, CornerHpTest, kest_test::table_rows(kHpCases), rules_test::CaseName());

TEST_F(CornerPanelTest, FuelAndAmmunitionDigits)
{
    kit::BattleBuilder battle = map();
    battle.unit(1, kit::kTank, 12, 8).fuel(70).ammo(12);
    build(battle);
    cursor(12, 8);
    slide(1);
    // Fuel 70 at (73, 177): units 0, tens (7 + 16) AND 63 = 23. Ammunition 12 at (73, 184): units 2 and a leading 1.
    std::vector<Sprite> lower;
    for (const Sprite& sprite : sprites(0xF360, 0xF3A0))
        if (std::get<1>(sprite) >= 177 && std::get<0>(sprite) >= 60)
            lower.push_back(sprite);
    EXPECT_EQ(lower,
        std::vector<Sprite>({ { 73, 177, 0xF370 }, { 66, 177, 0xF377 }, { 73, 184, 0xF372 }, { 66, 184, 0xF371 } }));
}

// A type has ammunition when the low 4 bits of its maximum-ammunition byte are not 0; the bits above them do not
// count. Without ammunition the panel shows no ammunition digits (item 5 at (73, 184); digit 3: 16 + 3 + 0xF360).
struct AmmoCase {
    const char* name;
    uint8_t maximum; // the type's maximum-ammunition byte
    bool digits;
};

const AmmoCase kAmmoCases[] = {
    { "LowBitsSet", 0x09, true },
    { "LowBitsSetUnderHighBits", 0x99, true },
    { "OnlyHighBits", 0x90, false },
    { "Zero", 0x00, false },
};

class CornerAmmoTest : public CornerFixture<kest_test::TableTest<AmmoCase>> { };

KEST_TABLE_TEST(CornerAmmoTest, AmmunitionByTheLowBitsOfTheMaximum)
{
    kit::BattleBuilder battle = map();
    battle.unit(1, kit::kTank, 12, 8).ammo(3);
    build(battle);
    cursor(12, 8);
    uint8_t& maximum = presentation_tables.Ov000_gUnitStats[kit::kTank].max_ammo;
    const uint8_t kept = maximum;
    maximum = table_row().maximum;
    slide(1);
    maximum = kept; // the loaded data stays for the other tests
    std::vector<Sprite> ammo;
    for (const Sprite& sprite : sprites(0xF360, 0xF3A0))
        if (std::get<1>(sprite) == 184 && std::get<0>(sprite) >= 60)
            ammo.push_back(sprite);
    EXPECT_EQ(ammo, table_row().digits ? std::vector<Sprite>({ { 73, 184, 0xF373 } }) : std::vector<Sprite>());
}

KEST_TABLE(Ammo, CornerAmmoTest, kest_test::table_rows(kAmmoCases), rules_test::CaseName());

TEST_F(CornerPanelTest, ForecastShowsAtMost999)
{
    build(map());
    cursor(12, 8);
    slide(1);
    // Large digits from x 3 + 40 + 19 = 62 leftward by 8, tile 0x1070 + 2d, at y 134 - 20 - pulse; the percent
    // sign (0x1084) at x 46, 8 pixels higher. Frame 0: pulse 0.
    port_corner_queue_clear();
    CombatForecast forecast {};
    forecast.damage_value = 1500;
    NativeCorner_InfoPanel_Draw(&forecast);
    EXPECT_EQ(sprites(0x1070, 0x1084),
        std::vector<Sprite>({ { 62, 114, 0x1082 }, { 54, 114, 0x1082 }, { 46, 114, 0x1082 }, { 46, 106, 0x1084 } }));

    // Frame 20 (20 mod 32 in 16..27): pulse 2. A single digit.
    rules_test::set_frame(20);
    port_corner_queue_clear();
    forecast.damage_value = 7;
    NativeCorner_InfoPanel_Draw(&forecast);
    EXPECT_EQ(sprites(0x1070, 0x1084), std::vector<Sprite>({ { 62, 112, 0x107E }, { 46, 104, 0x1084 } }));

    port_corner_queue_clear();
    NativeCorner_InfoPanel_Draw(nullptr);
    EXPECT_TRUE(sprites(0x1070, 0x1084).empty()) << "no forecast";
}

TEST_F(CornerPanelTest, The129thSpriteFaults)
{
    build(map());
    const uint16_t one[4] = { 1, 0, 0, 5 };
    const uint16_t two[7] = { 2, 0, 0, 6, 0, 8, 7 };
    port_corner_queue_clear();
    for (uint32_t n = 0; n < 127; ++n)
        NativeCorner_Oam_PutSprite(n, 10, one, 4, 0);
    EXPECT_EQ(fault(), "");
    // The two-cell list fits its first cell as the 128th entry; its second is the 129th.
    NativeCorner_Oam_PutSprite(200, 20, two, 7, 0x100);
    EXPECT_EQ(fault(), "corner OAM queue exhausted");
    ASSERT_EQ(port_corner_queue_count(), 128u);
    const uint16_t* last = port_corner_queue_entry(127);
    EXPECT_EQ(last[0], 20);
    EXPECT_EQ(last[1], 200);
    EXPECT_EQ(last[2], 0x106);
    EXPECT_EQ(port_corner_queue_entry(0)[2], 5);
}

TEST_F(CornerPanelTest, QueueingAddsPositionsAndKeepsHighBits)
{
    build(map());
    port_corner_queue_clear();
    // Cell {a0 0x40F8 (wide, y 248), a1 0x5010 (size 1, flip, x 16), a2 0x0021}: at (250, 0x400 | 20) the low
    // parts add and wrap (y 268 -> 12, x 266) and the high parts are ORed (mode 1 joins the wide shape).
    const uint16_t list[4] = { 1, 0x40F8, 0x5010, 0x0021 };
    NativeCorner_Oam_PutSprite(250, 0x400 | 20, list, 4, 0xC004);
    ASSERT_EQ(port_corner_queue_count(), 1u);
    EXPECT_EQ(port_corner_queue_entry(0)[0], 0x440C);
    EXPECT_EQ(port_corner_queue_entry(0)[1], 0x510A);
    EXPECT_EQ(port_corner_queue_entry(0)[2], 0xC025);
    const uint16_t none[4] = { 0, 1, 2, 3 };
    NativeCorner_Oam_PutSprite(0, 0, none, 4, 0);
    EXPECT_EQ(port_corner_queue_count(), 1u) << "a count of 0 queues nothing";
}

TEST_F(CornerPanelTest, FogShowsUnownedCityButHqKeepsItsArmy)
{
    ASSERT_NE(Ov000_gUrbanTerrain[kit::kCity], 0) << "the kit's field data marks cities urban";
    std::vector<std::string> rows(12, std::string(20, '.'));
    rows[8][12] = 'C';
    rows[8][14] = 'H';
    kit::BattleBuilder battle(rows);
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).owner(12, 8, 2).owner(14, 8, 2).fog(true);
    build(battle);
    auto seenAt = [&](int32_t x, int32_t y) -> uint8_t& {
        return state().map_grid_ptr->vision[1][state().map_grid_ptr->row_starts[y] + x];
    };
    // Terrain palette p, colour 1: 2p | 2 << 5 | 29 << 10.
    cursor(12, 8);
    seenAt(12, 8) = 1;
    slide(1);
    EXPECT_EQ(port_corner_palette()[6 * 16 + 1], 16 + 64 + 29696) << "seen: army 2 + 6 = palette 8";
    seenAt(12, 8) = 0;
    slide(1);
    EXPECT_EQ(port_corner_palette()[6 * 16 + 1], 12 + 64 + 29696) << "fogged: the kind's palette (6 mod 7 = 6)";

    // The HQ of player 2 (colour slot 3, army 2) in fog: army picture 2 (3 - 1) + ((2 - 1) AND 1) = 5, colour 6 with
    // a first tile of 15s.
    cursor(14, 8);
    seenAt(14, 8) = 0;
    slide(1);
    EXPECT_EQ(port_corner_vram()[0x6A80], 0xFF);
    EXPECT_EQ(port_corner_vram()[0x6A80 + 32], 0x66);
}

TEST_F(CornerPanelTest, HiddenCargoMarks)
{
    // Player 2's transports in fog, seen by player 1: type 7 (capacity kind 1) shows one mark, type 11 (kind 2)
    // two; each mark is the data_02166318 list (tile 0x348) in mode 1 at base 0xC004 or 0xC008.
    kit::BattleBuilder battle = map();
    battle.fog(true).unit(1, kit::kTank, 11, 8).unit(2, 7, 12, 8).unit(2, 11, 12, 9);
    build(battle);
    cursor(12, 8);
    slide(1);
    // Cargo column 80: item 6 at (3 + 80 + 4, 134 + 20).
    std::vector<Sprite> marks = sprites(0xC34C, 0xC350);
    EXPECT_EQ(marks, std::vector<Sprite>({ { 87, 154, 0xC34C } }));
    cursor(12, 9);
    slide(1);
    // Items 7 (4, 4) and 8 (4, 28).
    EXPECT_EQ(sprites(0xC34C, 0xC350), std::vector<Sprite>({ { 87, 138, 0xC350 }, { 87, 162, 0xC34C } }));
}

TEST_F(CornerPanelTest, GoldenPanelWithUnitAndCargo)
{
    // Player 1's two-slot transport (type 11) on its own city at (12, 8), carrying a foot unit and a scout, with
    // 57 HP and 31 fuel; the map behind is a checker of two greys.
    kit::BattleBuilder battle = map();
    battle.owner(12, 8, 1).unit(1, 11, 12, 8).hp(57).fuel(31).unit(1, kit::kFoot, 12, 8).flags(0x08);
    battle.unit(1, kit::kScout, 12, 8).flags(0x08);
    build(battle);
    UnitRecord& carrier = unit(battle.slot(0));
    carrier.cargo[0] = static_cast<uint8_t>(battle.slot(1));
    carrier.cargo[1] = static_cast<uint8_t>(battle.slot(2));
    carrier.flags |= 0x10;
    Map_RebuildUnitTiles();
    cursor(12, 8);
    std::vector<uint32_t> screen(256 * 192);
    for (uint32_t y = 0; y < 192; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            screen[y * 256 + x] = ((x / 8 + y / 8) % 2) != 0 ? 0xFFA0A0A0 : 0xFF606060;
    ASSERT_EQ(port_corner_panel_draw(screen.data()), 0);
    EXPECT_EQ(fault(), "");
    // The window reaches from the left edge to 3 - 3 + 104 + 1 = 105 (two unit boxes), rows 134..189.
    EXPECT_EQ(std::vector<uint8_t>(port_corner_window(), port_corner_window() + 4),
        std::vector<uint8_t>({ 0, 105, 134, 190 }));
    EXPECT_EQ(kit::golden_check("battle_view", "corner_panel", screen.data(), 256, 192), "");
}

} // namespace
} // namespace corner_panel_test

namespace corner_panel_test {
namespace {

TEST_F(CornerPanelTest, TileMemoryFaults)
{
    build(map());
    const uint8_t bytes[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    NativeCorner_Vram_Write(32752, bytes, 16);
    EXPECT_EQ(fault(), "") << "the last 16 bytes fit";
    EXPECT_EQ(port_corner_vram()[32767], 16);
    NativeCorner_Vram_Write(32760, bytes, 9);
    EXPECT_EQ(fault(), "corner OBJ transfer out of bounds");
    EXPECT_EQ(port_corner_vram()[32760], 9) << "the refused copy changed nothing";
}

TEST_F(CornerPanelTest, RasterPastTileMemoryFaultsAndTheDrawFails)
{
    build(map());
    cursor(12, 8);
    // The terrain plate (32 x 16) from tile 1020: its second tile row starts at tile 1024, past the 32 KiB.
    corner_data_state.data_02166348[3] = static_cast<uint16_t>(1020 - 0x338);
    std::vector<uint32_t> screen(256 * 192, 0);
    EXPECT_EQ(port_corner_panel_draw(screen.data()), -1);
    EXPECT_EQ(fault(), "corner OBJ raster out of bounds");
}

TEST_F(CornerPanelTest, IconFrameListPastItsLimitFaults)
{
    build(map());
    // Animation 0's frame list moved to byte 200: {8, 0} at 200 and the next entry at 204, past the limit.
    const uint32_t animTable = corner_data_state.corner_icons_file[2] | corner_data_state.corner_icons_file[3] << 8;
    const uint32_t offset = 200 - animTable;
    corner_data_state.corner_icons_file[animTable] = static_cast<uint8_t>(offset);
    corner_data_state.corner_icons_file[animTable + 1] = static_cast<uint8_t>(offset >> 8);
    corner_data_state.corner_icons_file[200] = 8;
    corner_data_state.corner_icons_file[201] = 0;
    port_corner_queue_clear();
    NativeCorner_SpriteFile_Queue(10, 10, 0, 0);
    EXPECT_EQ(fault(), "corner icon frame out of bounds");
    EXPECT_EQ(port_corner_queue_count(), 0u);
}

} // namespace
} // namespace corner_panel_test

namespace corner_panel_test {
namespace {

TEST_F(CornerPanelTest, CapturePointsBlinkWhileLow)
{
    kit::BattleBuilder battle = map();
    battle.owner(12, 8, 2).unit(1, kit::kFoot, 12, 8);
    build(battle);
    cursor(12, 8);
    // The points item (36, 46) of the terrain column: x 3 + 36 = 39, y 180, tens at 32.
    auto points = [&]() {
        std::vector<Sprite> found;
        for (const Sprite& sprite : sprites(0xF360, 0xF3A0))
            if (std::get<1>(sprite) == 180 && std::get<0>(sprite) < 60)
                found.push_back(sprite);
        return found;
    };
    // No capture: 20 points, shown in every frame (frame 0 lies in the hidden part of the blink).
    slide(1);
    EXPECT_EQ(points(), std::vector<Sprite>({ { 39, 180, 0xF370 }, { 32, 180, 0xF372 } }));
    // Capture progress 8: 12 points, hidden in frames 0..9 of every 30, shown in frame 10.
    unit(battle.slot(0)).status |= 8 << 11;
    slide(1);
    EXPECT_EQ(points(), std::vector<Sprite>({}));
    rules_test::set_frame(10);
    slide(1);
    EXPECT_EQ(points(), std::vector<Sprite>({ { 39, 180, 0xF372 }, { 32, 180, 0xF371 } }));
}

} // namespace
} // namespace corner_panel_test
