/*
 * Checks the rules for units, players, properties, terrain and badges on small generated battles.
 * A test usually describes its map, players and units with kit::BattleBuilder; build() writes them
 * into the battle of the current screen context, and the rules functions then work on that shared
 * state. Direct edits through state() and unit() therefore come after build(), and counts or
 * merged controllers change only when the routine that computes them runs again. Expected values
 * are either worked out by hand from the drawn map or read from the kit's tables and the map
 * catalogue.
 */
#include "game/rules/battle_fronts.h"
#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/data/native_map_catalog.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace units_test {
namespace {

using rules_test::CaseName;

// The single tests use this fixture; the table tests derive from the same rules fixture with their
// row type plugged in, so both kinds share the state helpers.
class UnitsTest : public rules_test::Fixture<> { };

std::vector<std::string> plain_map(uint32_t width, uint32_t height)
{
    // The outer vector holds the rows, so the height comes first here: plain_map(5, 3) gives three
    // strings of five cells.
    return std::vector<std::string>(height, std::string(width, '.'));
}

// Units of a player fill slots 1..50 of its block of 64; the 51st finds no slot although 13 are left.
TEST_F(UnitsTest, ABlockHoldsFiftyUnits)
{
    // Player 3 is used because its block does not start at 0: (3 - 1) x 64 = 128, so slot 1 of the
    // block is unit 129 and slot 50 is unit 178. Unit_Create takes no player and builds for the
    // current one, hence current(3).
    kit::BattleBuilder battle(plain_map(10, 10));
    battle.player(1, kit::kHuman, 0).player(3, kit::kComputer, 1).current(3).build();
    std::vector<uint32_t> slots;
    // Each unit gets a cell of its own: n = 0 stands at (0, 0), n = 49 at (9, 4).
    for (uint32_t n = 0; n < 50; ++n) {
        UnitRecord* created = Unit_Create(n % 10, n / 10, kit::kTank);
        ASSERT_NE(created, nullptr) << "unit " << n;
        // The slot number is the distance of the returned record from the start of the unit array.
        slots.push_back(static_cast<uint32_t>(created - state().units_ptr));
    }
    EXPECT_EQ(slots.front(), 129u);
    EXPECT_EQ(slots.back(), 178u);
    // Slots are handed out in ascending order without gaps.
    for (uint32_t n = 0; n < 50; ++n)
        EXPECT_EQ(slots[n], 129u + n);
    EXPECT_EQ(Unit_Create(0, 0, kit::kTank), nullptr);
    // Both neighbours of the filled range stay empty: 128 is slot 0 of the block, which is never
    // handed out here, and 179 would be the 51st unit.
    EXPECT_EQ(unit(128).type, 0);
    EXPECT_EQ(unit(179).type, 0);
    EXPECT_EQ(state().players_ptr[3].unit_count, 50);
    EXPECT_EQ(state().players_ptr[3].units_built[kit::kTank], 50);
    // A full block and the player numbers 0 and 5, outside 1 to 4, all answer null.
    EXPECT_EQ(Unit_FindFreeSlot(3), nullptr);
    EXPECT_EQ(Unit_FindFreeSlot(0), nullptr);
    EXPECT_EQ(Unit_FindFreeSlot(5), nullptr);

    // Clearing the type is enough to free a slot. The player's unit count still says 50, so the
    // search goes by the records and not by the count.
    unit(140).type = kTypeNone; // a freed slot is found again first
    EXPECT_EQ(Unit_FindFreeSlot(3), &unit(140));
    // Ownership follows from the slot number: 150 lies in player 3's block (128 to 191), 70 in
    // player 2's (64 to 127).
    EXPECT_EQ(Unit_IsCurrentPlayers(150), 1);
    EXPECT_EQ(Unit_IsCurrentPlayers(70), 0);
}

// A new unit's record is checked field by field, then the player's counters are driven to their
// upper limit.
TEST_F(UnitsTest, NewUnitsStartFullAndCountsSaturate)
{
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).current(1).build();
    UnitRecord* created = Unit_Create(2, 3, kit::kArtillery);
    ASSERT_NE(created, nullptr);
    const kit::RulesUnitType& stats = kit::rules_unit_types()[kit::kArtillery];
    EXPECT_EQ(created->type, kit::kArtillery);
    EXPECT_EQ(created->x, 2);
    EXPECT_EQ(created->y, 3);
    EXPECT_EQ(created->flags, 0);
    // Joined by OR, the two cargo entries give 0 only when both are empty.
    EXPECT_EQ(created->cargo[0] | created->cargo[1], 0);
    // The status word is packed: HP in bits 0 to 6, ammunition in bits 7 to 10, and the bits from
    // 11 up start clear.
    EXPECT_EQ(created->status & 0x7F, 100);
    EXPECT_EQ((created->status >> 7) & 15, stats.max_ammo);
    EXPECT_EQ(created->status >> 11, 0);
    EXPECT_EQ(created->fuel, stats.max_fuel);
    // Both six-bit halves hold 63: 63 | 63 << 6 = 0x0FFF.
    EXPECT_EQ(created->computer_target, 0x0FFF) << "target 63, 63 without marks";
    EXPECT_EQ(created->computer_order, 0x10) << "order 0 with its flag";

