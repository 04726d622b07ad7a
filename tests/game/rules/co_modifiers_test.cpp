/*
 * Checks the rules that turn a CO's data, equipped skills, towers, weather and tag partner into
 * combat, range, cost and movement values. Most tests follow one path: fill a CombatData with
 * records, describe the battle with a builder, build both, write late values such as towers
 * straight into the player record, then query the rule functions. The expected numbers are worked
 * out by hand, so a change to a rule shows up as a changed sum. Many cases also plant a value in a
 * neighbouring record, power state or skill that must not be picked up.
 */
#include "combat_fixture.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "tests/param_tables.h"

#include <array>
#include <gtest/gtest.h>

namespace co_modifiers_test {
namespace {

using rules_test::CaseName;

// Up to six skills of a case; 0 = none.
using Skills = std::array<uint32_t, 6>;

// The three COs have different ids so that a record written for one of them cannot answer a lookup
// made for another.
constexpr uint32_t kCo = 3;
constexpr uint32_t kPartner = 9;
constexpr uint32_t kEnemyCo = 4;
constexpr uint8_t kCarrier = 5; // attack kind 0: combat class 9
// Artillery and tank share category 1 and differ in combat class. A record at index 1 therefore
// reaches both of them, while one at index 7 or 8 reaches just one.
constexpr uint8_t kArtillery = kit::kArtillery; // combat class 8
constexpr uint8_t kTank = kit::kTank; // category 1, combat class 7
constexpr uint8_t kFoot = kit::kFoot; // category 0
constexpr uint8_t kSpecial = kit::kSpecial; // category 6

// Shared set-up of the suite. The builder is only a description until build runs, so skills,
// weather and partners go in before it, and edits through player() come after it, when the battle
// state exists.
class CoModifiersTest : public combat_test::Fixture<> {
protected:
    // Player 1 (CO kCo in a power state, team 0) against player 2 (CO kEnemyCo, team 1) on a 3 x 1 map of forests.
    kit::BattleBuilder battle(uint32_t power_state = 0)
    {
        // The forest tiles matter to the terrain tests: a query at any of the three columns meets
        // terrain kind 4. Tests that need other ground make their own builder.
        kit::BattleBuilder b({ "FFF" });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kCo, power_state).co(2, kEnemyCo);
        return b;
    }
    // Gives player 1's commanding CO the skills of the list (0 entries are empty).
    template <class List> void skills(kit::BattleBuilder& b, const List& list)
    {
        // A Skills array has six entries and a shorter list leaves the rest at 0, so zeros are
        // skipped rather than passed on as skill ids.
        for (uint32_t n : list)
            if (n != 0)
                b.skill(1, n);
    }
};

// --- Firepower ----------------------------------------------------------------------------------------------------

struct FirepowerCase {
    const char* name;
    uint8_t type;
    uint32_t power_state;
    bool co_effects;
    int16_t category_fp, class_fp; // records of power state `power_state`
    // Firepower for one tower; the rule multiplies it by `towers`.
    int16_t tower_fp;
    uint8_t towers;
    Skills skills;
    uint8_t weather;
    // Goes into the player's firepower_bonus field, apart from the CO's class records.
    int16_t power_bonus;
    int32_t expected; // worked out by hand from the firepower rule
};

// One row is one complete battle. The row's power state selects both the block its records are
// written to and the state player 1's CO is in, so the two cannot drift apart.
class FirepowerTest : public CoModifiersTest, public kest_test::TableRow<FirepowerCase> { };

KEST_TABLE_TEST(FirepowerTest, BonusOfTheCommandingCo)
{
    const FirepowerCase& c = table_row();
    const uint32_t category = kit::rules_unit_types()[c.type].category;
    // Class records are indexed by category and by combat class in one shared range, so each row
    // fills two records. This choice yields 8 for attack kinds above 1, 7 for kind 1 and 9 for
    // kind 0; a type of any other class needs a class value of 0 in its row.
    const uint32_t combat_class = kit::rules_unit_types()[c.type].attack_kind > 1 ? 8
        : kit::rules_unit_types()[c.type].attack_kind == 1                        ? 7
                                                                                  : 9;
    kit::CombatData data;
    data.class_record(kCo, c.power_state, category, c.category_fp, 0, 0)
        .class_record(kCo, c.power_state, combat_class, c.class_fp, 0, 0)
        .co_value(kCo, c.power_state, kit::CoField::TowerFirepower, c.tower_fp);
    kit::BattleBuilder b = battle(c.power_state);
    skills(b, c.skills);
    b.weather(c.weather).co_effects(c.co_effects);
    build(data, b);
    // The map has no towers, so the count is set by hand, and it has to follow build, which sets
    // up the record.
    player(1).comm_towers = c.towers;
    player(1).firepower_bonus = c.power_bonus;

    EXPECT_EQ(Player_GetFirepowerBonus(1, 0, c.power_state, c.type), c.expected);
}

// The tower skill's five sits inside the product: 3 x (10 + 5) = 45 with skill 58. The power bonus
// is a plain addend, 10 + 25 = 35. Even so, the category 6 row and the row with CO effects off
// expect 0, although both carry a bonus of 25. The super power row has its records in state 2 and
// gets 30 + 10 = 40.
const FirepowerCase kFirepowerCases[] = {
    { "CategoryAndCombatClass", kTank, 0, true, 10, 5, 0, 0, {}, 0, 0, 15 },
    { "FootTakesNoCombatClassRecord", kFoot, 0, true, 10, 5, 0, 0, {}, 0, 0, 10 },
    { "CategorySixTakesNothing", kSpecial, 0, true, 10, 5, 0, 0, { 8 }, 0, 25, 0 },
    { "TowersMultiply", kTank, 0, true, 0, 0, 10, 3, {}, 0, 0, 30 },
    { "TowerSkillAddsFivePerTower", kTank, 0, true, 0, 0, 10, 3, { 58 }, 0, 0, 45 },
    { "DirectSkillsStack", kTank, 0, true, 0, 0, 0, 0, { 8, 9, 32, 33, 34 }, 0, 0, 26 },
    { "IndirectSkills", kArtillery, 0, true, 0, 0, 0, 0, { 32, 33, 34, 35 }, 0, 0, 13 },
    { "SnowSkills", kTank, 0, true, 0, 0, 0, 0, { 6, 51, 50 }, kWeatherSnow, 0, 40 },
    { "RainSkill", kTank, 0, true, 0, 0, 0, 0, { 6, 50, 52 }, kWeatherRain, 0, 20 },
    { "SandSkill", kTank, 0, true, 0, 0, 0, 0, { 51, 52 }, kWeatherSand, 0, 20 },
    { "PowerBonusComesLast", kTank, 0, true, 10, 0, 0, 0, {}, 0, 25, 35 },
    { "SuperPowerBlock", kTank, 2, true, 30, 10, 0, 0, {}, 0, 0, 40 },
    { "OffWithCoEffectsOff", kTank, 0, false, 10, 5, 10, 3, { 8, 9, 58 }, 0, 25, 0 },
};

KEST_TABLE(Situations, FirepowerTest, kest_test::table_rows(kFirepowerCases), CaseName());

struct TowerCase {
    // Slot 0 is the commanding CO and slot 1 the partner.
    const char* name;
    uint32_t slot, power_state;
};

class TowerTest : public CoModifiersTest, public kest_test::TableRow<TowerCase> { };

// With the battle builder's own commander data, whose power blocks give every CO and power state its own tower
// values, the tower firepower and defence per tower come from the block of the slot's CO (CO 3 commanding, CO 5 its
// partner) in the power state asked for; three towers multiply them.
KEST_TABLE_TEST(TowerTest, TowerValuesOfTheSlotsCoInThePowerState)
{
    const TowerCase& c = table_row();
    constexpr uint32_t kTowerPartner = 5;
    kit::BattleBuilder b = battle();
    b.partner(1, kTowerPartner);
    // Built without a CombatData, because the test needs the kit's own power blocks, where a wrong
    // CO or power state gives a wrong number.
    b.build();
    CurrentPlayer_SyncState();
    player(1).comm_towers = 3;
    // A tower skill would add its own firepower per tower and spoil the plain product of three
    // expected below, so its absence is a precondition.
    ASSERT_EQ(TowerFirepower(1, c.slot), 0) << "no tower skill";
    const uint32_t co = c.slot == 0 ? kCo : kTowerPartner;
    EXPECT_EQ(Player_GetComTowerFirepower(1, c.slot, c.power_state),
        3 * kit::CommandersBuilder::tower_firepower(co, c.power_state));
    EXPECT_EQ(Player_GetComTowerDefense(1, c.slot, c.power_state),
        3 * kit::CommandersBuilder::tower_defence(co, c.power_state));
}

KEST_TABLE(Towers, TowerTest,
    kest_test::table_values(TowerCase { "CommandingCoNoPower", 0, 0 }, TowerCase { "CommandingCoPower", 0, 1 },
        TowerCase { "CommandingCoSuperPower", 0, 2 }, TowerCase { "PartnerNoPower", 1, 0 },
        TowerCase { "PartnerSuperPower", 1, 2 }),
    CaseName());

// During a tag power (power-used 1 or 2, a partner set) the pair's tag firepower less 100 is added.
TEST_F(CoModifiersTest, TagFirepowerCountsOnlyDuringATagPower)
{
    kit::CombatData data;
    // Two tag stars and a tag firepower of 130. The neutral value is 100, so the pair is worth 130
    // - 100 = 30.
    data.tag(kCo, kPartner, 2, 130);
    kit::BattleBuilder b = battle();
    b.partner(1, kPartner);
    build(data, b);

    // The partner is already set here, which shows that the pair alone adds nothing while
    // power_used is 0.
    EXPECT_EQ(Player_GetFirepowerBonus(1, 0, 0, kTank), 0);
    for (uint8_t used : { 1, 2 }) {
        player(1).power_used = used;
        EXPECT_EQ(Player_GetFirepowerBonus(1, 0, 0, kTank), 30) << "power used " << int(used);
    }
    player(1).power_used = 0;
    // With power_used back at 0, the last argument alone decides whether the tag firepower counts:
    // 1 adds the 30, 0 leaves it out.
    EXPECT_EQ(Player_GetSlotFirepower(1, 0, 0, kTank, 1), 30);
    EXPECT_EQ(Player_GetSlotFirepower(1, 0, 0, kTank, 0), 0);
    // The stars need no running tag power, just a pair with a tag record; clearing the partner
    // slot below brings them to 0.
    EXPECT_EQ(Player_GetTagStars(1), 2);
    player(1).co_slot[1] = 0;
    player(1).power_used = 1;
    EXPECT_EQ(Player_GetFirepowerBonus(1, 0, 0, kTank), 0) << "no partner";
    EXPECT_EQ(Player_GetTagStars(1), 0);
}

// The computer player's chart damage of a CO slot takes the tag firepower while a tag power runs, as a real attack
// does: 100 + 30 percent of the chart's 55 is 71 (71.5 truncated); 55 outside a tag power or without a partner.
TEST_F(CoModifiersTest, ChartDamageOfASlotTakesTheTagFirepowerDuringATagPower)
{
    struct Case {
        uint8_t power_used;
        bool partner;
        int32_t want;
    };
    const Case cases[] = { { 0, true, 55 }, { 1, true, 71 }, { 2, true, 71 }, { 1, false, 55 } };
    for (const Case& c : cases) {
        // Data and battle are made anew in each pass, so a partner or tag state from one case
        // cannot carry over into the next.
        kit::CombatData data;
        data.tag(kCo, kPartner, 2, 130).chart(kTank, 0, kTank, 55);
        kit::BattleBuilder b = battle();
        if (c.partner)
            b.partner(1, kPartner);
        build(data, b);
        player(1).power_used = c.power_used;
        EXPECT_EQ(Co_GetSlotChartDamage(1, 0, 0, kTank, kTank, 0, 0), c.want)
            << "power used " << int(c.power_used) << (c.partner ? " with" : " without") << " a partner";
    }
}

// --- Defence ------------------------------------------------------------------------------------------------------

struct DefenceCase {
    const char* name;
    uint8_t type, opponent;
    bool co_effects;
    // Both are written to power state 0, the state the defence battle runs in.
    int16_t category_def, class_def;
    int16_t tower_def;
    uint8_t towers;
    Skills skills;
    int16_t power_bonus;
    int32_t expected;
};

class DefenceTest : public CoModifiersTest, public kest_test::TableRow<DefenceCase> { };

KEST_TABLE_TEST(DefenceTest, BonusOfTheCommandingCo)
{
    const DefenceCase& c = table_row();
    const uint32_t category = kit::rules_unit_types()[c.type].category;
    // Same mapping as in the firepower test. The copter row is of combat class 10, which this
    // choice cannot yield, so its class_def stays 0.
    const uint32_t combat_class = kit::rules_unit_types()[c.type].attack_kind > 1 ? 8
        : kit::rules_unit_types()[c.type].attack_kind == 1                        ? 7
                                                                                  : 9;
    kit::CombatData data;
    data.class_record(kCo, 0, category, 0, c.category_def, 0)
        .class_record(kCo, 0, combat_class, 0, c.class_def, 0)
        .co_value(kCo, 0, kit::CoField::TowerDefence, c.tower_def);
    kit::BattleBuilder b = battle();
    skills(b, c.skills);
    b.co_effects(c.co_effects);
    build(data, b);
    player(1).comm_towers = c.towers;
    player(1).defence_bonus = c.power_bonus;

    EXPECT_EQ(Player_GetDefenseBonus(1, c.type, c.opponent, 0, 0), c.expected);
}

// The opponent decides which skills count: 37, 38, 39 and 12 give 20 against a tank, but against
// the carrier, with attack kind 0, the same four plus 40 give 0. Skill 10 is worth 10 to a tank,
// and 41 adds another 10 for the carrier, making 20. Category 6 and switched-off CO effects give 0
// in spite of power bonuses of 20 and 15.
const DefenceCase kDefenceCases[] = {
    { "CategoryAndCombatClass", kTank, kTank, true, 10, 5, 0, 0, {}, 0, 15 },
    { "FootTakesNoCombatClassRecord", kFoot, kTank, true, 10, 5, 0, 0, {}, 0, 10 },
    { "CategorySixTakesNothing", kSpecial, kTank, true, 10, 5, 0, 0, { 10 }, 20, 0 },
    { "TowersMultiply", kTank, kTank, true, 0, 0, 4, 2, {}, 0, 8 },
    { "AgainstDirectAttackers", kTank, kTank, true, 0, 0, 0, 0, { 37, 38, 39, 12 }, 0, 20 },
    { "AgainstIndirectAttackers", kTank, kArtillery, true, 0, 0, 0, 0, { 37, 39, 40, 12, 13, 14 }, 0, 160 },
    { "AgainstNonAttackers", kTank, kCarrier, true, 0, 0, 0, 0, { 37, 38, 39, 40, 12 }, 0, 0 },
    { "SkillTenForEveryType", kTank, kTank, true, 0, 0, 0, 0, { 10, 41 }, 0, 10 },
    { "SkillFortyOneForCombatClassNine", kCarrier, kTank, true, 0, 0, 0, 0, { 10, 41 }, 0, 20 },
    { "SkillFortyOneNotForCombatClassTen", kit::kCopter, kTank, true, 0, 0, 0, 0, { 41 }, 0, 0 },
    { "PowerBonusAdded", kTank, kTank, true, 10, 0, 0, 0, {}, 15, 25 },
    { "OffWithCoEffectsOff", kTank, kArtillery, false, 10, 5, 4, 2, { 10, 39, 14 }, 15, 0 },
};

KEST_TABLE(Situations, DefenceTest, kest_test::table_rows(kDefenceCases), CaseName());

// --- Luck, counter, cost, range and terrain firepower, with CO effects on and off -----------------------------------

struct ValueCase {
    const char* name;
    bool co_effects;
    // With CO effects off, the values from skills 67, 68, 16 and 45 remain, while those from the
    // CO's own records fall away. Cost thus goes from -20 - 13 = -33 to -13, and the artillery's
    // range from 3 + 2 = 5 to 3.
    int32_t good_luck, bad_luck, counter, cost_percent, artillery_range, terrain_firepower;
};

class ValueTest : public CoModifiersTest, public kest_test::TableRow<ValueCase> { };

// CO 3 in power state 0: good luck 12, tag stars 2 with the partner, skill 71; bad luck 7; counter 20; cost -20
// with skills 67 and 68; artillery range +1 (category) +1 (combat class); forest firepower 15 with skills 16 and
// 45. CO row 2 gives 7 at terrain kind 1 and 99 at kind 4.
KEST_TABLE_TEST(ValueTest, NeutralValuesWithCoEffectsOff)
{
    const ValueCase& c = table_row();
    kit::CombatData data;
    // The tag firepower of 100 is neutral, so the pair contributes through its two stars alone.
    // The values of CO row 2 serve the case with effects off: 7 is expected there although the
    // unit stands in a forest, and the 99 would reveal a lookup by the real terrain kind.
    data.co_value(kCo, 0, kit::CoField::GoodLuck, 12)
        .co_value(kCo, 0, kit::CoField::BadLuck, 7)
        .co_value(kCo, 0, kit::CoField::Counter, 20)
        .co_value(kCo, 0, kit::CoField::CostPercent, -20)
        .tag(kCo, kPartner, 2, 100)
        .class_record(kCo, 0, 1, 0, 0, 1)
        .class_record(kCo, 0, 8, 0, 0, 1)
        .terrain_firepower(kCo, 0, kit::kForest, 15)
        .terrain_firepower(2, 0, kit::kPlain, 7)
        .terrain_firepower(2, 0, kit::kForest, 99);
    kit::BattleBuilder b = battle();
    b.partner(1, kPartner).co_effects(c.co_effects);
    skills(b, Skills { 71, 67, 68, 16, 45 });
    build(data, b);

    EXPECT_EQ(Player_GetGoodLuck(1), c.good_luck);
    EXPECT_EQ(Player_GetBadLuck(1), c.bad_luck);
    EXPECT_EQ(Player_GetCounterBonus(1), c.counter);
    EXPECT_EQ(Player_GetCoCostPercent(1, 0, 0, kTank), c.cost_percent);
    // Has to agree with the line above, since player 1's CO is in power state 0, the state passed
    // there.
    EXPECT_EQ(func_020df900(1, kTank), c.cost_percent);
    EXPECT_EQ(GetUnitMaxRange(1, kArtillery), c.artillery_range);
    EXPECT_EQ(TerrainFirepower(1, kTank, 1, 0), c.terrain_firepower);
}

// Forest: 2 stars doubled to 20 tenths, half of that with skill 16, and 10 with the forest skill 45.
KEST_TABLE(Switch, ValueTest,
    kest_test::table_values(ValueCase { "On", true, 5 * 2 + 10 + 12, 7, 20, -20 - 13, 3 + 2, 15 + 10 + 10 },
        ValueCase { "Off", false, 10, 0, 0, -13, 3, 7 + 10 + 10 }),
    CaseName());

TEST_F(CoModifiersTest, TerrainSkillsByKind)
{
    // Five columns with four kinds of ground. Each special tile should find its one matching skill
    // and yield 10, so a skill that also worked on a foreign kind would push a sum to 20.
    kit::BattleBuilder b({ ".MFCC" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kCo);
    skills(b, Skills { 47, 45, 44, 46, 48 });
    build(kit::CombatData(), b);
    // Kind 1 (plain) has no skill; 3 mountain (47), 4 forest (45), 6 city (46).
    EXPECT_EQ(TerrainFirepower(1, kTank, 0, 0), 0);
    EXPECT_EQ(TerrainFirepower(1, kTank, 1, 0), 10);
    EXPECT_EQ(TerrainFirepower(1, kTank, 2, 0), 10);
    EXPECT_EQ(TerrainFirepower(1, kTank, 3, 0), 10);
    // The second word of a skill set holds skills 33 to 64, so skill n is bit n - 33: skill 46 is
    // bit 13.
    player(1).skills[0][1] &= ~(1u << (46 - 33));
    EXPECT_EQ(TerrainFirepower(1, kTank, 4, 0), 0) << "skill 46 removed";
}

TEST_F(CoModifiersTest, StealthFirepowerNeedsAHiddenUnitAndSkillFortyNine)
{
    kit::BattleBuilder b = battle();
    // Effects are off on purpose, to show that skill 49 does not depend on that switch.
    b.co_effects(false);
    build(kit::CombatData(), b);
    EXPECT_EQ(StealthFirepower(1, 1), 0);
    player(1).skills[0][1] |= 1u << (49 - 33);
    EXPECT_EQ(StealthFirepower(1, 1), 15) << "a skill outside the CO values counts with CO effects off";
    EXPECT_EQ(StealthFirepower(1, 0), 0);
    // The tile is a forest, but there is no terrain skill and no terrain record, so the terrain
    // part is 0 and the sum is the stealth part alone.
    EXPECT_EQ(TerrainAndStealthFirepower(1, kTank, 0, 0, 1), 15);
}

// --- Range ---------------------------------------------------------------------------------------------------------

struct RangeCase {
    const char* name;
    uint8_t max_range;
    uint8_t weather;
    int16_t category_range;
    // The bonus after the sand penalty and the lower limit, so that record range plus bonus is the
    // final range in every row.
    int32_t bonus;
    int32_t want_max_range;
};

class RangeTest : public CoModifiersTest, public kest_test::TableRow<RangeCase> { };

// The limit is applied to the finished range and the bonus is derived from it. For example, 4 with
// a record of -5 would be -1; it is raised to 2, and the bonus reported is 2 - 4 = -2. In sand, a
// range of 2 would drop to 1, so the bonus becomes 0.
KEST_TABLE_TEST(RangeTest, SandCostsOneButLeavesAtLeastTwo)
{
    const RangeCase& c = table_row();
    kit::CombatData data;
    data.ranges(kArtillery, 2, c.max_range).class_record(kCo, 0, 1, 0, 0, c.category_range);
    kit::BattleBuilder b = battle();
    b.weather(c.weather);
    build(data, b);
    EXPECT_EQ(GetCoRangeBonus(1, 0, 0, kArtillery), c.bonus);
    EXPECT_EQ(GetUnitMaxRange(1, kArtillery), c.want_max_range);
}

KEST_TABLE(Weather, RangeTest,
    kest_test::table_values(RangeCase { "ClearKeepsTheRecord", 3, kWeatherClear, 1, 1, 4 },
        RangeCase { "SandRangeThreeDropsToTwo", 3, kWeatherSand, 0, -1, 2 },
        RangeCase { "SandRangeTwoKeepsTwo", 2, kWeatherSand, 0, 0, 2 },
        RangeCase { "SandWithBonus", 3, kWeatherSand, 2, 1, 4 }, // 3 + 2 - 1
        RangeCase { "NegativeRecordStopsAtTwo", 4, kWeatherClear, -5, -2, 2 }),
    CaseName());

// Neither the sand penalty nor the limit of two may touch a unit of range 1: a penalty would make
// the bonus 0 instead of 1. The special unit gets 0 because the record belongs to category 1.
TEST_F(CoModifiersTest, DirectUnitsKeepTheirRecordRangeInSand)
{
    kit::CombatData data;
    data.class_record(kCo, 0, 1, 0, 0, 1);
    kit::BattleBuilder b = battle();
    b.weather(kWeatherSand);
    build(data, b);
    EXPECT_EQ(GetCoRangeBonus(1, 0, 0, kTank), 1) << "maximum range 1: the bonus is returned unchanged";
    EXPECT_EQ(GetCoRangeBonus(1, 0, 0, kSpecial), 0);
}

TEST_F(CoModifiersTest, CoMaxRangeOfAUnitUsesPowerStateZero)
{
    kit::CombatData data;
    // Different records in states 0 and 2 tell the functions apart: 3 + 1 = 4 comes from state 0
    // and 3 + 3 = 6 from the running super power.
    data.class_record(kCo, 0, 1, 0, 0, 1).class_record(kCo, 2, 1, 0, 0, 3);
    kit::BattleBuilder b = battle(2);
    b.unit(1, kArtillery, 0, 0);
    build(data, b);
    // The kit's artillery reaches 3.
    EXPECT_EQ(Unit_GetCoMaxRange(&unit(b.slot(0))), 4);
    EXPECT_EQ(GetUnitMaxRange(1, kArtillery), 6) << "3 + 3 in the super power";
    EXPECT_EQ(GetCoUnitMaxRange(1, 0, 1, kArtillery), 3) << "power state 1 has no record of its own";
}

// --- Movement boost and cost ---------------------------------------------------------------------------------------

TEST_F(CoModifiersTest, MovementBoostForCombatClassNineWithSkillThirtySix)
{
    kit::BattleBuilder b = battle();
    skills(b, Skills { 36 });
    build(kit::CombatData(), b);
    EXPECT_EQ(MovementBoost(1, 0, kCarrier), 1);
    EXPECT_EQ(MovementBoost(1, 0, kTank), 0);
    EXPECT_EQ(MovementBoost(1, 0, kit::kCopter), 0) << "combat class 10";
    EXPECT_EQ(MovementBoost(1, 1, kCarrier), 0) << "the partner's set has no skill 36";
}

struct CostCase {
    const char* name;
    Skills skills;
    // Signed percentage, negative for cheaper units. The two skills add up: -5 - 8 = -13.
    int32_t reduction;
};

class CostTest : public CoModifiersTest, public kest_test::TableRow<CostCase> { };

KEST_TABLE_TEST(CostTest, SkillsSixtySevenAndSixtyEightLowerCosts)
{
    kit::BattleBuilder b = battle();
    skills(b, table_row().skills);
    build(kit::CombatData(), b);
    EXPECT_EQ(CostReduced(1, 0), table_row().reduction);
}

KEST_TABLE(Skills, CostTest,
    kest_test::table_values(CostCase { "None", {}, 0 }, CostCase { "SixtySeven", { 67 }, -5 },
        CostCase { "SixtyEight", { 68 }, -8 }, CostCase { "Both", { 67, 68 }, -13 }),
    CaseName());

// --- Derived values ------------------------------------------------------------------------------------------------

// MovementCost rebuilds the skill sets, then each player's move-cost selector and terrain star change: minus ten
// per star that the commanding CO of each player of another team takes away, in its power state.
TEST_F(CoModifiersTest, MovementCostDerivesSelectorAndTerrainStarChange)
{
    kit::CombatData data;
    // These skills belong to the COs' data, per power state, so the rebuild finds them again.
    // Skill 57 alone leads to selector 2, and 56 with 57 to selector 3.
    data.co_skill(kCo, 0, 56).co_skill(kCo, 0, 57).co_skill(kEnemyCo, 1, 57);
    // The cut of 7 sits in player 2's state 0 while that CO is in state 1; reading the wrong state
    // would give -70 instead of -20.
    data.co_star_cut(kCo, 0, 1).co_star_cut(kEnemyCo, 1, 2).co_star_cut(kEnemyCo, 0, 7).co_star_cut(11, 0, 4);
    kit::BattleBuilder b({ "..." });
    // Players 1 and 3 share team 0, so neither takes stars from the other, and their cuts add up
    // against player 2: (1 + 4) x -10 = -50.
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0);
    b.co(1, kCo).co(2, kEnemyCo, 1).co(3, 11);
    b.skill(3, 56); // not built in: gone after the rebuild
    build(data, b);

    MovementCost();

    EXPECT_EQ(player(1).move_cost_selector, 3);
    EXPECT_EQ(player(2).move_cost_selector, 2);
    EXPECT_EQ(player(3).move_cost_selector, 0);
    EXPECT_EQ(player(1).terrain_star_change, -20) << "player 2's CO power cuts two stars";
    EXPECT_EQ(player(3).terrain_star_change, -20);
    EXPECT_EQ(player(2).terrain_star_change, -50) << "players 1 and 3 cut one and four";
    EXPECT_EQ(player(1).skills[0][1], 0x01800000u) << "skills 56 and 57: bits 23 and 24 of the second word";
    EXPECT_EQ(player(3).skills[0][1], 0u);
}

TEST_F(CoModifiersTest, DataAccessGuardsIdsStatesAndRecords)
{
    kit::CombatData data;
    // Three different numbers in one record, so that mixing up the firepower, defence and range
    // fields cannot go unnoticed.
    data.class_record(kCo, 1, 4, -3, 6, 9);
    build(data, battle());
    EXPECT_EQ(Co_GetClassModifier(kCo, 1, 4, kCoClassFirepower), -3);
    EXPECT_EQ(Co_GetClassModifier(kCo, 1, 4, kCoClassDefence), 6);
    EXPECT_EQ(Co_GetClassModifier(kCo, 1, 4, kCoClassRange), 9);
    // Record 11 and, below, power state 3 lie outside the tables; such lookups answer the neutral
    // 0.
    EXPECT_EQ(Co_GetClassModifier(kCo, 1, 11, kCoClassFirepower), 0);
    EXPECT_EQ(Co_GetClassModifier(kCo, 3, 4, kCoClassFirepower), 0);
    // Valid CO ids end at 27. A null block is the answer for 28, so callers must check before they
    // read from it.
    EXPECT_EQ(Co_GetPowerBlock(28, 0), nullptr);
    EXPECT_EQ(Co_GetPowerBlock(128 + kCo, 1), Co_GetPowerBlock(kCo, 1)) << "the CO id is 7 bits";
    // A pair without a tag record answers 100, which becomes a bonus of 0 once the 100 is
    // subtracted.
    EXPECT_EQ(Co_GetTagFirepower(kCo, 40), 100);
    EXPECT_EQ(Player_GetFirepowerBonus(5, 0, 0, kTank), 0);
    EXPECT_EQ(Player_GetGoodLuck(0), 10) << "no player record: the neutral good luck";
}

} // namespace
} // namespace co_modifiers_test
