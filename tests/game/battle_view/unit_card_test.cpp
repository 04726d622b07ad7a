// The unit card and the factory picture on a generated battle (player 1 human, player 2 computer; army and colour
// slot equal to the player number), with the kit's factory pictures (tools/fixture_kit/unit_card_art.h) in an
// extracted ROM tree.
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/unit_card.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/unit_card_art.h"
#include "unit_icon_fixture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace unit_card_test {
namespace {

constexpr uint32_t kBackground = 0x12345678;

// A unit texture bank of colour 1 throughout, for the fallback picture.
uint8_t test_units[0x4400];
const uint8_t* test_unit_bank()
{
    return test_units;
}
uint32_t test_texture_offset(uint32_t, uint32_t)
{
    return 0;
}

template <class Base = ::testing::Test> class CardFixture : public icon_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        icon_test::Fixture<Base>::SetUp();
        std::memcpy(savedPictures_, battle_art.factory_pictures, sizeof(battle_art.factory_pictures));
        std::memcpy(savedTargets_, battle_art.factory_targets, sizeof(battle_art.factory_targets));
        for (uint32_t type = 0; type < kUnitTypeCount; ++type)
            std::memcpy(savedWeapons_[type], presentation_tables.Ov000_gUnitStats[type].weapon_text_ids,
                sizeof(savedWeapons_[type]));
        // No factory picture unless a test gives one.
        std::memset(battle_art.factory_pictures, 0, sizeof(battle_art.factory_pictures));
        kit::BattleBuilder battle({ "....", "...." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        this->build(battle);
    }
    void TearDown() override
    {
        std::memcpy(battle_art.factory_pictures, savedPictures_, sizeof(battle_art.factory_pictures));
        std::memcpy(battle_art.factory_targets, savedTargets_, sizeof(battle_art.factory_targets));
        for (uint32_t type = 0; type < kUnitTypeCount; ++type)
            std::memcpy(presentation_tables.Ov000_gUnitStats[type].weapon_text_ids, savedWeapons_[type],
                sizeof(savedWeapons_[type]));
        battle_view_install_hooks(nullptr);
        icon_test::Fixture<Base>::TearDown();
    }

    std::vector<uint32_t> screen() { return std::vector<uint32_t>(256 * 192, kBackground); }
    // The pixels of a rectangle that differ from the background.
    uint32_t changed(const std::vector<uint32_t>& pixels, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        uint32_t count = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                count += pixels[y * 256 + x] != kBackground ? 1 : 0;
        return count;
    }

private:
    uint8_t savedPictures_[sizeof(battle_art.factory_pictures)];
    uint8_t savedTargets_[sizeof(battle_art.factory_targets)];
    uint32_t savedWeapons_[kUnitTypeCount][2];
};

class UnitCardTest : public CardFixture<> { };

TEST_F(UnitCardTest, CategorySixShowsNoFuel)
{
    // Fuel digits at (220..236, 72..87) and the slash at (227, 76).
    std::vector<uint32_t> tank = screen();
    unit_card(tank.data(), kit::kTank, 2, nullptr);
    EXPECT_GT(changed(tank, 210, 72, 244, 88), 0u) << "the tank's fuel 70/70";
    std::vector<uint32_t> special = screen();
    unit_card(special.data(), kit::kSpecial, 2, nullptr);
    EXPECT_EQ(changed(special, 210, 72, 244, 88), 0u) << "category 6: no fuel";
}

TEST_F(UnitCardTest, AmmunitionAndRange)
{
    // Weapon names off, so that only the ammunition ("%u/%u" at (196, 88)) and the range ("%u-%d" at (220, 96))
    // can write there; the range's own rows are 104..111.
    for (uint8_t type : { kit::kFoot, kit::kTank, kit::kArtillery })
        presentation_tables.Ov000_gUnitStats[type].weapon_text_ids[0]
            = presentation_tables.Ov000_gUnitStats[type].weapon_text_ids[1] = 0;
    struct Case {
        uint8_t type;
        bool ammo, range;
    };
    // Foot: no ammunition (and so no range); tank: 9 rounds, range 1; artillery: 9 rounds, range 2..3.
    for (const Case& c :
        { Case { kit::kFoot, false, false }, Case { kit::kTank, true, false }, Case { kit::kArtillery, true, true } }) {
        std::vector<uint32_t> pixels = screen();
        unit_card(pixels.data(), c.type, 1, nullptr);
        EXPECT_EQ(changed(pixels, 196, 88, 256, 104) > 0, c.ammo) << "type " << int(c.type);
        EXPECT_EQ(changed(pixels, 220, 104, 256, 112) > 0, c.range) << "type " << int(c.type);
    }
}

struct TargetCase {
    const char* name;
    std::vector<uint8_t> row;
    std::vector<std::vector<int>> want; // slot, class, rating
};

const TargetCase kTargetCases[] = {
    { "FirstWeapon", { 0, 1, 3, 0, 7 }, { { 0, 0, 1 }, { 1, 3, 0 } } },
    { "BeginsWithSix", { 6, 2, 1, 5, 0, 7 }, { { 4, 2, 1 }, { 5, 5, 0 } } },
    { "BothWeapons", { 1, 0, 6, 4, 1, 7 }, { { 0, 1, 0 }, { 4, 4, 1 } } },
    { "RatingTwoEnds", { 0, 1, 2, 2, 3, 0, 7 }, { { 0, 0, 1 } } },
    { "ClassAboveFiveEnds", { 9, 0, 1, 1, 7 }, {} },
    { "EightSlotsAtMost", { 0, 0, 1, 0, 2, 0, 3, 0, 6, 4, 0, 5, 0, 0, 1, 1, 1, 2, 1, 3, 1 },
        { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 }, { 4, 4, 0 }, { 5, 5, 0 }, { 6, 0, 1 }, { 7, 1, 1 } } },
};