    PlayerRecord& record = state().players_ptr[1];
    // Starting at 254, the first call reaches 255 and the second must stay there, where a byte
    // would wrap to 0. The arrival count holds at the same limit.
    record.unit_count = 254;
    record.units_built[kit::kTank] = 254;
    Player_CountUnitBuilt(1, kit::kTank);
    Player_CountUnitBuilt(1, kit::kTank);
    EXPECT_EQ(record.unit_count, 255);
    EXPECT_EQ(record.units_built[kit::kTank], 255);
    EXPECT_EQ(Player_CountArrivingUnit(1), 255u);
}

// Allies have equal team numbers (a player is its own ally); an absent player is related to nobody.
struct RelationCase {
    const char* name;
    // The order matters: the question is how a stands to b. In the rows below, 1 towards 4 is
    // absent because b is missing, while 4 towards 1 still answers ally.
    uint32_t a, b;
    int want;
};

class RelationTest : public rules_test::Fixture<kest_test::TableTest<RelationCase>> { };

KEST_TABLE_TEST(RelationTest, TeamsDecide)
{
    // Players 1 and 3 form team 0, player 2 is alone on team 1, and player 4 is left out to serve
    // as the absent one.
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0).build();
    // Records the controllers of the battle just built, with 0 standing for the absent player 4.
    Players_RecordControllers();
    EXPECT_EQ(Player_GetSlotRelation(table_row().a, table_row().b), table_row().want);
}

KEST_TABLE(Teams, RelationTest,
    kest_test::table_values(RelationCase { "Itself", 1, 1, kRelationAlly },
        RelationCase { "SameTeam", 1, 3, kRelationAlly }, RelationCase { "OtherTeam", 1, 2, kRelationEnemy },
        RelationCase { "AbsentPlayer", 1, 4, kRelationAbsent },
        RelationCase { "FromAnAbsentPlayer", 4, 1, kRelationAlly }, RelationCase { "NoPlayer", 1, 0, kRelationAbsent }),
    CaseName());

// Being in the game takes both a controller and a defeat day of 0. Player 1 is the only human, so
// setting its defeat day also removes the last human, and clearing it brings both answers back.
TEST_F(UnitsTest, InGameAndHumans)
{
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).build();
    EXPECT_EQ(Player_IsInGame(1), 1);
    EXPECT_EQ(Player_IsInGame(3), 0) << "absent";
    state().players_ptr[1].defeat_day = 4;
    EXPECT_EQ(Player_IsInGame(1), 0) << "defeated, though its controller is still set";
    EXPECT_EQ(Players_AnyHumanInGame(), 0);
    state().players_ptr[1].defeat_day = 0;
    EXPECT_EQ(Players_AnyHumanInGame(), 1);
}

