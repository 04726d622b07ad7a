/*
 * Writes a map catalog and its campaign events into a temporary folder, loads them with
 * port_native_maps_load and checks the rows and the queries that answer from them. Rows, their
 * pointers and their unit lists are checked by the load, and one bad row fails it; compressed map
 * streams are decoded only when a query needs them, so a damaged stream surfaces there. A query
 * made while nothing is loaded tries the load itself. The last sections pass decoded maps and unit
 * lists straight to the validators, which report through the fault latch and the diagnostic log.
 */
#include "game/campaign/campaign_events.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/pinned_values.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace native_map_catalog_test {
namespace {

// GoogleTest adds this text to the test's name, so a table must not repeat a name, and names may
// hold only letters, digits and underscores.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

// A prepared folder that KEST_DATA points at, a diagnostic log, a fault latch and fresh loaders for every test.
class MapCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        // A failed load leaves the rows it did not reach as they were, and rows such as 0 and 222
        // are not converted at all. The tests that expect null pointers there need the array to
        // start at zero.
        std::memset(map_tables.Ov000_gMapHeaders, 0, sizeof(map_tables.Ov000_gMapHeaders));
        port_fault_set_current(&latch_);
        // The log lies in the test's own folder, so log() returns the lines of this test alone.
        // When this assertion fails, GoogleTest skips the test body.
        ASSERT_EQ(port_diagnostic_open((dir_ / "kest-debug.log").c_str()), 0);
    }
    void TearDown() override { port_reset_modules(); }

    // Writes the catalog (and the campaign events its rows name) and loads it.
    int load(const kit::MapCatalog& catalog)
    {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns an int.
        EXPECT_TRUE(events_.write(folder_));
        EXPECT_TRUE(catalog.write(folder_));
        return port_native_maps_load();
    }
    std::string log() const { return kit::read_text(dir_ / "kest-debug.log"); }
    // An empty result means that nothing has faulted. The null check is needed because a string
    // cannot be built from a null pointer.
    std::string fault() const { return latch_.flag != 0 && latch_.text != nullptr ? latch_.text : ""; }

    // Built in this order because folder_ needs the path of dir_ and data_ needs the path of
    // folder_. The catalogs are constructed from events_, so the addresses in their rows agree
    // with the events file written beside them.
    kit::TempDir dir_ { "map-catalog" };
    kit::PreparedFolder folder_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", folder_.native_dir().c_str() };
    kit::CampaignEvents events_;
    FaultLatch latch_ {};
};

// The decoded bytes of a standard map of the kit.
kit::Bytes standard(const kit::MapCatalog::StandardMap& map)
{
    // The kit makes the same map again from the same size and seed, so the expected bytes need not
    // be stored.
    return kit::catalog_map(map.width, map.height, map.seed);
}

// ---- Loading the standard catalog ------------------------------------------------------------------------------

TEST_F(MapCatalogTest, StandardCatalogLoadsWithItsFieldsCopiedAndItsPointersBound)
{
    // Four byte fields of row 232 get values that differ from each other, so swapped offsets would
    // show. The check of row 231 further down shows that the change stayed within one row.
    kit::MapCatalog catalog(events_);
    catalog.set_u8(232, kit::map_row::kAltBorder, 1);
    catalog.set_u8(232, kit::map_row::kCpuProfileSet, 17);
    catalog.set_u8(232, kit::map_row::kMapType, 3);
    catalog.set_u8(232, kit::map_row::kArmyStyle, 4);
    ASSERT_EQ(load(catalog), 1);

    const MapCatalogRow& campaign = map_tables.Ov000_gMapHeaders[232];
    EXPECT_EQ(campaign.alt_border, 1);
    EXPECT_EQ(campaign.cpu_profile_set, 17);
    EXPECT_EQ(campaign.map_type, 3);
    EXPECT_EQ(campaign.army_style, 4);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[231].alt_border, 0);
    EXPECT_EQ(campaign.linked_map_id, 252);
    EXPECT_EQ(campaign.category, kMapCategoryCampaign);
    EXPECT_EQ(campaign.player_count, 2);
    EXPECT_EQ(campaign.name_text_id, 0x0C000000u + 232);
    EXPECT_EQ(campaign.land, 232 % 4);
    EXPECT_EQ(campaign.weather, (232 + 1) % 4);
    EXPECT_EQ(campaign.fog, 0);
    EXPECT_EQ(campaign.cannon_countdown, 1); // the kit's 1 + 232 % 4 at row byte 40
    EXPECT_EQ(campaign.cannon_period, 7); // and 5 + 232 % 5 at byte 42
    EXPECT_EQ(campaign.target_days[0], 8); // the kit's 6 + 232 % 10 at row byte 44
    EXPECT_EQ(campaign.target_days[1], 6); // and 4 + 232 % 10 at byte 46
    // 232 % 20 is 12, so the day limits are 22 and 20. With 232 % 30 = 22 the property goals below
    // are 52 and 57.
    EXPECT_EQ(campaign.day_limit[0], 10 + 232 % 20);
    EXPECT_EQ(campaign.day_limit[1], 8 + 232 % 20);
    EXPECT_EQ(campaign.property_goal[0], 30 + 232 % 30);
    EXPECT_EQ(campaign.property_goal[1], 35 + 232 % 30);
    EXPECT_EQ(campaign.army[3], 4);
    EXPECT_EQ(campaign.team[2], 2);
    EXPECT_EQ(campaign.headquarters[1][0], 2);
    EXPECT_EQ(campaign.headquarters[2][0], 255);
    // The kit fills the CO bytes with (id + 3 * player + slot) % 28, so player 4 and slot 1 of row
    // 232 give 245 % 28 = 21.
    EXPECT_EQ(campaign.cos[4][1], (232 + 12 + 1) % 28);
    // These words must be 0 in the file; kRowCases shows that any one of two non-zero ones fails
    // the load.
    for (void* slot : campaign.pointer_slots)
        EXPECT_EQ(slot, nullptr);

    // Campaign references through the layout of the campaign events; the hint script only on 188..220.
    EXPECT_EQ(campaign.event_record, port_campaign_map_events() + (232 - 188));
    EXPECT_EQ(campaign.terms_script, port_native_campaign_reference(events_.command_address(232 - 224), 0));
    EXPECT_NE(campaign.terms_script, nullptr);
    EXPECT_EQ(campaign.hint_script, nullptr);
    EXPECT_EQ(
        map_tables.Ov000_gMapHeaders[190].hint_script, port_native_campaign_reference(events_.command_address(30), 0));
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[252].event_record, nullptr);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[10].event_record, nullptr);

    // Pointers into the small tables land on the same offsets of the kept copies.
    ASSERT_NE(campaign.small_table, nullptr);
    EXPECT_EQ(campaign.small_table[0], '0');
    // The small table holds the object graphic names: 232 points at its start, 188 four bytes on, 10 nowhere.
    EXPECT_STREQ(port_map_object_graphic(232), "0a5");
    EXPECT_STREQ(port_map_object_graphic(188), "0a6");
    EXPECT_STREQ(port_map_object_graphic(10), "");
    // Row 268 is the last one, so 269 must be answered without reading past the array.
    EXPECT_STREQ(port_map_object_graphic(269), "");
    ASSERT_NE(map_tables.Ov000_gMapHeaders[230].co_table, nullptr);
    // Row 230 points 230 % 136 = 94 bytes into the CO table, and the kit's byte there is 94 % 28 =
    // 10.
    EXPECT_EQ(*map_tables.Ov000_gMapHeaders[230].co_table, (230 % 136) % 28);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[231].co_table, nullptr);

    // Streams and lists: 224 has both streams and both lists, 230 only the normal ones.
    EXPECT_NE(map_tables.Ov000_gMapHeaders[224].hard_map_data, nullptr);
    EXPECT_NE(map_tables.Ov000_gMapHeaders[224].hard_predeployed, nullptr);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[230].hard_map_data, nullptr);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[230].predeployed, nullptr);
    // Rows that name the same file address get the same pointer, so lists and streams are shared
    // and not copied for each row. Maps 1 and 4 share a stream in this way, while map 2 has
    // another.
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[231].predeployed, map_tables.Ov000_gMapHeaders[224].predeployed);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[231].predeployed[0], kPredeployedPlayer);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[1].map_data, map_tables.Ov000_gMapHeaders[4].map_data);
    EXPECT_NE(map_tables.Ov000_gMapHeaders[1].map_data, map_tables.Ov000_gMapHeaders[2].map_data);

    // Row 0 and the three unsupported rows are not converted.
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[0].map_data, nullptr);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[222].map_data, nullptr);
    // The tile attributes arrive with the same load. The previews further down are made by looking
    // up each tile code in this table.
    EXPECT_EQ(port_native_map_tile_attributes()[700], kit::catalog_tile_attribute(700));
}

