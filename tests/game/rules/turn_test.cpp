// The turn cycle: repair, rearm and refuel, the daily fuel burn with crashes and sinkings, resupply, the order of
// players and days, paralysed units, the refusals of a turn end, the first turn of a battle, the computer's
// end-of-turn pick and the capture points.
#include "game/ai/cpu_link.h"
#include "game/rules/funds.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/runtime/game_records.h"
#include "tests/param_tables.h"
#include "turn_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace turn_test {
namespace {

using rules_test::CaseName;

// Flags of a unit record.
constexpr uint8_t kActed = 0x01;
// A carried unit stands on no cell of its own: the tests expect it to burn no fuel and to get
// nothing from a supplier beside its coordinates, while a transport of type 22 still refills it.
constexpr uint8_t kCarried = 0x08;
// A hidden stealth or submarine burns more each day. The rows of kFuelCases expect 8 for the
// stealth and 5 for the submarine.
constexpr uint8_t kHidden = 0x20;
// This mark outlasts one change of turn: it keeps the acted mark set when the owner's turn starts
// and goes away when that turn ends.
constexpr uint8_t kParalysed = 0x40;

class TurnTest : public turn_test::Fixture<> {
protected:
    // Two players on a small map: player 1 (human) with an HQ and a base, player 2 (human) with an HQ.
    kit::BattleBuilder duel()
    {
        // The owner calls below must match the letters of this map, since a cell's kind and its
        // owner are given apart. Each player ends up with two properties, which is what the income
        // of 2000 in the turn-end test rests on. The builder is returned before anything is bound,
        // so a test can still add units to it and then pass it to build.
        kit::BattleBuilder b({ "HB....", "......", "....BH" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
        b.owner(0, 0, 1).owner(1, 0, 1).owner(4, 2, 2).owner(5, 2, 2);
        return b;
    }
};

// --- Repair, rearm, refuel -----------------------------------------------------------------------------------------

struct RepairCase {
    const char* name;
    uint8_t hp;
    // Number of 10 HP steps asked for. Fewer are made when the funds run out or the unit reaches
    // 100 HP.
    int32_t steps;
    // With 0 the steps take no funds, yet their value is still returned: three steps at 70 give
    // 210 while the funds stay at 0.
    uint32_t charge;
    uint32_t funds;
    // HP after the steps and after rounding up to a whole shown HP, so 45 with two steps goes to
    // 65 and ends at 70. The rounding is free and adds nothing to the returned value.
    uint8_t want_hp;
    int32_t want_value; // the value of the steps repaired
    uint32_t want_funds;
};

// A tank of value kTankValue per shown HP.
constexpr uint16_t kTankValue = 70;

// A step of 10 HP is worth 70; a charged step needs 70 funds.
const RepairCase kRepairCases[] = {
    { "TwoStepsFrom45EndAt70", 45, 2, 1, 1000, 70, 140, 860 },
    { "WholeUnitOnlyRoundsUp", 95, 2, 1, 1000, 100, 0, 1000 },
    { "FundsForOneStep", 45, 2, 1, 139, 60, 70, 69 },
    { "NoFundsNoStepButRounding", 41, 2, 1, 69, 50, 0, 69 },
    { "UnchargedCostsNothing", 30, 3, 0, 0, 60, 210, 0 },
    { "StepsStopAtAHundred", 88, 3, 1, 1000, 100, 70, 930 },
    { "ZeroHpStaysZeroWithoutSteps", 0, 0, 1, 1000, 0, 0, 1000 },
    { "NoStepsStillRoundsUp", 41, 0, 1, 1000, 50, 0, 1000 },
};

// The table base is passed in as the fixture's Base, so that one class offers both table_row() and
// the battle helpers. The other table tests below are built in the same way.
class RepairTest : public turn_test::Fixture<kest_test::TableTest<RepairCase>> { };

// Checks three results of one call together, because a step has to change HP, value and funds in
// agreement. With 139 funds the first step leaves 69, which is below 70, so the second is not
// made: 45 goes to 55, rounds to 60, and the value is 70.
KEST_TABLE_TEST(RepairTest, StepsOfTenHpPaidFromTheFundsThenRounded)
{
    const RepairCase& c = table_row();
    kit::BattleBuilder b({ "B.." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1);
    b.unit(1, kit::kTank, 0, 0).hp(c.hp);
    kit::TurnData data;
    data.combat().cost(kit::kTank, kTankValue);
    build(data, b);
    // Written after build, because the player's record belongs to the battle that build sets up.
    player(1).funds = c.funds;

    EXPECT_EQ(Unit_Repair(&unit(b.slot(0)), c.steps, c.charge), c.want_value);
    // The status word packs three fields: HP in bits 0 to 6, ammunition in bits 7 to 10 and
    // capture progress from bit 11 up. Hence the masks and shifts used throughout these tests.
    EXPECT_EQ(unit(b.slot(0)).status & 0x7F, c.want_hp);
    EXPECT_EQ(player(1).funds, c.want_funds);
}

KEST_TABLE(Steps, RepairTest, kest_test::table_rows(kRepairCases), CaseName());

// The three calls run on the same tank, and each starts from the stocks and funds the one before
// has left, so their order is part of the expected numbers.
TEST_F(TurnTest, RearmAndRefuelFillOneStepAtATime)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 0).hp(50).ammo(6).fuel(60);
    kit::TurnData data;
    data.rearm_cost(kit::kTank, 3);
    build(data, b);
    UnitRecord& tank = unit(b.slot(0));
    // The later numbers rest on these limits of the kit's tank, 9 ammunition and 70 fuel. The
    // assertions stop the test here if the limits change, instead of letting the sums below fail
    // without a clear cause.
    ASSERT_EQ(presentation_tables.Ov000_gUnitStats[kit::kTank].max_ammo & 15, 9u);
    ASSERT_EQ(presentation_tables.Ov000_gUnitStats[kit::kTank].max_fuel & 127, 70u);

    // Charged rearm: a step costs shown HP x the rearm cost (5 x 3); 40 funds pay two steps.
    player(1).funds = 40;
    // Two steps bring the ammunition from 6 to 8 and the funds from 40 to 10. The ninth round
    // would cost another 15, so it is not bought.
    EXPECT_EQ(Unit_Rearm(&tank, 1), 30);
    EXPECT_EQ((tank.status >> 7) & 15, 8);
    EXPECT_EQ(player(1).funds, 10u);
    // Charged refuel: a step costs shown HP (5); 10 funds pay two steps.
    EXPECT_EQ(Unit_Refuel(&tank, 1), 10);
    EXPECT_EQ(tank.fuel & 127, 62);
    // The funds are now used up, so the resupply that follows can fill the tank only if it charges
    // nothing.
    EXPECT_EQ(player(1).funds, 0u);
    // Free resupply counts shown HP per step and fills both: 1 ammunition step and 8 fuel steps of 5.
    EXPECT_EQ(Supply_ResupplyUnit(&tank), 45);
    EXPECT_EQ((tank.status >> 7) & 15, 9);
    EXPECT_EQ(tank.fuel & 127, 70);
    // A full unit gives 0, so the return value also tells whether anything was supplied.
    EXPECT_EQ(Supply_ResupplyUnit(&tank), 0);
    EXPECT_EQ(tank.status & 0x7F, 50) << "HP untouched";
}

struct DailyRepairCase {
    const char* name;
    int16_t co_bonus;
    std::vector<uint32_t> skills;
    // Serves twice: as the player's power state and as the CO block that receives the bonus. The
    // two must agree, or the bonus would lie in a block that is not read.
    uint8_t power_state;
    int32_t want_steps;
    int32_t want_steps_co_off; // without the CO's bonus
};

// The sum starts at 2. Skill 61 adds 1, and 61 with 62 add 3, giving 5. The last column shows that
// skills still count when CO effects are off, while the CO's own bonus drops out.
const DailyRepairCase kDailyRepairCases[] = {
    { "BaseTwoSteps", 0, {}, 0, 2, 2 },
    { "CoBonusOfTheStateAdds", 1, {}, 0, 3, 2 },
    { "Skill61AddsOne", 0, { 61 }, 0, 3, 3 },
    { "Skills61And62AddThree", 0, { 61, 62 }, 0, 5, 5 },
    { "PowerStateBlockCounts", 2, {}, 1, 4, 2 },
};

class DailyRepairTest : public turn_test::Fixture<kest_test::TableTest<DailyRepairCase>> { };

// Player_GetDailyRepairHp returns a count of 10 HP steps in spite of its name, so a result of 2
// stands for 20 HP.
KEST_TABLE_TEST(DailyRepairTest, StepsAreTwoPlusCoAndSkills)
{
    const DailyRepairCase& c = table_row();
    constexpr uint32_t kCo = 3;
    kit::BattleBuilder b({ "B." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).co(1, kCo, c.power_state);
    for (uint32_t skill : c.skills)
        b.skill(1, skill);
    kit::TurnData data;
    data.combat().co_value(kCo, c.power_state, kit::CoField::Repair, c.co_bonus);
    build(data, b);
    EXPECT_EQ(Player_GetDailyRepairHp(1), c.want_steps);
    // Switched off only after the first reading. The same battle then gives both numbers, and the
    // difference between them is the CO's bonus alone.
    state().rules.co_effects_on = 0;
    EXPECT_EQ(Player_GetDailyRepairHp(1), c.want_steps_co_off) << "no CO bonus with CO effects off";
}

KEST_TABLE(Bonuses, DailyRepairTest, kest_test::table_rows(kDailyRepairCases), CaseName());

// Five damaged units each stand under a different condition, and a single repair pass handles them
// all. The shared funds then show which of them were paid for.
TEST_F(TurnTest, DailyRepairOnOwnMarkedPropertiesOnly)
{
    // Tanks: on own base (repaired), on own city whose kind the tank's list does not mark, on the enemy base, on
    // plain; a fighter on an own airport.
    kit::BattleBuilder b({ "BCBA." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(2, 0, 2).owner(3, 0, 1);
    b.unit(1, kit::kTank, 0, 0).hp(35).ammo(2).fuel(10);
    b.unit(1, kit::kTank, 1, 0).hp(35).ammo(2).fuel(10);
    b.unit(1, kit::kTank, 2, 0).hp(35).ammo(2).fuel(10);
    b.unit(1, kit::kTank, 4, 0).hp(35).ammo(2).fuel(10);
    b.unit(1, kit::kFighter, 3, 0).hp(75).fuel(5);
    kit::TurnData data;
    // Marks the base as the tank's repair kind, which leaves its city out. The fighter gets no
    // list here and relies on the kit's own data for the airport.
    data.repairs_on(kit::kTank, { kit::kBase }).combat().cost(kit::kTank, 60).cost(kit::kFighter, 200);
    build(data, b);
    player(1).funds = 1000;
    port_turn_repair();

    // Own base: two steps (35 -> 45 -> 55, rounded up to 60) charged at 60 each, ammunition and fuel filled for
    // free.
    EXPECT_EQ(nth(b, 0).status & 0x7F, 60);
    EXPECT_EQ((nth(b, 0).status >> 7) & 15, 9);
    EXPECT_EQ(nth(b, 0).fuel & 127, 70);
    // These three are left alone for different reasons: the city is not a marked kind, the base
    // belongs to player 2, and plain is no property. Fuel is checked too, because a refused repair
    // must not refill the unit either.
    for (uint32_t n : { 1u, 2u, 3u }) {
        EXPECT_EQ(nth(b, n).status & 0x7F, 35) << "unit " << n;
        EXPECT_EQ(nth(b, n).fuel & 127, 10) << "unit " << n;
    }
    // The fighter on its airport: two steps (75 -> 85 -> 95, a shown 10, rounded up to 100), charged 200 each.
    EXPECT_EQ(nth(b, 4).status & 0x7F, 100);
    EXPECT_EQ(nth(b, 4).fuel & 127, 99);
    // The sum also proves that the refills were free, since any charge for the tank's ammunition
    // and fuel would leave less than 480.
    EXPECT_EQ(player(1).funds, 480u) << "1000 - 2 x 60 - 2 x 200";
}

// Supply reaches units in two ways, to neighbours on the map and to a transport's cargo. The other
// units are near misses that must keep their low stocks.
TEST_F(TurnTest, SupplyUnitsRefillNeighboursAndTransportsTheirCargo)
{
    kit::BattleBuilder b({ ".......", ".......", "......." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    b.unit(1, kit::kSupplyType, 1, 1);
    b.unit(1, kit::kTank, 2, 1).ammo(1).fuel(5); // next to the supplier
    b.unit(1, kit::kTank, 3, 1).ammo(1).fuel(5); // two cells away
    // Its coordinates are next to the supplier and no transport lists it as cargo, so neither way
    // of supply may reach it.
    b.unit(1, kit::kTank, 1, 0).ammo(1).fuel(5).flags(kCarried); // carried: not on the map
    b.unit(1, 22, 5, 2); // a cargo supplier carrying the next unit
    b.unit(1, kit::kFoot, 5, 2).fuel(3).flags(kCarried);
    b.unit(2, kit::kTank, 0, 1).ammo(1).fuel(5); // an enemy next to the supplier
    kit::TurnData data;
    build(data, b);
    // The builder places both units on the same cell but is not told who carries whom. The link is
    // written by hand as the slot number of the load, after build has set up the records.
    nth(b, 4).cargo[0] = static_cast<uint8_t>(b.slot(5));
    nth(b, 4).flags |= 0x10;
    port_turn_supply();

    EXPECT_EQ((nth(b, 1).status >> 7) & 15, 9);
    EXPECT_EQ(nth(b, 1).fuel & 127, 70);
    EXPECT_EQ((nth(b, 2).status >> 7) & 15, 1);
    EXPECT_EQ(nth(b, 2).fuel & 127, 5);
    // Adjacency alone is not enough: this tank's coordinates are one cell from the supplier, but
    // it is carried and so keeps its 5 fuel.
    EXPECT_EQ(nth(b, 3).fuel & 127, 5);
    EXPECT_EQ(nth(b, 5).fuel & 127, 99) << "cargo of type 22";
    EXPECT_EQ(nth(b, 6).fuel & 127, 5) << "another player's unit";
}

// The queries look at the unit on a cell and answer for the current player, player 1 here. Each
// unit is chosen so that one condition decides the answer.
TEST_F(TurnTest, RepairAndSupplyQueriesOfACell)
{
    kit::BattleBuilder b({ "BC.", "..." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(1, 0, 2);
    // Repair is judged by shown HP, which rounds up: 91 shows as 10 and counts as full, while 90
    // shows as 9 and can be repaired.
    b.unit(1, kit::kTank, 0, 0).hp(91); // shows 10 HP, full: nothing to repair
    b.unit(1, kit::kTank, 2, 0).hp(90).fuel(69); // lacks fuel
    b.unit(1, kit::kSpecial, 0, 1).hp(10); // type 26 is never repaired
    b.unit(1, kit::kTank, 1, 1).hp(80); // lacks HP
    b.unit(2, kit::kTank, 2, 1).hp(10); // not the current player's
    kit::TurnData data;
    data.suppliable(kit::kTank, true).suppliable(kit::kSpecial, true);
    build(data, b);

    EXPECT_EQ(Tile_HasUnitToRepair(0, 0), 0);
    EXPECT_EQ(Tile_HasUnitToRepair(2, 0), 1);
    EXPECT_EQ(Tile_HasUnitToRepair(0, 1), 0);
    EXPECT_EQ(Tile_HasUnitToRepair(1, 1), 1);
    EXPECT_EQ(Tile_HasUnitToRepair(2, 1), 0);
    // The map is three cells wide and two high, so this cell lies outside it. The query must
    // answer 0 for such a cell.
    EXPECT_EQ(Tile_HasUnitToRepair(5, 5), 0);
    EXPECT_EQ(Tile_HasUnitToSupply(2, 0), 1);
    EXPECT_EQ(Tile_HasUnitToSupply(1, 1), 0) << "HP is not supplied";
    // The acting unit does not count itself.
    state().acting_unit = &nth(b, 1);
    // Both queries answered 1 for this cell a moment ago. Making its tank the acting unit is the
    // only change, so the 0 comes from that exclusion.
    EXPECT_EQ(Tile_HasUnitToRepair(2, 0), 0);
    EXPECT_EQ(Tile_HasUnitToSupply(2, 0), 0);

    EXPECT_EQ(Unit_CanRepairAt(&nth(b, 0), 0, 0), 1);
    EXPECT_EQ(Unit_CanRepairAt(&nth(b, 0), 1, 0), 0) << "the enemy's city";
    EXPECT_EQ(Unit_CanRepairAt(&nth(b, 0), 2, 0), 0) << "plain is no property";
}

// --- Daily fuel ------------------------------------------------------------------------------------------------------

struct FuelCase {
    const char* name;
    uint8_t type;
    uint8_t fuel;
    uint8_t flags;
    char terrain; // the unit's cell: B base, A airport, . plain, ~ sea
    uint8_t cell_owner;
    std::vector<uint32_t> skills;
    uint8_t army; // of player 1
    bool range_flag; // bit 7 of the cell's tile HP
    // Signed, because a negative burn is one of the cases and must count as no burn.
    int8_t burn; // the type's daily burn on every kind (the kit's default when 99)
    uint8_t fuel_free; // the type's fuel-free kind, 0 for none
    // Destruction needs a value of its own, because 0 is a valid result: a ground unit stays in
    // play with an empty tank, while air and naval units are lost.
    int32_t want_fuel; // -1: destroyed
};

// A row with this value leaves the kit's burn bound, so no row can ask for a burn of exactly 99.
constexpr int8_t kDefaultBurn = 99;

// The burn is the type's daily amount, or the hidden amount, less the savings of the skills, and
// never below 0. With skill 7 a fighter burns 5 - 2 = 3 and goes from 20 to 17. With skills 65 and
// 66 a hidden stealth burns 8 - 3 = 5 and goes from 20 to 15. A burn of 1 with a saving of 2 would
// be negative, so the fuel stays at 20.
const FuelCase kFuelCases[] = {
    { "AirCrashesAtZero", kit::kFighter, 3, 0, '.', 0, {}, 1, false, kDefaultBurn, 0, -1 },
    { "AirBurnsItsDailyFuel", kit::kFighter, 20, 0, '.', 0, {}, 1, false, kDefaultBurn, 0, 20 - kit::kAirDailyBurn },
    { "NavalSinksAtZero", kit::kCruiser, 1, 0, '~', 0, {}, 1, false, kDefaultBurn, 0, -1 },
    { "GroundStaysAtZero", kit::kTank, 1, 0, '.', 0, {}, 1, false, 2, 0, 0 },
    { "HiddenStealthBurnsEight", kit::kStealth, 20, kHidden, '.', 0, {}, 1, false, kDefaultBurn, 0, 12 },
    { "HiddenSubBurnsFive", kit::kSub, 20, kHidden, '~', 0, {}, 1, false, kDefaultBurn, 0, 15 },
    { "Skill7SavesTwoForAir", kit::kFighter, 20, 0, '.', 0, { 7 }, 1, false, kDefaultBurn, 0, 17 },
    { "Skill7IsNotForNaval", kit::kCruiser, 20, 0, '~', 0, { 7 }, 1, false, kDefaultBurn, 0, 19 },
    { "HiddenSkills65And66SaveThree", kit::kStealth, 20, kHidden, '.', 0, { 65, 66 }, 1, false, kDefaultBurn, 0, 15 },
    { "SavingNeverAddsFuel", kit::kFighter, 20, 0, '.', 0, { 7 }, 1, false, 1, 0, 20 },
    { "NegativeBurnIsNone", kit::kFighter, 20, 0, '.', 0, {}, 1, false, -3, 0, 20 },
    { "OwnFuelFreeCell", kit::kFighter, 20, 0, 'A', 1, {}, 1, false, kDefaultBurn, kit::kAirport, 20 },
    { "EnemyFuelFreeCellBurns", kit::kFighter, 20, 0, 'A', 2, {}, 1, false, kDefaultBurn, kit::kAirport, 15 },
    { "OwnCellOfAnotherKindBurns", kit::kFighter, 20, 0, 'B', 1, {}, 1, false, kDefaultBurn, kit::kAirport, 15 },
    { "ArmyFiveInARangeBurnsNothing", kit::kFighter, 20, 0, '.', 0, {}, 5, true, kDefaultBurn, 0, 20 },
    { "ArmyFiveOutsideARangeBurns", kit::kFighter, 20, 0, '.', 0, {}, 5, false, kDefaultBurn, 0, 15 },
    { "OtherArmiesIgnoreTheRangeFlag", kit::kFighter, 20, 0, '.', 0, {}, 1, true, kDefaultBurn, 0, 15 },
    { "CarriedBurnsNothing", kit::kFighter, 1, kCarried, '.', 0, {}, 1, false, kDefaultBurn, 0, 1 },
};

class DailyFuelTest : public turn_test::Fixture<kest_test::TableTest<FuelCase>> { };

// Runs the burn twice on one battle, first on day 1 and then on day 2. The first run must change
// nothing, so the second still starts from the row's own fuel.
KEST_TABLE_TEST(DailyFuelTest, DailyBurnCrashOrSink)
{
    const FuelCase& c = table_row();
    // The unit's cell comes first, so it is always cell (0, 0) and its index in the tile arrays is
    // 0. The range flag set further down relies on that.
    kit::BattleBuilder b({ std::string(1, c.terrain) + "..H" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    if (c.cell_owner != 0)
        b.owner(0, 0, c.cell_owner);
    for (uint32_t skill : c.skills)
        b.skill(1, skill);
    b.unit(1, c.type, 0, 0).fuel(c.fuel).flags(c.flags);
    b.unit(1, kit::kTank, 2, 0); // keeps player 1 in the battle
    kit::TurnData data;
    // The overrides go into the data before build, because build is what binds it.
    if (c.burn != kDefaultBurn)
        data.burn(c.type, c.burn);
    if (c.fuel_free != 0)
        data.fuel_free(c.type, c.fuel_free);
    build(data, b);
    // The army and the range flag are changed in the battle state after build. The burn must
    // therefore read them when it runs.
    player(1).army = c.army;
    if (c.range_flag)
        state().tile_hp[0] |= 0x80;
    // Set by hand to the two units placed above, so that a loss shows as exactly 1 and a survivor
    // leaves 2.
    player(1).unit_count = 2;
    const uint32_t slot = b.slot(0);

    state().day = 1;
    port_turn_burn_fuel();
    EXPECT_EQ(fuel(slot), c.fuel) << "no fuel is burnt on day 1";

    state().day = 2;
    port_turn_burn_fuel();
    // A lost unit has to disappear in four places at once: its record's type becomes 0, the loss
    // is counted under its type, the player's unit count drops and the unit layer no longer shows
    // it on the cell.
    if (c.want_fuel < 0) {
        EXPECT_EQ(unit(slot).type, 0) << "destroyed";
        EXPECT_EQ(player(1).units_lost[c.type], 1);
        EXPECT_EQ(player(1).unit_count, 1);
        EXPECT_EQ(cell(state().map_grid_ptr->all_units, 0, 0), 0);
    } else {
        EXPECT_EQ(unit(slot).type, c.type);
        EXPECT_EQ(fuel(slot), static_cast<uint32_t>(c.want_fuel));
        EXPECT_EQ(player(1).unit_count, 2);
    }
}

KEST_TABLE(Units, DailyFuelTest, kest_test::table_rows(kFuelCases), CaseName());

// The amount of fuel takes the lower seven bits of the byte. The whole byte is compared here,
// since the fuel helper masks bit 7 away and would not notice its loss.
TEST_F(TurnTest, FuelBitSevenSurvivesTheBurn)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kFighter, 2, 1);
    build(kit::TurnData(), b);
    nth(b, 0).fuel = 0x80 | 30;
    state().day = 4;
    port_turn_burn_fuel();
    EXPECT_EQ(nth(b, 0).fuel, 0x80 | (30 - kit::kAirDailyBurn));
}

// --- Players and days ----------------------------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    const char* players; // per player 1..4: 'h' human, 'c' computer, '-' absent, 'd' defeated human
    uint16_t current;
    uint16_t want_next;
    bool day_grows;
    // 1 when the search for the next player has to pass player 4, which is also when the day
    // grows.
    int wraps; // Turn_NextPlayerWrapsAround before the advance
};

// Passing the end of the list starts a new day, even if player 1 is not the one who gets the turn.
// In the last row the walk from 3 skips the absent 4 and the defeated 1 and stops at 2, so the day
// grows. From 1 over the absent 2 and the defeated 3 to 4 there is no wrap, and the day stays.
const OrderCase kOrderCases[] = {
    { "OneToTwo", "hhhh", 1, 2, false, 0 },
    { "FourWrapsToOne", "hhhh", 4, 1, true, 1 },
    { "SkipsAbsentAndDefeated", "h-dh", 1, 4, false, 0 },
    { "FourEndsTheDayWithOneAndThree", "h-hh", 4, 1, true, 1 },
    { "ThreeWrapsWhenFourIsOut", "h-h-", 3, 1, true, 1 },
    { "TwoPlayersSecondWraps", "hc--", 2, 1, true, 1 },
    { "FirstPlayerDefeatedStartsTheDayAtTwo", "dhh-", 3, 2, true, 1 },
};

class PlayerOrderTest : public turn_test::Fixture<kest_test::TableTest<OrderCase>> { };

KEST_TABLE_TEST(PlayerOrderTest, NextPlayerInPlayAndTheDay)
{
    const OrderCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    for (uint32_t p = 1; p <= 4; ++p) {
        char kind = c.players[p - 1];
        if (kind != '-')
            b.player(p, kind == 'c' ? kit::kComputer : kit::kHuman, static_cast<uint8_t>(p));
    }
    build(kit::TurnData(), b);
    // A defeated player is first built as a normal one and then given a defeat day other than 0,
    // which takes them out of the order. An absent player is never passed to the builder.
    for (uint32_t p = 1; p <= 4; ++p)
        if (c.players[p - 1] == 'd')
            player(p).defeat_day = 1;
    state().current_player = c.current;
    state().day = 7;
    // Asked before the advance, because the answer depends on the current player, whom the advance
    // replaces.
    EXPECT_EQ(Turn_NextPlayerWrapsAround(), c.wraps);
    Turn_AdvanceToNextPlayer();
    EXPECT_EQ(state().current_player, c.want_next);
    EXPECT_EQ(state().day, c.day_grows ? 8 : 7);
    // The counter of days played moves with the day here because each row has a human in play. The
    // next test covers a battle without one.
    EXPECT_EQ(PlayRecords_Read(kPlayDaysPlayed), c.day_grows ? 1u : 0u);
}

KEST_TABLE(Players, PlayerOrderTest, kest_test::table_rows(kOrderCases), CaseName());

TEST_F(TurnTest, DaysStopAt999AndDaysPlayedNeedAHuman)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kComputer, 1);
    build(kit::TurnData(), b);
    // Player 2 is the last in play, so the advance from here wraps and tries to add a day. It
    // leaves player 1 current, which is why this is set again before each further advance.
    state().current_player = 2;
    state().day = 998;
    Turn_AdvanceToNextPlayer();
    EXPECT_EQ(state().day, 999);
    EXPECT_EQ(PlayRecords_Read(kPlayDaysPlayed), 0u) << "no human in play";
    EXPECT_EQ(Turn_IncrementDay(), 999u);

    player(1).controller = kit::kHuman;
    // One below the counter's limit: the first advance reaches 999999 and the second must stay
    // there. The battle's day already stands at 999, so the counter goes on growing although the
    // day no longer does.
    PlayRecords_Write(kPlayDaysPlayed, 999998);
    state().current_player = 2;
    Turn_AdvanceToNextPlayer();
    EXPECT_EQ(PlayRecords_Read(kPlayDaysPlayed), 999999u);
    state().current_player = 2;
    Turn_AdvanceToNextPlayer();
    EXPECT_EQ(PlayRecords_Read(kPlayDaysPlayed), 999999u);
}

// With both players defeated the search finds nobody. It must still finish: the commit refuses and
// keeps player 1, and the advance goes round once, which adds one day, 3 to 4, and ends where it
// began.
TEST_F(TurnTest, NoPlayerInPlayEndsNoTurnAndTheAdvanceStops)
{
    kit::BattleBuilder b = duel();
    build(kit::TurnData(), b);
    player(1).defeat_day = 2;
    player(2).defeat_day = 2;
    state().day = 3;
    EXPECT_EQ(turn_end_commit(0), 0);
    EXPECT_EQ(state().current_player, 1);
    Turn_AdvanceToNextPlayer();
    EXPECT_EQ(state().current_player, 1) << "one round, then the walk stops";
    EXPECT_EQ(state().day, 4);
    EXPECT_EQ(Turn_NextPlayerWrapsAround(), 0);
}

// --- Turn change ---------------------------------------------------------------------------------------------------

TEST_F(TurnTest, TurnEndHandsOverAndStartsTheNextTurn)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 1).flags(kActed);
    b.unit(2, kit::kTank, 3, 1).flags(kActed).hp(45);
    b.unit(2, kit::kFighter, 4, 1).fuel(40);
    kit::TurnData data;
    data.combat().cost(kit::kTank, 50);
    build(data, b);
    // Starts the victory tracking before the turn ends, and before the day, cursors and funds of
    // this test are set.
    port_match_start();
    state().day = 3;
    state().cursor_x = 4;
    state().cursor_y = 1;
    player(2).saved_cursor_x = 5;
    player(2).saved_cursor_y = 2;
    player(2).kills_this_turn = 3;
    player(2).co_slot[0] |= 0x300;
    player(2).funds = 100;
    // The tank of player 2 stands on its base to be repaired.
    nth(b, 1).x = 4;
    nth(b, 1).y = 2;
    // The tank was moved by writing its coordinates, so the unit layers still show it on its old
    // cell until they are rebuilt.
    Map_RebuildUnitTiles();

    ASSERT_EQ(port_turn_end(), 1);
    EXPECT_EQ(state().current_player, 2);
    // The first unit slot has to follow the current player, since player 2's units begin at slot
    // 64.
    EXPECT_EQ(state().current_first_slot, 64);
    EXPECT_EQ(state().day, 3);
    EXPECT_EQ(player(1).saved_cursor_x, 4);
    EXPECT_EQ(player(1).saved_cursor_y, 1);
    // The new turn: kills and notices cleared, income (HQ and base) collected, cursor at the saved place.
    EXPECT_EQ(player(2).kills_this_turn, 0);
    EXPECT_EQ(player(2).co_slot[0] & 0x300, 0u);
    EXPECT_EQ(state().cursor_x, 5);
    EXPECT_EQ(state().cursor_y, 2);
    // Pixel positions are cells times 16: 5 x 16 = 80 and 2 x 16 = 32.
    EXPECT_EQ(state().cursor_pixel_x, 80);
    EXPECT_EQ(state().cursor_pixel_y, 32);
    // Units refreshed; the fighter burnt its fuel; the tank repaired two steps (45 -> 65, rounded up to 70) from
    // the funds 100 + 2000, 50 a step: 2100 - 100.
    EXPECT_EQ(nth(b, 1).flags & kActed, 0);
    EXPECT_EQ(nth(b, 0).flags & kActed, kActed) << "player 1's units keep their marks";
    EXPECT_EQ(fuel(b.slot(2)), 40u - kit::kAirDailyBurn);
    EXPECT_EQ(nth(b, 1).status & 0x7F, 70);
    EXPECT_EQ(player(2).funds, 2000u);

    // The second hand-over goes from the last player back to the first, so it adds the day that
    // the first one did not. Only now does player 1's tank lose its acted mark.
    ASSERT_EQ(port_turn_end(), 1);
    EXPECT_EQ(state().current_player, 1);
    EXPECT_EQ(state().day, 4);
    EXPECT_EQ(nth(b, 0).flags & kActed, 0);
}

// Follows the mark through three turn ends: into the owner's turn, out of it, and into the owner's
// next turn, where the tank can act again.
TEST_F(TurnTest, ParalysedUnitSitsOutItsOwnersNextTurn)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 1);
    b.unit(2, kit::kTank, 3, 1);
    build(kit::TurnData(), b);
    state().day = 2;
    // Player 2's turn: a power paralyses player 1's tank.
    state().current_player = 2;
    // The current player was just written by hand, so the state that depends on it is brought into
    // line, as build does after setting up a battle.
    CurrentPlayer_SyncState();
    nth(b, 0).flags |= kParalysed;

    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(state().current_player, 1);
    EXPECT_EQ(nth(b, 0).flags & (kActed | kParalysed), kActed | kParalysed) << "unable to act this turn";

    ASSERT_EQ(port_turn_end(), 1);
    EXPECT_EQ(nth(b, 0).flags & kParalysed, 0) << "freed at the end of its owner's turn";
    ASSERT_EQ(port_turn_end(), 1);
    ASSERT_EQ(state().current_player, 1);
    EXPECT_EQ(nth(b, 0).flags & (kActed | kParalysed), 0);
}

struct RefusalCase {
    const char* name;
    // Puts the battle into the state that must block the turn end. One row changes the victory
    // records instead of the battle state it is handed.
    void (*arrange)(BattleState& state);
    const char* fault;
};

const RefusalCase kRefusalCases[] = {
    { "TagPowerRunning", [](BattleState& s) { s.players_ptr[1].power_used = 1; }, "" },
    { "MatchDecided", [](BattleState& s) { victory_state.matches[0].finished = 1; }, "" },
    { "LinkedMapWithoutTwoFrontControl", [](BattleState& s) { s.rules.linked_map_id = 7; },
        "two-front turns require lifecycle initialization" },
    { "TwoFrontFlagWithoutTwoFrontControl", [](BattleState& s) { s.rules.two_front = 1; },
        "two-front turns require lifecycle initialization" },
};

class TurnEndRefusalTest : public turn_test::Fixture<kest_test::TableTest<RefusalCase>> { };

// A refused turn end must leave no trace. Player, day and the tank's acted mark are compared
// because a hand-over that stopped halfway would already have changed some of them.
KEST_TABLE_TEST(TurnEndRefusalTest, TurnStaysWithThePlayer)
{
    const RefusalCase& c = table_row();
    kit::BattleBuilder b({ "HB..BH" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).owner(0, 0, 1).owner(5, 0, 2);
    b.unit(1, kit::kTank, 2, 0).flags(kActed);
    build(kit::TurnData(), b);
    // Comes before the row's arrangement, so that starting the match cannot undo a match that the
    // row marks as finished.
    port_match_start();
    state().day = 2;
    c.arrange(state());
    EXPECT_EQ(port_turn_end(), 0);
    // The question and the act must agree: where the turn end refuses, the computer's check has to
    // answer no as well.
    EXPECT_EQ(port_turn_can_end_ai(), 0);
    EXPECT_EQ(state().current_player, 1);
    EXPECT_EQ(state().day, 2);
    EXPECT_EQ(nth(b, 0).flags & kActed, kActed);
    EXPECT_EQ(fault(), c.fault);
}

KEST_TABLE(Refusals, TurnEndRefusalTest, kest_test::table_rows(kRefusalCases), CaseName());

// The pick does the closing work while player 1 is still current: it saves the cursor, clears the
// tank's marks and keeps the random state. The hand-over to player 2 is a separate call
// afterwards.
TEST_F(TurnTest, ComputerEndsItsTurnThroughItsPick)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 1).flags(kActed | kParalysed);
    build(kit::TurnData(), b);
    player(1).controller = kit::kComputer;
    state().day = 2;
    state().cursor_x = 3;
    state().cursor_y = 2;
    // A known state whose four bytes all differ, so a copy with swapped bytes would not match.
    Rng_SetState(0x12345678);