// The controllers merge over both fronts: a player human on a running linked front counts as human.
TEST_F(UnitsTest, ControllersMergeOverTwoFronts)
{
    // The two fronts disagree on purpose: player 1 is human only on front 0, player 2 only on
    // front 1, player 3 is a computer on both and player 4 is absent.
    kit::BattleBuilder front1({ "...." });
    front1.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).player(3, kit::kComputer, 2);
    // build() fills the battle of the current context, so the switch has to come before it, and
    // the switch back before front 0 is built.
    Screen_SetCurrentBoth(&screen_contexts.secondary_screen); // front 1's state
    front1.build();
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
    kit::BattleBuilder front0({ "...." });
    front0.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 2).build();
    ASSERT_EQ(port_current_battle(), &data_02183b08);

    Players_RecordControllers();
    // The table is indexed by player number; entry 0 is skipped, and the range covers players 1 to
    // 4 with 1 for human, 2 for computer and 0 for absent.
    EXPECT_EQ(std::vector<uint8_t>(units_state.gSlotControllers + 1, units_state.gSlotControllers + 5),
        std::vector<uint8_t>({ 1, 2, 2, 0 }))
        << "a single map: front 0 alone";

    // With the link and both flags set, front 1 joins the merge and human wins over computer:
    // player 2 changes from 2 to 1, while player 3 stays 2.
    state().rules.linked_map_id = 2;
    state().rules.two_front = 1;
    data_02189cd8.rules.two_front = 1;
    Players_RecordControllers();
    EXPECT_EQ(std::vector<uint8_t>(units_state.gSlotControllers + 1, units_state.gSlotControllers + 5),
        std::vector<uint8_t>({ 1, 1, 2, 0 }));

    // Player 1 now belongs to the computer on both fronts, which leaves player 2 on front 1 as the
    // battle's only human. Marking front 1 finished takes that one away too.
    state().players_ptr[1].controller = kit::kComputer;
    EXPECT_EQ(Players_AnyHumanInGame(), 1) << "player 2 is human on the running front 1";
    data_02189cd8.map_header.front_finished = 1;
    Players_RecordControllers();
    EXPECT_EQ(std::vector<uint8_t>(units_state.gSlotControllers + 1, units_state.gSlotControllers + 5),
        std::vector<uint8_t>({ 2, 2, 2, 0 }))
        << "a finished front 1 no longer counts";
    EXPECT_EQ(Players_AnyHumanInGame(), 0);

    // Addressed from front 1 (the second context), front 0 is still the main state.
    Screen_SetCurrentBoth(&screen_contexts.secondary_screen);
    // The context and the front number each swap the current state, so changing both cancels out:
    // the second context means front 1 while front 0 is current, and front 0 while front 1 is.
    set_current_front(1);
    ASSERT_EQ(port_current_battle(), &data_02183b08);
    set_current_front(0);
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
}

