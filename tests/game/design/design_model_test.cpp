#include "game/design/design_model.h"
#include "game/design/design_refit.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace design_model_test {
namespace {

using design_test::CaseName;
using design_test::doubles;
using design_test::record_code;

// The kit's unit palettes (tools/fixture_kit/design_art.h): without game flag 43 the second list, entry i naming
// type 26 - i (entries 1..25); with it the first, entry i naming type i (1..26). The kit's movement costs
// (tools/fixture_kit/battle_builder.cpp) let foot types (type 1) stand on plain, mountains and woods but not on kind 7;
// the cell table gives code 1 plain, 32 mountain, 42 sea.
class DesignModelTest : public design_test::Fixture<> {
protected:
    void SetUp() override
    {
        design_test::Fixture<>::SetUp();
        doubles().flags_high = 1u << (43 - 32); // the first list: entry = type
    }
    // The own map: every cell plain (brush 0), the cursor on (x, y).
    void own(int32_t x, int32_t y)
    {
        design_room.design_retail = kDesignKindOwn;
        design_room.design_x = x;
        design_room.design_y = y;
    }
    uint8_t& tile(uint32_t x, uint32_t y) { return design_room.design_tiles[y * 16 + x]; }
    uint8_t& roster(uint32_t x, uint32_t y) { return design_room.design_roster[y * 16 + x]; }
    uint8_t& unit(uint32_t x, uint32_t y) { return draft()[kDesignRecordUnits + y * draft()[0] + x]; }
};

// --- The own map
// -------------------------------------------------------------------------------------------------------

struct OwnCase {
    const char* name;
    uint8_t tile_before; // brush
    uint8_t unit_before;
    int32_t tool;
    uint32_t unit_mode;
    uint32_t entry;
    uint32_t army;
    uint32_t brush;
    uint8_t tile_after;
    uint8_t unit_after;
    const char* status;
};

class DesignOwnTest : public DesignModelTest, public kest_test::TableRow<OwnCase> { };

const OwnCase kOwnCases[] = {
    { "place_foot_on_plain", 0, 0, kToolPlaceUnit, 1, 1, 0, 0, 0, 0x01, "Unsaved changes" },
    { "place_for_army_two", 0, 0, kToolPlaceUnit, 1, 1, 1, 0, 0, 0x41, "Unsaved changes" },
    { "place_foot_on_sea", 4, 0, kToolPlaceUnit, 1, 1, 0, 0, 4, 0, "Unit cannot stand on this tile" },
    { "same_unit_again", 0, 0x01, kToolPlaceUnit, 1, 1, 0, 0, 0, 0x01, "" },
    { "eraser_entry_removes", 0, 0x05, kToolFollowMode, 1, 0, 0, 0, 0, 0, "Unsaved changes" },
    { "erase_tool", 0, 0x45, kToolEraseUnit, 1, 3, 0, 0, 0, 0, "Unsaved changes" },
    { "paint_mountain", 0, 0, kToolFollowMode, 0, 0, 0, 3, 3, 0, "Unsaved changes" },
    { "paint_sea_under_foot_removes_it", 0, 0x01, kToolPaintTerrain, 0, 0, 0, 4, 4, 0, "Unsaved changes" },
    { "paint_same_brush", 3, 0x01, kToolPaintTerrain, 0, 0, 0, 3, 3, 0x01, "" },
};

KEST_TABLE_TEST(DesignOwnTest, AppliesTheTool)
{
    const OwnCase& c = table_row();
    own(5, 6);
    tile(5, 6) = c.tile_before;
    roster(5, 6) = c.unit_before;
    design_room.design_pointer_tool = c.tool;
    design_room.design_unit_mode = c.unit_mode;
    design_room.design_unit = c.entry;
    design_room.design_army = c.army;
    design_room.design_brush = c.brush;
    design_use_tool();
    EXPECT_EQ(tile(5, 6), c.tile_after);
    EXPECT_EQ(roster(5, 6), c.unit_after);
    EXPECT_STREQ(design_room.design_status, c.status);
    EXPECT_EQ(design_room.design_dirty, std::strcmp(c.status, "Unsaved changes") == 0 ? 1u : 0u);
}

KEST_TABLE(Design, DesignOwnTest, kest_test::table_rows(kOwnCases), CaseName());

TEST_F(DesignModelTest, TheOwnMapKeepsOneHqPerArmy)
{
    own(2, 1);
    design_room.design_unit_mode = 0;
    design_room.design_brush = 6; // HQ of army 1
    design_use_tool();
    own(9, 3);
    design_use_tool();
    EXPECT_EQ(tile(2, 1), 0) << "the first HQ became plain";
    EXPECT_EQ(tile(9, 3), 6);
    design_room.design_brush = 7; // army 2's HQ does not move army 1's
    own(4, 4);
    design_use_tool();
    EXPECT_EQ(tile(9, 3), 6);
    EXPECT_EQ(tile(4, 4), 7);
}

TEST_F(DesignModelTest, TheOwnMapLimitsUnitsAndProperties)
{
    // 50 foot units of army 1: the 51st is refused, a different type on an own unit at the limit is not.
    for (uint32_t cell = 0; cell < 50; ++cell)
        design_room.design_roster[cell] = 0x01;
    own(10, 10);
    design_room.design_pointer_tool = kToolPlaceUnit;
    design_room.design_unit = 1;
    design_use_tool();
    EXPECT_STREQ(design_room.design_status, "Limit is 50 units per player");
    EXPECT_EQ(roster(10, 10), 0);
    own(0, 0);
    design_room.design_unit = 2;
    design_use_tool();
    EXPECT_EQ(roster(0, 0), 0x02) << "replacing an own unit is not counted";
    // 60 cities: the 61st property is refused, painting a property over a property is not counted.
    for (uint32_t cell = 0; cell < 60; ++cell)
        design_room.design_tiles[cell] = 5;
    design_room.design_pointer_tool = kToolPaintTerrain;
    design_room.design_brush = 8;
    own(10, 10);
    design_use_tool();
    EXPECT_STREQ(design_room.design_status, "Limit is 60 properties");
    EXPECT_EQ(tile(10, 10), 0);
    own(0, 0);
    design_use_tool();
    EXPECT_EQ(tile(0, 0), 8);
}

TEST_F(DesignModelTest, AnInvalidOwnMapRefusesEveryTool)
{
    own(1, 1);
    design_room.design_invalid = 1;
    design_room.design_unit_mode = 0;
    design_room.design_brush = 3;
    design_use_tool();
    EXPECT_EQ(tile(1, 1), 0);
    EXPECT_EQ(design_room.design_dirty, 0u);
}

TEST_F(DesignModelTest, TheUnitPaletteFollowsFlag43)
{
    EXPECT_EQ(design_unit_entries(), 26u);
    EXPECT_EQ(design_unit_type(26), 26u);
    doubles().flags_high = 0;
    EXPECT_EQ(design_unit_entries(), 25u);
    EXPECT_EQ(design_unit_type(1), 25u); // the second list counts down
    EXPECT_EQ(design_unit_type(26), 0u) << "entry 26 is out of the smaller palette";
    EXPECT_EQ(design_unit_type(0), 0u);
}

// --- Record kinds: units -------------------------------------------------------------------------------------------

TEST_F(DesignModelTest, RecordUnitsAreCheckedAgainstTheCellTable)
{
    attach({ ".~", "M." }, kDesignKindRetail, 0, 0);
    design_room.design_retail_tool = kRetailToolUnits;
    design_room.design_pointer_tool = kToolFollowMode;
    design_room.design_unit = 1;
    design_room.design_army = 1;
    design_use_tool();
    EXPECT_EQ(unit(0, 0), 0x41);
    design_room.design_x = 1;
    design_use_tool();
    EXPECT_STREQ(design_room.design_status, "Unit cannot stand on this tile");
    EXPECT_EQ(unit(1, 0), 0);
    design_room.design_pointer_tool = kToolEraseUnit;
    design_room.design_x = 0;
    design_use_tool();
    EXPECT_EQ(unit(0, 0), 0);
}

// --- Record kinds: terrain
// ---------------------------------------------------------------------------------------------

struct PaintCase {
    const char* name;
    std::vector<std::string> rows;
    uint32_t kind; // editing kind 1 or 2
    int32_t x, y;
    uint32_t brush;
    uint32_t owner;
    uint16_t want; // the cursor cell's code afterwards
    const char* status;
};

class DesignPaintTest : public DesignModelTest, public kest_test::TableRow<PaintCase> { };

// Retail brushes: 0 plain, 1 road, 2 wood, 3 mountain, 4 pipe, 5 seam, 6 river, 7 sea, 8 shoal, 9 reef, 10 bridge,
// 12 HQ (owned), 13 city (owned).
const PaintCase kPaintCases[] = {
    { "mountain_on_plain", { "...", "...", "..." }, 1, 1, 1, 3, 1, 32, "Unsaved changes" },
    { "road_on_plain_is_fitted", { "...", ".=.", "..." }, 1, 1, 0, 1, 1, 401,
        "Unsaved changes" }, // road below: 400 + 1
    { "sea_over_sea", { "~~", "~~" }, 1, 0, 0, 7, 1, 42, "" },
    { "sea_over_mouth", { "<~~" }, 1, 0, 0, 7, 1, 42, "Unsaved changes" },
    { "reef_on_plain", { "..." }, 1, 1, 0, 9, 1, 1, "Reef requires sea" },
    { "hq_without_owner", { "..." }, 1, 1, 0, 12, 0, 1, "Select an army for HQ" },
    { "hq_of_owner_one", { "..." }, 1, 1, 0, 12, 1, 453, "Unsaved changes" },
    { "bridge_on_plain", { "..." }, 1, 1, 0, 10, 1, 1, "No matching terrain shape here" },
    { "silo_takes_the_lowest_code", { "..." }, 1, 1, 0, 11, 1, 500, "Unsaved changes" },
    { "owned_tower_has_no_code", { "..." }, 1, 1, 0, 17, 3, 1, "Terrain has no cell code" },
};

KEST_TABLE_TEST(DesignPaintTest, PaintsOrRefuses)
{
    const PaintCase& c = table_row();
    attach(c.rows, c.kind, c.x, c.y);
    design_room.design_retail_brush = c.brush;
    design_room.design_terrain_owner = c.owner;
    design_retail_paint();
    EXPECT_EQ(record_code(draft(), static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y)), c.want)
        << testing::PrintToString(design_test::record_rows(draft()));
    EXPECT_STREQ(design_room.design_status, c.status);
}