struct SupportedCase {
    const char* name;
    uint32_t id;
    int supported;
    uint32_t players;
};

// The supported ids are 1 to 220 and 224 to 256, and both sides of each edge are tested. Ids 257
// to 268 have a row but no catalog map, and the largest unsigned value must not wrap into the
// range. Unsupported ids answer 0 players.
const SupportedCase kSupportedCases[] = {
    { "Zero", 0, 0, 0 },
    { "First", 1, 1, 2 },
    { "Ten", 10, 1, 2 },
    { "FourPlayers", 3, 1, 4 },
    { "ThreePlayers", 4, 1, 3 },
    { "LastBefore221", 220, 1, 2 },
    { "Id221", 221, 0, 0 },
    { "Id222", 222, 0, 0 },
    { "Id223", 223, 0, 0 },
    { "FirstCampaign", 224, 1, 4 },
    { "LastCatalog", 256, 1, 3 },
    { "DesignRoom", 257, 0, 0 },
    { "LastRow", 268, 0, 0 },
    { "Huge", 0xFFFFFFFFu, 0, 0 },
};

class MapSupportedTest : public MapCatalogTest, public kest_test::TableRow<SupportedCase> { };

KEST_TABLE_TEST(MapSupportedTest, AnswersByIdRangeAndRow)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    EXPECT_EQ(port_battle_map_supported(table_row().id), table_row().supported);
    EXPECT_EQ(port_battle_map_players(table_row().id), table_row().players);
}

KEST_TABLE(Ids, MapSupportedTest, kest_test::table_rows(kSupportedCases), CaseName<SupportedCase>);

TEST_F(MapCatalogTest, AnObjectGraphicNameThatDoesNotEndInsideTheTableIsNone)
{
    kit::MapCatalog catalog(events_);
    catalog.small_table()[7] = 'x'; // "0a6" loses its end: the text would run past the 8 bytes
    ASSERT_EQ(load(catalog), 1);
    // Map 192 points at the start of the table, where the name still ends at byte 3. Map 188
    // starts at byte 4 and meets no zero up to byte 7, so it answers an empty name instead of
    // reading on.
    EXPECT_STREQ(port_map_object_graphic(192), "0a5");
    EXPECT_STREQ(port_map_object_graphic(188), "");
}

TEST_F(MapCatalogTest, PlayerCountAnswersItsLowByte)
{
    kit::MapCatalog catalog(events_);
    // The high byte is set to 1 on purpose: the query must answer 3, while the row keeps the whole
    // value 0x0103.
    catalog.set_u16(10, kit::map_row::kPlayerCount, 0x0103);
    ASSERT_EQ(load(catalog), 1);
    EXPECT_EQ(port_battle_map_players(10), 3u);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[10].player_count, 0x0103);
}

// ---- Size, hard-size and recap queries -------------------------------------------------------------------------

struct SizeCase {
    const char* name;
    uint32_t id, width, height;
    int size; // port_battle_map_size
    int hard_size; // port_battle_hard_map_size
};

// The hard query answers 0 for ids below 224, even when the size fits. From 224 on it tests the
// hard stream, or the normal one when the row has no hard stream, as with map 230. Map 224 has
// both, 30 x 20 normal and 28 x 21 hard, so each of the two queries must refuse the other's size.
const SizeCase kSizeCases[] = {
    { "VersusSmall", 1, 10, 8, 1, 0 },
    { "VersusSidesSwapped", 1, 8, 10, 0, 0 },
    { "VersusMedium", 2, 15, 10, 1, 0 },
    { "SurvivalBelow224EvenWhenSizesMatch", 200, 12, 12, 1, 0 },
    { "CampaignWithoutHardStreamTestsTheNormalOne", 230, 30, 20, 1, 1 },
    { "CampaignHardStreamSize", 224, 28, 21, 0, 1 },
    { "CampaignNormalSizeIsNotTheHardOne", 224, 30, 20, 1, 0 },
    { "LargestMap", 240, 40, 32, 1, 1 },
    { "Unsupported", 222, 12, 12, 0, 0 },
};

class MapSizeTest : public MapCatalogTest, public kest_test::TableRow<SizeCase> { };

KEST_TABLE_TEST(MapSizeTest, ComparesTheDecodedStreamWithTheSize)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    const SizeCase& c = table_row();
    EXPECT_EQ(port_battle_map_size(c.id, c.width, c.height), c.size);
    EXPECT_EQ(port_battle_hard_map_size(c.id, c.width, c.height), c.hard_size);
}

KEST_TABLE(Sizes, MapSizeTest, kest_test::table_rows(kSizeCases), CaseName<SizeCase>);

