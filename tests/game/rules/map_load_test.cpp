/*
 * Prepares whole battles from a generated map catalog and checks what arrives in the battle state:
 * cells, names, rules, players, predeployed units and the camera. Many tests call a preparation
 * function and then compare the state with the catalog row or kit map that it was made from. Tests
 * that need other data write a replacement catalog first, and the standard one is put back
 * afterwards because later tests read the same files. The two battle states, one for each front,
 * are checked together where a call touches or must spare the other front. The last tests apply
 * Design Room grids directly to the current state, without a catalog map.
 */
#include "game/battle_view/map_camera.h"
#include "game/campaign/campaign_events.h"
#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/tile_code_table.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/saves/save_records.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_startup.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/smoke_battle.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace map_load_test {
namespace {

using kit::map_row::kDayLimit;
using kit::map_row::kPropertyGoal;
using rules_test::CaseName;

// Gives the tests the standard catalog for expected values, helpers that compare a map cell by
// cell, and a way to replace the catalog for one test. A replacement goes through use_catalog so
// that TearDown knows to undo it.
class MapLoadTest : public rules_test::Fixture<> {
protected:
    void TearDown() override
    {
        // The standard catalog goes back before the base class tears down. The check does not end
        // the function on failure, so the base teardown still runs.
        if (catalog_changed_) {
            EXPECT_TRUE(kit::BattleData::restore_catalog());
        }
        rules_test::Fixture<>::TearDown();
    }
    // Replaces the catalog for this test.
    void use_catalog(const kit::RulesDataFiles& files)
    {
        // Set before the write, so that a write that fails halfway is also undone in TearDown.
        catalog_changed_ = true;
        ASSERT_TRUE(kit::BattleData::write_catalog(files.catalog, files.events));
    }
    // The standard catalog as the kit wrote it, to read the expected row fields from.
    const kit::MapCatalog& standard() { return files_.catalog; }
    // Gives the state of either front by number, whichever one is current.
    BattleState& front(uint32_t f) { return f == 0 ? data_02183b08 : data_02189cd8; }

    // Checks that the front's map is the kit map (width, height, seed): codes and their attributes.
    void expect_map(BattleState& s, uint32_t width, uint32_t height, uint32_t seed,
        uint8_t (*attribute)(uint32_t) = kit::catalog_tile_attribute)
    {
        // Builds the expected map again from the same width, height and seed that the kit used for
        // the catalog, so no cell list has to be kept here.
        expect_decoded_map(s, kit::catalog_map(width, height, seed), attribute);
    }
    // The same for a decoded map as the catalog stores it (width, height, then the codes).
    void expect_decoded_map(
        BattleState& s, const kit::Bytes& decoded, uint8_t (*attribute)(uint32_t) = kit::catalog_tile_attribute)
    {
        // The first two bytes are the size; the tile codes follow from byte 2, two bytes each.
        const uint32_t width = decoded.at(0);
        const uint32_t height = decoded.at(1);
        // The size must match before the cells are compared, because the loops index the grid by
        // the expected width and height. A fatal failure here leaves this helper, not the calling
        // test.
        ASSERT_EQ(s.map_header_ptr->width, width);
        ASSERT_EQ(s.map_header_ptr->height, height);
        // Each row start is the index of the row's first cell, so rows are packed with the map's
        // own width: row 3 of a map 10 wide starts at 30.
        for (uint32_t y = 0; y < height; ++y)
            EXPECT_EQ(s.map_grid_ptr->row_starts[y], y * width);
        // Checks two layers at each index: the stored code and the terrain looked up from it. The
        // lookup is a parameter because one campaign map uses another table.
        for (uint32_t i = 0; i < width * height; ++i) {
            uint16_t code = kit::catalog_map_tile(decoded, i);
            ASSERT_EQ(s.map_grid_ptr->tile_codes[i], code) << "cell " << i;
            ASSERT_EQ(s.map_grid_ptr->terrain[i], attribute(code)) << "cell " << i;
        }
    }

    // Default construction gives the standard catalog. Tests that change rows do so in a local
    // copy, so this one stays valid for expected values.
    kit::RulesDataFiles files_;
    bool catalog_changed_ = false;
};

// The direct battle of "--battle" on map 1: the catalog map, the rule defaults, the Versus controllers with every
// player of the map human, the camera's start values, and nothing left allocated.
TEST_F(MapLoadTest, DirectBattleOnMap1)
{
    // Seeds two play records with values that the rules must take over: 3 and 0 come back below as
    // battle_animations and battle_music.
    save_records_state.gPlayRecords[18] = 3; // battle animations
    save_records_state.gPlayRecords[14] = 0; // battle music
    // Zero means success. On failure the latched fault text is printed, which names the step that
    // gave up.
    ASSERT_EQ(port_battle_prepare_direct(1), 0) << fault();
    EXPECT_EQ(fault(), "");
    BattleState& s = state();
    ASSERT_EQ(&s, &data_02183b08);
    const kit::MapCatalog::StandardMap map = kit::MapCatalog::kVersusSmall;
    expect_map(s, map.width, map.height, map.seed);
    EXPECT_STREQ(s.map_header_ptr->name, kit::kMap1Name);
    EXPECT_EQ(s.map_header_ptr->player_count, standard().u16(1, kit::map_row::kPlayerCount));
    EXPECT_EQ(s.map_header_ptr->map_id, 1);
    EXPECT_EQ(s.map_header_ptr->scroll_x, 0);

    const BattleRules& rules = s.rules;
    EXPECT_EQ(rules.game_kind, kGameKindFreeBattle);
    EXPECT_EQ(rules.funds_per_property, 1000u);
    EXPECT_EQ(rules.computer_level, 2);
    EXPECT_EQ(rules.battle_animations, 3);
    EXPECT_EQ(rules.battle_music, 0);
    EXPECT_EQ(rules.unk_2C, 1);
    EXPECT_EQ(rules.co_effects_on, 0) << "left to the CO set-up";
    EXPECT_EQ(rules.power_meters_on, 1);
    EXPECT_EQ(rules.two_front, 0);
    EXPECT_EQ(rules.linked_map_id, 0);
    // Row 0 is never compared; it is there so that the row number equals the player number.
    const uint8_t pairs[5][2] = { { 0, 0 }, { 20, 21 }, { 22, 17 }, { 23, 9 }, { 24, 19 } };
    for (uint32_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE("player " + std::to_string(p));
        EXPECT_EQ(rules.co_pair[p][0], pairs[p][0]);
        EXPECT_EQ(rules.co_pair[p][1], pairs[p][1]);
        EXPECT_EQ(s.players_ptr[p].team, p - 1);
        EXPECT_EQ(s.players_ptr[p].army, p);
        EXPECT_EQ(s.players_ptr[p].colour_slot, p);
        // Players up to the map's count are human, and those beyond it keep the computer default.
        uint8_t want = p <= s.map_header_ptr->player_count ? kit::kHuman : kit::kComputer;
        EXPECT_EQ(s.players_ptr[p].controller, want);
    }
    EXPECT_EQ(s.current_player, 1);
    EXPECT_EQ(data_02189cd8.rules.controller[1], kit::kComputer) << "the other front: all computer";
    EXPECT_EQ(data_02189cd8.rules.game_kind, kGameKindFreeBattle);

    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_x, kit::kPreset0Eye[0]);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_y, kit::kPreset0Eye[1]);
    EXPECT_EQ(map_camera_state.data_022a7d5c.eye_z, kit::kPreset0Eye[2]);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_x, kit::kPreset0Angles[0]);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_y, kit::kPreset0Angles[1]);
    EXPECT_EQ(map_camera_state.data_022a7d5c.angle_z, kit::kPreset0Angles[2]);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(map_camera_state.data_022a7d5c.stored_vectors[0][axis], kit::kStoredVectorA[axis]);
        EXPECT_EQ(map_camera_state.data_022a7d5c.stored_vectors[1][axis], 0);
        EXPECT_EQ(map_camera_state.data_022a7d5c.stored_vectors[2][axis], kit::kStoredVectorB[axis]);
    }
    EXPECT_EQ(map_camera_state.gCameraPresetIndex, 0);
    EXPECT_EQ(map_load_state.data_0229eadc, nullptr);
    // Goes through the whole block table, so a buffer left behind by any step of the preparation
    // is found, not just the map data.
    for (uint32_t entry = 0; entry < kMemoryBlockCount; ++entry)
        EXPECT_EQ(port_memory_blocks()[entry].pointer, nullptr) << "the map data buffer is freed";
    EXPECT_EQ(port_battle_is_design(), 0);
    EXPECT_EQ(Map_GetCurrentName(), std::string(kit::kMap1Name));
}

