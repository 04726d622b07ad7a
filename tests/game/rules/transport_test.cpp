#include "game/rules/attack.h"
#include "game/rules/combat.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/transport.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/data/native_startup.h"
#include "game/sound/audio_sink.h"
#include "rules_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace transport_test {
namespace {

using rules_test::CaseName;

// Unit types of the kit's default transports (kit::kit_transports): a scout copter carrying types up to 6 in one
// slot, a carrier ship carrying types up to 5 in two slots, a cruiser carrying up to 4 in one slot.
constexpr uint8_t kCopter = 23;
constexpr uint8_t kShip = 20;
constexpr uint8_t kCruiser = 18;
constexpr uint8_t kPipeRunner = 11; // two slots, types up to 3
// The play counters of boardings, joins and units unloaded (counter n at byte 892 + 4n).
constexpr uint32_t kCounterJoins = 892 + 4 * 30;
constexpr uint32_t kCounterBoardings = 892 + 4 * 31;
constexpr uint32_t kCounterUnloads = 892 + 4 * 32;

// Sound effects requested through the sink.
std::vector<int32_t> effects_played;

void record_sound(int32_t value, int32_t kind)
{
    if (kind == kSoundRequestEffect)
        effects_played.push_back(value);
}

template <class Base = ::testing::Test> class TransportFixture : public rules_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<Base>::SetUp();
        effects_played.clear();
        port_audio_set_sink(record_sound);
    }
    void TearDown() override
    {
        port_audio_set_sink(nullptr);
        rules_test::Fixture<Base>::TearDown();
    }

    // Puts `cargo` into slot `index` of the transport, as a boarding leaves them.
    void carry(uint32_t transport, uint32_t cargo, uint32_t index)
    {
        this->unit(transport).cargo[index] = static_cast<uint8_t>(cargo);
        this->unit(transport).flags |= 1u << 4;
        this->unit(cargo).flags |= 1u << 3;
    }
    // The acting unit and its move.
    void act(uint32_t slot, uint32_t to_x, uint32_t to_y)
    {
        BattleState& s = this->state();
        s.acting_unit = &s.units_ptr[slot];
        s.acting_slot = static_cast<uint8_t>(slot);
        s.origin_x = s.acting_unit->x;
        s.origin_y = s.acting_unit->y;
        s.destination_x = static_cast<uint16_t>(to_x);
        s.destination_y = static_cast<uint16_t>(to_y);
    }
};

class TransportTest : public TransportFixture<> { };

std::vector<std::string> plain_map(uint32_t width, uint32_t height)
{
    return std::vector<std::string>(height, std::string(width, '.'));
}

// --- Room and boarding -----------------------------------------------------------------------------------------------

// With both slots empty a transport has room exactly for the types its kit cargo list allows; types without a
// list, and type 22 whose list allows nothing, carry nothing.
TEST_F(TransportTest, EmptyTransportsTakeTheTypesTheirListAllows)
{
    kit::BattleBuilder battle(plain_map(27, 1));
    battle.player(1, kit::kHuman, 0);
    for (uint8_t type = 1; type < kUnitTypeCount; ++type)
        battle.unit(1, type, type, 0);
    build(battle);
    for (uint8_t type = 1; type < kUnitTypeCount; ++type) {
        const UnitRecord& transport = unit(battle.slot(type - 1u));
        const kit::KitTransport* rule = nullptr;
        for (const kit::KitTransport& t : kit::kit_transports())
            if (t.type == type)
                rule = &t;
        for (uint32_t cargo = 0; cargo < kUnitTypeCount; ++cargo)
            EXPECT_EQ(Transport_HasRoomFor(&transport, cargo), rule != nullptr && cargo <= rule->max_cargo_type ? 1 : 0)
                << "transport " << int(type) << " cargo " << cargo;
        EXPECT_EQ(Transport_HasRoomFor(&transport, kUnitTypeCount), 0) << "a type past the table";
    }
}

struct RoomCase {
    const char* name;
    uint8_t transport;
    bool first_taken;
    bool second_taken;
    int want;
};

const RoomCase kRoomCases[] = {
    { "OneSlotEmpty", kCopter, false, false, 1 },
    { "OneSlotHoldingOne", kCopter, true, false, 0 },
    { "TwoSlotsHoldingOne", kShip, true, false, 1 },
    { "TwoSlotsHoldingTwo", kShip, true, true, 0 },
    { "OtherCapacityKindAlwaysHasRoom", 13, true, true, 1 },
};