// Properties, headquarters and income: every owned cell of the six kinds is counted for its owner; each yields
// the funds per property (+100 for each of skills 15 and 70); the later of two headquarters is kept.
TEST_F(UnitsTest, PropertiesAndIncome)
{
    // Player 3 gets the whole top row and, below it, both headquarters, the silo and the F cell;
    // the last two must add nothing. Player 4 owns just the city at (2, 1), and player 1 owns
    // nothing.
    kit::BattleBuilder battle({ "CCBAPT", "HXCF.H", "......" });
    battle.player(1, kit::kHuman, 0)
        .player(2, kit::kComputer, 1)
        .player(3, kit::kComputer, 2)
        .player(4, kit::kHuman, 3);
    for (uint32_t x = 0; x < 6; ++x)
        battle.owner(x, 0, 3);
    battle.owner(0, 1, 3).owner(1, 1, 3).owner(2, 1, 4).owner(3, 1, 3).owner(5, 1, 3);
    battle.skill(4, 15).skill(4, 70);
    battle.build();
    state().map_header_ptr->map_id = 3; // a four-player catalog map: players 3 and 4 have headquarters bytes
    // The catalogue's headquarters entries are indexed by player number less one, so [2] belongs
    // to player 3; byte 0 goes with x and byte 1 with y.
    const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[3];
    Map_CountPlayerProperties();

    const PlayerRecord& third = state().players_ptr[3];
    EXPECT_EQ(third.cities, 2);
    EXPECT_EQ(third.bases, 1);
    EXPECT_EQ(third.airports, 1);
    EXPECT_EQ(third.ports, 1);
    EXPECT_EQ(third.comm_towers, 1);
    EXPECT_EQ(third.income, 8 * 1000) << "cities, base, airport, port, tower and two headquarters; not the silo";
    // The cell's coordinates are combined by OR with the catalogue bytes, so bits set in the
    // catalogue survive the count. Bit 7 of x means no headquarters, which is why the answer of
    // Player_HasHq depends on that catalogue bit.
    EXPECT_EQ(third.hq_x, 5 | row.headquarters[2][0]) << "the later headquarters in row order";
    EXPECT_EQ(third.hq_y, 1 | row.headquarters[2][1]);
    EXPECT_EQ(Player_HasHq(3), (row.headquarters[2][0] & 0x80) == 0 ? 1 : 0);
    // Two cities, base, airport, port and tower make 6, plus one is 7; the two headquarters do not
    // raise this number, although both pay income.
    EXPECT_EQ(Player_CountPropertiesPlusOne(3), 7u);

    const PlayerRecord& fourth = state().players_ptr[4];
    EXPECT_EQ(fourth.cities, 1);
    // One property with both skills: 1000 + 100 + 100 = 1200.
    EXPECT_EQ(fourth.income, 1000 + 200);

    const PlayerRecord& first = state().players_ptr[1];
    EXPECT_EQ(first.income, 0);
    EXPECT_EQ(first.hq_x & 0x80, 0x80) << "no headquarters";
    EXPECT_EQ(Player_HasHq(1), 0);

    // In a Survival battle whose run takes the humans' income away, properties still count.
    state().rules.game_kind = GAME_SURVIVAL;
    // With 4 in this entry the recount gives the human player 4 no income, and with 2 it gives
    // 1200 again. Income is written by the count, so each change needs a new call.
    game_records.data_022a7b80[7] = 4;
    Map_CountPlayerProperties();
    EXPECT_EQ(state().players_ptr[4].income, 0);
    EXPECT_EQ(state().players_ptr[4].cities, 1);
    EXPECT_EQ(state().players_ptr[3].income, 8 * 1000) << "computer players keep theirs";
    game_records.data_022a7b80[7] = 2;
    Map_CountPlayerProperties();
    EXPECT_EQ(state().players_ptr[4].income, 1200);
}

TEST_F(UnitsTest, HeadquartersBytesOfTheCatalog)
{
    kit::BattleBuilder battle({ "H...", "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).owner(0, 0, 2).build();
    state().map_header_ptr->map_id = 1;
    const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[1];
    // A catalogue byte of 255 would mean no entry and leave the next expectations without their
    // subject.
    ASSERT_NE(row.headquarters[1][0], 255) << "the kit gives player 2 of map 1 headquarters bytes";
    // Saved before the count, because player 3's bytes are expected to keep their earlier contents
    // apart from bit 7 of x.
    const uint8_t third_x = state().players_ptr[3].hq_x;
    const uint8_t third_y = state().players_ptr[3].hq_y;
    Map_CountPlayerProperties();
    // The headquarters stands at (0, 0), so the cell adds no bits and the catalogue bytes come
    // through alone.
    EXPECT_EQ(state().players_ptr[2].hq_x, 0 | row.headquarters[1][0]);
    EXPECT_EQ(state().players_ptr[2].hq_y, 0 | row.headquarters[1][1]);
    // Player 3 has no headquarters: the count sets bit 7 of x and keeps the rest; 255 in the catalog changes nothing.
    EXPECT_EQ(state().players_ptr[3].hq_x, third_x | 0x80);
    EXPECT_EQ(state().players_ptr[3].hq_y, third_y);
}

// Taking a property: the attribute, the tile code of the new owner's picture, the counts.
TEST_F(UnitsTest, TileSetOwnerChangesPictureAndCounts)
{
    kit::BattleBuilder battle({ "C.H.=" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).owner(2, 0, 2).current(1).build();
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    // No player is passed: the property goes to the current player, here player 1.
    Tile_SetOwner(0, 0);
    // A terrain attribute holds the kind in its low five bits and the owner above them, so player
    // 1 adds 1 << 5 = 32.
    EXPECT_EQ(state().map_grid_ptr->terrain[0], kit::kCity | 1 << 5);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[0], kit::property_code(kit::kCity, 1));
    EXPECT_EQ(state().players_ptr[1].cities, 1);
    EXPECT_EQ(state().players_ptr[1].income, 1000);

    // This function takes the owner already shifted into attribute position, player number x 32; 0
    // makes the cell neutral. Owner 5 (160) is out of range and leaves the picture as it was.
    MapCell_SetOwner(2, 0, 4 * 32);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[2], kit::property_code(kit::kHq, 4));
    MapCell_SetOwner(2, 0, 0);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[2], kit::property_code(kit::kHq, 0));
    MapCell_SetOwner(4, 0, 2 * 32);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[4], kit::kRoad) << "a road has no owned pictures";
    MapCell_SetOwner(0, 0, 5 * 32);
    EXPECT_EQ(state().map_grid_ptr->tile_codes[0], kit::property_code(kit::kCity, 1)) << "no owner 5";
}