// The folder `kest_fixture prepared-folder DIR` writes for a developer: the direct battle of "--battle" prepares on
// it, with its map 1 (the self-check runs' battle map) coded through the tile-code table of the folder's ROM tree.
TEST_F(MapLoadTest, DirectBattleOnTheFixtureToolsFolder)
{
    kit::TempDir dir("fixture-tool-battle");
    std::string root = dir.path();
    // The command gets the folder as its single argument, without a program name in front, which
    // is why the count is 1.
    char* argv[] = { root.data() };
    ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
    kit::PreparedFolder folder(root);
    {
        // The variables last until the end of this inner block. The loads must happen inside it,
        // and the reset after it must happen outside.
        kit::ScopedEnv data("KEST_DATA", folder.native_dir().c_str());
        kit::ScopedEnv files("KEST_FILES", folder.files_dir().c_str());
        // Drops what is already loaded; otherwise the load calls could keep the data of the
        // earlier folder.
        port_reset_data_modules();
        ASSERT_EQ(rules_hooks().port_native_presentation_load(), 1) << fault();
        ASSERT_EQ(port_native_maps_load(), 1) << fault();
        ASSERT_EQ(port_native_campaign_load(), 1) << fault();
        ASSERT_EQ(port_battle_prepare_direct(1), 0) << fault();
        EXPECT_EQ(fault(), "");
        // Compares with the decoded smoke map itself, as this map is not made from a width, height
        // and seed like the others.
        expect_decoded_map(state(), kit::smoke_battle_map());
        EXPECT_STREQ(state().map_header_ptr->name, kit::kMap1Name);
    }
    // The next test loads the program's own data folder again.
    port_reset_data_modules();
}

// Predeployed units: HP, flags and order from the list; ammunition 99 is the type's maximum; fuel and ammunition
// above the type's maximum are lowered to it; the target only for orders 8..10; cargo by index in the run.
TEST_F(MapLoadTest, PredeployedUnitsWithTheirCorrections)
{
    // The values run x, y, type, flags, HP, ammunition, fuel, two cargo indexes, order, order flag
    // and two target bytes. Here both supplies are 99, which tests the two maximum rules at once.
    kit::PredeployedUnit tank { 1, 1, kit::kTank, 0x40, 55, 99, 99, 0, 0, 9, 1, 5, 6 };
    // Ammunition 12 is over the limit and fuel 30 is under it, so one value is lowered and the
    // other kept. Order 3 comes with a target that must be dropped.
    kit::PredeployedUnit artillery { 2, 1, kit::kArtillery, 0, 100, 12, 30, 0, 0, 3, 0, 7, 7 };
    // Cargo index 2 names the second unit of player 1's run, the artillery. The first target byte,
    // 70, does not fit in six bits.
    kit::PredeployedUnit copter { 3, 1, kit::kCopter, 0x10, 90, 0, 20, 2, 0, 10, 1, 70, 1 };
    // The only unit of player 2. Order 8 is the lowest order that keeps its target.
    kit::PredeployedUnit foot { 8, 7, kit::kFoot, 0, 100, 99, 99, 0, 0, 8, 1, 1, 2 };
    kit::RulesDataFiles files;
    // The list is added to the catalog data and the map's row is pointed at it, which replaces the
    // row's own list.
    files.catalog.set_u32(1, kit::map_row::kPredeployed,
        files.catalog.add_list(
            kit::PredeployedRecords().player(1).unit(tank).unit(artillery).unit(copter).player(2).unit(foot).take()));
    use_catalog(files);
    ASSERT_EQ(port_battle_prepare_direct(1), 0) << fault();

    const UnitRecord& t = unit(1);
    EXPECT_EQ(t.type, kit::kTank);
    EXPECT_EQ(t.flags, 0x40);
    // The status word packs several values: HP in bits 0 to 6, ammunition in bits 7 to 10, and
    // capture progress from bit 11 up.
    EXPECT_EQ(t.status & 0x7F, 55);
    EXPECT_EQ((t.status >> 7) & 15, 9) << "99: the type's maximum";
    EXPECT_EQ(t.fuel, 70) << "99 lowered to the type's maximum";
    // The order flag is stored as bit 4 above the order number: 9 | 16 = 25.
    EXPECT_EQ(t.computer_order, 9 | 0x10);
    // Two six-bit fields, the first target byte in the low one: 5 + 6 x 64 = 389.
    EXPECT_EQ(t.computer_target, 5 | 6 << 6);

    const UnitRecord& a = unit(2);
    EXPECT_EQ((a.status >> 7) & 15, 9) << "12 lowered to 9";
    EXPECT_EQ(a.status >> 11, 0) << "the type's maximum is the low 4 bits of its byte: no capture progress";
    EXPECT_EQ(a.fuel, 30);
    EXPECT_EQ(a.computer_order, 3) << "no order flag";
    // Both six-bit fields full of ones stand for no target.
    EXPECT_EQ(a.computer_target, 0x0FFF) << "order 3 keeps no target";

    const UnitRecord& c = unit(3);
    EXPECT_EQ(c.cargo[0], 2) << "carries the second unit of the run";
    EXPECT_EQ(c.cargo[1], 0);
    EXPECT_EQ((c.status >> 7) & 15, 0);
    // 70 & 63 leaves 6, and the second byte adds 1 x 64. A byte that was not masked would run into
    // the neighbouring field.
    EXPECT_EQ(c.computer_target, (70 & 63) | 1 << 6) << "six bits of each target byte";

    // Each player owns a block of 64 slots, so player 2's first unit is in slot 65 and player 3's
    // would be in 129.
    const UnitRecord& f = unit(65);
    EXPECT_EQ(f.type, kit::kFoot);
    EXPECT_EQ(f.x, 8);
    EXPECT_EQ(f.y, 7);
    EXPECT_EQ(f.computer_target, 1 | 2 << 6);
    EXPECT_EQ(state().players_ptr[1].unit_count, 3);
    // Predeployed units count as built, just like bought ones.
    EXPECT_EQ(state().players_ptr[1].units_built[kit::kTank], 1);
    EXPECT_EQ(state().players_ptr[2].unit_count, 1);
    EXPECT_EQ(state().current_player, 1) << "the current player is restored";
    EXPECT_EQ(state().current_first_slot, 0);
    EXPECT_EQ(cell(state().map_grid_ptr->all_units, 8, 7), 65) << "the unit layers are rebuilt";
}