class TransportRoomTest : public TransportFixture<kest_test::TableTest<RoomCase>> { };

KEST_TABLE_TEST(TransportRoomTest, CapacityKindDecidesTheRoom)
{
    const RoomCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 1));
    battle.player(1, kit::kHuman, 0).unit(1, c.transport, 0, 0).unit(1, kit::kFoot, 1, 0).unit(1, kit::kFoot, 2, 0);
    build(battle);
    if (c.first_taken)
        carry(battle.slot(0), battle.slot(1), 0);
    if (c.second_taken)
        carry(battle.slot(0), battle.slot(2), 1);
    EXPECT_EQ(Transport_HasRoomFor(&unit(battle.slot(0)), kit::kFoot), c.want);
}

KEST_TABLE(Transport, TransportRoomTest, kest_test::table_rows(kRoomCases), CaseName());

struct BoardCase {
    const char* name;
    uint8_t acting_type;
    uint32_t x, y;
    int want;
};

// Map: row 0 ". . ~ . .", row 1 ". P ~ . .", row 2 ". . . . .". The acting unit stands at (0, 0); transports: a
// copter on plain (1, 0), a copter over sea (2, 0), a cruiser in the port (1, 1), an enemy copter (4, 0), a full
// copter (0, 2), the pipe runner (types up to 3) at (1, 2).
const BoardCase kBoardCases[] = {
    { "CopterOnPlain", kit::kFoot, 1, 0, 1 },
    { "CopterOverSeaWhereFootCannotStand", kit::kFoot, 2, 0, 0 },
    { "CruiserInPort", kit::kFoot, 1, 1, 1 },
    { "EnemyTransport", kit::kFoot, 4, 0, 0 },
    { "FullTransport", kit::kFoot, 0, 2, 0 },
    { "TypeNotCarried", kit::kTank, 1, 2, 0 },
    { "NoUnitThere", kit::kFoot, 3, 2, 0 },
    { "OutsideTheMap", kit::kFoot, 5, 0, 0 },
};

class BoardTileTest : public TransportFixture<kest_test::TableTest<BoardCase>> { };

KEST_TABLE_TEST(BoardTileTest, OwnTransportWithRoomOnTerrainBothMayEnter)
{
    const BoardCase& c = table_row();
    kit::BattleBuilder battle({ "..~..", ".P~..", "....." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, c.acting_type, 0, 0)
        .unit(1, kCopter, 1, 0)
        .unit(1, kCopter, 2, 0)
        .unit(1, kCruiser, 1, 1)
        .unit(2, kCopter, 4, 0)
        .unit(1, kCopter, 0, 2)
        .unit(1, kit::kFoot, 4, 2)
        .unit(1, kPipeRunner, 1, 2);
    build(battle);
    carry(battle.slot(5), battle.slot(6), 0);
    Map_RebuildUnitTiles();
    act(battle.slot(0), c.x, c.y);
    EXPECT_EQ(Tile_HasTransportToBoard(static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)), c.want);
}

KEST_TABLE(Transport, BoardTileTest, kest_test::table_rows(kBoardCases), CaseName());