    func_020ddb38();
    EXPECT_EQ(state().game_state, 1);
    EXPECT_EQ(player(1).saved_cursor_x, 3);
    EXPECT_EQ(player(1).saved_cursor_y, 2);
    EXPECT_EQ(nth(b, 0).flags & (kActed | kParalysed), 0);
    const uint8_t* record = PortRetailAi_TurnRecord();
    // The record keeps the random state as bytes 8 to 11, lowest byte first. The last byte is made
    // unsigned before the shift, because a value of 0x80 or more shifted by 24 would run into the
    // sign bit of an int.
    const uint32_t kept = record[8] | record[9] << 8 | record[10] << 16 | static_cast<uint32_t>(record[11]) << 24;
    EXPECT_EQ(kept, 0x12345678u);
    EXPECT_EQ(cpu_link_state.data_0229d8c8.rng_state, 0x12345678u);

    ASSERT_EQ(port_turn_can_end_ai(), 1);
    ASSERT_EQ(port_turn_end_ai(), 1);
    EXPECT_EQ(state().current_player, 2);
}

// Entering state 18 a second time must not store 18 as the previous state, or the way back to
// state 5 would be lost.
TEST_F(TurnTest, GameState18KeepsThePreviousState)
{
    build(kit::TurnData(), duel());
    state().game_state = 5;
    Game_EnterState18();
    EXPECT_EQ(state().game_state, 18);
    EXPECT_EQ(state().previous_game_state, 5);
    Game_EnterState18();
    EXPECT_EQ(state().previous_game_state, 5);
}

// --- The first turn ------------------------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    uint8_t game_kind;
    bool player1_hq;
    // Decides the funds as well: 5000 + 2000 - 600 = 6400 with the repair and 7000 without it.
    // Without the HQ the sum is 5000 + 1000 - 600 = 5400.
    bool repaired; // player 1's damaged tank on its base is repaired on day 1
    uint32_t want_funds;
    int16_t want_cursor_x, want_cursor_y;
};