KEST_TABLE(Design, DesignPaintTest, kest_test::table_rows(kPaintCases), CaseName());

TEST_F(DesignModelTest, ASecondHqOfTheSamePlayerMovesIt)
{
    attach({ "1....", "....." }, kDesignKindRetail, 3, 1);
    design_room.design_retail_brush = 12;
    design_room.design_terrain_owner = 1;
    design_retail_paint();
    EXPECT_EQ(record_code(draft(), 3, 1), 453);
    EXPECT_EQ(record_code(draft(), 0, 0), 1) << "the old HQ became plain";
    // Two HQs-worth of properties: the sites are counted again (one of owner 1).
    EXPECT_EQ(draft()[kDesignRecordSites], 1);
    EXPECT_EQ(draft()[kDesignRecordSitesMost], 2);
}

TEST_F(DesignModelTest, KindOneKeepsCellsOutsideTheCursorBlock)
{
    // A shoal far from the cursor with no land beside it turns to sea in a whole refit, and the sea above the plain
    // row takes its coast shape (land below: 464 + 1).
    attach({ "~~~~:~", "~~~~~~", "......" }, kDesignKindRetail, 0, 2);
    design_room.design_retail_brush = 3;
    design_retail_paint();
    EXPECT_EQ(record_code(draft(), 0, 2), 32);
    EXPECT_EQ(record_code(draft(), 1, 1), 465) << "inside the 3 x 3 block";
    EXPECT_EQ(record_code(draft(), 4, 0), 481) << "kind 1 leaves the rest alone";
    EXPECT_EQ(record_code(draft(), 4, 1), 42);
    attach({ "~~~~:~", "~~~~~~", "......" }, kDesignKindNew, 0, 2);
    design_retail_paint();
    EXPECT_EQ(record_code(draft(), 4, 0), 42) << "kind 2 refits the whole draft";
    EXPECT_EQ(record_code(draft(), 4, 1), 465);
}