TEST_F(MapCatalogTest, RecapTilesCopyTheChosenStreamOfCampaignMapsOnly)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    // The query takes no buffer length, so the caller must provide room for the largest map.
    // 0xFFFF is above the highest tile code, 1023, so a cell that was not written cannot pass for
    // a copied one.
    std::vector<uint16_t> tiles(kCatalogMapMaxCells, 0xFFFF);
    uint32_t width = 0, height = 0;

    // Names the standard map whose size and tiles the query must return for this id and
    // difficulty.
    struct Want {
        uint32_t id;
        int hard;
        kit::MapCatalog::StandardMap map;
    };
    const Want wants[] = {
        { 224, 1, kit::MapCatalog::kCampaignHard },
        { 234, 0, kit::MapCatalog::kCampaign },
        { 234, 1, kit::MapCatalog::kCampaign }, // no hard stream: the normal one
        { 250, 0, kit::MapCatalog::kCampaignLarge },
    };
    for (const Want& want : wants) {
        SCOPED_TRACE(want.id);
        ASSERT_EQ(port_campaign_recap_tiles(want.id, want.hard, tiles.data(), &width, &height), 1);
        // The size is compared before the loop, because the loop's bound is computed from the
        // returned width and height.
        EXPECT_EQ(width, want.map.width);
        EXPECT_EQ(height, want.map.height);
        kit::Bytes decoded = standard(want.map);
        for (uint32_t cell = 0; cell < width * height; ++cell)
            ASSERT_EQ(tiles[cell], kit::catalog_map_tile(decoded, cell)) << cell;
    }
    EXPECT_EQ(port_campaign_recap_tiles(10, 0, tiles.data(), &width, &height), 0); // Versus
    EXPECT_EQ(port_campaign_recap_tiles(200, 0, tiles.data(), &width, &height), 0); // Survival
    // Each of the three output pointers is required; leaving out any one of them refuses the call.
    EXPECT_EQ(port_campaign_recap_tiles(224, 0, nullptr, &width, &height), 0);
    EXPECT_EQ(port_campaign_recap_tiles(224, 0, tiles.data(), nullptr, &height), 0);
    EXPECT_EQ(port_campaign_recap_tiles(224, 0, tiles.data(), &width, nullptr), 0);
}

TEST_F(MapCatalogTest, RecapOfACampaignIdWithAnotherCategoryIsRefused)
{
    kit::MapCatalog catalog(events_);
    // Map 253 lies in the campaign range, but the query looks at the row's category as well. The
    // catalog still loads, and the neighbouring map 254 still answers.
    catalog.set_u16(253, kit::map_row::kCategory, 9);
    ASSERT_EQ(load(catalog), 1);
    std::vector<uint16_t> tiles(kCatalogMapMaxCells);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(port_campaign_recap_tiles(253, 0, tiles.data(), &width, &height), 0);
    EXPECT_EQ(port_campaign_recap_tiles(254, 0, tiles.data(), &width, &height), 1);
}

// ---- Versus catalog --------------------------------------------------------------------------------------------

TEST_F(MapCatalogTest, VersusCatalogHolds187EntriesByGroupWithTerrainPreviews)
{
    kit::MapCatalog catalog(events_);
    ASSERT_EQ(load(catalog), 1);
    ASSERT_EQ(port_versus_catalog_load(), 1);

    // Expected order: groups 2..7 (category 8 counting as 7), ids ascending within a group.
    uint32_t j = 0;
    // Walking the groups outside and the ids inside reproduces the expected order, and j counts
    // the entries met so far. Categories that fit no group from 2 to 7 are passed over.
    for (uint32_t group = 2; group <= 7; ++group) {
        for (uint32_t id = 1; id <= 187; ++id) {
            uint32_t category = catalog.u16(id, kit::map_row::kCategory);
            if ((category == 8 ? 7 : category) != group)
                continue;
            SCOPED_TRACE(id);
            // Stops the test before j can index past the catalog.
            ASSERT_LT(j, kVersusCatalogSize);
            const VersusCatalogEntry& entry = map_tables.port_versus_catalog[j];
            EXPECT_EQ(entry.map_id, id);
            EXPECT_EQ(entry.group, group);
            EXPECT_EQ(entry.name_text_id, 0x0C000000u + id);
            EXPECT_EQ(entry.player_count, port_battle_map_players(id));
            // The previews share one array in which each entry owns a slot large enough for any
            // map. Entry j starts at j times the slot size, whatever the sizes of the maps before
            // it, so a small map leaves the rest of its slot unused.
            EXPECT_EQ(entry.cells, map_tables.preview_tiles + j * kCatalogMapMaxCells);
            const kit::MapCatalog::StandardMap& map = id % 3 == 1 ? kit::MapCatalog::kVersusSmall
                : id % 3 == 2                                     ? kit::MapCatalog::kVersusMedium
                                                                  : kit::MapCatalog::kVersusLarge;
            // The kit's site maps (12 x 10) replace the standard map of a few ids.
            const bool site = std::find(std::begin(kit::kVersusSiteMapIds), std::end(kit::kVersusSiteMapIds), id)
                != std::end(kit::kVersusSiteMapIds);
            kit::Bytes decoded = site ? kit::versus_site_map() : standard(map);
            EXPECT_EQ(entry.width, site ? 12u : map.width);
            EXPECT_EQ(entry.height, site ? 10u : map.height);
            // A preview holds the attribute of each tile and not its code, so the expected value
            // passes through both kit functions.
            for (uint32_t cell = 0; cell < entry.width * entry.height; ++cell)
                ASSERT_EQ(entry.cells[cell], kit::catalog_tile_attribute(kit::catalog_map_tile(decoded, cell)));
            ++j;
        }
    }
    // Fails when the kit's rows give fewer maps than the catalog has entries, in which case the
    // entries after j would have gone unchecked.
    EXPECT_EQ(j, kVersusCatalogSize);
    EXPECT_EQ(port_versus_catalog_load(), 1);
}

TEST_F(MapCatalogTest, VersusCatalogOf186MapsStaysUnbuilt)
{
    kit::MapCatalog catalog(events_);
    // Category 1 belongs to none of the groups 2 to 7, so map 100 drops out and 187 - 1 = 186 maps
    // remain. The second call at the end shows that a failed build is not remembered as done.
    catalog.set_u16(100, kit::map_row::kCategory, 1);
    ASSERT_EQ(load(catalog), 1);
    EXPECT_EQ(port_versus_catalog_load(), 0);
    EXPECT_NE(log().find("186 Versus maps, expected 187"), std::string::npos) << log();
    EXPECT_EQ(port_versus_catalog_load(), 0);
}

TEST_F(MapCatalogTest, VersusMapWithATileCodeAbove1023StopsTheBuild)
{
    kit::MapCatalog catalog(events_);
    kit::Bytes decoded = kit::catalog_map(10, 8, 1);
    // A decoded map is a width byte, a height byte and then two bytes per cell, low byte first.
    // Cell 79 of a 10 x 8 map is therefore at bytes 160 and 161, where 0x00 and 0x04 make 0x0400.
    decoded[2 + 2 * 79] = 0x00;
    decoded[3 + 2 * 79] = 0x04; // the last cell: 1024
    catalog.set_u32(150, kit::map_row::kMapData, catalog.add_map(decoded));
    // The load succeeds because it does not decode the streams; the bad tile code is found only
    // when the Versus previews are built.
    ASSERT_EQ(load(catalog), 1);
    EXPECT_EQ(port_versus_catalog_load(), 0);
    EXPECT_NE(log().find("Versus map 150: tile code 1024 above 1023"), std::string::npos) << log();
}