// Funds 5000, income 1000 per HQ or base; a repair of two steps costs 2 x 300 (cost / 10 of the tank, CO effects
// off). Without an HQ the cursor goes to the middle of the screen at scroll (37, 20): 37 / 16 + 7 = 9,
// 20 / 16 + 4 = 5.
const StartCase kStartCases[] = {
    { "FreeBattleRepairsOnDayOne", kGameKindFreeBattle, true, true, 6400, 10, 0 },
    { "CampaignSkipsPlayerOnesRepair", kGameKindCampaign, true, false, 7000, 10, 0 },
    { "WithoutHqTheCursorFollowsTheScroll", kGameKindFreeBattle, false, true, 5400, 9, 5 },
};

class FirstTurnTest : public turn_test::Fixture<kest_test::TableTest<StartCase>> { };

// Runs the whole opening of a battle, from dropping surplus players to income, repair and cursor,
// and reads the results once at the end.
KEST_TABLE_TEST(FirstTurnTest, FirstTurnOfABattle)
{
    const StartCase& c = table_row();
    kit::BattleBuilder b({ c.player1_hq ? "..........H." : "............", "............", "..B......BH." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kHuman, 2);
    // Without the HQ on the map there is no cell to own at (10, 0), and the player keeps the base
    // as the one source of income.
    if (c.player1_hq)
        b.owner(10, 0, 1);
    b.owner(2, 2, 1).owner(9, 2, 2).owner(10, 2, 2);
    b.unit(1, kit::kTank, 2, 2).hp(50);
    b.unit(1, kit::kFighter, 4, 1).fuel(40);
    build(kit::TurnData(), b);
    state().rules.game_kind = c.game_kind;
    state().rules.co_effects_on = 0;
    state().map_header_ptr->player_count = 2; // player 3 lies beyond the map's players
    state().map_header_ptr->scroll_x = 37;
    state().map_header_ptr->scroll_y = 20;
    player(1).funds = 5000;
    port_match_start();

    port_turn_start_battle();
    EXPECT_EQ(state().day, 1);
    EXPECT_EQ(player(3).controller, kit::kAbsent);
    EXPECT_EQ(player(2).controller, kit::kComputer);
    EXPECT_EQ(state().current_player, 1);
    // Income of the HQ and the base collected; the repair of two steps paid when it happened.
    EXPECT_EQ(player(1).funds, c.want_funds);
    EXPECT_EQ(state().cursor_x, c.want_cursor_x);
    EXPECT_EQ(state().cursor_y, c.want_cursor_y);
    EXPECT_EQ(player(1).saved_cursor_x, c.want_cursor_x);
    EXPECT_EQ(player(1).saved_cursor_y, c.want_cursor_y);
    EXPECT_EQ(nth(b, 0).status & 0x7F, c.repaired ? 70 : 50);
    // The fighter stands on plain, where a burn would show, so the unchanged 40 comes from the day
    // and not from the cell.
    EXPECT_EQ(fuel(b.slot(1)), 40u) << "no burn on day 1";
    EXPECT_EQ(cell(state().map_grid_ptr->all_units, 2, 2), b.slot(0));
}

KEST_TABLE(Kinds, FirstTurnTest, kest_test::table_rows(kStartCases), CaseName());

// --- Capture points ------------------------------------------------------------------------------------------------

struct CaptureCase {
    const char* name;
    uint8_t hp;
    int16_t capture_bonus; // of the CO in power state 0
    int16_t power_bonus; // in power state 1
    uint8_t power_state;
    std::vector<uint32_t> skills;
    // Stored in the upper five bits of the status word, enough for the 20 points that a capture
    // needs.
    uint32_t progress;
    int32_t want_points; // Unit_GetCapturePoints (power state 0)
    int32_t want_points_now; // Unit_CapturePoints (current power state)
    int want_ends; // Unit_CaptureEndsNextTurn: progress above 0 and progress + points >= 20
    int want_completes; // Unit_CaptureCompletes: progress + points now >= 20
};

// Points are the shown HP times the CO's rate, cut down to a whole number, plus the skills' fixed
// points: 3 shown HP at 150% give 4.5 and count as 4, and 10 with skills 63 and 64 give 13. In the
// power row the 20 points complete a capture from 0 at once, while the next-turn check uses 10
// points and also needs progress above 0.
const CaptureCase kCaptureCases[] = {
    { "FullHpTakesTen", 100, 0, 0, 0, {}, 0, 10, 10, 0, 0 }, { "ShownHpRoundsUp", 41, 0, 0, 0, {}, 0, 5, 5, 0, 0 },
    { "CoBonusFiftyPercent", 100, 50, 0, 0, {}, 0, 15, 15, 0, 0 },
    { "BonusTruncates", 30, 50, 0, 0, {}, 0, 4, 4, 0, 0 },
    { "PowerStateCountsOnlyNow", 100, 0, 100, 1, {}, 0, 10, 20, 0, 1 }, // 0 + 20
    { "Skills63And64AddThree", 100, 0, 0, 0, { 63, 64 }, 0, 13, 13, 0, 0 },
    { "ProgressCompletes", 100, 0, 0, 0, {}, 10, 10, 10, 1, 1 }, // 10 + 10
    { "ProgressShort", 50, 0, 0, 0, {}, 14, 5, 5, 0, 0 }, // 14 + 5
};

class CapturePointsTest : public turn_test::Fixture<kest_test::TableTest<CaptureCase>> { };

KEST_TABLE_TEST(CapturePointsTest, PointsFromShownHpCoAndSkills)
{
    const CaptureCase& c = table_row();
    constexpr uint32_t kCo = 4;
    kit::BattleBuilder b({ "C.." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).co(1, kCo, c.power_state);
    for (uint32_t skill : c.skills)
        b.skill(1, skill);
    b.unit(1, kit::kFoot, 0, 0).hp(c.hp);
    b.unit(2, kit::kFoot, 2, 0).hp(c.hp);
    kit::TurnData data;
    // Both power states are bound, whichever one the player is in. That lets the two point
    // functions be told apart: one reads state 0 and the other the current state.
    data.combat().co_value(kCo, 0, kit::CoField::Capture, c.capture_bonus);
    data.combat().co_value(kCo, 1, kit::CoField::Capture, c.power_bonus);
    build(data, b);
    UnitRecord& foot = nth(b, 0);
    // The progress is added with an OR, which leaves HP and ammunition as built. This works
    // because a newly built unit has no progress bits set yet.
    foot.status = static_cast<uint16_t>(foot.status | c.progress << 11);

    EXPECT_EQ(Unit_GetCapturePoints(&foot), c.want_points);
    EXPECT_EQ(Unit_CapturePoints(&foot), c.want_points_now);
    EXPECT_EQ(Unit_CaptureEndsNextTurn(&foot), c.want_ends);
    EXPECT_EQ(Unit_CaptureCompletes(&foot), c.want_completes);
    // Another player's unit without progress never completes.
    EXPECT_EQ(Unit_CaptureCompletes(&nth(b, 1)), 0);
    state().rules.co_effects_on = 0;
    // The rate is a percentage, and 100 means no bonus. It must come out for each row, including
    // those whose CO has a bonus in the current state.
    EXPECT_EQ(Player_GetCaptureRate(1), 100);
}

KEST_TABLE(Points, CapturePointsTest, kest_test::table_rows(kCaptureCases), CaseName());

} // namespace
} // namespace turn_test