// The 51st unit of an army finds no slot: the rest of the list, other players included, is skipped.
TEST_F(MapLoadTest, TheFiftyFirstUnitStopsTheList)
{
    kit::PredeployedRecords list;
    list.player(1);
    // Spreads 51 units over a map 10 wide: n % 10 is the column and n / 10 the row, so the last
    // one stands on (0, 5). Every position is valid, which leaves the slot limit as the only
    // reason to stop.
    for (uint32_t n = 0; n < 51; ++n)
        list.unit(kit::PredeployedUnit { static_cast<uint8_t>(n % 10), static_cast<uint8_t>(n / 10), kit::kFoot });
    list.player(2).unit(kit::PredeployedUnit { 9, 7, kit::kTank });
    kit::RulesDataFiles files;
    files.catalog.set_u32(1, kit::map_row::kPredeployed, files.catalog.add_list(list.take()));
    use_catalog(files);
    ASSERT_EQ(port_battle_prepare_direct(1), 0) << fault();
    for (uint32_t slot = 1; slot <= 50; ++slot)
        EXPECT_EQ(unit(slot).type, kit::kFoot) << "slot " << slot;
    // Slot 51 still lies in player 1's block of 64, so the limit of 50 is a rule and not the end
    // of the block.
    EXPECT_EQ(unit(51).type, 0);
    EXPECT_EQ(unit(65).type, 0) << "player 2's unit after the refused one";
    EXPECT_EQ(state().players_ptr[1].unit_count, 50);
}

// Predeployed lists are outside data: one that does not fit the loaded map is refused as a whole; one the
// catalog cannot accept at all keeps the catalog from loading.
TEST_F(MapLoadTest, PredeployedUnitsOutsideTheMapAreRefused)
{
    // The first unit is valid and the second has x = 12 on a map 10 wide. This order shows that
    // the list is checked before anything is placed.
    kit::RulesDataFiles files;
    kit::Bytes list = kit::PredeployedRecords()
                          .player(1)
                          .unit(kit::PredeployedUnit { 1, 1, kit::kFoot })
                          .unit(kit::PredeployedUnit { 12, 2, kit::kFoot })
                          .take();
    files.catalog.set_u32(1, kit::map_row::kPredeployed, files.catalog.add_list(list));
    use_catalog(files);
    EXPECT_EQ(port_battle_prepare_direct(1), -1);
    EXPECT_EQ(fault(), "invalid native predeployed units on a 10x8 map: unit outside the map");
    // Looks at every slot, because even the valid first unit must not be on the map after the
    // refusal.
    for (uint32_t slot = 0; slot < kUnitSlotCount; ++slot)
        EXPECT_EQ(unit(slot).type, 0) << "slot " << slot;
}

TEST_F(MapLoadTest, ACatalogWithABadPlayerByteDoesNotLoad)
{
    kit::RulesDataFiles files;
    // There is no player 7, so the list breaks the catalog's own format, unlike a position that
    // only fails against the loaded map.
    files.catalog.set_u32(1, kit::map_row::kPredeployed,
        files.catalog.add_list(kit::PredeployedRecords().player(7).unit({ 1, 1, kit::kFoot }).take()));
    use_catalog(files);
    EXPECT_EQ(port_battle_prepare(1), -1);
    // The text speaks of the map ID and not of the list: with no catalog loaded, map 1 is unknown
    // like any other ID.
    EXPECT_EQ(fault(), "direct battle supports unsupported native Versus map ID");
    EXPECT_EQ(state().map_header_ptr->width, 0);
}

// Damaged map data faults and is not written into the map.
struct BadMapCase {
    const char* name;
    // A function and not finished bytes, so each map is made when its test runs. The lambdas in
    // the table convert to it because they capture nothing.
    kit::Bytes (*decoded)();
    const char* fault;
};

class BadMapTest : public rules_test::Fixture<kest_test::TableTest<BadMapCase>> {
protected:
    // Restores the catalog without a condition, since every case replaces it.
    void TearDown() override
    {
        EXPECT_TRUE(kit::BattleData::restore_catalog());
        rules_test::Fixture<kest_test::TableTest<BadMapCase>>::TearDown();
    }
};

KEST_TABLE_TEST(BadMapTest, FaultsAndLeavesTheMapEmpty)
{
    kit::RulesDataFiles files;
    // Swaps only the map data of row 1; its other fields stay valid, so the fault can come only
    // from the map.
    files.catalog.set_u32(1, kit::map_row::kMapData, files.catalog.add_map(table_row().decoded()));
    ASSERT_TRUE(kit::BattleData::write_catalog(files.catalog, files.events));
    // The preparation must fail as a whole: the size stays 0 x 0 and no buffer or pointer to the
    // data is left.
    EXPECT_EQ(port_battle_prepare(1), -1);
    EXPECT_EQ(fault(), table_row().fault);
    EXPECT_EQ(state().map_header_ptr->width, 0);
    EXPECT_EQ(state().map_header_ptr->height, 0);
    EXPECT_EQ(map_load_state.data_0229eadc, nullptr);
    for (uint32_t entry = 0; entry < kMemoryBlockCount; ++entry)
        EXPECT_EQ(port_memory_blocks()[entry].pointer, nullptr) << "the data buffer is freed";
}