// ---- Survival queries ------------------------------------------------------------------------------------------

TEST_F(MapCatalogTest, SurvivalPreviewFillsRecordAndCellsFromTheHandheldRow)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    for (uint32_t id : { 200u, 222u }) { // 222 is not a supported id, but a Survival row
        SCOPED_TRACE(id);
        // Exactly 12 x 12 cells, the smallest buffer that is accepted for this map; the call with
        // 143 further down is refused.
        std::vector<uint8_t> cells(144, 0xEE);
        VersusCatalogEntry record {};
        ASSERT_EQ(port_survival_preview(id, &record, cells.data(), cells.size()), 1);
        EXPECT_EQ(record.map_id, id);
        EXPECT_EQ(record.name_text_id, 0x0C000000u + id);
        EXPECT_EQ(record.width, 12u);
        EXPECT_EQ(record.height, 12u);
        EXPECT_EQ(record.group, 9u);
        EXPECT_EQ(record.player_count, 2u);
        // The record points into the caller's buffer, so it can be used only as long as that
        // buffer lives.
        EXPECT_EQ(record.cells, cells.data());
        kit::Bytes decoded = standard(kit::MapCatalog::kSurvival);
        for (uint32_t cell = 0; cell < 144; ++cell)
            ASSERT_EQ(cells[cell], kit::catalog_tile_attribute(kit::catalog_map_tile(decoded, cell)));
    }
    std::vector<uint8_t> cells(144);
    VersusCatalogEntry record {};
    EXPECT_EQ(port_survival_preview(200, &record, cells.data(), 143), 0);
    EXPECT_EQ(port_survival_preview(210, &record, cells.data(), cells.size()), 0); // War Room
    EXPECT_EQ(port_survival_preview(257, &record, cells.data(), cells.size()), 0);
    EXPECT_EQ(port_survival_preview(200, nullptr, cells.data(), cells.size()), 0);
}

TEST_F(MapCatalogTest, SurvivalPreviewStopsAtATileCodeAbove1023AfterTheEarlierCells)
{
    kit::MapCatalog catalog(events_);
    kit::Bytes decoded = kit::catalog_map(4, 3, 20);
    // Cell 5 is at bytes 12 and 13 and becomes 0x07FF = 2047. Cells are written as they are
    // checked, so the five before it are already filled when the call returns 0. A caller must not
    // take a refused preview for an untouched buffer.
    decoded[2 + 2 * 5] = 0xFF;
    decoded[3 + 2 * 5] = 0x07;
    catalog.set_u32(205, kit::map_row::kMapData, catalog.add_map(decoded));
    ASSERT_EQ(load(catalog), 1);
    std::vector<uint8_t> cells(12, 0xEE);
    VersusCatalogEntry record {};
    EXPECT_EQ(port_survival_preview(205, &record, cells.data(), cells.size()), 0);
    for (uint32_t cell = 0; cell < 5; ++cell)
        EXPECT_EQ(cells[cell], kit::catalog_tile_attribute(kit::catalog_map_tile(decoded, cell)));
    EXPECT_EQ(cells[5], 0xEE);
}

struct EnemyCoCase {
    const char* name;
    uint32_t id, player, which, co;
};

// Valid are players 0 to 4 with slots 0 and 1; the expected CO for player 2 and slot 1 of map 200
// is 207 % 28 = 11. Anything outside, or a map that is not a Survival one, answers 0. That is also
// a value a row can hold, so 0 alone does not tell a caller that the request was refused.
const EnemyCoCase kEnemyCoCases[] = {
    { "PlayerZeroFirst", 200, 0, 0, 200 % 28 },
    { "PlayerTwoSecond", 200, 2, 1, (200 + 6 + 1) % 28 },
    { "PlayerFour", 222, 4, 0, (222 + 12) % 28 },
    { "PlayerFive", 200, 5, 0, 0 },
    { "SlotTwo", 200, 1, 2, 0 },
    { "NotSurvival", 10, 1, 0, 0 },
    { "PastTheCatalog", 257, 1, 0, 0 },
};

class SurvivalEnemyCoTest : public MapCatalogTest, public kest_test::TableRow<EnemyCoCase> { };

KEST_TABLE_TEST(SurvivalEnemyCoTest, ReadsTheRowsCoBytes)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    const EnemyCoCase& c = table_row();
    EXPECT_EQ(port_survival_enemy_co(c.id, c.player, c.which), c.co);
}

KEST_TABLE(Cos, SurvivalEnemyCoTest, kest_test::table_rows(kEnemyCoCases), CaseName<EnemyCoCase>);

// ---- Damaged streams: refused by every query -------------------------------------------------------------------

struct StreamCase {
    const char* name;
    std::function<kit::Bytes()> stream;
    bool tiles_only; // dimensions are fine; only the tile-code checks refuse it
};

kit::Bytes compressed(const kit::Bytes& decoded)
{
    return kit::lz77_compress(decoded);
}

// A 12 x 12 map must decode to exactly 2 + 2 * 144 = 290 bytes, so 291 and 289 are both refused.
// The 40 x 33 map keeps each side within 40 but has 1320 cells, more than are allowed. The single
// byte holds a width without a height.
const StreamCase kStreamCases[] = {
    { "OneByteLonger",
        [] {
            kit::Bytes map = kit::catalog_map(12, 12, 30);
            map.push_back(0);
            return compressed(map);
        },
        false },
    { "OneByteShorter",
        [] {
            kit::Bytes map = kit::catalog_map(12, 12, 30);
            map.pop_back();
            return compressed(map);
        },
        false },
    { "Wider", [] { return compressed(kit::catalog_map(41, 2, 31)); }, false },
    { "Taller", [] { return compressed(kit::catalog_map(2, 41, 32)); }, false },
    { "MoreCells", [] { return compressed(kit::catalog_map(40, 33, 33)); }, false },
    { "ZeroWidth", [] { return compressed(kit::catalog_map(0, 5, 34)); }, false },
    { "OnlyOneByte", [] { return compressed(kit::Bytes { 3 }); }, false },
    { "Truncated",
        [] {
            kit::Bytes stream = compressed(kit::catalog_map(12, 12, 35));
            // Half the stream, rounded down to a multiple of 4, which is the alignment the kit
            // uses.
            stream.resize(stream.size() / 2 / 4 * 4);
            return stream;
        },
        false },
    { "TileCode1024",
        [] {
            kit::Bytes map = kit::catalog_map(12, 12, 36);
            map[2 + 2 * 50] = 0x00;
            map[3 + 2 * 50] = 0x04;
            return compressed(map);
        },
        true },
};

class MapStreamTest : public MapCatalogTest, public kest_test::TableRow<StreamCase> { };