TEST_F(TransportTest, BoardingLoadsTwoUnitsAndCounts)
{
    kit::BattleBuilder battle(plain_map(4, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kShip, 1, 0).unit(1, kit::kFoot, 0, 0).unit(1, kit::kTank, 2, 0).unit(1, kit::kTank, 3, 0);
    build(battle);
    const uint32_t ship = battle.slot(0);
    const uint32_t foot = battle.slot(1);
    const uint32_t tank = battle.slot(2);
    unit(foot).status = static_cast<uint16_t>(unit(foot).status | 7u << 11); // capture progress 7

    act(foot, 1, 0);
    UnitAction_Board();
    EXPECT_EQ(unit(ship).cargo[0], foot);
    EXPECT_EQ(unit(ship).cargo[1], 0);
    EXPECT_EQ(unit(ship).flags, 1u << 4);
    EXPECT_EQ(unit(foot).flags, 1u << 3);
    EXPECT_EQ(unit(foot).status >> 11, 0u) << "a unit that moved loses its capture progress";
    EXPECT_EQ(unit(foot).x, 0) << "the position is left to the caller";
    EXPECT_EQ(effects_played, std::vector<int32_t>({ static_cast<int32_t>(kSoundBoard) }));
    EXPECT_EQ(PlayRecords_Read(kCounterBoardings), 1u);

    act(tank, 1, 0);
    UnitAction_Board();
    EXPECT_EQ(unit(ship).cargo[0], foot);
    EXPECT_EQ(unit(ship).cargo[1], tank);
    EXPECT_EQ(effects_played.size(), 1u) << "only foot units make the boarding sound";
    EXPECT_EQ(PlayRecords_Read(kCounterBoardings), 2u);

    // Fixed: a third unit does not overwrite the second cargo.
    act(battle.slot(3), 1, 0);
    UnitAction_Board();
    EXPECT_EQ(unit(ship).cargo[1], tank);
    EXPECT_EQ(unit(battle.slot(3)).flags, 0);

    EXPECT_EQ(PlayRecords_Read(kCounterBoardings), 2u) << "a refused boarding is not counted";

    // A computer player's boardings are not counted; the counter stops at 999,999.
    unit(ship).cargo[1] = 0;
    state().players_ptr[1].controller = kit::kComputer;
    act(tank, 1, 0);
    UnitAction_Board();
    EXPECT_EQ(unit(ship).cargo[1], tank);
    EXPECT_EQ(PlayRecords_Read(kCounterBoardings), 2u);
    state().players_ptr[1].controller = kit::kHuman;
    PlayRecords_Write(kCounterBoardings, 999999);
    unit(ship).cargo[1] = 0;
    UnitAction_Board();
    EXPECT_EQ(PlayRecords_Read(kCounterBoardings), 999999u);
}

// --- Joining ----------------------------------------------------------------------------------------------------

struct CanJoinCase {
    const char* name;
    uint8_t unit_hp, other_hp;
    uint8_t other_type;
    uint32_t other_player;
    bool unit_cargo, other_cargo;
    int want;
};

const CanJoinCase kCanJoinCases[] = {
    { "DamagedPartner", 100, 90, kit::kTank, 1, false, false, 1 },
    { "FullUnitJoinsDamagedOne", 100, 50, kit::kTank, 1, false, false, 1 },
    { "PartnerShowingTen", 40, 91, kit::kTank, 1, false, false, 0 },
    { "PartnerAtFullHp", 40, 100, kit::kTank, 1, false, false, 0 },
    { "PartnerWithoutHp", 40, 0, kit::kTank, 1, false, false, 1 },
    { "OtherType", 40, 50, kit::kArtillery, 1, false, false, 0 },
    { "OtherPlayer", 40, 50, kit::kTank, 2, false, false, 0 },
    { "UnitHoldsCargo", 40, 50, kit::kTank, 1, true, false, 0 },
    { "PartnerHoldsCargo", 40, 50, kit::kTank, 1, false, true, 0 },
};

class CanJoinTest : public TransportFixture<kest_test::TableTest<CanJoinCase>> { };

KEST_TABLE_TEST(CanJoinTest, OnlyTheUnitJoinedIntoMustBeDamaged)
{
    const CanJoinCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 0);
    battle.unit(1, kit::kTank, 0, 0).hp(c.unit_hp).unit(c.other_player, c.other_type, 1, 0).hp(c.other_hp);
    battle.unit(1, kit::kFoot, 2, 0);
    build(battle);
    if (c.unit_cargo)
        unit(battle.slot(0)).cargo[0] = static_cast<uint8_t>(battle.slot(2));
    if (c.other_cargo)
        unit(battle.slot(1)).cargo[0] = static_cast<uint8_t>(battle.slot(2));
    EXPECT_EQ(Unit_CanJoin(&unit(battle.slot(0)), &unit(battle.slot(1))), c.want);
}

KEST_TABLE(Transport, CanJoinTest, kest_test::table_rows(kCanJoinCases), CaseName());

struct JoinCase {
    const char* name;
    uint8_t acting_hp, partner_hp;
    uint32_t want_hp;
    uint32_t want_funds; // the refund
};