TEST_F(DesignModelTest, PaintingRemovesUnitsThatCannotStand)
{
    attach({ "...", "..." }, kDesignKindRetail, 1, 0);
    unit(1, 0) = 0x01;
    design_room.design_retail_brush = 7; // sea
    design_retail_paint();
    EXPECT_EQ(record_code(draft(), 1, 0), 471); // land left, right and below: 464 + 4 + 2 + 1
    EXPECT_EQ(unit(1, 0), 0);
}

TEST_F(DesignModelTest, TheRecordKindsLimitProperties)
{
    std::vector<std::string> rows(3, std::string(30, 'C'));
    rows[2] = std::string(30, '.');
    attach(rows, kDesignKindRetail, 0, 2); // 60 cities
    design_room.design_retail_brush = 13;
    design_room.design_terrain_owner = 1;
    design_retail_paint();
    EXPECT_STREQ(design_room.design_status, "Limit is 60 properties");
    EXPECT_EQ(record_code(draft(), 0, 2), 1);
}

// --- Eyedropper ----------------------------------------------------------------------------------------------------

TEST_F(DesignModelTest, TheEyedropperTakesUnitsAndTerrain)
{
    attach({ "1M", "~~" }, kDesignKindRetail, 0, 0);
    unit(0, 0) = 0x45; // player 2's type 5
    design_room.design_pointer_tool = kToolPickUnit;
    design_use_tool();
    EXPECT_EQ(design_room.design_unit, 5u);
    EXPECT_EQ(design_room.design_army, 1u);
    EXPECT_EQ(design_room.design_pointer_tool, kToolPlaceUnit);
    EXPECT_EQ(design_room.design_retail_tool, kRetailToolUnits);
    ASSERT_EQ(doubles().sounds.size(), 1u);
    EXPECT_EQ(doubles().sounds[0], kDesignPickSound);
    design_pick_cursor(1);
    EXPECT_EQ(doubles().sounds.size(), 1u) << "the same entry and army again changes nothing";
    design_pick_cursor(0); // the HQ of owner 1
    EXPECT_EQ(design_room.design_retail_brush, 12u);
    EXPECT_EQ(design_room.design_terrain_owner, 1u);
    EXPECT_EQ(design_room.design_retail_tool, kRetailToolTerrain);
    design_room.design_x = 1;
    design_pick_cursor(0);
    EXPECT_EQ(design_room.design_retail_brush, 3u);
}