// 41 columns and 0 rows fail the size check. 40 x 33 decodes to 2 + 2 x 1320 = 2642 bytes and
// already fails while it is unpacked, so its text is a different one.
KEST_TABLE(Maps, BadMapTest,
    kest_test::table_values(
        BadMapCase { "TooWide", [] { return kit::catalog_map(41, 2, 1); }, "invalid native map dimensions" },
        BadMapCase { "NoRows", [] { return kit::catalog_map(5, 0, 1); }, "invalid native map dimensions" },
        BadMapCase { "LargerThanTheBuffer", [] { return kit::catalog_map(40, 33, 1); },
            "unregistered or invalid native map decompression" },
        BadMapCase { "TileCodeAbove1023",
            [] {
                // Changes cell 5 of an otherwise valid map. Its code starts at byte 2 + 2 x 5 =
                // 12, low byte first: 1100 becomes 76 and 4.
                kit::Bytes decoded = kit::catalog_map(4, 4, 1);
                decoded[2 + 2 * 5] = 1100 & 0xFF;
                decoded[3 + 2 * 5] = 1100 >> 8;
                return decoded;
            },
            "invalid native map tile code" }),
    CaseName());

// The faults of the catalog path: each is the first (latched) text of its test.
struct FaultCase {
    const char* name;
    // Makes the failing call and checks its return value itself; the text is compared afterwards
    // by the shared test body.
    void (*run)();
    const char* fault;
};

class PreparationFaultTest : public rules_test::Fixture<kest_test::TableTest<FaultCase>> { };

// Compares the full text, so a changed message or another check that fires first breaks the case.
KEST_TABLE_TEST(PreparationFaultTest, LatchesItsText)
{
    table_row().run();
    EXPECT_EQ(fault(), table_row().fault);
}

// The same ID can end in different faults. prepare_map refuses 257 as unsupported, while
// Map_LoadIntoState(257) gets as far as the custom map branch. The queries still return something
// usable beside the fault: an empty name, a count of 0.
KEST_TABLE(Faults, PreparationFaultTest,
    kest_test::table_values(FaultCase { "UnsupportedId", [] { EXPECT_EQ(prepare_map(221, 0), -1); },
                                "direct battle supports unsupported native Versus map ID" },
        FaultCase { "DesignRoomId", [] { EXPECT_EQ(prepare_map(257, 0), -1); },
            "direct battle supports unsupported native Versus map ID" },
        FaultCase { "CustomLoad", [] { EXPECT_EQ(Map_LoadIntoState(257), 0); }, "custom map loading not implemented" },
        FaultCase { "CustomName", [] { EXPECT_STREQ(Map_GetName(268), ""); }, "custom map names not implemented" },
        FaultCase { "CustomPlayers", [] { EXPECT_EQ(Map_GetPlayerCount(260), 0u); },
            "custom map player count not implemented" },
        FaultCase { "SaveRecord", [] { EXPECT_EQ(Map_LoadData(262), 0); }, "Save_LoadRecord backend not implemented" }),
    CaseName());

TEST_F(MapLoadTest, LongNamesAreCutTo25Characters)
{
    ASSERT_EQ(port_battle_prepare(2), 0) << fault();
    // Takes the expected text from the kit's full name, so it holds whatever name the kit gives
    // map 2.
    EXPECT_EQ(std::string(state().map_header_ptr->name), std::string(kit::kMap2Name).substr(0, 25));
    const kit::MapCatalog::StandardMap map = kit::MapCatalog::kVersusMedium;
    expect_map(state(), map.width, map.height, map.seed);
}

// Map 248 is a campaign game even without the hard flag, and its first front uses the second tile-code file.
TEST_F(MapLoadTest, Map248IsACampaignWithItsOwnTileCodes)
{
    // The second argument is the hard flag, 0 here, so the campaign kind must come from the map ID
    // alone.
    ASSERT_EQ(prepare_map(248, 0), 0) << fault();
    EXPECT_EQ(state().rules.game_kind, kGameKindCampaign);
    const kit::MapCatalog::StandardMap map = kit::MapCatalog::kCampaign;
    expect_map(state(), map.width, map.height, map.seed, kit::second_tile_attribute);
    EXPECT_EQ(Campaign_IsHardMode(), 0);
    EXPECT_EQ(CoExp_IsSpecialMission(), 1);

    // A second preparation in the same test shows that nothing of map 248 sticks: the same map is
    // now read through the default table, and the special mission answer goes back to 0.
    ASSERT_EQ(prepare_map(247, 1), 0) << fault();
    EXPECT_EQ(state().rules.game_kind, kGameKindCampaign) << "the hard flag";
    expect_map(state(), map.width, map.height, map.seed);
    EXPECT_EQ(Campaign_IsHardMode(), 1);
    EXPECT_EQ(CoExp_IsSpecialMission(), 0);
}

// The main-menu preparation of the startup scripts loads the default tile-code table into the current state,
// after marking both fronts as out of battle (so map 248's second table is never taken there).
TEST_F(MapLoadTest, MainMenuPreparationLoadsTheDefaultTileCodes)
{
    // Starts from map 248 so that the state holds the second table and the campaign kind, both of
    // which the menu preparation has to replace.
    ASSERT_EQ(prepare_map(248, 0), 0) << fault();
    // Clears the table as well, so that no entry can match by being left over.
    std::memset(state().tile_codes_ptr, 0, kTileCodeCount);

    // The rule hooks of the preparation, bound as the program binds them.
    const StartupRuleHooks hooks = { port_battle_mark_no_battle, TileCodeTable_Load };
    port_startup_rule_hooks_install(&hooks);
    MainMenu_Prepare();
    // The struct belongs to this test, so the binding is taken back before it goes out of scope.
    port_startup_rule_hooks_install(nullptr);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(state().rules.game_kind, kGameKindNoBattle);
    // Compares each code with the default table; a single entry from map 248's table would show
    // here.
    for (uint32_t code = 0; code < kTileCodeCount; ++code)
        ASSERT_EQ(state().tile_codes_ptr[code], kit::catalog_tile_attribute(code)) << "code " << code;
}

// The hard campaign: the hard map and list where the row has them (the normal map otherwise, and no units
// without a hard list), the catalog's hard day limit and property goal, its teams and armies, the CO choice.
struct HardCase {
    const char* name;
    uint32_t id;
    // The map expected after the preparation: the hard one, or the normal one where the row has no
    // hard map.
    kit::MapCatalog::StandardMap map;
    // Whether the row has a hard unit list. If not, no units are placed at all.
    bool units;
};

// Joins the map helpers with a table row, so the cases can use expect_map and the standard
// catalog.
class HardCampaignTest : public MapLoadTest, public kest_test::TableRow<HardCase> { };