// Displayed HP beyond 10 are paid back at the value of one displayed HP: the kit's tank costs 300 / 10 (100 + 50 x
// type 4), CO effects off.
const JoinCase kJoinCases[] = {
    { "SumBelowTen", 30, 40, 70, 0 },
    { "ExactlyTen", 45, 50, 100, 0 },
    { "JustOverTen", 45, 52, 100, 300 }, // 5 + 6 = 11 shown
    { "TwoSixesRefundTwo", 60, 60, 100, 600 }, // 6 + 6 = 12
    { "RoundedUpTenthsRefundTwo", 55, 51, 100, 600 }, // 6 + 6 = 12
    { "FullUnitIntoHalf", 100, 50, 100, 1500 }, // 10 + 5 = 15
    { "BothWithoutHp", 0, 0, 0, 0 },
    { "OneWithoutHp", 0, 45, 50, 0 },
};

class JoinTest : public TransportFixture<kest_test::TableTest<JoinCase>> { };

KEST_TABLE_TEST(JoinTest, JoinCapsHpAndRefundsTheRest)
{
    const JoinCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co_effects(false);
    battle.unit(1, kit::kTank, 0, 0).hp(c.acting_hp).ammo(6).fuel(20);
    battle.unit(1, kit::kTank, 1, 0).hp(c.partner_hp).ammo(5).fuel(60);
    build(battle);
    const uint32_t acting = battle.slot(0);
    const uint32_t partner = battle.slot(1);
    unit(partner).status = static_cast<uint16_t>(unit(partner).status | 9u << 11); // capture progress 9
    unit(acting).fuel |= 0x80;
    act(acting, 1, 0);
    state().destination_cost = 3;
    const uint8_t count_before = state().players_ptr[1].unit_count;

    UnitAction_Join();
    const UnitRecord& joined = unit(acting);
    EXPECT_EQ(joined.status & 0x7F, c.want_hp);
    EXPECT_EQ(state().players_ptr[1].funds, c.want_funds);
    EXPECT_EQ((joined.status >> 7) & 15, 9u) << "ammunition 6 + 5 stops at the type's 9";
    EXPECT_EQ(joined.status >> 11, 9u) << "capture progress of the partner";
    EXPECT_EQ(joined.fuel, 0x80 | 70) << "fuel 20 - 3 + 60 stops at the type's 70, bit 7 kept";
    EXPECT_EQ(state().destination_cost, 0);
    EXPECT_EQ(unit(partner).type, 0) << "the partner's slot is free";
    EXPECT_EQ(state().origin_x, 1);
    EXPECT_EQ(state().players_ptr[1].unit_count, count_before - 1);
    EXPECT_EQ(PlayRecords_Read(kCounterJoins), 1u);
}

KEST_TABLE(Transport, JoinTest, kest_test::table_rows(kJoinCases), CaseName());

// Under fog (here rain) and in link play the join leaves the move fuel to the caller.
TEST_F(TransportTest, JoinBurnsNoMoveFuelUnderFog)
{
    for (bool link : { false, true }) {
        kit::BattleBuilder battle(plain_map(4, 2));
        battle.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1).weather(link ? kWeatherClear : kWeatherRain);
        battle.unit(1, kit::kTank, 0, 0).hp(50).fuel(20).unit(1, kit::kTank, 1, 0).hp(50).fuel(30);
        build(battle);
        startup_records.gLinkPlay = link ? 1 : 0;
        act(battle.slot(0), 1, 0);
        state().destination_cost = 3;
        UnitAction_Join();
        startup_records.gLinkPlay = 0;
        EXPECT_EQ(unit(battle.slot(0)).fuel, 50) << "link " << link;
        EXPECT_EQ(state().destination_cost, 3) << "link " << link;
        EXPECT_EQ(PlayRecords_Read(kCounterJoins), 0u) << "a computer player's join is not counted";
    }
}

// --- Dropping and unloading ---------------------------------------------------------------------------------------

