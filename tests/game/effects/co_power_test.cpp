#include "game/rules/play_records.h"
#include "game/rules/vision.h"
#include "tests/game/effects/power_fixture.h"
#include "tests/param_tables.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace co_power_test {
namespace {

using namespace power_test;
using rules_test::CaseName;

// --- Every power of the 28 COs on the standard battle ------------------------------------------------------------

// What the table compares before and after a power.
enum Field : uint32_t {
    kFired, // port_power_activate's answer
    kFunds1,
    kMeter1, // player 1's main meter
    kUses1, // player 1's main CO's use counter
    kFire1, // player 1's firepower power bonus
    kDef1, // player 1's defence power bonus
    kWeather,
    kFoot1Hp,
    kTank1Hp,
    kTank1Flags,
    kArt1Hp,
    kArt1Ammo,
    kArt1Fuel,
    kFighter1Hp,
    kFighter1Fuel,
    kZadide1Hp,
    kAllyHp,
    kEnemyTankHp,
    kEnemyTankFuel,
    kEnemyFootHp,
    kEnemyFootFuel,
    kEnemyZadideHp,
    kEnemy0Meter, // player 3's main meter
    kEnemy0Mark, // its ready mark
    kEnemy1Meter, // player 3's partner meter
    kUnits1, // units in player 1's slots
    kFieldCount
};
using Snapshot = std::array<int32_t, kFieldCount>;

// The standard battle before any power (kFired holds 0).
constexpr Snapshot kBefore
    = { 0, 20000, 2047, 0, 0, 0, 0, 55, 95, 1, 40, 2, 10, 100, 20, 50, 50, 50, 60, 5, 30, 50, 300, 2, 100, 5 };

struct PowerCase {
    const char* name;
    uint32_t co;
    uint32_t kind;
    std::initializer_list<std::pair<Field, int32_t>> changes; // every other field keeps its value of kBefore
};

// Meters: a first power costs stars x 50, the price at the use count before it is counted (50 + 10 x 0 uses); the
// kit gives CO c 2 + c % 3 CO power stars (none when c % 4 is 0) and 5 + c % 4 super power stars. Firing sets the
// use counter to 1.
// Own units heal 10 / 20 (capped at 100), enemies lose 10 / 20 / 30 but keep 1 HP; Zadide units and the ally's
// tank never change. GoldRush: 20000 + 10000. MoneyMultiplier: 10 + funds / 300. UrbanMultiplier: 10 + 3 x 3
// urban cells. MarketCrash: 20000 / 500 = 40 percent: 300 - 40% of 350 = 160 (mark cleared), 100 - 40% of 400
// -> 0. A drop puts two units on player 1's two free cities. Repairs round up to whole tenths.
const PowerCase kPowerCases[] = {
    { "Co0NoCoPower", 0, 1, {} },
    { "Co0NoSuperPower", 0, 2, {} },
    { "Co1GoldRush", 1, 1,
        { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kFunds1, 30000 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co1GoldRushMoney", 1, 2,
        { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kFunds1, 30000 }, { kFire1, 110 }, { kDef1, 10 } } },
    { "Co2BlackWave", 2, 1,
        { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 }, { kFoot1Hp, 65 }, { kTank1Hp, 100 }, { kArt1Hp, 50 },
            { kEnemyTankHp, 40 }, { kEnemyFootHp, 1 } } },
    { "Co2BlackStorm", 2, 2,
        { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kFoot1Hp, 75 }, { kTank1Hp, 100 }, { kArt1Hp, 60 },
            { kEnemyTankHp, 30 }, { kEnemyFootHp, 1 } } },
    { "Co3Blizzard", 3, 1,
        { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kWeather, 1 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co3WinterFury", 3, 2,
        { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kWeather, 1 }, { kEnemyTankHp, 30 }, { kEnemyFootHp, 1 },
            { kFire1, 10 }, { kDef1, 10 } } },
    { "Co4WithoutCoPowerStars", 4, 1, {} },
    { "Co4MarketCrash", 4, 2,
        { { kFired, 1 }, { kMeter1, 1797 }, { kUses1, 1 }, { kEnemy0Meter, 160 }, { kEnemy0Mark, 0 },
            { kEnemy1Meter, 0 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co5Tsunami", 5, 1,
        { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 }, { kEnemyTankHp, 40 }, { kEnemyTankFuel, 30 },
            { kEnemyFootHp, 1 }, { kEnemyFootFuel, 15 } } },
    { "Co5Typhoon", 5, 2,
        { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kEnemyTankHp, 30 }, { kEnemyTankFuel, 30 },
            { kEnemyFootHp, 1 }, { kEnemyFootFuel, 15 }, { kWeather, 2 } } },
    { "Co6MarketCrash", 6, 1,
        { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kEnemy0Meter, 160 }, { kEnemy0Mark, 0 },
            { kEnemy1Meter, 0 } } },
    { "Co6MarketCrashMoney", 6, 2,
        { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kEnemy0Meter, 160 }, { kEnemy0Mark, 0 },
            { kEnemy1Meter, 0 }, { kFire1, 76 }, { kDef1, 10 } } },
    { "Co7UrbanBlight", 7, 1, { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kEnemyTankHp, 20 } } },
    { "Co7UrbanBlightUrban", 7, 2,
        { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kEnemyTankHp, 20 }, { kFire1, 19 }, { kDef1, 10 } } },
    { "Co8WithoutCoPowerStars", 8, 1, {} },
    { "Co8CopterCommand", 8, 2, { { kFired, 1 }, { kMeter1, 1797 }, { kUses1, 1 }, { kUnits1, 7 } } },
    { "Co9CopterCommand", 9, 1, { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kUnits1, 7 } } },
    { "Co9AirborneAssault", 9, 2, { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kUnits1, 7 } } },
    // The strikes find the enemy foot alone worth a strike (StrikesTest shows where they land).
    { "Co10CoveringFire", 10, 1, { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kEnemyFootHp, 1 } } },
    { "Co10ExMachina", 10, 2, { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kEnemyFootHp, 1 } } },
    { "Co11TobbeFlash", 11, 1, { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 } } },
    { "Co11TobbeFlashMoveAgain", 11, 2, { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kTank1Flags, 0 } } },
    { "Co12WithoutCoPowerStars", 12, 1, {} },
    { "Co12ResupplyAir", 12, 2, { { kFired, 1 }, { kMeter1, 1797 }, { kUses1, 1 }, { kFighter1Fuel, 99 } } },
    { "Co13WarBonds", 13, 1, { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co13WarBondsMoney", 13, 2, { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kFire1, 76 }, { kDef1, 10 } } },
    { "Co14RepairFoot2", 14, 1, { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 }, { kFoot1Hp, 80 } } },
    { "Co14RepairFoot5", 14, 2, { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kFoot1Hp, 100 } } },
    // Direct combat units: the foot, the tank, the fighter and the Zadide unit (a filter that does not leave it out).
    { "Co15RepairDirect2", 15, 1,
        { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kFoot1Hp, 80 }, { kTank1Hp, 100 }, { kZadide1Hp, 70 },
            { kFire1, 10 }, { kDef1, 10 } } },
    { "Co15RepairIndirect5", 15, 2,
        { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kArt1Hp, 90 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co16WithoutCoPowerStars", 16, 1, {} },
    { "Co16BlackStorm", 16, 2,
        { { kFired, 1 }, { kMeter1, 1797 }, { kUses1, 1 }, { kFoot1Hp, 75 }, { kTank1Hp, 100 }, { kArt1Hp, 60 },
            { kEnemyTankHp, 30 }, { kEnemyFootHp, 1 } } },
    { "Co17RepairAll2", 17, 1,
        { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 }, { kFoot1Hp, 80 }, { kTank1Hp, 100 }, { kArt1Hp, 60 },
            { kFire1, 10 }, { kDef1, 10 } } },
    { "Co17RepairAll5", 17, 2,
        { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kFoot1Hp, 100 }, { kTank1Hp, 100 }, { kArt1Hp, 90 },
            { kFire1, 10 }, { kDef1, 10 } } },
    { "Co18ResupplyAir", 18, 1,
        { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kFighter1Fuel, 99 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co18ResupplyAll", 18, 2,
        { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kArt1Ammo, 9 }, { kArt1Fuel, 50 }, { kFighter1Fuel, 99 },
            { kFire1, 10 }, { kDef1, 10 } } },
    { "Co19MoveAgainNonFoot", 19, 1,
        { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kTank1Flags, 0 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co19MoveAgainAll", 19, 2,
        { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kTank1Flags, 0 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co20WithoutCoPowerStars", 20, 1, {} },
    { "Co20ExMachina", 20, 2, { { kFired, 1 }, { kMeter1, 1797 }, { kUses1, 1 }, { kEnemyFootHp, 1 } } },
    { "Co21Urban", 21, 1, { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kFire1, 19 }, { kDef1, 10 } } },
    { "Co21BlizzardUrban", 21, 2,
        { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kWeather, 1 }, { kFire1, 19 }, { kDef1, 10 } } },
    { "Co22Money", 22, 1, { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kFire1, 76 }, { kDef1, 10 } } },
    { "Co22GoldRush", 22, 2,
        { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kFunds1, 30000 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co23BlackWave", 23, 1,
        { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 }, { kFoot1Hp, 65 }, { kTank1Hp, 100 }, { kArt1Hp, 50 },
            { kEnemyTankHp, 40 }, { kEnemyFootHp, 1 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co23Tsunami", 23, 2,
        { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kEnemyTankHp, 40 }, { kEnemyTankFuel, 30 },
            { kEnemyFootHp, 1 }, { kEnemyFootFuel, 15 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co24WithoutCoPowerStars", 24, 1, {} },
    { "Co24WinterFury", 24, 2,
        { { kFired, 1 }, { kMeter1, 1797 }, { kUses1, 1 }, { kWeather, 1 }, { kEnemyTankHp, 30 },
            { kEnemyFootHp, 1 } } },
    { "Co25CoveringFire", 25, 1,
        { { kFired, 1 }, { kMeter1, 1897 }, { kUses1, 1 }, { kEnemyFootHp, 1 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co25Typhoon", 25, 2,
        { { kFired, 1 }, { kMeter1, 1747 }, { kUses1, 1 }, { kEnemyTankHp, 30 }, { kEnemyTankFuel, 30 },
            { kEnemyFootHp, 1 }, { kEnemyFootFuel, 15 }, { kWeather, 2 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co26CopterCommand", 26, 1,
        { { kFired, 1 }, { kMeter1, 1847 }, { kUses1, 1 }, { kUnits1, 7 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co26UrbanBlight", 26, 2,
        { { kFired, 1 }, { kMeter1, 1697 }, { kUses1, 1 }, { kEnemyTankHp, 20 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co27TobbeFlash", 27, 1, { { kFired, 1 }, { kMeter1, 1947 }, { kUses1, 1 }, { kFire1, 10 }, { kDef1, 10 } } },
    { "Co27AirborneAssault", 27, 2,
        { { kFired, 1 }, { kMeter1, 1647 }, { kUses1, 1 }, { kUnits1, 7 }, { kFire1, 10 }, { kDef1, 10 } } },
};

class EveryPowerTest : public PowerFixture, public kest_test::TableRow<PowerCase> {
protected:
    Snapshot snapshot(int32_t fired)
    {
        const PlayerRecord& p1 = state().players_ptr[1];
        return { fired, static_cast<int32_t>(p1.funds), static_cast<int32_t>(Player_GetPowerCharge(1, 0)),
            static_cast<int32_t>(Player_GetPowerUses(1, 0)), p1.firepower_bonus, p1.defence_bonus,
            state().map_header_ptr->weather, static_cast<int32_t>(hp(kFoot1)), static_cast<int32_t>(hp(kTank1)),
            unit(kTank1).flags, static_cast<int32_t>(hp(kArtillery1)), static_cast<int32_t>(ammo(kArtillery1)),
            static_cast<int32_t>(fuel(kArtillery1)), static_cast<int32_t>(hp(kFighter1)),
            static_cast<int32_t>(fuel(kFighter1)), static_cast<int32_t>(hp(kZadide1)),
            static_cast<int32_t>(hp(kAllyTank)), static_cast<int32_t>(hp(kEnemyTank)),
            static_cast<int32_t>(fuel(kEnemyTank)), static_cast<int32_t>(hp(kEnemyFoot)),
            static_cast<int32_t>(fuel(kEnemyFoot)), static_cast<int32_t>(hp(kEnemyZadide)),
            static_cast<int32_t>(Player_GetPowerCharge(3, 0)), static_cast<int32_t>(Player_GetPowerNotice(3, 0)),
            static_cast<int32_t>(Player_GetPowerCharge(3, 1)), static_cast<int32_t>(units_of(1)) };
    }
};

KEST_TABLE_TEST(EveryPowerTest, AppliesItsRule)
{
    const PowerCase& c = table_row();
    build_standard(c.co);
    ASSERT_EQ(snapshot(0), kBefore);
    const int fired = port_power_activate(c.kind);
    Snapshot want = kBefore;
    for (const auto& [field, value] : c.changes)
        want[field] = value;
    EXPECT_EQ(snapshot(fired), want);
    EXPECT_EQ(fault(), "");
}

KEST_TABLE(Powers, EveryPowerTest, kest_test::table_rows(kPowerCases), CaseName());

using PowerTest = PowerFixture;

// The field entries as text "x,y,kind ...".
std::string field_text()
{
    std::string text;
    for (uint32_t index = 0; index < gPowerField.count; ++index) {
        const PowerFieldEntry& entry = gPowerField.entries[index];
        text += (text.empty() ? "" : " ") + std::to_string(entry.x) + "," + std::to_string(entry.y) + ","
            + std::to_string(entry.kind);
    }
    return text;
}

// CO 10's missiles: every search scores the cells within two steps of a centre, so (7, 2) wins each time for the
// enemy tank at (7, 0) and the foot at (6, 2), but the missile's cross only reaches the foot (the Zadide unit on the
// centre is immune); the tank is never hit, so all three searches pick the same centre. The special strike lands
// there too and paralyses the foot. The unit pass (every unit but Zadide, no change) adds player 1's units.
TEST_F(PowerTest, StrikesRecordTheirCentresAfterTheirDamage)
{
    port_power_present_enable(1);
    build_standard(10);
    state().rules.battle_animations = 1;
    ASSERT_EQ(port_power_activate(1), 1);
    EXPECT_EQ(field_text(), "7,2,1 7,2,1 7,2,1 1,1,0 3,1,0 1,2,0 3,2,0");
    EXPECT_EQ(hp(kEnemyFoot), 1u);
    EXPECT_EQ(unit(kEnemyFoot).flags, 0) << "a missile does not paralyse";

    // The first power's field is not played back here: the next power would wait for it.
    port_power_present_reset();
    build_standard(10);
    state().rules.battle_animations = 1;
    ASSERT_EQ(port_power_activate(2), 1);
    EXPECT_EQ(field_text(), "7,2,2 1,1,0 3,1,0 1,2,0 3,2,0");
    EXPECT_EQ(unit(kEnemyFoot).flags, 0x40) << "paralysed, not marked acted (not the firing player's)";
}

TEST_F(PowerTest, FieldStaysEmptyWithoutPresentationsButThePowerStillActs)
{
    struct Case {
        int enabled;
        uint8_t animations;
        const char* field;
    };
    for (const Case c :
        { Case { 0, 1, "" }, Case { 1, 0, "" }, Case { 1, 1, "1,1,0 3,1,0 1,2,0 3,2,0 7,0,0 6,2,0" } }) {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.animations));
        port_power_present_enable(c.enabled);
        build_standard(2);
        state().rules.battle_animations = c.animations;
        ASSERT_EQ(port_power_activate(1), 1);
        EXPECT_EQ(hp(kFoot1), 65u);
        EXPECT_EQ(hp(kEnemyTank), 40u);
        // BlackWave records each of player 1's units but the Zadide one (the fighter at full HP too) and the two
        // enemies it hurt; the unit pass that follows finds those cells already recorded.
        EXPECT_EQ(field_text(), c.field);
    }
}

TEST_F(PowerTest, FieldHoldsAtMost259CellsAndNoChangedCellTwice)
{
    kit::BattleBuilder b({ std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
        std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
        std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
        std::string(20, '.') });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(b);
    power_field_begin(3, 1, 1);
    power_field_add(4, 5);
    power_field_add(4, 5);
    EXPECT_EQ(gPowerField.count, 1u) << "a changed cell is recorded once";
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x)
            power_field_add(x, y);
    EXPECT_EQ(gPowerField.count, 259u);
    const PowerFieldEntry& last = gPowerField.entries[258];
    // (4, 5) came first; the others follow in row order, (4, 5) skipped, so entry 258 is cell 258 of the row
    // order: (258 % 20, 258 / 20) = (18, 12).
    EXPECT_EQ(last.x, 18);
    EXPECT_EQ(last.y, 12);
    power_field_end();
    power_field_begin(3, 1, 1);
    EXPECT_EQ(gPowerField.count, 0u);
    EXPECT_EQ(gPowerField.co, 3u);
}

// --- Single functions at their edges ---------------------------------------------------------------------------

TEST_F(PowerTest, GoldRushStopsAt999999)
{
    build_standard(1);
    state().players_ptr[1].funds = 700000;
    GoldRush(1, nullptr);
    EXPECT_EQ(state().players_ptr[1].funds, 999999u);
}

TEST_F(PowerTest, MarketCrashDrainsByFundsAndAlwaysSounds)
{
    struct Case {
        uint32_t funds;
        uint32_t main_left, partner_left;
    };
    // Player 3's costs: 350 (CO 2, 7 stars) and 400 (CO 3, 8 stars).
    for (const Case c : {
             Case { 60000, 0, 0 }, // 100 percent
             Case { 1000, 293, 92 }, // 2 percent: 300 - 7, 100 - 8
             Case { 499, 300, 100 }, // 0 percent: nothing drained, the ready mark still cleared
         }) {
        SCOPED_TRACE(c.funds);
        build_standard(6);
        state().players_ptr[1].funds = c.funds;
        sounds().clear();
        MarketCrash(6, nullptr);
        EXPECT_EQ(Player_GetPowerCharge(3, 0), c.main_left);
        EXPECT_EQ(Player_GetPowerCharge(3, 1), c.partner_left);
        EXPECT_EQ(Player_GetPowerNotice(3, 0), 0u);
        EXPECT_EQ(state().players_ptr[3].co_slot[0] & 0x7Fu, 2u) << "the CO id stays";
        EXPECT_EQ(sounds(), std::vector<uint32_t> { 227 });
    }
}

TEST_F(PowerTest, DropStopsWhenThePlayerHasNoFreeSlotAndSkipsTakenCities)
{
    build_standard(9);
    // Player 1 has 5 units; fill its block up to 49, so one city gets a unit and the drop stops there.
    for (uint32_t slot = 6; slot <= 49; ++slot) {
        unit(slot).type = kit::kFoot;
        unit(slot).flags = 0x08; // carried: not on the map
    }
    ASSERT_EQ(port_power_activate(1), 1);
    EXPECT_EQ(units_of(1), 50u);
    EXPECT_EQ(unit(50).type, 1);
    EXPECT_EQ(unit(50).x, 0);
    EXPECT_EQ(unit(50).y, 0);
    EXPECT_EQ(hp(50), 90u);

    build_standard(9);
    // A unit on the city at (0, 0): only (2, 0) gets a drop.
    unit(kFoot1).x = 0;
    unit(kFoot1).y = 0;
    Map_RebuildUnitTiles();
    ASSERT_EQ(port_power_activate(1), 1);
    EXPECT_EQ(units_of(1), 6u);
    EXPECT_EQ(unit(6).x, 2);
}

TEST_F(PowerTest, UnitCallbacksCalledWithoutAUnitChangeNothing)
{
    build_standard(13);
    const BattleState before = state();
    for (CoCallback callback : { UnitHighlightAllButZadide, UnitHighlightAllButZadide2, UnitHighlightAirUnits,
             UnitHighlightFootUnits, UnitHighlightDirectCombat, UnitHighlightIndirectCombat, UnitHighlightNonFootUnits,
             UnitNoBonus, UnitNonInfantryMove, UnitRepair2HP, UnitRepair5HP, UnitResupply })
        EXPECT_EQ(callback(13, nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &state(), sizeof(BattleState)), 0);
}

TEST_F(PowerTest, ActivationSoundsAndHumanCounters)
{
    struct Case {
        const char* name;
        uint32_t kind;
        uint8_t controller;
        uint32_t sound;
        uint32_t co_count, super_count, tag_count;
    };
    const Case cases[] = {
        { "HumanCoPower", 1, kit::kHuman, 186, 1, 0, 0 },
        { "HumanSuperPower", 2, kit::kHuman, 187, 0, 1, 0 },
        { "HumanTagPower", 3, kit::kHuman, 189, 0, 0, 1 }, // counted only as a tag power
        { "ComputerSuperPower", 2, kit::kComputer, 187, 0, 0, 0 },
        { "ComputerTagPower", 3, kit::kComputer, 189, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t offset : { kPlayCoPowers, kPlaySuperPowers, kPlayTagPowers })
            PlayRecords_Write(offset, 0);
        build_standard(13);
        state().players_ptr[1].controller = PlayerController { c.controller };
        state().players_ptr[1].co_slot[1] = 5;
        set_meter(1, 1, 2047, 0);
        sounds().clear();
        ASSERT_EQ(port_power_activate(c.kind), 1);
        EXPECT_EQ(sounds(), std::vector<uint32_t> { c.sound });
        EXPECT_EQ(PlayRecords_Read(kPlayCoPowers), c.co_count);
        EXPECT_EQ(PlayRecords_Read(kPlaySuperPowers), c.super_count);
        EXPECT_EQ(PlayRecords_Read(kPlayTagPowers), c.tag_count);
        EXPECT_EQ(Player_GetPowerState(1), c.kind == 1 ? 1u : 2u);
        EXPECT_EQ(state().players_ptr[1].power_used, c.kind == 3 ? 1 : 0);
    }
}

TEST_F(PowerTest, ActivationRewritesTheStateByte)
{
    build_standard(13);
    // Ready mark 2, an old last-activated kind 2 and the CO flag: the mark and the old kind go, the flag stays.
    uint32_t& word = state().players_ptr[1].co_slot[0];
    word |= 0x80u | 2u << 8 | 2u << 12;
    ASSERT_EQ(port_power_activate(1), 1);
    EXPECT_EQ(word & 0xFFu, 0x80u | 13u);
    EXPECT_EQ((word >> 8) & 3u, 0u) << "ready mark";
    EXPECT_EQ((word >> 10) & 3u, 1u) << "active power";
    EXPECT_EQ((word >> 12) & 3u, 1u) << "last activated kind";
}

TEST_F(PowerTest, ChecksRefuseWithoutFaulting)
{
    struct Case {
        const char* name;
        void (*change)(BattleState&);
        uint32_t kind;
    };
    const Case cases[] = {
        { "MetersOff", [](BattleState& s) { s.rules.power_meters_on = 0; }, 2 },
        { "CoEffectsOff", [](BattleState& s) { s.rules.co_effects_on = 0; }, 2 },
        { "PowerActive", [](BattleState& s) { s.players_ptr[1].co_slot[0] |= 1u << 10; }, 2 },
        { "MeterShort", [](BattleState& s) { s.players_ptr[1].co_slot[0] &= 0x001FFFFFu; }, 1 },
        { "NoCo", [](BattleState& s) { s.players_ptr[1].co_slot[0] &= ~0x7Fu; }, 2 },
        { "CoIdAboveTable", [](BattleState& s) { s.players_ptr[1].co_slot[0] |= 0x7Fu; }, 2 },
        { "KindZero", [](BattleState&) {}, 0 },
        { "TagWithoutPartner", [](BattleState&) {}, 3 },
        { "TagPartnerNotCharged", [](BattleState& s) { s.players_ptr[1].co_slot[1] = 5; }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_standard(13);
        c.change(state());
        const BattleState before = state();
        EXPECT_EQ(port_power_activate(c.kind), 0);
        EXPECT_EQ(std::memcmp(&before.players, &state().players, sizeof(before.players)), 0);
        EXPECT_EQ(fault(), "");
    }
}

TEST_F(PowerTest, OtherSubsystemsBusyRefuse)
{
    struct Case {
        const char* name;
        int cutscene, selection;
    };
    for (const Case c : { Case { "Cutscene", 1, 0 }, Case { "Selection", 0, 1 } }) {
        SCOPED_TRACE(c.name);
        EffectsHooks effects = effects_neutral_hooks();
        effects.port_cutscene_active = c.cutscene != 0 ? +[]() -> int { return 1; } : +[]() -> int { return 0; };
        effects.port_battle_selection_active = c.selection != 0                     ? +[]() -> int { return 1; }
                                                                                    : +[]() -> int { return 0; };
        effects_install_hooks(&effects);
        build_standard(13);
        EXPECT_EQ(port_power_can_activate(2), 0);
        EXPECT_EQ(port_power_activate(2), 0);
    }
    // Unshown field cells hold the next power back too.
    EffectsHooks idle = effects_neutral_hooks();
    effects_install_hooks(&idle);
    build_standard(13);
    gPowerField.count = 2;
    gPowerField.shown = 1;
    EXPECT_EQ(port_power_can_activate(2), 0);
    gPowerField.shown = 2;
    EXPECT_EQ(port_power_can_activate(2), 1);
}

TEST_F(PowerTest, UnboundPowerIsRefusedNotCalled)
{
    // CO 13's super power bound to an address the program does not know.
    kit::CombatData data;
    kit::write_power_roster(data.files().commanders);
    data.files().commanders.power_u32(13, 2, 4, kit::CommandersBuilder::kUnknownFunctionAddress);
    ASSERT_TRUE(data.bind());
    build_standard(13);
    EXPECT_EQ(port_power_supported(13, 2), 0);
    EXPECT_EQ(port_power_supported(13, 1), 1);
    EXPECT_EQ(port_power_supported(12, 1), 0) << "no CO power stars";
    EXPECT_EQ(port_power_supported(28, 2), 0);
    EXPECT_EQ(port_power_can_activate(2), 0);
    EXPECT_EQ(port_power_activate(2), 0);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(port_power_activate(1), 1);
}

TEST_F(PowerTest, TagPowerNeedsBothSuperPowersCharged)
{
    build_standard(13);
    state().players_ptr[1].co_slot[1] = 5; // CO 5: super cost 6 stars x 50 = 300
    set_meter(1, 1, 299, 0);
    EXPECT_EQ(port_power_can_tag(), 0);
    set_meter(1, 1, 300, 0);
    EXPECT_EQ(port_power_can_tag(), 1);
    ASSERT_EQ(port_power_activate(3), 1);
    EXPECT_EQ(state().players_ptr[1].power_used, 1);
    EXPECT_EQ(Player_GetPowerCharge(1, 0), 1747u) << "the main CO's super power was spent (6 stars x 50)";
    EXPECT_EQ(Player_GetPowerCharge(1, 1), 300u) << "the partner keeps its meter";
}

// --- Charge after a fight --------------------------------------------------------------------------------------

class ChargeTest : public PowerFixture {
protected:
    void SetUp() override
    {
        PowerFixture::SetUp();
        kit::CombatData data;
        kit::write_power_roster(data.files().commanders);
        data.charge_per_hp(kit::kTank, 10);
        ASSERT_TRUE(data.bind());
        prepare();
    }
    // The standard battle with CO 1 and partner CO 5 for player 1 and every meter empty.
    void prepare()
    {
        build_standard(1);
        state().players_ptr[1].co_slot[1] = 5;
        set_meter(1, 0, 0, 0);
        set_meter(3, 0, 0, 0);
        set_meter(3, 1, 0, 0);
        sounds().clear();
    }
    // Player 1's tank (95 HP) attacks player 3's tank (50 HP); the records hold the HP after the fight.
    void fight(int16_t attacker_after, int16_t defender_after)
    {
        Combatant attacker {};
        attacker.unit = &unit(kTank1);
        attacker.hp = attacker_after;
        Combatant defender {};
        defender.unit = &unit(kEnemyTank);
        defender.hp = defender_after;
        port_power_charge_battle(&unit(kTank1), &unit(kEnemyTank), &attacker, &defender);
    }
    std::array<uint32_t, 4> meters()
    {
        return { Player_GetPowerCharge(1, 0), Player_GetPowerCharge(1, 1), Player_GetPowerCharge(3, 0),
            Player_GetPowerCharge(3, 1) };
    }
};

TEST_F(ChargeTest, NoDisplayedTenthLostGivesNoCharge)
{
    fight(91, 41); // 95 and 91 both show 10; 50 and 41 both show 5
    EXPECT_EQ(meters(), (std::array<uint32_t, 4> { 0, 0, 0, 0 }));
    EXPECT_TRUE(sounds().empty());
}

TEST_F(ChargeTest, EachSideGetsItsLossAndHalfTheOthersThePartnerHalfOfThat)
{
    // Attacker 95 -> 80: 2 tenths x 10 = 20; defender 50 -> 20: 3 tenths x 10 = 30.
    // Player 1: 20 + 30 / 2 = 35, partner 17; player 3: 30 + 20 / 2 = 40, partner 20.
    fight(80, 20);
    EXPECT_EQ(meters(), (std::array<uint32_t, 4> { 35, 17, 40, 20 }));
}

TEST_F(ChargeTest, SlotWithoutCoActivePowerSkillAndCap)
{
    enum Change { kNoPartner, kPowerActive, kSkill72, kCap, kPowersOff };
    struct Case {
        const char* name;
        Change change;
        std::array<uint32_t, 4> want;
    };
    const Case cases[] = {
        // Player 1 has no partner: only its main slot charges.
        { "NoPartner", kNoPartner, { 35, 0, 40, 20 } },
        // Player 1's power is active: neither of its slots charges; player 3 still does.
        { "PowerActive", kPowerActive, { 0, 0, 40, 20 } },
        // Skill 72 on player 1's main slot: 35 x 110 / 100 = 38 (the partner's 17 is not raised).
        { "Skill72", kSkill72, { 38, 17, 40, 20 } },
        // Player 3's main meter at 340 of its super cost 350 (CO 2, 7 stars x 50): capped at 350.
        { "Cap", kCap, { 35, 17, 350, 20 } },
        // CO powers off: nobody charges.
        { "PowersOff", kPowersOff, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        PlayerRecord& p1 = state().players_ptr[1];
        switch (c.change) {
        case kNoPartner: p1.co_slot[1] = 0; break;
        case kPowerActive: p1.co_slot[0] |= 1u << 10; break;
        case kSkill72: p1.skills[0][2] |= 1u << 7; break;
        case kCap: set_meter(3, 0, 340, 0); break;
        case kPowersOff: state().rules.power_meters_on = 0; break;
        }
        fight(80, 20);
        EXPECT_EQ(meters(), c.want);
    }
}

TEST_F(ChargeTest, ReadySoundsOncePerCrossing)
{
    // Player 1's CO 1: CO power 3 stars x 50 = 150, super power 6 x 50 = 300. Each fight gives it 35.
    set_meter(1, 0, 140, 0);
    fight(80, 20); // 175: the CO power becomes usable
    fight(80, 20); // 210: no sound
    EXPECT_EQ(sounds(), std::vector<uint32_t> { 184 });
    EXPECT_EQ(Player_GetPowerNotice(1, 0), 1u);
    set_meter(1, 0, 290, 1);
    fight(80, 20); // 300 (capped): the super power
    fight(80, 20);
    EXPECT_EQ(sounds(), (std::vector<uint32_t> { 184, 185 }));
    EXPECT_EQ(Player_GetPowerNotice(1, 0), 2u);
}

TEST_F(ChargeTest, JumpPastBothCostsSoundsTheSuperPowerAlone)
{
    kit::CombatData data;
    kit::write_power_roster(data.files().commanders);
    data.charge_per_hp(kit::kTank, 20);
    ASSERT_TRUE(data.bind());
    prepare();
    set_meter(1, 0, 149, 0);
    // Attacker 95 -> 0: 10 tenths x 20 = 200; defender 50 -> 20: 3 x 20 = 60; 149 + 200 + 30 -> capped at 300.
    fight(0, 20);
    EXPECT_EQ(Player_GetPowerCharge(1, 0), 300u);
    EXPECT_EQ(sounds(), std::vector<uint32_t> { 185 });
    // Drained by a MarketCrash (the ready mark cleared), crossing the CO power cost sounds again.
    set_meter(1, 0, 140, 0);
    set_meter(3, 0, 0, 0);
    sounds().clear();
    fight(80, 20); // 2 x 20 + 60 / 2 = 70: 210
    EXPECT_EQ(sounds(), std::vector<uint32_t> { 184 });
}

TEST_F(ChargeTest, RecordAboveTheUnitsHpGivesNoCharge)
{
    // The defender's record shows more tenths than its unit (50 HP): no negative loss wraps into a full meter.
    fight(95, 90);
    EXPECT_EQ(meters(), (std::array<uint32_t, 4> { 0, 0, 0, 0 }));
}

// --- Turn start and tag records ------------------------------------------------------------------------------

TEST_F(PowerTest, ParalysedUnitsStaySpentThroughTheNextTurn)
{
    build_standard(13);
    unit(kFoot1).flags = 0x41; // paralysed by a strike
    unit(kTank1).flags = 0x01;
    unit(kArtillery1).flags = 0x49; // paralysed but carried
    port_power_refresh_units();
    EXPECT_EQ(unit(kFoot1).flags, 0x41);
    EXPECT_EQ(unit(kTank1).flags, 0x00);
    EXPECT_EQ(unit(kArtillery1).flags & 0x41, 0x41) << "a carried unit is left to Player_RefreshUnits";
}

TEST_F(PowerTest, TurnStartEndsThePower)
{
    build_standard(13);
    ASSERT_EQ(port_power_activate(1), 1);
    ASSERT_EQ(Player_GetPowerState(1), 1u);
    port_power_start_turn();
    EXPECT_EQ(Player_GetPowerState(1), 0u);
    EXPECT_EQ(state().players_ptr[1].firepower_bonus, 0);
    EXPECT_EQ((state().players_ptr[1].co_slot[0] >> 12) & 3u, 1u) << "the last activated kind stays";
}

// CO 1 has 3 CO power stars and 6 super power stars: its first CO power costs 150 (50 a star at no use yet), and
// after that use its super power costs 360 (60 a star at one use).
TEST_F(PowerTest, EachPowerCostsThePriceOfTheUsesBeforeIt)
{
    build_standard(1);
    ASSERT_EQ(Player_GetPowerCharge(1, 0), 2047u);
    ASSERT_EQ(port_power_activate(1), 1);
    EXPECT_EQ(Player_GetPowerCharge(1, 0), 2047u - 150u);
    EXPECT_EQ(Player_GetPowerUses(1, 0), 1u);
    port_power_start_turn();
    ASSERT_EQ(port_power_activate(2), 1);
    EXPECT_EQ(Player_GetPowerCharge(1, 0), 2047u - 150u - 360u);
    EXPECT_EQ(Player_GetPowerUses(1, 0), 2u);
}

TEST_F(PowerTest, TagRecordIsTheLastEntryNamingThePartner)
{
    kit::CombatData data;
    kit::write_power_roster(data.files().commanders);
    const uint32_t first = kit::CommandersBuilder::block_address(73);
    const uint32_t second = kit::CommandersBuilder::block_address(74);
    data.files().commanders.tag(6, 0, 9, 1, first).tag(6, 1, 9, 1, second).tag(6, 2, 10, 1, 0);
    ASSERT_TRUE(data.bind());
    EXPECT_EQ(Co_GetTagRecord(6, 9), co_tables.gCoTable[6].tags[1].record);
    EXPECT_EQ(Co_GetTagRecord(6 | 0x80, 9 | 0x80), co_tables.gCoTable[6].tags[1].record) << "ids are masked";
    EXPECT_EQ(Co_GetTagRecord(6, 11), nullptr);
    EXPECT_EQ(Co_GetTagRecord(40, 9), nullptr);
    EXPECT_EQ(Co_GetTagPowerNameId(6, 11), 0xF00001E7u);
    const kit::Bytes block = data.files().commanders.block(74);
    EXPECT_EQ(Co_GetTagPowerNameId(6, 9),
        static_cast<uint32_t>(block[16] | block[17] << 8 | block[18] << 16 | static_cast<uint32_t>(block[19]) << 24));
}

} // namespace
} // namespace co_power_test