// Terrain stars x 10, less one star per point of the enemy COs' reduction (CO c reduces by c % 3), never below 0.
struct StarsCase {
    const char* name;
    uint8_t type;
    uint8_t kind;
    uint32_t enemy_co; // player 2's CO (team 1)
    uint32_t ally_co; // player 3's CO (team 0)
    bool enemy_defeated;
    int32_t want;
};

class TerrainStarsTest : public rules_test::Fixture<kest_test::TableTest<StarsCase>> { };

KEST_TABLE_TEST(TerrainStarsTest, EnemyCosCutTheStars)
{
    const StarsCase& c = table_row();
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0);
    // Player 1's own CO 2 would cut 2 % 3 = 2 stars if it counted. The full values expected in
    // several rows show that only enemy COs reduce.
    battle.co(1, 2).co(2, c.enemy_co).co(3, c.ally_co).build();
    // Defeat is set after build() and leaves the CO in place, so the row tests that a defeated
    // enemy is skipped despite a CO that would cut two stars.
    if (c.enemy_defeated)
        state().players_ptr[2].defeat_day = 2;
    EXPECT_EQ(Unit_GetTerrainStars(1, c.type, c.kind), c.want);
}

// CO 3 cuts nothing (3 % 3 = 0), CO 1 cuts one star and so 10 points, CO 2 cuts two. The air unit
// row uses CO 3 on both sides, so its 0 comes from the unit type and not from a cut.
KEST_TABLE(Stars, TerrainStarsTest,
    kest_test::table_values(StarsCase { "NoCut", kit::kTank, kit::kForest, 3, 3, false,
                                10 * static_cast<int32_t>(kit::rules_defence_stars(kit::kForest)) },
        StarsCase { "EnemyCutsOneStar", kit::kTank, kit::kMountain, 1, 3, false,
            10 * static_cast<int32_t>(kit::rules_defence_stars(kit::kMountain)) - 10 },
        StarsCase { "AllyDoesNotCut", kit::kTank, kit::kMountain, 3, 2, false,
            10 * static_cast<int32_t>(kit::rules_defence_stars(kit::kMountain)) },
        StarsCase { "NeverBelowZero", kit::kTank, kit::kPlain, 2, 3, false, 0 },
        StarsCase { "DefeatedEnemyDoesNotCut", kit::kTank, kit::kMountain, 2, 3, true,
            10 * static_cast<int32_t>(kit::rules_defence_stars(kit::kMountain)) },
        StarsCase { "AirUnitsGetNone", kit::kFighter, kit::kMountain, 3, 3, false, 0 },
        StarsCase { "TypeZeroSkipsTheAirTest", 0, kit::kCity, 3, 3, false,
            10 * static_cast<int32_t>(kit::rules_defence_stars(kit::kCity)) }),
    CaseName());