// The copter at (2, 2): sea to the left, an own unit above, free plain to the right, and below an enemy that the
// current player does not see (off the visible-unit layer). Drop directions come from the visible layer, so the
// cell below still counts; the all-unit layer knows it is taken.
TEST_F(TransportTest, DropDirectionsAreTheFreeNeighboursOnTheVisibleLayer)
{
    kit::BattleBuilder battle({ ".....", ".....", ".~...", ".....", "....." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kCopter, 2, 2).unit(1, kit::kFoot, 2, 1).unit(2, kit::kTank, 2, 3).unit(1, kit::kFoot, 0, 0);
    battle.unit(1, kCopter, 0, 4).unit(1, kit::kFoot, 4, 4);
    build(battle);
    const uint32_t copter = battle.slot(0);
    carry(copter, battle.slot(3), 0);
    Map_RebuildUnitTiles();
    MapGrid& grid = *state().map_grid_ptr;
    grid.visible_units[grid.row_starts[3] + 2] = 0; // the enemy below is hidden from the current player

    EXPECT_EQ(Unit_GetDropDirections(2, 2, battle.slot(3)), kDropRight | kDropDown);
    EXPECT_EQ(Tile_IsFreeForUnitType(2, 3, kit::kFoot, 1), 1);
    EXPECT_EQ(Tile_IsFreeForUnitType(2, 3, kit::kFoot, 0), 0);
    EXPECT_EQ(Unit_GetDropDirections(2, 2, 0), 0u) << "slot 0";
    // At the map's corner the neighbours outside it do not count.
    carry(battle.slot(4), battle.slot(5), 0);
    Map_RebuildUnitTiles();
    EXPECT_EQ(Unit_GetDropDirections(0, 4, battle.slot(5)), kDropRight | kDropUp);

    struct FreeCase {
        int32_t x, y;
        uint8_t type;
        int want;
    };
    for (FreeCase f : { FreeCase { -1, 0, kit::kFoot, 0 }, FreeCase { 0, -1, kit::kFoot, 0 },
             FreeCase { 5, 0, kit::kFoot, 0 }, FreeCase { 0, 5, kit::kFoot, 0 }, FreeCase { 1, 2, kit::kFoot, 0 },
             FreeCase { 1, 2, kShip, 1 }, FreeCase { 3, 0, kit::kFoot, 1 }, FreeCase { 0x10003, 0, kit::kFoot, 1 } })
        EXPECT_EQ(Tile_IsFreeForUnitType(f.x, f.y, f.type, 1), f.want) << f.x << "," << f.y << " type " << int(f.type);
}

class UnloadTest : public TransportFixture<kest_test::TableTest<uint32_t>> { };

// The cargo leaves onto the destination's neighbour in the unload direction, is on the map again and keeps its
// acted mark; the emptied transport no longer carries cargo.
KEST_TABLE_TEST(UnloadTest, CargoLeavesInTheUnloadDirection)
{
    const uint32_t direction = table_row();
    kit::BattleBuilder battle(plain_map(5, 5));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kCopter, 1, 1).unit(1, kit::kFoot, 0, 0).flags(1u << 0 | 1u << 1);
    build(battle);
    const uint32_t copter = battle.slot(0);
    const uint32_t foot = battle.slot(1);
    carry(copter, foot, 0);
    act(copter, 2, 2);
    transport_state.data_022a6dd4 = static_cast<int32_t>(direction);
    ActingUnit_UnloadCargo(0);
    EXPECT_EQ(unit(foot).x, 2 + kit::kUnloadOffsets[direction][0]);
    EXPECT_EQ(unit(foot).y, 2 + kit::kUnloadOffsets[direction][1]);
    EXPECT_EQ(unit(foot).flags, 1u << 0) << "bits 1 and 3 cleared, the acted mark kept";
    EXPECT_EQ(unit(copter).cargo[0], 0);
    EXPECT_EQ(unit(copter).flags & 1u << 4, 0u);
    EXPECT_EQ(PlayRecords_Read(kCounterUnloads), 1u);
    UnitType_PlayUnloadSound(unit(foot).type);
    UnitType_PlayUnloadSound(kit::kTank);
    EXPECT_EQ(effects_played, std::vector<int32_t>({ static_cast<int32_t>(kSoundUnload) }));
}

KEST_TABLE(Transport, UnloadTest, kest_test::table_values(0u, 1u, 2u, 3u));