KEST_TABLE_TEST(MapStreamTest, IsRefusedByEveryQueryThatChecksIt)
{
    // The stream ends where the area ends, so that a truncated one runs into the area's end (the kit places
    // streams at multiples of 4; bytes after a stream's last token are never read).
    kit::MapCatalog catalog(events_);
    kit::Bytes stream = table_row().stream();
    // Pads the length to a multiple of 4, for example 13 to 16. The filler below then has a
    // multiple of 4 as its length too, and the stream begins directly behind it.
    stream.resize((stream.size() + 3) / 4 * 4, 0);
    // Adding an empty stream takes no room and returns the address where the next one would go,
    // which gives the number of bytes already in use.
    uint32_t used = catalog.add_stream({}) - kit::MapCatalog::kAreaAddress;
    // The filler takes all the room but the stream's own length. The assertion after the next line
    // confirms that the stream ends at the last byte of the area.
    catalog.add_stream(kit::Bytes(kit::MapCatalog::kAreaSize - used - stream.size(), 0));
    uint32_t address = catalog.add_stream(stream);
    ASSERT_EQ(address + stream.size(), kit::MapCatalog::kAreaAddress + kit::MapCatalog::kAreaSize);
    for (uint32_t id : { 5u, 204u, 230u }) // Versus, Survival, campaign (without a hard stream)
        catalog.set_u32(id, kit::map_row::kMapData, address);
    ASSERT_EQ(load(catalog), 1);

    // The size queries look at the dimensions and the decoded length, not at the tile codes. The
    // stream with tile code 1024 is therefore still a 12 x 12 map to them, while the three queries
    // at the end refuse it.
    bool dims = !table_row().tiles_only;
    EXPECT_EQ(port_battle_map_size(230, 12, 12), dims ? 0 : 1);
    EXPECT_EQ(port_battle_hard_map_size(230, 12, 12), dims ? 0 : 1);
    // A stream with bad dimensions must match no size at all, not even its own: the 0 x 5 and 41 x
    // 2 maps are among the sizes tried.
    for (uint32_t w = 0; w <= 41 && dims; ++w)
        for (uint32_t h = 0; h <= 41; ++h)
            ASSERT_EQ(port_battle_map_size(230, w, h), 0) << w << " x " << h;
    std::vector<uint16_t> tiles(kCatalogMapMaxCells);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(port_campaign_recap_tiles(230, 0, tiles.data(), &width, &height), 0);
    std::vector<uint8_t> cells(kCatalogMapMaxCells);
    VersusCatalogEntry record {};
    EXPECT_EQ(port_survival_preview(204, &record, cells.data(), cells.size()), 0);
    // Map 5 uses the damaged stream, and one bad Versus map is enough to stop the whole build.
    EXPECT_EQ(port_versus_catalog_load(), 0);
}

KEST_TABLE(Streams, MapStreamTest, kest_test::table_rows(kStreamCases), CaseName<StreamCase>);

// ---- Damaged rows: refuse the whole catalog --------------------------------------------------------------------

struct RowCase {
    const char* name;
    std::function<void(kit::MapCatalog&, const kit::CampaignEvents&)> damage;
    const char* reason; // in the diagnostic log
};

const RowCase kRowCases[] = {
    { "FirstReservedWord", [](kit::MapCatalog& c, auto&) { c.set_u32(7, kit::map_row::kPointerSlots, 1); },
        "map 7: reserved pointer word 0 is not 0" },
    { "LastReservedWord",
        [](kit::MapCatalog& c, auto&) { c.set_u32(256, kit::map_row::kPointerSlots + 36, 0x80000000u); },
        "map 256: reserved pointer word 9 is not 0" },
    { "NoMapStream", [](kit::MapCatalog& c, auto&) { c.set_u32(220, kit::map_row::kMapData, 0); },
        "map 220 has no map stream" },
    { "StreamBeforeTheArea",
        [](kit::MapCatalog& c, auto&) { c.set_u32(1, kit::map_row::kMapData, kit::MapCatalog::kAreaAddress - 1); },
        "map 1: map stream address 0x022b386b cannot be bound" },
    { "HardStreamPastTheArea",
        [](kit::MapCatalog& c, auto&) {
            // The first address past the area. The case before it uses the last address ahead of
            // the area, so both ends of the range are tested.
            c.set_u32(224, kit::map_row::kHardMapData, kit::MapCatalog::kAreaAddress + kit::MapCatalog::kAreaSize);
        },
        "map 224: hard map stream address 0x022c9254 cannot be bound" },
    { "EventRecordOnACommand",
        [](kit::MapCatalog& c, const kit::CampaignEvents& e) {
            // This address lies in the campaign events but belongs to a command. Being inside the
            // data is not enough, because a pointer must name the start of a record of the right
            // kind.
            c.set_u32(240, kit::map_row::kEventRecord, e.command_address(3));
        },
        "map 240: event record address" },
    { "TermsScriptIntoACommand",
        [](kit::MapCatalog& c, const kit::CampaignEvents& e) {
            // Four bytes into a command, so the address names no command's start.
            c.set_u32(240, kit::map_row::kTermsScript, e.command_address(3) + 4);
        },
        "map 240: campaign command address" },
    { "HintScriptOnAMapRecord",
        [](kit::MapCatalog& c, const kit::CampaignEvents& e) {
            c.set_u32(199, kit::map_row::kHintScript, e.map_event_address(199));
        },
        "map 199: campaign command address" },
    { "SmallTablePastItsEnd",
        [](kit::MapCatalog& c, auto&) {
            // The table is 8 bytes long, so offset 8 is the first one outside it.
            c.set_u32(8, kit::map_row::kSmallTable, kit::MapCatalog::kSmallTableAddress + 8);
        },
        "map 8: small table address 0x022dbd28 cannot be bound" },
    { "CoTableBeforeItsStart",
        [](kit::MapCatalog& c, auto&) { c.set_u32(9, kit::map_row::kCoTable, kit::MapCatalog::kCoTableAddress - 1); },
        "map 9: CO table address 0x02167ccf cannot be bound" },
    { "PredeployedOutsideTheListArea",
        [](kit::MapCatalog& c, auto&) { c.set_u32(250, kit::map_row::kPredeployed, kit::MapCatalog::kAreaAddress); },
        "map 250: predeployed units address" },
    { "PredeployedPlayerFive",
        [](kit::MapCatalog& c, auto&) {
            c.set_u32(
                250, kit::map_row::kPredeployed, c.add_list(kit::PredeployedList().player(5).unit(1, 1, 1).take()));
        },
        "map 250: predeployed units: player not in 1..4" },
    { "PredeployedPlayerZero",
        [](kit::MapCatalog& c, auto&) {
            // Uses the hard list, which is checked like the normal one and reported with the same
            // text.
            c.set_u32(250, kit::map_row::kHardPredeployed, c.add_list(kit::PredeployedList().player(0).take()));
        },
        "map 250: predeployed units: player not in 1..4" },
    { "PredeployedCargoOfALaterUnit",
        [](kit::MapCatalog& c, auto&) {
            // The last two arguments of unit are its cargo: 0 for none, or the number of a unit
            // counted from 1. Here the first unit names unit 2, which is created only after it.
            c.set_u32(250, kit::map_row::kPredeployed,
                c.add_list(kit::PredeployedList().player(1).unit(1, 1, 1, 0, 2).unit(2, 2, 1).take()));
        },
        "map 250: predeployed units: cargo names no unit created before it" },
    { "PredeployedCargoOfTheRunBefore",
        [](kit::MapCatalog& c, auto&) {
            // The count starts again with each player record. Unit 1 of player 1 is therefore
            // unknown to the units of player 2, although it stands earlier in the list.
            c.set_u32(250, kit::map_row::kPredeployed,
                c.add_list(kit::PredeployedList().player(1).unit(1, 1, 1).player(2).unit(2, 2, 1, 1).take()));
        },
        "map 250: predeployed units: cargo names no unit created before it" },
    { "PredeployedOffTheGrid",
        [](kit::MapCatalog& c, auto&) {
            // The map of row 250 is 40 wide, so its columns end at 39 and x = 40 is the first one
            // outside.
            c.set_u32(
                250, kit::map_row::kPredeployed, c.add_list(kit::PredeployedList().player(1).unit(40, 0, 1).take()));
        },
        "map 250: predeployed units: unit outside the map" },
    { "PredeployedUnitType27",
        [](kit::MapCatalog& c, auto&) {
            // Type 26 is the highest one accepted, as the case CornersOfTheMap shows.
            c.set_u32(
                250, kit::map_row::kPredeployed, c.add_list(kit::PredeployedList().player(1).unit(1, 1, 27).take()));
        },
        "map 250: predeployed units: unit type not below 27" },
};