// The per-battle set-up copies the rules into the player records.
TEST_F(UnitsTest, NoCoInitCopiesTheRules)
{
    kit::BattleBuilder battle({ "F...", "...." });
    // Player 2 is made current so that the reset to player 1 shows. Its foot unit is the first of
    // its block, 64 + 1 = 65, the number looked for in the rebuilt layer.
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).unit(2, kit::kFoot, 3, 1).current(2).build();
    BattleRules& rules = state().rules;
    for (uint32_t p = 1; p <= 4; ++p) {
        // The rules get values that differ from player to player: teams 11 to 14, controllers 1,
        // 2, 0, 1 and armies 5, 4, 3, 2. Players 3 and 4 are included although the builder did not
        // add them.
        rules.team[p] = static_cast<uint8_t>(10 + p);
        rules.controller[p] = PlayerController { static_cast<uint8_t>(p % 3) };
        rules.army[p] = static_cast<uint8_t>(6 - p);
    }
    // Leftovers of an earlier battle, which the set-up has to clear.
    state().power_panel_slide = 99;
    search.movement_points = 7;
    port_battle_no_co_init();
    for (uint32_t p = 1; p <= 4; ++p) {
        const PlayerRecord& record = state().players_ptr[p];
        EXPECT_EQ(record.team, 10 + p);
        EXPECT_EQ(record.controller, p % 3);
        EXPECT_EQ(record.army, 6 - p);
        EXPECT_EQ(record.colour_slot, p);
    }
    EXPECT_EQ(state().current_player, 1);
    EXPECT_EQ(state().current_first_slot, 0);
    EXPECT_EQ(state().rules.co_effects_on, 0);
    EXPECT_EQ(state().power_panel_slide, 0u);
    EXPECT_EQ(search.movement_points, 0) << "the move search is cleared";
    EXPECT_EQ(cell(state().map_grid_ptr->all_units, 3, 1), 65u) << "the unit layers are rebuilt";
}

TEST_F(UnitsTest, SyncStateFollowsTheCurrentPlayer)
{
    kit::BattleBuilder battle({ "...." });
    battle.player(1, kit::kHuman, 0).player(3, kit::kComputer, 1).build();
    // Writing the player number alone leaves the derived fields behind; the sync computes them:
    // owner code 3 x 32 = 96, first slot (3 - 1) x 64 = 128.
    state().current_player = 3;
    CurrentPlayer_SyncState();
    EXPECT_EQ(state().current_owner_code, 96);
    EXPECT_EQ(state().current_first_slot, 128);
    EXPECT_EQ(state().viewing_player, 3);
    EXPECT_EQ(units_state.gSlotControllers[3], kit::kComputer);
    CurrentPlayer_LoadPalettes();
    EXPECT_EQ(units_state.port_player_ui_dirty, 1);
}