TEST_F(TransportTest, UnloadingTheFirstOfTwoMovesTheSecondUp)
{
    kit::BattleBuilder battle(plain_map(5, 5));
    battle.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kShip, 2, 2).unit(1, kit::kFoot, 0, 0).unit(1, kit::kTank, 0, 1);
    build(battle);
    const uint32_t ship = battle.slot(0);
    carry(ship, battle.slot(1), 0);
    carry(ship, battle.slot(2), 1);
    act(ship, 2, 2);

    transport_state.data_022a6dd4 = 4; // Fixed: no fifth unload direction
    ActingUnit_UnloadCargo(0);
    ActingUnit_UnloadCargo(2); // Fixed: no third cargo slot
    EXPECT_EQ(unit(ship).cargo[0], battle.slot(1));
    EXPECT_EQ(unit(ship).cargo[1], battle.slot(2));

    transport_state.data_022a6dd4 = 3;
    ActingUnit_UnloadCargo(0);
    EXPECT_EQ(unit(ship).cargo[0], battle.slot(2)) << "the second cargo moved into the first slot";
    EXPECT_EQ(unit(ship).cargo[1], 0);
    EXPECT_NE(unit(ship).flags & 1u << 4, 0u) << "still carrying";
    ActingUnit_UnloadCargo(1);
    EXPECT_EQ(unit(ship).cargo[0], battle.slot(2)) << "slot 2 is empty: nothing to unload";
    ActingUnit_UnloadCargo(0);
    EXPECT_EQ(unit(ship).cargo[0], 0);
    EXPECT_EQ(unit(ship).flags & 1u << 4, 0u);
    EXPECT_EQ(PlayRecords_Read(kCounterUnloads), 0u) << "a computer player's unloads are not counted";
}

struct UnloadHereCase {
    const char* name;
    uint32_t x, y; // the copter's cell
    uint32_t slot_index;
    int want;
};

// Map: sea all around an island ". ." with a shoal; row 1 "~ . : ~ ~", rows 0 and 2 sea except (1, 0) plain.
const UnloadHereCase kUnloadHereCases[] = {
    { "OnPlainWithFreeNeighbours", 1, 1, 0, 1 },
    { "OnShoalNextToLand", 2, 1, 0, 1 },
    { "OverSeaNextToLand", 0, 1, 0, 0 },
    { "OverSeaFarFromLand", 4, 2, 0, 0 },
    { "EmptySecondSlot", 1, 1, 1, 0 },
    { "NoThirdSlot", 1, 1, 2, 0 },
};

class UnloadHereTest : public TransportFixture<kest_test::TableTest<UnloadHereCase>> { };

// Cargo can leave only where it could stand on the transport's own cell and a neighbour is free for it.
KEST_TABLE_TEST(UnloadHereTest, CargoLeavesOnlyWhereItCouldStand)
{
    const UnloadHereCase& c = table_row();
    kit::BattleBuilder battle({ "~.~~~", "~.:~~", "~~~~~" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kCopter, c.x, c.y).unit(1, kit::kFoot, 4, 0);
    build(battle);
    carry(battle.slot(0), battle.slot(1), 0);
    Map_RebuildUnitTiles();
    EXPECT_EQ(Transport_CanUnloadCargo(
                  &unit(battle.slot(0)), static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), c.slot_index),
        c.want);
}

KEST_TABLE(Transport, UnloadHereTest, kest_test::table_rows(kUnloadHereCases), CaseName());

TEST_F(TransportTest, NoDropWhereEveryNeighbourIsTaken)
{
    kit::BattleBuilder battle(plain_map(3, 3));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kCopter, 1, 1).unit(1, kit::kFoot, 0, 0);
    battle.unit(1, kit::kTank, 0, 1).unit(1, kit::kTank, 2, 1).unit(2, kit::kTank, 1, 0).unit(1, kit::kTank, 1, 2);
    build(battle);
    carry(battle.slot(0), battle.slot(1), 0);
    Map_RebuildUnitTiles();
    EXPECT_EQ(Unit_GetDropDirections(1, 1, battle.slot(1)), 0u);
    EXPECT_EQ(Transport_CanUnloadCargo(&unit(battle.slot(0)), 1, 1, 0), 0);
}