class UnitCardTargetTest : public CardFixture<kest_test::TableTest<TargetCase>> { };

KEST_TABLE_TEST(UnitCardTargetTest, WalksTheTargetList)
{
    std::memset(battle_art.factory_targets[kit::kTank], 0, sizeof(battle_art.factory_targets[kit::kTank]));
    std::memcpy(battle_art.factory_targets[kit::kTank], table_row().row.data(), table_row().row.size());
    UnitCardTarget targets[kUnitCardTargetSlots] = {};
    const uint32_t count = unit_card_targets(kit::kTank, targets);
    std::vector<std::vector<int>> got;
    for (uint32_t index = 0; index < count; ++index)
        got.push_back({ targets[index].slot, targets[index].target_class, targets[index].rating });
    EXPECT_EQ(got, table_row().want);
}

KEST_TABLE(Targets, UnitCardTargetTest, kest_test::table_rows(kTargetCases), rules_test::CaseName());

TEST_F(UnitCardTest, TargetWalkStopsAtTheLastByte)
{
    // Sixes up to byte 59, then pairs at 60 and 62: the second reads byte 63, the last of the row.
    std::memset(battle_art.factory_targets[kit::kTank], 6, sizeof(battle_art.factory_targets[kit::kTank]));
    battle_art.factory_targets[kit::kTank][60] = 0;
    battle_art.factory_targets[kit::kTank][61] = 1;
    battle_art.factory_targets[kit::kTank][62] = 3;
    battle_art.factory_targets[kit::kTank][63] = 1;
    UnitCardTarget targets[kUnitCardTargetSlots] = {};
    ASSERT_EQ(unit_card_targets(kit::kTank, targets), 2u);
    EXPECT_EQ(targets[1].slot, 5);
    EXPECT_EQ(targets[1].target_class, 3);
}