KEST_TABLE_TEST(HardCampaignTest, PreparesTheHardVariant)
{
    const HardCase& c = table_row();
    ASSERT_EQ(port_battle_prepare_hard_campaign(c.id), 0) << fault();
    BattleState& s = state();
    expect_map(s, c.map.width, c.map.height, c.map.seed);
    EXPECT_EQ(s.rules.game_kind, kGameKindCampaign);
    EXPECT_EQ(save_records_state.data_02290118[kCampaignProfileHardByte], 1);
    EXPECT_EQ(Campaign_IsHardMode(), 1);
    EXPECT_EQ(Map_IsCoSelectPhase(), 1);
    // The hard value is the second 16-bit number of the field, two bytes after the normal one. The
    // state keeps its low byte, hence the mask.
    EXPECT_EQ(s.rules.day_limit, standard().u16(c.id, kDayLimit + 2) & 0xFF);
    EXPECT_EQ(s.rules.property_goal, standard().u16(c.id, kPropertyGoal + 2) & 0xFF);
    // The row may hold any value other than zero, but the state stores 0 or 1.
    EXPECT_EQ(s.map_header_ptr->fog, standard().u8(c.id, kit::map_row::kFog) != 0 ? 1 : 0);
    EXPECT_EQ(s.map_header_ptr->weather, standard().u8(c.id, kit::map_row::kWeather));
    EXPECT_EQ(s.map_header_ptr->base_weather, standard().u8(c.id, kit::map_row::kWeather));
    EXPECT_EQ(s.map_header_ptr->land, standard().u8(c.id, kit::map_row::kLand));
    uint32_t players = standard().u16(c.id, kit::map_row::kPlayerCount);
    for (uint32_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE("player " + std::to_string(p));
        // The last player of the map is the computer and the others are human. With three players
        // that gives human, human, computer, and the unused fourth stays human.
        EXPECT_EQ(s.players_ptr[p].controller, p == players ? kit::kComputer : kit::kHuman);
        EXPECT_EQ(s.players_ptr[p].team, standard().u8(c.id, kit::map_row::kTeams + p - 1));
        EXPECT_EQ(s.players_ptr[p].army, standard().u8(c.id, kit::map_row::kArmies + p - 1));
    }
    // The kit's hard list: player 2's type 3 on (3, 4), player 3's type 26 on (5, 6).
    EXPECT_EQ(unit(65).type, c.units ? 3 : 0);
    // Slot 129 is the first of player 3: two blocks of 64 and one more.
    EXPECT_EQ(unit(129).type, c.units ? 26 : 0);
    EXPECT_EQ(unit(1).type, 0) << "the normal list is not used";
}

// The four rows cover the combinations: hard map with list for two IDs, hard map without a list,
// and neither. In the last case the normal map is used, but its normal units are not.
KEST_TABLE(Missions, HardCampaignTest,
    kest_test::table_values(HardCase { "HardMapAndList", 224, kit::MapCatalog::kCampaignHard, true },
        HardCase { "ThreePlayers", 226, kit::MapCatalog::kCampaignHard, true },
        HardCase { "NoHardList", 227, kit::MapCatalog::kCampaignHard, false },
        HardCase { "NoHardMap", 234, kit::MapCatalog::kCampaign, false }),
    CaseName());

TEST_F(MapLoadTest, HardCampaignOnlyForCampaignMaps)
{
    EXPECT_EQ(port_battle_prepare_hard_campaign(5), -1) << "a Versus map";
    EXPECT_EQ(port_battle_prepare_hard_campaign(221), -1);
    // A wrong ID is answered by the return value alone. No fault is latched, unlike for an unknown
    // ID in the plain preparation.
    EXPECT_EQ(fault(), "");
    // Map 232 is the one asked here that has a second front, on map 252; 0 means that there is
    // none.
    EXPECT_EQ(port_battle_campaign_second_map(232), 252u);
    EXPECT_EQ(port_battle_campaign_second_map(224), 0u);
    EXPECT_EQ(port_battle_campaign_second_map(1), 0u);
    EXPECT_EQ(port_battle_versus_qv_map(1), 1) << "category 3, two players";
    EXPECT_EQ(port_battle_versus_qv_map(3), 0) << "four players";
    EXPECT_EQ(port_battle_versus_qv_map(5), 0) << "category 7";
    EXPECT_EQ(port_battle_versus_qv_map(232), 0) << "a campaign map";
}

// Two linked maps: each front gets its map, the other's id as its link and the two-front flag; the controllers
// merge over both fronts; the contexts are restored.
TEST_F(MapLoadTest, TwoFrontBattle)
{
    // Kept to prove that the preparation, which has to work on both fronts, switches back when it
    // is done.
    ScreenContext* context = current_context();
    ASSERT_EQ(port_battle_prepare_two_maps(1, 2), 0) << fault();
    EXPECT_EQ(current_context(), context);
    EXPECT_EQ(current_front(), 0u);
    expect_map(front(0), 10, 8, 1);
    expect_map(front(1), 15, 10, 2);
    for (uint32_t f = 0; f < 2; ++f) {
        SCOPED_TRACE("front " + std::to_string(f));
        EXPECT_EQ(front(f).map_header_ptr->map_id, f == 0 ? 1 : 2);
        // The link is mutual: front 0 names map 2 and front 1 names map 1.
        EXPECT_EQ(front(f).rules.linked_map_id, f == 0 ? 2 : 1);
        EXPECT_EQ(front(f).rules.two_front, 1);
        EXPECT_EQ(front(f).map_header_ptr->front_finished, 0u);
        EXPECT_EQ(front(f).rules.co_select_phase, 0);
        EXPECT_EQ(front(f).current_player, 1);
    }
    EXPECT_STREQ(front(1).map_header_ptr->name, std::string(kit::kMap2Name).substr(0, 25).c_str());
    EXPECT_EQ(front(0).players_ptr[2].controller, kit::kComputer);
    EXPECT_EQ(front(1).players_ptr[2].controller, kit::kHuman) << "front 1 keeps the rule defaults";

    // Merges the controllers of the two fronts into one table. Slot 2 is a computer on front 0 and
    // human on front 1, and the merged entry is 1, the value for human.
    CurrentPlayer_SyncState();
    EXPECT_EQ(std::vector<uint8_t>(units_state.gSlotControllers + 1, units_state.gSlotControllers + 5),
        std::vector<uint8_t>({ 1, 1, 1, 1 }));
}