class MapRowTest : public MapCatalogTest, public kest_test::TableRow<RowCase> { };

KEST_TABLE_TEST(MapRowTest, FailsTheWholeLoadWithItsReason)
{
    kit::MapCatalog catalog(events_);
    table_row().damage(catalog, events_);
    port_native_maps_print_refusals(1); // as the data check does
    // Captures the output of the load and of the three queries after it together, since the check
    // at the end is about how often the reason appears over all of them.
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(catalog), 0);
    EXPECT_EQ(port_battle_map_supported(1), 0);
    EXPECT_EQ(port_battle_map_size(1, 10, 8), 0);
    EXPECT_EQ(port_versus_catalog_load(), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(log().find(table_row().reason), std::string::npos) << log();
    // Each query loads again and is refused again; the reason reaches the console once.
    EXPECT_NE(errors.find(table_row().reason), std::string::npos) << errors;
    // The first newline must be the last character, so there is exactly one line. For an empty
    // text both sides would be equal too, because size() - 1 wraps round to npos; the search
    // before this line rules that case out.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

KEST_TABLE(Rows, MapRowTest, kest_test::table_rows(kRowCases), CaseName<RowCase>);

TEST_F(MapCatalogTest, AnUnterminatedListAtTheEndOfTheListAreaIsRefused)
{
    kit::MapCatalog catalog(events_);
    uint32_t used = catalog.add_list({});
    // Adding an empty list returned the next free address. What remains of the area is its size
    // less the part in use, and the list is stretched to fill it, so reading on for an end record
    // would leave the area.
    uint32_t room = kit::MapCatalog::kListAreaSize - (used - kit::MapCatalog::kListAreaAddress);
    kit::Bytes list = kit::PredeployedList().player(1).unit(1, 1, 1).take(false);
    list.resize(room, 0); // zero records up to the area's end, no end record
    catalog.set_u32(241, kit::map_row::kPredeployed, catalog.add_list(list));
    ASSERT_EQ(load(catalog), 0);
    EXPECT_NE(log().find("map 241: predeployed units: the list has no end record"), std::string::npos) << log();
}

TEST_F(MapCatalogTest, AFailedRowKeepsTheRowsBeforeItAndTheNextCallLoadsAgain)
{
    kit::MapCatalog catalog(events_);
    // Sets reserved word 1 of row 100. Rows are converted in place and in order of their ids, so
    // row 99 is complete and row 101 is still empty when the load gives up. Its return value, not
    // the contents of the rows, tells whether the catalog can be used.
    catalog.set_u32(100, kit::map_row::kPointerSlots + 4, 1);
    ASSERT_EQ(load(catalog), 0);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[99].category, catalog.u16(99, kit::map_row::kCategory));
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[101].map_data, nullptr);
    catalog.set_u32(100, kit::map_row::kPointerSlots + 4, 0);
    // The corrected catalog is written over the refused one. The load that follows must read it
    // again, which shows that a failure is not kept as a final answer.
    ASSERT_TRUE(catalog.write(folder_));
    EXPECT_EQ(port_native_maps_load(), 1);
    EXPECT_NE(map_tables.Ov000_gMapHeaders[101].map_data, nullptr);
}

// A missing layout is tolerated, whereas an invalid one fails the load in the test after this.
// Here the event records and the scripts stay null and the log says why, while streams and sizes
// work as usual.
TEST_F(MapCatalogTest, WithoutAPinnedCampaignLayoutTheCampaignRecordsStayUnboundAndTheRestLoads)
{
    kit::MapCatalog catalog(events_);
    ASSERT_TRUE(catalog.write(folder_));
    ASSERT_TRUE(port_pin_clear(kCampaignEventsLayoutKey));
    ASSERT_EQ(port_native_maps_load(), 1);
    EXPECT_NE(log().find("campaign event layout not pinned"), std::string::npos) << log();
    for (uint32_t id : { 188u, 200u, 240u }) {
        EXPECT_EQ(map_tables.Ov000_gMapHeaders[id].event_record, nullptr) << id;
        EXPECT_NE(map_tables.Ov000_gMapHeaders[id].map_data, nullptr) << id;
    }
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[240].terms_script, nullptr);
    EXPECT_EQ(map_tables.Ov000_gMapHeaders[200].hint_script, nullptr);
    EXPECT_EQ(port_battle_map_size(240, 40, 32), 1);
}

TEST_F(MapCatalogTest, APinnedButInvalidCampaignLayoutBindsNothingAndFailsTheLoad)
{
    kit::MapCatalog catalog(events_);
    ASSERT_TRUE(catalog.write(folder_));
    ASSERT_TRUE(port_pin_set(kCampaignEventsLayoutKey, "0x02000000:1:0"));
    EXPECT_EQ(port_native_maps_load(), 0);
    // The load stops at map 188, the first row that has an event record to bind.
    EXPECT_NE(log().find("map 188: event record address"), std::string::npos) << log();
}

// ---- The file --------------------------------------------------------------------------------------------------