TEST_F(DesignModelTest, TheOwnMapEyedropperOnlyTakesThePaletteEntry)
{
    own(3, 2);
    roster(3, 2) = 0x45; // army 2's type 5
    tile(5, 2) = 9; // army 2's kind-14 base
    design_room.design_pointer_tool = kToolPaintTerrain;
    design_room.design_unit = 1;
    design_room.design_army = 0;
    design_pick_cursor(1);
    EXPECT_EQ(design_room.design_unit, 5u);
    EXPECT_EQ(design_room.design_army, 1u);
    own(4, 2); // an empty cell: the eraser, the army stays
    design_pick_cursor(1);
    EXPECT_EQ(design_room.design_unit, 0u);
    EXPECT_EQ(design_room.design_army, 1u);
    own(5, 2);
    design_pick_cursor(0);
    EXPECT_EQ(design_room.design_brush, 9u);
    EXPECT_EQ(design_room.design_pointer_tool, kToolPaintTerrain) << "the own map's eyedropper keeps the tool";
    EXPECT_EQ(design_room.design_unit_mode, 0u);
    EXPECT_TRUE(doubles().sounds.empty()) << "the own map's eyedropper is silent";
    EXPECT_EQ(design_room.design_dirty, 0u);
}

TEST_F(DesignModelTest, TheRecordEyedropperSkipsEmptyCellsAndInactiveOwners)
{
    attach({ "..", ".." }, kDesignKindRetail, 0, 0);
    design_room.design_unit = 3;
    design_room.design_army = 1;
    design_room.design_pointer_tool = kToolPickUnit;
    design_pick_cursor(1);
    EXPECT_EQ(design_room.design_unit, 3u) << "an empty cell picks nothing";
    EXPECT_EQ(design_room.design_pointer_tool, kToolPickUnit);
    EXPECT_TRUE(doubles().sounds.empty());
    // A city of owner 3 (code 602 of the kit's table) on a two-player draft: the brush is taken, the owner is not.
    design_record_set_code(draft(), 1, 602);
    design_room.design_x = 1;
    design_room.design_terrain_owner = 1;
    design_pick_cursor(0);
    EXPECT_EQ(design_room.design_retail_brush, 13u);
    EXPECT_EQ(design_room.design_terrain_owner, 1u);
    EXPECT_EQ(design_room.design_pointer_tool, kToolPaintTerrain);
    EXPECT_EQ(design_room.design_retail_tool, kRetailToolTerrain);
    draft()[kDesignRecordPlayers] = 4;
    design_room.design_retail_brush = 0;
    design_pick_cursor(0);
    EXPECT_EQ(design_room.design_terrain_owner, 3u) << "owner 3 is a player of a four-player draft";
    EXPECT_EQ(doubles().sounds, (std::vector<uint32_t> { kDesignPickSound, kDesignPickSound }));
}