TEST_F(MapLoadTest, TwoFrontsNeedTwoTwoPlayerMaps)
{
    ASSERT_EQ(port_battle_prepare(1), 0);
    // Copies of both states are taken after a valid preparation, so any write by a refused call
    // shows up as a difference. They are placed on the heap to keep the large states off the
    // stack.
    auto before = std::make_unique<BattleState>(data_02183b08);
    auto before1 = std::make_unique<BattleState>(data_02189cd8);
    // The three calls fail for different reasons: too many players, ID 0 and an unsupported ID.
    // Each must be refused before either front is written.
    EXPECT_EQ(port_battle_prepare_two_maps(1, 4), -1) << "map 4 has three players";
    EXPECT_EQ(port_battle_prepare_two_maps(0, 2), -1);
    EXPECT_EQ(port_battle_prepare_two_maps(1, 221), -1);
    EXPECT_EQ(std::memcmp(before.get(), &data_02183b08, sizeof(BattleState)), 0) << "front 0 unchanged";
    EXPECT_EQ(std::memcmp(before1.get(), &data_02189cd8, sizeof(BattleState)), 0) << "front 1 unchanged";
}

TEST_F(MapLoadTest, HardTwoFrontCampaign)
{
    // Only the first map is passed; the preparation finds map 252 for the other front by itself.
    ASSERT_EQ(port_battle_prepare_hard_campaign(232), 0) << fault();
    EXPECT_EQ(front(0).map_header_ptr->map_id, 232);
    EXPECT_EQ(front(1).map_header_ptr->map_id, 252);
    for (uint32_t f = 0; f < 2; ++f) {
        EXPECT_EQ(front(f).rules.game_kind, kGameKindCampaign);
        EXPECT_EQ(front(f).rules.two_front, 1);
        // The campaign goes on to the CO choice on both fronts, where the two-map battle leaves
        // this at 0.
        EXPECT_EQ(front(f).rules.co_select_phase, 1);
    }
    EXPECT_EQ(front(0).rules.day_limit, standard().u16(232, kDayLimit + 2) & 0xFF);
}

// Rule defaults of the current front, and the weather fields of both.
TEST_F(MapLoadTest, RuleDefaults)
{
    for (BattleState* s : { &data_02183b08, &data_02189cd8 }) {
        // Fills the rules with 0x5A, which is none of the defaults, so a field that is not written
        // is noticed.
        std::memset(&s->rules, 0x5A, sizeof(BattleRules));
        s->map_header.victory_rules = 0;
        // Nonzero on both fronts, because these fields must be cleared on the other front too.
        s->map_header.fog = s->map_header.land = s->map_header.weather = 3;
        s->map_header.base_weather = s->map_header.next_weather = s->map_header.random_weather = 3;
    }
    save_records_state.gPlayRecords[18] = 2;
    save_records_state.gPlayRecords[14] = 1;
    // Starting on front 1 makes visible which effects follow the current front and which reach
    // both.
    set_current_front(1); // front 1 current: its defaults, then front 0 becomes current
    BattleState& s = state();
    ASSERT_EQ(&s, &data_02189cd8);
    MapRules_SetDefaults();
    // The call leaves front 0 current. The reference s was bound earlier and still means front 1,
    // so the checks below read the front that got the defaults.
    EXPECT_EQ(current_front(), 0u);
    const BattleRules& r = s.rules;
    for (uint32_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(r.controller[p], 1);
        EXPECT_EQ(r.army[p], p);
        EXPECT_EQ(r.team[p], p - 1);
    }
    EXPECT_EQ(r.time_limit, 0u);
    EXPECT_EQ(r.day_limit, 0);
    EXPECT_EQ(r.property_goal, 0);
    EXPECT_EQ(r.funds_per_property, 1000u);
    EXPECT_EQ(r.computer_level, 2);
    EXPECT_EQ(r.no_luck, 0);
    EXPECT_EQ(r.transfer_rule, 0);
    EXPECT_EQ(r.linked_map_id, 0);
    EXPECT_EQ(r.co_effects_on, 1);
    EXPECT_EQ(r.power_meters_on, 1);
    EXPECT_EQ(r.skills_for_humans, 1);
    EXPECT_EQ(r.skills_for_computer, 1);
    EXPECT_EQ(r.battle_animations, 2);
    EXPECT_EQ(r.battle_music, 1);
    EXPECT_EQ(r.co_select_phase, 0);
    EXPECT_EQ(r.unk_2C, 1);
    // The bits started at 0, so the call must have set both of them.
    EXPECT_EQ(s.map_header.victory_rules, kVictoryRuleRout | kVictoryRuleHq) << "both victory rules hold";
    EXPECT_EQ(data_02183b08.map_header.victory_rules, 0) << "the other front keeps its victory rules";
    for (uint32_t word : r.unk_0C)
        EXPECT_EQ(word, 0u);
    for (int16_t word : r.unk_52)
        EXPECT_EQ(word, 0);
    // The fields are joined with OR, so the result is 0 only if each of them is 0.
    for (BattleState* f : { &data_02183b08, &data_02189cd8 }) {
        const MapHeader& h = f->map_header;
        EXPECT_EQ(h.fog | h.land | h.weather | h.base_weather | h.next_weather | h.random_weather, 0);
    }
    EXPECT_EQ(data_02183b08.rules.controller[1], 0x5A) << "the other front keeps its rules";

    // Front 0 is current now: player 1 human there and computer on the other front.
    VersusTask_SetDefaultRules();
    const BattleRules& r0 = data_02183b08.rules;
    // Player 1 is human (1) and the others are computer (2) on the current front. On the other
    // front all four are computer, although the earlier call had left 1 in each.
    EXPECT_EQ(std::vector<uint8_t>(r0.controller + 1, r0.controller + 5), std::vector<uint8_t>({ 1, 2, 2, 2 }));
    EXPECT_EQ(std::vector<uint8_t>(r.controller + 1, r.controller + 5), std::vector<uint8_t>({ 2, 2, 2, 2 }));
    EXPECT_EQ(r0.funds_per_property, 1000u);
    EXPECT_EQ(r0.day_limit, 0);
}

// A Versus battle prepared from the catalog alone, without any campaign script: both victory rules hold, so a
// player who loses its last unit is routed and one whose headquarters falls is defeated, and the other one wins.
struct DefeatCase {
    const char* name;
    // Chooses the event that ends the battle. The checks afterwards are the same for both, apart
    // from the reason.
    bool capture; // player 2's headquarters is captured (else its last unit is lost)
    uint8_t reason; // the defeat reason written for player 2
};

const DefeatCase kDefeatCases[] = {
    { "LastUnitLost", false, kReasonRouted },
    { "HeadquartersCaptured", true, kReasonHqCaptured },
};

class CatalogBattleDefeatTest : public MapLoadTest, public kest_test::TableRow<DefeatCase> { };