// A destroyed transport takes its cargo with it.
TEST_F(TransportTest, CargoIsLostWithItsCarrier)
{
    kit::BattleBuilder battle(plain_map(4, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(2, kShip, 1, 1).unit(2, kit::kFoot, 0, 0).unit(2, kit::kTank, 0, 1).unit(2, kit::kFoot, 3, 0);
    build(battle);
    const uint32_t ship = battle.slot(0);
    carry(ship, battle.slot(1), 0);
    carry(ship, battle.slot(2), 1);
    Map_RebuildUnitTiles();
    Unit_Remove(ship, 1);
    EXPECT_EQ(unit(ship).type, 0);
    EXPECT_EQ(unit(battle.slot(1)).type, 0);
    EXPECT_EQ(unit(battle.slot(2)).type, 0);
    EXPECT_EQ(unit(battle.slot(3)).type, kit::kFoot) << "a unit outside the transport stays";
    const PlayerRecord& owner = state().players_ptr[2];
    EXPECT_EQ(owner.unit_count, 1);
    EXPECT_EQ(owner.units_lost[kShip], 1);
    EXPECT_EQ(owner.units_lost[kit::kFoot], 1);
    EXPECT_EQ(owner.units_lost[kit::kTank], 1);
}

// --- The roster's cargo tree ----------------------------------------------------------------------------------------

struct BranchCase {
    const char* name;
    uint32_t layout; // 0: ship holds T alone; 1: ship holds T, then X; 2: ship holds X, then T
    uint32_t row; // slot in player 1's block
    int want;
};

// Player 1: 1 ship (on the map), 2 transport T (in the ship), 3 and 4 foot A and B (in T), 5 transport M (on the
// map), 6 and 7 foot C and D (in M), 8 foot E (on the map), 9 foot F (marked carried, held by nobody), 10 foot X.
const BranchCase kBranchCases[] = {
    { "ShipOnTheMap", 0, 1, 0 },
    { "OnlyCargoOfAShipOnTheMap", 0, 2, 2 },
    { "FirstOfTwoInTheOnlyCargoOfAShip", 0, 3, 5 },
    { "SecondOfTwoInTheOnlyCargoOfAShip", 0, 4, 6 },
    { "FirstOfTwoOnTheMap", 0, 6, 1 },
    { "SecondOfTwoOnTheMap", 0, 7, 2 },
    { "UnitOnTheMap", 0, 8, 0 },
    { "CarriedByNobody", 0, 9, 0 },
    { "TransportFirstOfTwo", 1, 2, 1 },
    { "FirstOfTwoInTheFirstOfTwo", 1, 3, 3 },
    { "SecondOfTwoInTheFirstOfTwo", 1, 4, 4 },
    { "SecondCargoOfAShip", 1, 10, 2 },
    { "FirstOfTwoInTheLastOfTwo", 2, 3, 5 },
    { "SecondOfTwoInTheLastOfTwo", 2, 4, 6 },
    { "RowPastTheBlock", 0, 64, 0 },
};

class CargoBranchTest : public TransportFixture<kest_test::TableTest<BranchCase>> { };

KEST_TABLE_TEST(CargoBranchTest, BranchCodeOfTheRosterRow)
{
    const BranchCase& c = table_row();
    kit::BattleBuilder battle(plain_map(8, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    const uint8_t types[] = { kShip, kPipeRunner, kit::kFoot, kit::kFoot, kPipeRunner, kit::kFoot, kit::kFoot,
        kit::kFoot, kit::kFoot, kit::kFoot };
    for (uint32_t n = 0; n < std::size(types); ++n)
        battle.unit(1, types[n], n % 8, n / 8);
    build(battle);
    carry(2, 3, 0);
    carry(2, 4, 1);
    carry(5, 6, 0);
    carry(5, 7, 1);
    unit(9).flags |= 1u << 3;
    if (c.layout == 0) {
        carry(1, 2, 0);
    } else if (c.layout == 1) {
        carry(1, 2, 0);
        carry(1, 10, 1);
    } else {
        carry(1, 10, 0);
        carry(1, 2, 1);
    }
    EXPECT_EQ(UnitList_GetCargoBranch(c.row), c.want);
}

KEST_TABLE(Transport, CargoBranchTest, kest_test::table_rows(kBranchCases), CaseName());

// The rows count from the current player's first slot.
TEST_F(TransportTest, BranchRowsBelongToTheCurrentPlayer)
{
    kit::BattleBuilder battle(plain_map(4, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).current(2);
    battle.unit(2, kShip, 0, 0).unit(2, kit::kFoot, 1, 0).unit(2, kit::kFoot, 2, 0).unit(1, kShip, 0, 1);
    build(battle);
    carry(battle.slot(0), battle.slot(1), 0);
    carry(battle.slot(0), battle.slot(2), 1);
    EXPECT_EQ(battle.slot(1), 66u);
    EXPECT_EQ(UnitList_GetCargoBranch(2), 1);
    EXPECT_EQ(UnitList_GetCargoBranch(3), 2);
}

} // namespace
} // namespace transport_test
