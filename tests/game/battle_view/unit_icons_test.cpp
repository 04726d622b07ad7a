// Unit icons and terrain rows of the flat map view on generated battles, with the kit's invented icon art
// (tools/fixture_kit/unit_icon_art.h: entry bases 0xB1E1 acted, 0xC1E1 + 0x1000 (p - 1) for player p; icon index
// (type + 2 (colour slot - 1)) mod 34; digits for displayed HP 1..9).
#include "game/battle_view/unit_icons.h"
#include "game/rules/vision.h"
#include "tests/param_tables.h"
#include "unit_icon_fixture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace unit_icons_test {
namespace {

using Entries = std::vector<uint16_t>;

class UnitIconsTest : public icon_test::Fixture<> {
protected:
    // A 20 x 3 plain map: player 1 human (team 0), player 2 computer (team 1), player 1 current.
    kit::BattleBuilder plains(bool fog)
    {
        kit::BattleBuilder battle({ "....................", "....................", "...................." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(fog);
        return battle;
    }
    void set_seen(uint32_t x, uint32_t y, bool seen)
    {
        state().map_grid_ptr->vision[1][state().map_grid_ptr->row_starts[y] + x] = seen ? 1 : 0;
    }
    // The icon written by UnitIcon_DrawEntries into a cleared 2 x 2 block of a 64-entry buffer.
    Entries icon(uint32_t type, uint32_t ownerBits, uint32_t cargo, uint32_t capture, uint32_t hp, uint32_t hidden,
        uint32_t secret, uint32_t fuelLow, uint32_t ammoLow, uint32_t paralysed)
    {
        uint16_t block[64] = {};
        UnitIcon_DrawEntries(block, type, ownerBits, cargo, capture, hp, hidden, secret, fuelLow, ammoLow, paralysed);
        return { block[0], block[1], block[32], block[33] };
    }
};

struct IconCase {
    const char* name;
    uint32_t type, ownerBits, cargo, capture, hp, hidden, secret, fuelLow, ammoLow, paralysed;
    Entries want; // top-left, top-right, bottom-left, bottom-right
};

// In a fogged battle: player 1 human and current (vision mask 3), player 2 computer (mask 0); the colour slots are 2,
// 3 and 4 for players 1, 2 and 3. Tank (type 4) of player 2: icon index 8, u = 0xD1E1 + 32 = 0xD201; of player 1:
// index 6, u = 0xC1E1 + 24 = 0xC1F9 (mirrored: tiles u + 1, u flipped on top, u + 3, u + 2 flipped below).
const IconCase kIconCases[] = {
    // Badge 146 + 1 (fuel low) = 0xD274; digit 0xD1E1 + 136 + 4 = 0xD26D.
    { "PlayerTwoFourHpHalfFuel", 4, 0x40, 0, 0, 4, 0, 0, 1, 0, 0, { 0xD201, 0xD202, 0xD274, 0xD26D } },
    // No badge, no digit for 10: the icon's own tiles, mirrored.
    { "PlayerOneFullHpMirrored", 4, 0x00, 0, 0, 10, 0, 0, 0, 0, 0, { 0xC5FA, 0xC5F9, 0xC5FC, 0xC5FB } },
    // Acted: base 0xB1E1; foot (type 1) of player 3: index 7, u = 0xB1FD; digit 0xB1E1 + 141 = 0xB26E.
    { "ActedPlayerThree", 1, 0x180, 0, 0, 5, 0, 0, 0, 0, 0, { 0xB5FE, 0xB5FD, 0xB600, 0xB26E } },
    // Paralysed: base + 166 = 0xD287 whatever the badge (cargo here).
    { "ParalysedOverCargoBadge", 4, 0x40, 3, 0, 10, 0, 0, 0, 0, 1, { 0xD201, 0xD202, 0xD287, 0xD204 } },
    // Secret HP of a computer owner (its mask lacks bit 1): base + 146 = 0xD273 in place of the digit 7.
    { "SecretHpHidesDigit", 4, 0x40, 0, 0, 7, 0, 1, 0, 0, 0, { 0xD201, 0xD202, 0xD203, 0xD273 } },
    // The same skill on a human owner (mask 3) shows the digit: 0xC1E1 + 143 = 0xC270.
    { "SecretHpOfHumanShowsDigit", 4, 0x00, 0, 0, 7, 0, 1, 0, 0, 0, { 0xC5FA, 0xC5F9, 0xC5FC, 0xC270 } },
    // Cargo with ammunition low: 150 + 2 = 0xD279.
    { "CargoAmmoLow", 4, 0x40, 5, 0, 10, 0, 0, 0, 1, 0, { 0xD201, 0xD202, 0xD279, 0xD204 } },
    // Capture progress: 154 = 0xD27B.
    { "Capturing", 4, 0x40, 0, 3, 10, 0, 0, 0, 0, 0, { 0xD201, 0xD202, 0xD27B, 0xD204 } },
    // Hidden with fuel and ammunition low: 158 + 3 = 0xD282.
    { "HiddenBothLow", 4, 0x40, 0, 0, 10, 1, 0, 1, 1, 0, { 0xD201, 0xD202, 0xD282, 0xD204 } },
    // A transport (type 7: index 11, u = 0xD20D) of the computer owner in fog: secret cargo 162 = 0xD283 even empty.
    { "FoggedTransportHidesCargo", 7, 0x40, 0, 0, 10, 0, 0, 0, 0, 0, { 0xD20D, 0xD20E, 0xD283, 0xD210 } },
    // The human owner's transport (index 9, u = 0xC205) shows its cargo: 150 = 0xC277.
    { "HumanTransportShowsCargo", 7, 0x00, 1, 0, 10, 0, 0, 0, 0, 0, { 0xC606, 0xC605, 0xC277, 0xC607 } },
};

class UnitIconEntriesTest : public icon_test::Fixture<kest_test::TableTest<IconCase>> { };

KEST_TABLE_TEST(UnitIconEntriesTest, WritesTheFourEntries)
{
    const IconCase& c = table_row();
    kit::BattleBuilder battle({ "....", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 1).fog(true);
    build(battle);
    ASSERT_EQ(state().players_ptr[1].vision_mask, 3);
    ASSERT_EQ(state().players_ptr[2].vision_mask, 0);
    uint16_t block[64] = {};
    UnitIcon_DrawEntries(
        block, c.type, c.ownerBits, c.cargo, c.capture, c.hp, c.hidden, c.secret, c.fuelLow, c.ammoLow, c.paralysed);
    EXPECT_EQ(Entries({ block[0], block[1], block[32], block[33] }), c.want);
    EXPECT_EQ(block[2], 0) << "nothing beside the icon";
    EXPECT_EQ(block[64 - 1], 0);
}

KEST_TABLE(Icons, UnitIconEntriesTest, kest_test::table_rows(kIconCases), rules_test::CaseName());

// The low-supply badge bits: fuel at most half the type's maximum fuel (the low 7 bits of its byte), ammunition at
// most half the type's maximum ammunition (the low 4 bits of its byte); a maximum of 0 never.
struct SupplyCase {
    const char* name;
    uint8_t maxFuel, fuel;
    uint8_t maxAmmo, ammo;
    int fuelLow, ammoLow;
};

const SupplyCase kSupplyCases[] = {
    { "HalfIsLow", 70, 35, 6, 3, 1, 1 },
    { "AboveHalfIsNot", 70, 36, 6, 4, 0, 0 },
    { "MaximumZeroNever", 0, 0, 0, 0, 0, 0 },
    // Fuel maximum 40 under bit 7: 30 is above its half. Ammunition maximum 6 under the high nibble 9 (byte 150): 4
    // is above its half, 3 is at it.
    { "BitsAboveTheMaxima", 0x80 | 40, 30, 0x96, 4, 0, 0 },
    { "HalfUnderTheHighNibble", 0x80 | 40, 20, 0x96, 3, 1, 1 },
};

class UnitSupplyTest : public icon_test::Fixture<kest_test::TableTest<SupplyCase>> { };

KEST_TABLE_TEST(UnitSupplyTest, LowByTheTypesMaxima)
{
    const SupplyCase& c = table_row();
    UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[kit::kTank];
    const UnitTypeStats kept = stats;
    stats.max_fuel = c.maxFuel;
    stats.max_ammo = c.maxAmmo;
    const int fuelLow = Unit_IconFuelLow(kit::kTank, c.fuel);
    const int ammoLow = Unit_IconAmmoLow(kit::kTank, c.ammo);
    stats = kept; // the loaded data stays for the other tests
    EXPECT_EQ(fuelLow, c.fuelLow);
    EXPECT_EQ(ammoLow, c.ammoLow);
}

KEST_TABLE(Supply, UnitSupplyTest, kest_test::table_rows(kSupplyCases), rules_test::CaseName());

TEST_F(UnitIconsTest, HpAboveOneHundredShowsNoDigit)
{
    build(plains(false));
    // Displayed HP 11 has no digit entry: the icon's own tile (player 2 tank, u + 3 = 0xD204).
    EXPECT_EQ(icon(4, 0x40, 0, 0, 11, 0, 0, 0, 0, 0), Entries({ 0xD201, 0xD202, 0xD203, 0xD204 }));
    EXPECT_EQ(Unit_DisplayedHp(0), 0u);
    EXPECT_EQ(Unit_DisplayedHp(1), 1u);
    EXPECT_EQ(Unit_DisplayedHp(90), 9u);
    EXPECT_EQ(Unit_DisplayedHp(91), 10u);
    EXPECT_EQ(Unit_DisplayedHp(100), 10u);
}

TEST_F(UnitIconsTest, ColourSlotChoosesTheIconRow)
{
    build(plains(false));
    // Colour slot s, type t: index (t + 2 (s - 1)) mod 34, four tiles each.
    state().players_ptr[2].colour_slot = 6;
    EXPECT_EQ(Player_GetUnitIconTile(2, 26), 8u) << "(26 + 10) mod 34 = 2";
    EXPECT_EQ(Player_GetArmyStyle(2), 6u);
    // Fixed: a colour slot of 0 or 7 or a type of 27 gives icon 0 instead of reading outside the table.
    state().players_ptr[2].colour_slot = 0;
    EXPECT_EQ(Player_GetUnitIconTile(2, 4), 0u);
    state().players_ptr[2].colour_slot = 7;
    EXPECT_EQ(Player_GetUnitIconTile(2, 4), 0u);
    state().players_ptr[2].colour_slot = 2;
    EXPECT_EQ(Player_GetUnitIconTile(2, 27), 0u);
}

struct CargoCase {
    const char* name;
    uint32_t type;
    bool fog;
    uint8_t weather;
    uint32_t owner;
    int want;
};

// Type 7 carries cargo in the kit's data, type 4 does not. Player 2 (computer) lacks bit 1 of the vision mask.
const CargoCase kCargoCases[] = {
    { "FogComputerTransport", 7, true, kWeatherClear, 2, 1 },
    { "RainComputerTransport", 7, false, kWeatherRain, 2, 1 },
    { "ClearComputerTransport", 7, false, kWeatherClear, 2, 0 },
    { "FogHumanTransport", 7, true, kWeatherClear, 1, 0 },
    { "FogComputerTank", 4, true, kWeatherClear, 2, 0 },
};

class HidesCargoTest : public icon_test::Fixture<kest_test::TableTest<CargoCase>> { };

KEST_TABLE_TEST(HidesCargoTest, FogVisionMaskAndCargoList)
{
    const CargoCase& c = table_row();
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).fog(c.fog).weather(c.weather);
    build(battle);
    EXPECT_EQ(UnitType_HidesCargo(c.type, 1, c.owner), c.want);
    EXPECT_EQ(UnitType_HidesCargo(c.type, 2, c.owner), c.want) << "the viewer plays no part";
}

KEST_TABLE(Cargo, HidesCargoTest, kest_test::table_rows(kCargoCases), rules_test::CaseName());

TEST_F(UnitIconsTest, UnitCellsOfBothArmiesInFog)
{
    kit::BattleBuilder battle = plains(true);
    battle.unit(1, kit::kTank, 3, 1); // player 1, seen
    battle.unit(2, kit::kFoot, 5, 1); // player 2, two cells from the tank: seen
    battle.unit(2, kit::kFoot, 15, 1); // player 2, far from player 1's units: unseen
    battle.unit(1, kit::kFoot, 19, 0); // player 1, 17 columns right of the scroll: second block
    build(battle);
    state().map_header_ptr->scroll_cell_x = 2;
    state().map_header_ptr->scroll_cell_y = 0;
    fill_maps(0xEEEE);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 2; x <= 20; ++x)
            MapView_DrawUnitTile(x, y);

    // Tank of player 1 (colour slot 2) at column 2 x (3 - 2), row 2 x 1: mirrored, index 6 (u = 0xC1F9).
    EXPECT_EQ(cell_entries(1, 2, 2), Entries({ 0xC5FA, 0xC5F9, 0xC5FC, 0xC5FB }));
    // Foot of player 2 (colour slot 3) at column 6: unmirrored, index 5 (u = 0xD1E1 + 20 = 0xD1F5), no badge (no
    // ammunition).
    EXPECT_EQ(cell_entries(1, 6, 2), Entries({ 0xD1F5, 0xD1F6, 0xD1F7, 0xD1F8 }));
    // The unseen foot's cell (column 26) is cleared though a unit stands there.
    EXPECT_EQ(cell_entries(1, 26, 2), Entries({ 0, 0, 0, 0 }));
    // Player 1's foot at x - scroll = 17: column 34 AND 30 = 2 of the second block (entry 32 + 2), index 3.
    EXPECT_EQ(cell_entries(1, 34, 0), Entries({ 0xC5EE, 0xC5ED, 0xC5F0, 0xC5EF }));
    // An empty cell and the cell past the map's right edge (x 20 -> second block column 4) are cleared.
    EXPECT_EQ(cell_entries(1, 8, 2), Entries({ 0, 0, 0, 0 }));
    EXPECT_EQ(cell_entries(1, 36, 0), Entries({ 0, 0, 0, 0 }));
    EXPECT_EQ(entry(1, 0, 30), 0xEEEE) << "rows below the view are left alone";

    // A unit shown moving (flag bit 2) leaves its cell empty.
    unit(battle.slot(0)).flags |= 0x04;
    MapView_DrawUnitTile(3, 1);
    EXPECT_EQ(cell_entries(1, 2, 2), Entries({ 0, 0, 0, 0 }));
}

TEST_F(UnitIconsTest, UnitCellWithStatusFromTheRecord)
{
    kit::BattleBuilder battle = plains(false);
    battle.unit(1, kit::kTank, 4, 0);
    battle.unit(2, kit::kTank, 5, 0).hp(36).fuel(35);
    battle.skill(2, 1);
    build(battle);
    fill_maps(0xEEEE);
    MapView_DrawUnitTile(5, 0);
    // Player 2 (computer, mask 0) with skill 1: HP 36 is not shown (base + 146); fuel 35 of 70 is half: 147.
    EXPECT_EQ(cell_entries(1, 10, 0), Entries({ 0xD201, 0xD202, 0xD274, 0xD273 }));
    // Acted (flag bit 0) and paralysed (bit 6): acted base 0xB1E1, tank of player 2, bottom-left 0xB1E1 + 166.
    unit(battle.slot(1)).flags |= 0x41;
    MapView_DrawUnitTile(5, 0);
    EXPECT_EQ(cell_entries(1, 10, 0), Entries({ 0xB201, 0xB202, 0xB287, 0xB273 }));
}

TEST_F(UnitIconsTest, TerrainRowsWithFogAndTallParts)
{
    kit::BattleBuilder battle({ ".M.CH.", "..M...", "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).owner(3, 0, 2).owner(4, 0, 2);
    build(battle);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            set_seen(x, y, true);
    set_seen(3, 0, false);
    set_seen(4, 0, false);
    set_seen(2, 1, false);
    fill_maps(0xEEEE);
    MapBg_DrawTileRow(0, 0, 0, 0);

    // Map A, row 0. Plain (code 1, odd: top-right flipped) seen: tiles 4..7 + 0x2000.
    EXPECT_EQ(cell_entries(3, 0, 0), Entries({ 0x2004, 0x2405, 0x2006, 0x2007 }));
    // Mountain at x 1: variant (1 + 0 + 0 + 0 + 0) AND 15 = 1, code 41: tiles 164..167.
    EXPECT_EQ(cell_entries(3, 2, 0), Entries({ 0x20A4, 0x24A5, 0x20A6, 0x20A7 }));
    // Player 2's city (code 6 + 64) unseen: shown as code 6, palette row 7.
    EXPECT_EQ(cell_entries(3, 6, 0), Entries({ 0x7018, 0x7019, 0x701A, 0x701B }));
    // Player 2's HQ (code 8 + 64 = 72, no unseen code) unseen keeps its own: tiles 288..291, palette row 7.
    EXPECT_EQ(cell_entries(3, 8, 0), Entries({ 0x7120, 0x7121, 0x7122, 0x7123 }));
    // Columns 6..16 lie past the 6-cell map: zeros.
    EXPECT_EQ(cell_entries(3, 12, 0), Entries({ 0, 0, 0, 0 }));
    EXPECT_EQ(cell_entries(3, 32 + 0, 0), Entries({ 0, 0, 0, 0 })) << "cell 16 at screen column 16";
    EXPECT_EQ(entry(3, 32 + 2, 0), 0xEEEE) << "the row ends after 17 cells";

    // Map B, row 0: the tall parts of row 1. Plain code 1: tiles 516..519, the bottom-right flipped vertically.
    EXPECT_EQ(cell_entries(2, 0, 0), Entries({ 0x2204, 0x2205, 0x2206, 0x2A07 }));
    // The unseen mountain at (2, 1) keeps its variant (2 + 0 + 0 + 0 + 2 = 4, code 44; tiles 688..691) in row 7.
    EXPECT_EQ(cell_entries(2, 4, 0), Entries({ 0x72B0, 0x72B1, 0x72B2, 0x7AB3 }));

    // The last map row has no row below: map B stays empty. Screen row 2 starts at entry row 4.
    MapBg_DrawTileRow(0, 2, 0, 2);
    EXPECT_EQ(cell_entries(2, 0, 4), Entries({ 0, 0, 0, 0 }));
    EXPECT_EQ(cell_entries(3, 0, 4), Entries({ 0x2004, 0x2405, 0x2006, 0x2007 }));
}

TEST_F(UnitIconsTest, TerrainRowWrapsAtScreenColumn32)
{
    kit::BattleBuilder battle({ ".M.CH.", "..M...", "......" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(battle);
    for (uint32_t x = 0; x < 6; ++x)
        set_seen(x, 1, true);
    set_seen(2, 1, false);
    fill_maps(0xEEEE);
    // Screen row 1 (entry rows 2 and 3), starting at screen column 20 (second block, entry 32 + 8).
    MapBg_DrawTileRow(20, 1, 0, 1);
    EXPECT_EQ(cell_entries(3, 40, 2), Entries({ 0x2004, 0x2405, 0x2006, 0x2007 }));
    // The unseen mountain at x 2 (screen column 22): variant (2 + 0 + 0 + 0 + 2) = 4, code 44, tiles 176..179.
    EXPECT_EQ(cell_entries(3, 44, 2), Entries({ 0x70B0, 0x70B1, 0x70B2, 0x70B3 }));
    // Cell 12 wraps to screen column 0: off the map, cleared.
    EXPECT_EQ(cell_entries(3, 0, 2), Entries({ 0, 0, 0, 0 }));
    EXPECT_EQ(entry(3, 10, 2), 0xEEEE) << "screen columns 5..19 are not part of the row";
}

TEST_F(UnitIconsTest, LoadsIconArtAndArmyPalettes)
{
    kit::BattleBuilder battle = plains(false);
    battle.player(3, kit::kComputer, 1).player(4, kit::kComputer, 1);
    build(battle);
    state().players_ptr[3].army = 0;
    uint8_t* area = screen_contexts.data_027c0280->background + kViewUnitGraphicsOffset;
    std::memset(area, 0xEE, kViewUnitGraphicsSize);
    std::memset(screen_contexts.data_027c0280->palette, 0xEE, 512);
    UnitIcons_LoadMapGraphics();
    EXPECT_EQ(fault(), "");

    // Icon tiles (byte n: n mod 251) at 15,392; badges (byte n: (7n + 3) mod 256) at 19,776.
    EXPECT_EQ(area[15392], 0);
    EXPECT_EQ(area[15392 + 4351], 84) << "4351 mod 251";
    EXPECT_EQ(area[15392 + 4352], 0xEE) << "136 tiles only";
    EXPECT_EQ(area[19776], 3);
    EXPECT_EQ(area[19776 + 959], 60) << "(7 x 959 + 3) mod 256";
    EXPECT_EQ(area[19776 + 960], 0xEE);

    // Palette colour i of row r is 32 r + i. Rows 12..15 hold the players' armies 1, 2, (0: left alone), 4.
    auto colour = [&](uint32_t row, uint32_t index) {
        const uint8_t* at = screen_contexts.data_027c0280->palette + row * 32 + index * 2;
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    };
    EXPECT_EQ(colour(12, 0), 0);
    EXPECT_EQ(colour(12, 15), 15);
    EXPECT_EQ(colour(13, 5), 37);
    EXPECT_EQ(colour(14, 5), 0xEEEE) << "Fixed: army 0 has no palette row";
    EXPECT_EQ(colour(15, 15), 111);
    // Row 11: the current player's (1) greyed palette, army 1 + 4 = row 5.
    EXPECT_EQ(colour(11, 0), 160);
    EXPECT_EQ(colour(10, 0), 0xEEEE);

    // The greyed row follows the current player.
    Palette_LoadPlayerArmyBgRow(2);
    EXPECT_EQ(colour(11, 3), 195) << "army 2 + 4 = row 6";
    // Fixed: army 6 would read past the ten rows; the row stays.
    state().players_ptr[2].army = 6;
    Palette_LoadPlayerArmyBgRow(2);
    EXPECT_EQ(colour(11, 3), 195);
}

TEST_F(UnitIconsTest, MapEntryAddresses)
{
    build(plains(false));
    uint8_t* memory = screen_contexts.data_027c0280->background;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Bg_GetMapEntry(3, 0, 0)), memory + 66048);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Bg_GetMapEntry(2, 1, 0)), memory + 70144 + 2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Bg_GetMapEntry(1, 3, 2)), memory + 74240 + 2 * 67);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Bg_GetMapEntry(0, 0, 1)), memory + 78336 + 64);
    EXPECT_EQ(Bg_GetMapEntry(4, 0, 0), nullptr);
    EXPECT_EQ(Bg_GetMapEntry(1, 0, 64), nullptr) << "Fixed: past the map's 2,048 entries";
}

} // namespace
} // namespace unit_icons_test