TEST_F(UnitCardTest, FactoryPictureReadsItsFilesOnce)
{
    kit::TempDir dir { "unit-card" };
    kit::RomTree tree(dir.path());
    tree.add_lz77("xinfo/pic_a", kit::factory_picture_tiles()).add_raw("battle/pal_b", kit::factory_picture_palette());
    kit::ScopedEnv files { "KEST_FILES", tree.root().c_str() };
    // Tank of player 2: the picture of its colour slot 3 (entry 2), the palette of its army 2 (entry 1): a 16 x 16
    // cell at (0, 0) from tile 0, and an 8 x 8 cell at x -50 from tile 5 in the second colour set, cut at x 120. The
    // other names of both entries name no file.
    ASSERT_EQ(state().players_ptr[2].colour_slot, 3);
    ASSERT_EQ(state().players_ptr[2].army, 2);
    const std::vector<kit::PictureCell> cells = { { 0x0000, 0x4000, 0x0000 }, { 0x0000, 0x01CE, 0x1005 } };
    const kit::Bytes entry = kit::factory_picture_entry("pic_a", "pal_x", cells);
    std::memcpy(battle_art.factory_pictures[kit::kTank][2], entry.data(), entry.size());
    const kit::Bytes armyEntry = kit::factory_picture_entry("pic_x", "pal_b", cells);
    std::memcpy(battle_art.factory_pictures[kit::kTank][1], armyEntry.data(), armyEntry.size());

    std::vector<uint32_t> pixels = screen();
    ASSERT_EQ(factory_picture(pixels.data(), kit::kTank, 2), 0);
    EXPECT_EQ(fault(), "");
    // Tile n has colour n mod 15 + 1; first set colour i = i | 1 << 10 (c x 255 / 31: 1 -> 8, 2 -> 16, 3 -> 24).
    EXPECT_EQ(pixels[87 * 256 + 168], 0xFF080008u) << "tile 0, colour 1";
    EXPECT_EQ(pixels[87 * 256 + 176], 0xFF100008u) << "tile 1, colour 2";
    EXPECT_EQ(pixels[95 * 256 + 168], 0xFF180008u) << "tile 2, colour 3";
    // Tile 5, colour 6 of the second set: 6 << 5 | 2 << 10 -> green 49, blue 16.
    EXPECT_EQ(pixels[87 * 256 + 120], 0xFF003110u);
    EXPECT_EQ(pixels[87 * 256 + 119], kBackground) << "nothing left of x 120";

    // The same type and army again: the files are not read (the palette file is gone).
    std::filesystem::remove(tree.path("battle/pal_b"));
    std::vector<uint32_t> again = screen();
    ASSERT_EQ(factory_picture(again.data(), kit::kTank, 2), 0);
    EXPECT_EQ(again, pixels);

    // Another army reads again, and its palette file (entry 2's) is missing.
    state().players_ptr[2].army = 3;
    EXPECT_EQ(factory_picture(again.data(), kit::kTank, 2), -1);
}

TEST_F(UnitCardTest, ArmyOutsideOneToFiveGivesNoPicture)
{
    std::memset(test_units, 0x11, sizeof(test_units));
    BattleViewHooks hooks = battle_view_neutral_hooks();
    hooks.port_map_animation_units = test_unit_bank;
    hooks.Unit3d_GetTextureOffset = test_texture_offset;
    battle_view_install_hooks(&hooks);

    // Without a factory picture, army 2 shows the unit texture at (144..175, 40..71) in its palette row 1
    // (colour 1 = 33: red 1, green 1 -> 8, 8).
    std::vector<uint32_t> pixels = screen();
    EXPECT_EQ(factory_picture(pixels.data(), kit::kTank, 2), -1);
    unit_card(pixels.data(), kit::kTank, 2, nullptr);
    EXPECT_EQ(pixels[40 * 256 + 144], 0xFF080800u);
    EXPECT_EQ(changed(pixels, 144, 40, 176, 72), 32u * 32u);

    for (uint8_t army : { 0, 6 }) {
        state().players_ptr[2].army = army;
        std::vector<uint32_t> none = screen();
        EXPECT_EQ(factory_picture(none.data(), kit::kTank, 2), -1);
        unit_card(none.data(), kit::kTank, 2, nullptr);
        EXPECT_EQ(changed(none, 144, 40, 176, 72), 0u) << "army " << int(army);
    }
}

} // namespace
} // namespace unit_card_test