TEST_F(MapCatalogTest, AMissingOrDamagedFileFailsEveryQuery)
{
    ASSERT_TRUE(events_.write(folder_));
    EXPECT_EQ(port_native_maps_load(), 0); // missing
    kit::MapCatalog catalog(events_);
    kit::Bytes file = catalog.file();
    // One byte more than the 188005 that the payload must have.
    file.push_back(0);
    ASSERT_TRUE(folder_.write_native("map_catalog.bin", file));
    // In play the reason goes to the log alone; the data check prints it on standard error too.
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_maps_load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::string(port_diagnostic_last()),
        "Map catalog: map_catalog.bin refused: payload of 188006 bytes, expected 188005");
    // The reason was already met once, but it was only logged, so it must still be printed the
    // first time that printing is on.
    port_native_maps_print_refusals(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_maps_load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Map catalog: map_catalog.bin refused: payload of 188006 bytes, expected 188005\n");
    // The reset also switches printing off, so it has to be asked for again before the digest
    // case.
    port_native_maps_reset(); // prints the next reason again, once asked to
    port_native_maps_print_refusals(1);
    ASSERT_TRUE(catalog.write(folder_));
    // Flipping one bit of the true digest gives a pin that is sure to differ from it.
    ASSERT_TRUE(port_pin_set(kMapCatalogFile, kit::digest_text(kit::fnv1a64(catalog.payload()) ^ 0x10)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_maps_load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Map catalog: map_catalog.bin refused: digest " + kit::digest_text(kit::fnv1a64(catalog.payload()))
            + ", pinned " + kit::digest_text(kit::fnv1a64(catalog.payload()) ^ 0x10) + "\n");
    EXPECT_EQ(port_battle_map_supported(1), 0);
    EXPECT_EQ(port_battle_map_players(1), 0u);
    EXPECT_EQ(port_survival_enemy_co(200, 0, 0), 0u);
    // With the pin removed the same file loads, so the digest was the only thing wrong with it.
    ASSERT_TRUE(port_pin_clear(kMapCatalogFile));
    EXPECT_EQ(port_native_maps_load(), 1);
}

// ---- The compressed map area as a memory blob ------------------------------------------------------------------

TEST_F(MapCatalogTest, RegisteredMapAreaLetsBattlePreparationDecodeAnyStream)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    // The memory module starts empty here and the map area is then registered with it. The catalog
    // has to be loaded before that, because the streams to decode are found through its rows.
    port_memory_reset();
    ASSERT_EQ(port_native_register_map_tiles(), 1u);
    // Large enough for any map that validation accepts, since 1288 cells need 2 + 2 * 1288 = 2578
    // bytes. The 40 x 32 map used below takes 2562.
    auto* buffer = static_cast<uint8_t*>(Mem_Alloc(2580));
    ASSERT_NE(buffer, nullptr);
    const uint8_t* stream = map_tables.Ov000_gMapHeaders[240].map_data;
    ASSERT_EQ(Unpack_Lz77ByHalfwords(stream, buffer), 1) << fault();
    kit::Bytes want = standard(kit::MapCatalog::kCampaignLarge);
    EXPECT_EQ(kit::Bytes(buffer, buffer + want.size()), want);
    // The declared size is what validation takes as the decoded length, so it must equal what the
    // decoder produced.
    EXPECT_EQ(port_native_map_declared_size(stream), want.size());
    EXPECT_EQ(PortNative_ValidateMapData(buffer, port_native_map_declared_size(stream)), 1);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(port_native_map_declared_size(nullptr), 0u);
    // The buffer is valid memory but no stream of the map area, so it gets the same answer as a
    // null pointer.
    EXPECT_EQ(port_native_map_declared_size(buffer), 0u);
}

// ---- Validating decoded map data -------------------------------------------------------------------------------

struct ValidateCase {
    const char* name;
    std::function<kit::Bytes()> data;
    int64_t length_delta; // added to the data's own length for the decoded length
    const char* fault; // "" = valid
    const char* cause; // the diagnostic-log line written just before the fault
};

// Each bad size comes with the decoded length that matches it, so only the limit under test can
// refuse it. A width of 0 gives no cells and a length of 2, which agrees with itself and is
// stopped only by the minimum of 1. The 1 x 41 map has few cells but one side that is too long.
const ValidateCase kValidateCases[] = {
    { "Valid", [] { return kit::catalog_map(10, 8, 1); }, 0, "", "" },
    { "LargestValid", [] { return kit::catalog_map(40, 32, 2); }, 0, "", "" },
    { "OneCell", [] { return kit::catalog_map(1, 1, 3); }, 0, "", "" },
    { "ZeroWidth", [] { return kit::catalog_map(0, 8, 4); }, 0, "invalid native map dimensions",
        "Map data: width 0, height 8 (each 1..40, at most 1288 cells) with 2 decoded bytes (2 + 2 per cell wanted)" },
    { "ZeroHeight", [] { return kit::catalog_map(8, 0, 4); }, 0, "invalid native map dimensions",
        "Map data: width 8, height 0 (each 1..40, at most 1288 cells) with 2 decoded bytes (2 + 2 per cell wanted)" },
    { "Height41", [] { return kit::catalog_map(1, 41, 5); }, 0, "invalid native map dimensions",
        "Map data: width 1, height 41 (each 1..40, at most 1288 cells) with 84 decoded bytes (2 + 2 per cell wanted)" },
    { "Width41", [] { return kit::catalog_map(41, 1, 6); }, 0, "invalid native map dimensions",
        "Map data: width 41, height 1 (each 1..40, at most 1288 cells) with 84 decoded bytes (2 + 2 per cell wanted)" },
    { "Cells1320", [] { return kit::catalog_map(40, 33, 7); }, 0, "invalid native map dimensions",
        "Map data: width 40, height 33 (each 1..40, at most 1288 cells) with 2642 decoded bytes (2 + 2 per cell "
        "wanted)" },
    // 10 x 8 cells: 2 + 2 x 80 = 162 bytes; one more or one fewer is refused.
    { "DecodedOneByteLonger", [] { return kit::catalog_map(10, 8, 1); }, 1, "invalid native map dimensions",
        "Map data: width 10, height 8 (each 1..40, at most 1288 cells) with 163 decoded bytes (2 + 2 per cell "
        "wanted)" },
    { "DecodedOneByteShorter", [] { return kit::catalog_map(10, 8, 1); }, -1, "invalid native map dimensions",
        "Map data: width 10, height 8 (each 1..40, at most 1288 cells) with 161 decoded bytes (2 + 2 per cell "
        "wanted)" },
    { "OnlyTheWidth", [] { return kit::Bytes { 1 }; }, 0, "invalid native map dimensions",
        "Map data: 1 decoded bytes, too few for the width and height" },
    // Cell 8 of a 3 x 3 map is its last one, (2, 2); 0x0400 = 1024.
    { "TileCode1024",
        [] {
            kit::Bytes map = kit::catalog_map(3, 3, 8);
            map[2 + 2 * 8] = 0x00;
            map[3 + 2 * 8] = 0x04;
            return map;
        },
        0, "invalid native map tile code", "Map data: cell 8 (x 2, y 2): tile code 1024 above 1023" },
};