// Each player gets one unit, so a single removal or capture decides the match. The result is read
// after the match check, and the day and reason are written for the loser alone.
KEST_TABLE_TEST(CatalogBattleDefeatTest, EndsTheBattle)
{
    const DefeatCase& c = table_row();
    kit::RulesDataFiles files;
    files.catalog.set_u32(1, kit::map_row::kPredeployed,
        files.catalog.add_list(kit::PredeployedRecords()
                                   .player(1)
                                   .unit(kit::PredeployedUnit { 1, 1, kit::kTank })
                                   .player(2)
                                   .unit(kit::PredeployedUnit { 8, 6, kit::kFoot })
                                   .take()));
    use_catalog(files);
    // With a third player the loss of player 2 would not end the match.
    ASSERT_EQ(standard().u16(1, kit::map_row::kPlayerCount), 2);
    ASSERT_EQ(port_battle_prepare(1), 0) << fault();
    // The Versus set-up after the preparation: players from the rules, the map's units, the tracking started.
    port_battle_no_co_init();
    // Called after the players are set up from the rules, so that the units go to players that are
    // already in the game.
    Map_LoadPredeployedUnits();
    // Any day other than 0 works, since a defeat_day of 0 means not defeated, as the last check on
    // player 1 shows.
    state().day = 4;
    ASSERT_EQ(port_match_start(), 1);
    // Makes sure that player 2 has its unit and is in the game; otherwise the defeat would prove
    // nothing.
    ASSERT_EQ(unit(65).type, kit::kFoot);
    ASSERT_EQ(Player_IsInGame(2), 1);
    if (c.capture) {
        port_match_capture(2, 1, 8, 6);
    } else {
        // Slot 65 holds player 2's only unit, so its removal leaves the player without an army.
        Unit_Remove(65, 1);
    }
    port_match_check();

    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), 1);
    EXPECT_EQ(state().players_ptr[2].defeat_day, 4);
    EXPECT_EQ(state().players_ptr[2].defeat_reason, c.reason);
    EXPECT_EQ(state().players_ptr[1].defeat_day, 0);
}

KEST_TABLE(Versus, CatalogBattleDefeatTest, kest_test::table_rows(kDefeatCases), CaseName());

// The catalog's rules by game kind.
struct KindCase {
    const char* name;
    uint32_t id;
    uint8_t kind;
    uint8_t option; // War Room option
    // Players 1 to 4 from index 0, while the rules keep them from index 1; the comparison shifts
    // by one.
    uint8_t controllers[4];
    // Signed, so that -1 can mean that the set-up does not touch the value. The default of 1 must
    // then still be there.
    int skills; // expected skills for humans and computer; -1 unchanged (1)
};

class SetupRulesTest : public MapLoadTest, public kest_test::TableRow<KindCase> { };

// Checks the set-up of the map rules and then the header set-up, which depends on the game kind in
// another way: it decides whether the row's armies are copied.
KEST_TABLE_TEST(SetupRulesTest, TheCatalogsRulesForTheKind)
{
    const KindCase& c = table_row();
    ASSERT_EQ(prepare_map(c.id, 0), 0) << fault();
    BattleState& s = state();
    // The kind is written over after the preparation, so that one map row can be tried under any
    // kind.
    s.rules.game_kind = c.kind;
    s.rules.war_room_option = c.option;
    SetupMapRules();
    EXPECT_EQ(std::vector<uint8_t>(s.rules.controller + 1, s.rules.controller + 5),
        std::vector<uint8_t>(c.controllers, c.controllers + 4));
    EXPECT_EQ(s.rules.skills_for_humans, c.skills < 0 ? 1 : c.skills);
    EXPECT_EQ(s.rules.skills_for_computer, c.skills < 0 ? 1 : c.skills);
    EXPECT_EQ(s.map_header_ptr->weather, standard().u8(c.id, kit::map_row::kWeather));
    EXPECT_EQ(s.map_header_ptr->land, standard().u8(c.id, kit::map_row::kLand));
    bool row_fog = standard().u8(c.id, kit::map_row::kFog) != 0;
    // War Room and free battle keep the fog off whatever the row says; the other kinds take it
    // from the row as 0 or 1.
    if (c.kind != kGameKindWarRoom && c.kind != kGameKindFreeBattle)
        EXPECT_EQ(s.map_header_ptr->fog, row_fog ? 1 : 0);
    else
        EXPECT_EQ(s.map_header_ptr->fog, 0);

    Map_LoadHeaderSetup(c.id);
    // A free battle keeps the default army numbers, so player 2 still has army 2.
    bool copies = c.kind != kGameKindFreeBattle;
    EXPECT_EQ(s.rules.army[2], copies ? standard().u8(c.id, kit::map_row::kArmies + 1) : 2);
}

// In the campaign row the computer is player 3, the last of three; the other kinds have the human
// first. The War Room options switch the skills off for 0 and 2, on for 1 and 3, and leave them
// alone for 4.
KEST_TABLE(Kinds, SetupRulesTest,
    kest_test::table_values(KindCase { "CampaignThreePlayers", 226, kGameKindCampaign, 0, { 1, 1, 2, 1 }, 1 },
        KindCase { "SurvivalFoggy", 189, GAME_SURVIVAL, 0, { 1, 2, 2, 2 }, 1 },
        KindCase { "SurvivalClear", 190, GAME_SURVIVAL, 0, { 1, 2, 2, 2 }, 1 },
        KindCase { "WarRoomOption0", 210, kGameKindWarRoom, 0, { 1, 2, 2, 2 }, 0 },
        KindCase { "WarRoomOption1", 210, kGameKindWarRoom, 1, { 1, 2, 2, 2 }, 1 },
        KindCase { "WarRoomOption2", 210, kGameKindWarRoom, 2, { 1, 2, 2, 2 }, 0 },
        KindCase { "WarRoomOption3", 210, kGameKindWarRoom, 3, { 1, 2, 2, 2 }, 1 },
        KindCase { "WarRoomOption4", 210, kGameKindWarRoom, 4, { 1, 2, 2, 2 }, -1 },
        KindCase { "FreeBattleKeepsItsRules", 1, kGameKindFreeBattle, 0, { 1, 2, 2, 2 }, -1 }),
    CaseName());

// A War Room map with a linked map: player 1 of the other front is a computer for options 0 and 1.
TEST_F(MapLoadTest, WarRoomLinkedFront)
{
    kit::RulesDataFiles files;
    // The standard row has no such link, so the test adds one to get a second front for the War
    // Room.
    files.catalog.set_u16(210, kit::map_row::kLinkedMap, 211);
    use_catalog(files);
    for (uint8_t option : { 0, 1, 2, 3 }) {
        SCOPED_TRACE("option " + std::to_string(option));
        // Prepared again for each option, because the set-up of the option before has changed the
        // rules of both fronts.
        ASSERT_EQ(prepare_map(210, 0), 0) << fault();
        state().rules.game_kind = kGameKindWarRoom;
        state().rules.war_room_option = option;
        SetupMapRules();
        EXPECT_EQ(data_02189cd8.rules.controller[1], option <= 1 ? kit::kComputer : kit::kHuman);
        EXPECT_EQ(data_02189cd8.rules.controller[3], kit::kComputer);
    }
}