namespace unit_card_test {
namespace {

TEST_F(UnitCardTest, FactoryPictureRefusesShapeThreeAndTilesPastItsBuffer)
{
    kit::TempDir dir { "unit-card-bad" };
    kit::RomTree tree(dir.path());
    tree.add_lz77("xinfo/pic_a", kit::factory_picture_tiles()).add_raw("battle/pal_b", kit::factory_picture_palette());
    kit::ScopedEnv files { "KEST_FILES", tree.root().c_str() };
    struct Case {
        std::vector<kit::PictureCell> cells;
        int want;
    };
    // A 64 x 64 cell (shape 0, size 3) from tile 127 reaches tile 127 + 7 x 8 + 7 = 190, past the 128 tiles; from
    // tile 64 it ends at tile 127. Shape 3 stops the drawing.
    for (const Case& c : { Case { { { 0x0000, 0xC000, 127 } }, -1 }, Case { { { 0x0000, 0xC000, 64 } }, 0 },
             Case { { { 0xC000, 0x0000, 0 } }, -1 }, Case { {}, 0 } }) {
        // The entries of player 2's colour slot 3 and army 2.
        const kit::Bytes entry = kit::factory_picture_entry("pic_a", "pal_b", c.cells);
        std::memcpy(battle_art.factory_pictures[kit::kTank][2], entry.data(), entry.size());
        std::memcpy(battle_art.factory_pictures[kit::kTank][1], entry.data(), entry.size());
        std::vector<uint32_t> pixels = screen();
        EXPECT_EQ(factory_picture(pixels.data(), kit::kTank, 2), c.want) << c.cells.size();
    }
}

TEST_F(UnitCardTest, RepairIconTileOrder)
{
    // A 24 x 16 icon whose tile n has colour n mod 15 + 1, with palette 1 colour i = red i.
    const kit::Bytes tiles = kit::factory_picture_tiles();
    const FactoryIcon saved = battle_art.factory_icons[300];
    uint32_t savedPalette[8];
    std::memcpy(savedPalette, battle_art.factory_icon_palettes + 8, sizeof(savedPalette));
    battle_art.factory_icons[300] = FactoryIcon { 24, 16, 1, tiles.data() };
    for (uint32_t index = 0; index < 8; ++index)
        battle_art.factory_icon_palettes[8 + index] = (2 * index) | (2 * index + 1) << 16;
    std::vector<uint32_t> pixels = screen();
    port_front_terrain_repair_icon(pixels.data(), 300, 100, 50);
    battle_art.factory_icons[300] = saved;
    std::memcpy(battle_art.factory_icon_palettes + 8, savedPalette, sizeof(savedPalette));
    // Top row tiles 0, 1, 4 (colours 1, 2, 5), bottom row 2, 3, 5 (colours 3, 4, 6); red c x 255 / 31.
    EXPECT_EQ(pixels[50 * 256 + 100], 0xFF080000u);
    EXPECT_EQ(pixels[50 * 256 + 108], 0xFF100000u);
    EXPECT_EQ(pixels[50 * 256 + 116], 0xFF290000u);
    EXPECT_EQ(pixels[58 * 256 + 100], 0xFF180000u);
    EXPECT_EQ(pixels[58 * 256 + 108], 0xFF200000u);
    EXPECT_EQ(pixels[65 * 256 + 123], 0xFF310000u);
    EXPECT_EQ(pixels[66 * 256 + 100], kBackground);
    EXPECT_EQ(pixels[50 * 256 + 124], kBackground);
}

} // namespace
} // namespace unit_card_test