class ValidateMapDataTest : public MapCatalogTest, public kest_test::TableRow<ValidateCase> { };

// Fixed texts stay as they are; what caused them is the log line just before the fault's own line.
KEST_TABLE_TEST(ValidateMapDataTest, FaultsWithItsTextAndLogsTheCause)
{
    kit::Bytes data = table_row().data();
    // Keeps reads inside the vector even when the stated length is one byte longer than the map.
    // It also shows that the validator goes by the length it is given and not by the size of the
    // buffer.
    data.resize(kMapDecodeBufferSize + 2, 0); // the buffer is larger than the data
    // Builds the data again for its length, because the copy above has been resized. A delta of -1
    // turns 162 into 161.
    uint64_t length = table_row().data().size() + table_row().length_delta;
    int want = table_row().fault[0] == '\0' ? 1 : 0;
    EXPECT_EQ(PortNative_ValidateMapData(data.data(), length), want);
    EXPECT_EQ(fault(), table_row().fault);
    // Closing the log first makes sure that all its lines are in the file before it is read.
    port_diagnostic_close();
    std::string expected = want == 1
        ? std::string()
        : std::string(table_row().cause) + "\nRuntime fault: " + table_row().fault + " (opcode 0)\n";
    // Compares the whole log, so a valid map must write nothing, and a refused one exactly the
    // cause followed by the fault.
    EXPECT_EQ(log(), expected);
}

KEST_TABLE(Data, ValidateMapDataTest, kest_test::table_rows(kValidateCases), CaseName<ValidateCase>);

TEST_F(MapCatalogTest, ValidatingNoBufferFaults)
{
    // The length is plausible, so only the null pointer can cause the refusal; it has to be
    // noticed before the width is read.
    EXPECT_EQ(PortNative_ValidateMapData(nullptr, 100), 0);
    EXPECT_EQ(fault(), "invalid native map dimensions");
}

// ---- Predeployed unit lists against the map they are placed on ------------------------------------------------

struct PredeployedCase {
    const char* name;
    std::function<kit::Bytes()> list;
    uint32_t width, height;
    const char* problem; // nullptr = valid
};

// On a 10 x 8 map the last cell is (9, 7), so x = 10 and y = 8 are the first values outside. Cargo
// numbers must be lower than the unit's own: unit 3 may carry 1 and 2, but unit 1 may not carry
// itself. Units are also accepted before any player record.
const PredeployedCase kPredeployedCases[] = {
    { "Empty", [] { return kit::PredeployedList().take(); }, 10, 8, nullptr },
    { "CornersOfTheMap", [] { return kit::PredeployedList().player(4).unit(0, 0, 1).unit(9, 7, 26, 1).take(); }, 10, 8,
        nullptr },
    { "UnitsBeforeAnyPlayerRecord", [] { return kit::PredeployedList().unit(1, 1, 1).unit(2, 1, 2, 1).take(); }, 10, 8,
        nullptr },
    { "BothCargoSlots",
        [] { return kit::PredeployedList().player(2).unit(1, 1, 1).unit(2, 2, 2).unit(3, 3, 3, 1, 2).take(); }, 10, 8,
        nullptr },
    { "XAtTheWidth", [] { return kit::PredeployedList().player(1).unit(10, 0, 1).take(); }, 10, 8,
        "unit outside the map" },
    { "YAtTheHeight", [] { return kit::PredeployedList().player(1).unit(0, 8, 1).take(); }, 10, 8,
        "unit outside the map" },
    { "CargoOfItself", [] { return kit::PredeployedList().player(1).unit(1, 1, 1, 1).take(); }, 10, 8,
        "cargo names no unit created before it" },
    { "NoEndRecord", [] { return kit::PredeployedList().player(1).unit(1, 1, 1).take(false); }, 10, 8,
        "the list has no end record" },
    { "CutRecord",
        [] {
            // The last record lacks one byte. An incomplete record counts as a missing end and is
            // not read past the given length.
            kit::Bytes list = kit::PredeployedList().player(1).unit(1, 1, 1).take(false);
            list.pop_back();
            return list;
        },
        10, 8, "the list has no end record" },
};

class PredeployedTest : public MapCatalogTest, public kest_test::TableRow<PredeployedCase> { };

KEST_TABLE_TEST(PredeployedTest, ChecksEveryRecordAgainstTheMap)
{
    kit::Bytes list = table_row().list();
    // The starting text shows that the function writes the pointer in both cases: null for a valid
    // list and the reason for a refused one.
    const char* problem = "untouched";
    int got = port_native_predeployed_check(list.data(), list.size(), table_row().width, table_row().height, &problem);
    EXPECT_EQ(got, table_row().problem == nullptr ? 1 : 0);
    if (table_row().problem == nullptr) {
        EXPECT_EQ(problem, nullptr);
    } else {
        EXPECT_STREQ(problem, table_row().problem);
    }
}

KEST_TABLE(Lists, PredeployedTest, kest_test::table_rows(kPredeployedCases), CaseName<PredeployedCase>);

TEST_F(MapCatalogTest, PlacedListsAreCheckedAgainstTheMapNowLoaded)
{
    ASSERT_EQ(load(kit::MapCatalog(events_)), 1);
    // The standard list holds units up to (22, 11): fine on the 30 x 20 map, not on a 22 x 20 one.
    const uint8_t* list = map_tables.Ov000_gMapHeaders[231].predeployed;
    // No length is passed, so the validator must know where the list area ends to stop at it. That
    // is why lists elsewhere are refused below, whatever they contain.
    EXPECT_EQ(PortNative_ValidatePredeployedUnits(list, 30, 20), 1);
    EXPECT_EQ(fault(), "");
    // A map 22 wide has columns 0 to 21, so the unit at x = 22 now stands outside, although the
    // same list was accepted just before.
    EXPECT_EQ(PortNative_ValidatePredeployedUnits(list, 22, 20), 0);
    EXPECT_EQ(fault(), "invalid native predeployed units on a 22x20 map: unit outside the map");
    // Cleared so that the next check cannot match the text of the fault before it.
    latch_ = FaultLatch {};
    // An empty list is valid in itself, as the case Empty shows, so here it can only be refused
    // for the place where it is stored.
    kit::Bytes outside = kit::PredeployedList().take();
    EXPECT_EQ(PortNative_ValidatePredeployedUnits(outside.data(), 30, 20), 0);
    EXPECT_EQ(fault(), "invalid native predeployed units on a 30x20 map: the list lies outside the map lists");
    latch_ = FaultLatch {};
    EXPECT_EQ(PortNative_ValidatePredeployedUnits(nullptr, 30, 20), 0);
    EXPECT_EQ(fault(), "invalid native predeployed units on a 30x20 map: the list lies outside the map lists");
}

} // namespace
} // namespace native_map_catalog_test