// Design Room maps, cell by cell or by brushes of a terrain list.
TEST_F(MapLoadTest, DesignCellsWithinTheGridAreApplied)
{
    // A small battle with one unit, which the refused calls must leave as it is and the accepted
    // one must replace.
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).unit(1, kit::kTank, 0, 0).build();
    // Sized for the largest grid tried, 40 x 33 = 1320 cells, so that every call gets arrays at
    // least as long as its size.
    std::vector<uint16_t> codes(40 * 33, 6);
    std::vector<uint8_t> attributes(40 * 33, kit::kCity);
    EXPECT_EQ(port_battle_apply_design_cells(codes.data(), attributes.data(), 40, 33), 0) << "1320 cells";
    EXPECT_EQ(port_battle_apply_design_cells(codes.data(), attributes.data(), 41, 2), 0);
    EXPECT_EQ(port_battle_apply_design_cells(codes.data(), attributes.data(), 0, 2), 0);
    // The owner sits in the bits from 5 up: 160 = 5 x 32 means owner 5, one more than there are
    // players.
    attributes[7] = 160;
    EXPECT_EQ(port_battle_apply_design_cells(codes.data(), attributes.data(), 40, 32), 0) << "owner 5";
    attributes[7] = kit::kCity;
    // Tile codes end at 1023, so 1024 is the first one to be refused.
    codes[9] = 1024;
    EXPECT_EQ(port_battle_apply_design_cells(codes.data(), attributes.data(), 40, 32), 0);
    codes[9] = 6;
    EXPECT_EQ(state().map_header_ptr->width, 4) << "nothing changed";
    EXPECT_EQ(unit(1).type, kit::kTank);
    EXPECT_EQ(port_battle_is_design(), 0);

    // Index 41 is cell (1, 1) on a map 40 wide. The headquarters belongs to player 2, stored as 2
    // x 32 above the terrain kind.
    attributes[41] = kit::kHq | 2 << 5;
    codes[41] = 72;
    ASSERT_EQ(port_battle_apply_design_cells(codes.data(), attributes.data(), 40, 32), 1);
    EXPECT_EQ(state().map_header_ptr->width, 40);
    EXPECT_EQ(state().map_header_ptr->height, 32);
    EXPECT_EQ(state().map_grid_ptr->row_starts[31], 31 * 40);
    EXPECT_EQ(state().map_grid_ptr->terrain[41], kit::kHq | 2 << 5);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[41], 72);
    EXPECT_EQ(unit(1).type, 0) << "the unit table is cleared";
    EXPECT_EQ(state().sites_ptr, state().sites);
    // The site lists are rebuilt: 91 of the 1280 cities and the headquarters, row by row.
    EXPECT_EQ(state().sites_ptr[0].kind, kit::kCity);
    // Sites are listed row by row, and each cell is a property. Row 0 gives entries 0 to 39, (0,
    // 1) is entry 40, and the headquarters is 41, the same as its cell index.
    EXPECT_EQ(state().sites_ptr[41].kind, kit::kHq);
    EXPECT_EQ(state().sites_ptr[41].x, 1);
    EXPECT_EQ(state().sites_ptr[41].y, 1);
    EXPECT_EQ(state().map_grid_ptr->site_index[41], 41);
    // The list holds at most 91 sites, and the kind 0xFF after them marks its end.
    EXPECT_EQ(state().sites_ptr[91].kind, 0xFF);
    // The cities are neutral, so the headquarters is the only property of player 2.
    EXPECT_EQ(state().players_ptr[2].property_total, 1);
    EXPECT_EQ(port_battle_is_design(), 1);
    ASSERT_EQ(port_battle_prepare(1), 0);
    EXPECT_EQ(port_battle_is_design(), 0) << "every catalog preparation clears it";
}

TEST_F(MapLoadTest, DesignTerrainFindsTheFirstTileCodeOfEachBrush)
{
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).build();
    // The brushes: plain ground, attribute 7, and a city of player 1, whose owner number is added
    // as 1 x 32.
    const uint8_t terrains[3] = { kit::kPlain, 7, kit::kCity | 1 << 5 };
    // One brush index for each cell, row by row, for a map of 3 x 2.
    const uint8_t design[6] = { 0, 1, 2, 2, 1, 0 };
    ASSERT_EQ(port_battle_apply_design_terrain(design, terrains, 3, 3, 2), 1);
    // The first code of each attribute in the kit's table: plain 1; 7 searched from code 42 on: 167; 38 for an
    // owned city.
    const uint16_t want_codes[6] = { 1, 167, 38, 38, 167, 1 };
    // Each cell gets the brush's attribute itself, owner included, and the tile code that was
    // looked up for it.
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(state().map_grid_ptr->tile_codes[i], want_codes[i]) << "cell " << i;
        EXPECT_EQ(state().map_grid_ptr->terrain[i], terrains[design[i]]) << "cell " << i;
    }
    EXPECT_EQ(state().map_header_ptr->width, 3);
    EXPECT_EQ(port_battle_is_design(), 1);

    // Three brushes allow the indexes 0 to 2, so the 3 in the third cell points past the list.
    const uint8_t bad_index[6] = { 0, 1, 3, 0, 0, 0 };
    EXPECT_EQ(port_battle_apply_design_terrain(bad_index, terrains, 3, 3, 2), 0);
    EXPECT_EQ(port_battle_apply_design_terrain(design, terrains, 0, 3, 2), 0);
    // A list of 33 brushes is too long, just as an empty one is refused. The array here is
    // shorter, so the count has to be checked before the brushes are read.
    EXPECT_EQ(port_battle_apply_design_terrain(design, terrains, 33, 3, 2), 0);
    const uint8_t owner_five[1] = { kit::kCity | 5 << 5 };
    const uint8_t one[1] = { 0 };
    EXPECT_EQ(port_battle_apply_design_terrain(one, owner_five, 1, 1, 1), 0);
    // Turns every forest code in the state's table into plain, so the search for a forest brush
    // cannot find a code.
    for (uint32_t code = 0; code < kTileCodeCount; ++code)
        if (state().tile_codes_ptr[code] == kit::kForest)
            state().tile_codes_ptr[code] = kit::kPlain;
    const uint8_t forest[1] = { kit::kForest };
    EXPECT_EQ(port_battle_apply_design_terrain(one, forest, 1, 1, 1), 0) << "no tile code has this terrain";
    // The width is still 3 from the accepted map, so none of the refused calls got as far as
    // writing its size.
    EXPECT_EQ(state().map_header_ptr->width, 3) << "nothing changed";
}

} // namespace
} // namespace map_load_test