// Cells and terrain: ownership by team, capture, deployment and the on-screen window.
TEST_F(UnitsTest, CellQuestions)
{
    // Players 1 and 3 are allies against player 2. Cells are addressed as (column, row), so (3, 1)
    // is the headquarters at the end of the second row.
    kit::BattleBuilder battle({ "CCXB", "B=.H" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0);
    battle.owner(0, 0, 3).owner(1, 0, 2).owner(3, 0, 1).owner(0, 1, 1).owner(3, 1, 1);
    battle.unit(1, kit::kFoot, 1, 0).unit(3, kit::kFoot, 2, 1).skill(1, 2).build();
    Map_RebuildUnitTiles();
    // The capture questions take only a cell and ask on behalf of the acting unit, so player 1's
    // foot unit, the first one added, is made the acting one.
    state().acting_slot = static_cast<uint8_t>(battle.slot(0));
    state().acting_unit = &unit(battle.slot(0));

    EXPECT_EQ(Map_IsTileOwnedByTeamOf(1, 0, 0), 1) << "player 3's city, player 1's team";
    EXPECT_EQ(Map_IsTileOwnedByTeamOf(1, 1, 0), 0);
    EXPECT_EQ(Map_IsTileOwnedByTeamOf(1, 2, 1), 0) << "no owner";
    EXPECT_EQ(Map_IsTileOwnedByTeamOf(1, 9, 9), 0) << "off the map";
    // Player 3's foot unit stands at (2, 1): a teammate for player 1, but not for player 2.
    EXPECT_EQ(Tile_HasTeammateUnit(1, 2, 1), 1);
    EXPECT_EQ(Tile_HasTeammateUnit(2, 2, 1), 0);
    EXPECT_EQ(Map_IsCapturableByActingUnit(1, 0), 1) << "an enemy city";
    EXPECT_EQ(Map_IsCapturableByActingUnit(0, 0), 0) << "a city of the own team";
    EXPECT_EQ(Map_IsCapturableByActingUnit(1, 1), 0) << "a road";
    // The silo passes this wider test; the terrain questions below count it as a property, but not
    // in the variant that excludes silos.
    EXPECT_EQ(Map_IsSiloOrCapturableTile(2, 0), 1);
    EXPECT_EQ(Map_IsFreeDeployCity(3, 0), 1) << "an own base";
    EXPECT_EQ(Map_IsFreeDeployCity(0, 1), 1) << "an own base";
    EXPECT_EQ(Map_IsFreeDeployCity(3, 1), 0) << "a headquarters is no ground deployment kind";
    EXPECT_EQ(Map_IsOwnedNonRepairTile(3, 0), 0) << "a base repairs";
    EXPECT_EQ(Map_IsOwnedNonRepairTile(0, 0), 0) << "not the current player's";
    EXPECT_EQ(Terrain_IsHqBaseAirportPortOrTower(kit::kHq), 1);
    EXPECT_EQ(Terrain_IsHqBaseAirportPortOrTower(kit::kCity), 0);
    EXPECT_EQ(Terrain_IsHqBaseAirportPortOrTower(kit::kTower), 1);
    // The owner bits do not disturb the kind: a silo with owner 1 in its attribute is still
    // recognised.
    EXPECT_EQ(Terrain_IsProperty(kit::kSilo | 1 << 5), 1);
    EXPECT_EQ(Terrain_IsPropertyNotSilo(kit::kSilo), 0);
    EXPECT_EQ(Terrain_IsPropertyNotSilo(kit::kCity), 1);
    EXPECT_EQ(Terrain_IsProperty(kit::kRoad), 0);
    // The second argument is a terrain attribute, not a cell: owner 3 is on the unit's team, while
    // an attribute without owner bits belongs to no team.
    EXPECT_EQ(Unit_IsTileOwnedByTeam(battle.slot(0), kit::kCity | 3 << 5), 1);
    EXPECT_EQ(Unit_IsTileOwnedByTeam(battle.slot(0), kit::kCity), 0);
}

TEST_F(UnitsTest, OnScreenWindowStartsAtTheScrollCell)
{
    // The map is larger than the window, so the refusals at column 35 and row 26 come from the
    // window and not from the map's edge.
    kit::BattleBuilder battle(plain_map(40, 32));
    battle.player(1, kit::kHuman, 0).build();
    // Scroll is in pixels, 16 to a cell: 53 / 16 = 3 with the remainder dropped, and 32 / 16 = 2.
    // The window then covers 32 columns, 3 to 34, and 24 rows, 2 to 25.
    state().map_header_ptr->scroll_x = 3 * 16 + 5;
    state().map_header_ptr->scroll_y = 2 * 16;
    EXPECT_EQ(Tile_IsOnScreen(3, 2), 1);
    EXPECT_EQ(Tile_IsOnScreen(34, 25), 1);
    EXPECT_EQ(Tile_IsOnScreen(35, 25), 0);
    EXPECT_EQ(Tile_IsOnScreen(3, 26), 0);
    EXPECT_EQ(Tile_IsOnScreen(2, 2), 0);
}

TEST_F(UnitsTest, FillSetsTheMapCellsAndPointsTheRangeMapBack)
{
    kit::BattleBuilder battle(plain_map(5, 3));
    battle.player(1, kit::kHuman, 0).build();
    uint8_t* ai_map = state().map_grid_ptr->ai_maps[0];
    // A guard value just behind the 5 x 3 cells, which shows that the fill stops at the map's size
    // and not at the buffer's.
    ai_map[15] = 0xEE; // past the map's 15 cells
    RangeMap_SetBuffer(ai_map);
    // Only the low byte of the value reaches the cells: 0x1207 writes 7.
    TileMap_Fill(ai_map, 0x1207);
    for (uint32_t i = 0; i < 15; ++i)
        EXPECT_EQ(ai_map[i], 7);
    EXPECT_EQ(ai_map[15], 0xEE);
    // The fill moves the range map from the filled buffer back to the battle's own marks. Rows are
    // five cells apart, so row 2 starts at 10, and the row after the last is null.
    EXPECT_EQ(state().range_rows[0], state().map_grid_ptr->range_marks);
    EXPECT_EQ(state().range_rows[2], state().map_grid_ptr->range_marks + 10);
    EXPECT_EQ(state().range_rows[3], nullptr);
    EXPECT_EQ(func_02099520(), 1);
}

// The left badge of a unit by status mask, blinking through four frames of 16: the texture offset of blink step k
// (frame / 16 % 4) is (tile + 20 k) x 32 bytes, the badge's tile in the first row of four.
struct BadgeCase {
    const char* name;
    uint32_t mask;
    int32_t offsets[4]; // by blink step; -1: no badge
};

// Bit 3 beats all others, and among bits 4 to 7 the highest picks the base tile. Bits 1 and 2 then
// add 1 and 2 to it: 0x16 has base 22 and gives 22 + 3 = 25. Without an upper bit the base is 10,
// so 0x06 gives tile 13.
const BadgeCase kBadgeCases[] = {
    { "None", 0x00, { -1, -1, -1, -1 } }, // no badge
    { "Plain80", 0x80, { 832, 1472, 2112, 2752 } }, // tiles 26, 46, 66, 86 x 32
    { "Plain10", 0x10, { 704, 1344, 1984, 2624 } }, // tiles 22, 42, 62, 82 x 32
    { "Plain20", 0x20, { 576, 1216, 1856, 2496 } }, // tiles 18, 38, 58, 78 x 32
    { "Plain40", 0x40, { 448, 1088, 1728, 2368 } }, // tiles 14, 34, 54, 74 x 32
    { "Bit3Wins", 0x8E, { 960, 1600, 2240, 2880 } }, // tiles 30, 50, 70, 90 x 32
    { "Bits1And2", 0x16, { 800, 1440, 2080, 2720 } }, // tiles 25, 45, 65, 85 x 32
    { "Bit1", 0x22, { 608, 1248, 1888, 2528 } }, // tiles 19, 39, 59, 79 x 32
    { "Bit2", 0x44, { 512, 1152, 1792, 2432 } }, // tiles 16, 36, 56, 76 x 32
    { "Bit1Alone", 0x02, { 352, 992, 1632, 2272 } }, // tiles 11, 31, 51, 71 x 32
    { "Bit2Alone", 0x04, { 384, 1024, 1664, 2304 } }, // tiles 12, 32, 52, 72 x 32
    { "Bits1And2Alone", 0x06, { 416, 1056, 1696, 2336 } }, // tiles 13, 33, 53, 73 x 32
    { "HighestBitFirst", 0xF0, { 832, 1472, 2112, 2752 } }, // tiles 26, 46, 66, 86 x 32
};

class BadgeTest : public rules_test::Fixture<kest_test::TableTest<BadgeCase>> { };

KEST_TABLE_TEST(BadgeTest, TileAndBlink)
{
    const BadgeCase& c = table_row();
    // Frames 0 and 15 are step 0, 16 step 1, 47 step 2, 63 step 3, and 64 step 0 again.
    const struct {
        uint32_t frame;
        int step;
    } kFrames[] = { { 0, 0 }, { 15, 0 }, { 16, 1 }, { 47, 2 }, { 63, 3 }, { 64, 0 } };
    // Every mask runs through all six frames, so the row without a badge must answer -1 during the
    // whole blink.
    for (const auto& f : kFrames) {
        rules_test::set_frame(f.frame);
        EXPECT_EQ(KeyIcon_GetTextureOffset(c.mask), c.offsets[f.step]) << "frame " << f.frame;
    }
}

KEST_TABLE(Badges, BadgeTest, kest_test::table_rows(kBadgeCases), CaseName());

// Digit pictures are 32 bytes apart: 7 x 32 = 224. With the second argument set, the answer is 10
// x 32 = 320, the place right after the digits 0 to 9.
TEST(Digits, DigitOrBlank)
{
    EXPECT_EQ(Digit3d_GetTextureOffset(7, 0), 224);
    EXPECT_EQ(Digit3d_GetTextureOffset(7, 1), 320);
}

} // namespace
} // namespace units_test