// In a record kind without a draft the eyedropper reads the own map's cell by the record kinds' rules, with two
// players: the unit and its army, the terrain's brush and its owner, each with the pick tool's mode and sound.
TEST_F(DesignModelTest, WithoutADraftTheEyedropperReadsTheOwnMap)
{
    design_room.design_retail = kDesignKindNew;
    design_room.design_retail_map = nullptr;
    roster(3, 2) = 0x45; // army 2's type 5
    tile(5, 2) = 9; // army 2's kind-14 base
    design_room.design_unit = 1;
    design_room.design_army = 0;
    design_room.design_retail_brush = 0;
    design_room.design_terrain_owner = 1;
    design_room.design_x = 4; // an empty cell picks nothing
    design_room.design_y = 2;
    design_pick_cursor(1);
    EXPECT_EQ(design_room.design_unit, 1u);
    EXPECT_TRUE(doubles().sounds.empty());
    design_room.design_x = 3;
    design_pick_cursor(1);
    EXPECT_EQ(design_unit_type(design_room.design_unit), 5u);
    EXPECT_EQ(design_room.design_army, 1u);
    EXPECT_EQ(design_room.design_pointer_tool, kToolPlaceUnit);
    EXPECT_EQ(design_room.design_retail_tool, kRetailToolUnits);
    design_room.design_x = 5;
    design_pick_cursor(0);
    EXPECT_EQ(design_retail_brushes[design_room.design_retail_brush].kind, 14u);
    EXPECT_EQ(design_room.design_terrain_owner, 2u) << "owner 2 is one of the two players";
    EXPECT_EQ(design_room.design_pointer_tool, kToolPaintTerrain);
    EXPECT_EQ(design_room.design_retail_tool, kRetailToolTerrain);
    EXPECT_EQ(doubles().sounds, (std::vector<uint32_t> { kDesignPickSound, kDesignPickSound }));
    EXPECT_EQ(design_room.design_dirty, 0u);
}

TEST_F(DesignModelTest, TheEyedropperRefusesTerrainWithoutABrush)
{
    attach({ "=" }, kDesignKindRetail, 0, 0);
    draft()[kDesignRecordCells] = 0; // code 0: kind 0 in the kit's cell table
    design_pick_cursor(0);
    EXPECT_STREQ(design_room.design_status, "This terrain is unavailable in the brush list");
}

TEST_F(DesignModelTest, PaletteEntriesOfTheRecordKinds)
{
    design_room.design_retail = kDesignKindRetail;
    design_room.design_panel = kDesignPanelUnits;
    EXPECT_EQ(design_palette_selectable(0), 0);
    EXPECT_EQ(design_palette_selectable(1), 1);
    design_room.design_panel = kDesignPanelTerrain;
    design_room.design_terrain_owner = 0;
    EXPECT_EQ(design_palette_selectable(12), 0) << "no HQ brush without an owner";
    EXPECT_EQ(design_palette_selectable(13), 1);
    design_room.design_retail = kDesignKindOwn;
    EXPECT_EQ(design_palette_selectable(12), 1);
}

} // namespace
} // namespace design_model_test
