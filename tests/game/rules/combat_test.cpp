#include "combat_fixture.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/combat.h"
#include "game/shell/base/hw_math.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>

namespace combat_test {
namespace {

using rules_test::CaseName;

constexpr uint32_t kAttackerCo = 3;
constexpr uint32_t kDefenderCo = 4;
// The generator state the luck cases start from.
constexpr uint32_t kLuckSeed = 0x1234567u;

class CombatTest : public combat_test::Fixture<> {
protected:
    // Player 1 (CO 3) attacks from (0, 0) the unit of player 2 (CO 4) on (1, 0) of a two-cell map.
    kit::BattleBuilder duel(uint8_t attacker, int32_t attacker_hp, char attacker_terrain, uint8_t defender,
        int32_t defender_hp, char defender_terrain)
    {
        kit::BattleBuilder battle({ std::string { attacker_terrain, defender_terrain } });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kAttackerCo).co(2, kDefenderCo);
        battle.unit(1, attacker, 0, 0).hp(static_cast<uint8_t>(attacker_hp));
        battle.unit(2, defender, 1, 0).hp(static_cast<uint8_t>(defender_hp));
        return battle;
    }
    void simulate(uint32_t attacker_slot, uint32_t defender_slot)
    {
        const UnitRecord& attacker = unit(attacker_slot);
        const int16_t position[2] = { attacker.x, attacker.y };
        Combat_SimulateBattle(attacker_slot, defender_slot, position);
    }
    Combatant& attacker_record() { return state().fighters[0]; }
    Combatant& defender_record() { return state().fighters[1]; }
};

// --- Damage of a table of situations --------------------------------------------------------------------------

// What one side's record holds after the fight.
struct SideResult {
    uint16_t weapon;
    int32_t base; // chart damage of the weapon with firepower
    int32_t hp; // clamped at 0
    int32_t hp_lost; // not clamped
    int32_t ammunition; // the record's; the unit record keeps its own
};

struct DamageCase {
    const char* name;
    uint8_t attacker, defender;
    uint8_t attack_primary, attack_secondary; // attacker's chart against the defender
    uint8_t counter_primary, counter_secondary; // defender's chart against the attacker
    int32_t attacker_hp, defender_hp;
    char attacker_terrain, defender_terrain;
    int16_t firepower; // category record of the attacker's CO
    int16_t defence; // category record of the defender's CO
    SideResult want_attacker, want_defender;
};

class DamageTest : public CombatTest, public kest_test::TableRow<DamageCase> { };

KEST_TABLE_TEST(DamageTest, HpFollowTheDamageFormula)
{
    const DamageCase& c = table_row();
    const auto& types = kit::rules_unit_types();
    kit::CombatData data;
    data.chart(c.attacker, 0, c.defender, c.attack_primary).chart(c.attacker, 1, c.defender, c.attack_secondary);
    data.chart(c.defender, 0, c.attacker, c.counter_primary).chart(c.defender, 1, c.attacker, c.counter_secondary);
    data.class_record(kAttackerCo, 0, types[c.attacker].category, c.firepower, 0, 0);
    data.class_record(kDefenderCo, 0, types[c.defender].category, 0, c.defence, 0);
    kit::BattleBuilder battle
        = duel(c.attacker, c.attacker_hp, c.attacker_terrain, c.defender, c.defender_hp, c.defender_terrain);
    build(data, battle);
    const int32_t attacker_ammo = ammo(battle.slot(0));

    simulate(battle.slot(0), battle.slot(1));

    const SideResult& a = c.want_attacker;
    const SideResult& d = c.want_defender;
    EXPECT_EQ(attacker_record().weapon, a.weapon);
    EXPECT_EQ(defender_record().weapon, d.weapon);
    EXPECT_EQ(attacker_record().base_damage, a.base);
    EXPECT_EQ(defender_record().base_damage, d.base);
    EXPECT_EQ(defender_record().hp, d.hp);
    EXPECT_EQ(attacker_record().hp, a.hp);
    EXPECT_EQ(defender_record().hp_lost, d.hp_lost) << "HP lost is not clamped";
    EXPECT_EQ(attacker_record().hp_lost, a.hp_lost);
    EXPECT_EQ(attacker_record().ammunition, a.ammunition);
    EXPECT_EQ(defender_record().ammunition, d.ammunition);
    // The simulation changes no unit record.
    EXPECT_EQ(hp(battle.slot(0)), c.attacker_hp);
    EXPECT_EQ(hp(battle.slot(1)), c.defender_hp);
    EXPECT_EQ(ammo(battle.slot(0)), attacker_ammo);
}

using kit::kHeavyFoot;
using kit::kStealth;
using kit::kTank;
constexpr uint8_t kHeavyTank = 8;
constexpr uint16_t P = kWeaponPrimary;
constexpr uint16_t S = kWeaponSecondary;
constexpr uint16_t N = kWeaponNone;

// Kit data: defence stars plain 1, forest 2, city 3, mountain 4; full ammunition tank 9, heavy tank 8, heavy foot
// 3, stealth 6; neutral COs (luck draws add nothing). A side's defence is 100 + its CO's bonus + shown HP x stars,
// at most 200; the base is chart x (100 + firepower) / 100 (at least 1 for a chart above 0); a strike is
// shown HP x base / 10 and takes (200 - defence) x strike / 100. Shown HP: tenths rounded up.
const DamageCase kDamageCases[] = {
    // The worked example: base 55, full HP, defender on 3 stars (city), no bonuses: 70 x 55 / 100 = 38 lost.
    { "WorkedExample", kTank, kHeavyTank, 55, 0, 0, 0, 100, 100, '.', 'C', 0, 0, { P, 55, 100, 0, 8 },
        { N, 0, 62, 38, 8 } },
    // Strike 50 at defence 120 (forest): 80 x 50 / 100 = 40, 60 left; counter 6 x 45 / 10 = 27 at defence 110:
    // 90 x 27 / 100 = 24.
    { "CounterStrike", kTank, kHeavyTank, 50, 0, 45, 0, 100, 100, '.', 'F', 0, 0, { P, 50, 76, 24, 8 },
        { P, 45, 60, 40, 7 } },
    // HP 35 shows 4: strike 4 x 60 / 10 = 24, 90 x 24 / 100 = 21, 79 left; counter 8 x 40 / 10 = 32 at the
    // attacker's defence 100 + 4 x 1 = 104: 96 x 32 / 100 = 30.
    { "WeakAttackerDealsItsTenths", kTank, kHeavyTank, 60, 0, 40, 0, 35, 100, '.', '.', 0, 0, { P, 60, 5, 30, 8 },
        { P, 40, 79, 21, 7 } },
    // HP 1 shows 1: strike 9, 90 x 9 / 100 = 8, 92 left; counter 10 x 40 / 10 = 40 at defence 100 + 1 x 4 = 104:
    // 96 x 40 / 100 = 38 lost, HP 1 - 38 clamped to 0.
    { "AttackerAtHpOneDealsATenth", kTank, kHeavyTank, 90, 0, 40, 0, 1, 100, 'M', '.', 0, 0, { P, 90, 0, 38, 8 },
        { P, 40, 92, 8, 7 } },
    // HP 46 shows 5 on 4 stars: defence 120; strike 70: 80 x 70 / 100 = 56 lost, 46 - 56 = -10, so it shows 0 HP
    // and its counter is 0 x 80 / 10 = 0.
    { "HurtDefenderCountersWithItsRemainingHp", kTank, kHeavyTank, 70, 0, 80, 0, 100, 46, '.', 'M', 0, 0,
        { P, 70, 100, 0, 8 }, { P, 80, 0, 56, 7 } },
    // Secondary 45 beats primary 20 and spends no ammunition: 90 x 45 / 100 = 40, 60 left; counter with the
    // secondary 30: 6 x 30 / 10 = 18, 90 x 18 / 100 = 16.
    { "SecondaryStrongerThanPrimary", kHeavyFoot, kHeavyTank, 20, 45, 0, 30, 100, 100, '.', '.', 0, 0,
        { S, 45, 84, 16, 3 }, { S, 30, 60, 40, 8 } },
    // Primary 60: 90 x 60 / 100 = 54, 46 left; counter 5 x 50 / 10 = 25, 90 x 25 / 100 = 22.
    { "PrimaryStrongerThanSecondary", kHeavyFoot, kHeavyTank, 60, 45, 50, 0, 100, 100, '.', '.', 0, 0,
        { P, 60, 78, 22, 2 }, { P, 50, 46, 54, 7 } },
    // 90 x 40 / 100 = 36.
    { "TieGoesToTheSecondaryWeapon", kHeavyFoot, kHeavyTank, 40, 40, 0, 0, 100, 100, '.', '.', 0, 0,
        { S, 40, 100, 0, 3 }, { N, 0, 64, 36, 8 } },
    // Base 55 x 130 / 100 = 71: 90 x 71 / 100 = 63.
    { "FirepowerRaisesTheBase", kTank, kHeavyTank, 55, 0, 0, 0, 100, 100, '.', '.', 30, 0, { P, 71, 100, 0, 8 },
        { N, 0, 37, 63, 8 } },
    // Defence 100 + 20 + 10 x 2 = 140: 60 x 55 / 100 = 33.
    { "DefenceLowersTheLoss", kTank, kHeavyTank, 55, 0, 0, 0, 100, 100, '.', 'F', 0, 20, { P, 55, 100, 0, 8 },
        { N, 0, 67, 33, 8 } },
    // 1 x 50 / 100 = 0, raised to 1; strike 10 x 1 / 10 = 1: 90 x 1 / 100 = 0 lost.
    { "ChartOneAtMinusFiftyStillHits", kTank, kHeavyTank, 1, 0, 0, 0, 100, 100, '.', '.', -50, 0, { P, 1, 100, 0, 8 },
        { N, 0, 100, 0, 8 } },
    // Kind flags 16 on a mountain: defence 100, so all of the strike 55 is lost.
    { "NoTerrainDefenceForFlagsSixteen", kTank, kStealth, 55, 0, 0, 0, 100, 100, '.', 'M', 0, 0, { P, 55, 100, 0, 8 },
        { N, 0, 45, 55, 6 } },
    // 100 + 150 + 40 = 290 stops at 200: nothing is lost.
    { "DefenceNeverAboveTwoHundred", kTank, kHeavyTank, 99, 0, 0, 0, 100, 100, '.', 'M', 0, 150, { P, 99, 100, 0, 8 },
        { N, 0, 100, 0, 8 } },
    // HP 10 shows 1: defence 101; 99 x 120 / 100 = 118 lost, 10 - 118 shows 0 HP, so the counter is 0.
    { "DestroyedDefenderDoesNotStrikeBack", kTank, kHeavyTank, 120, 0, 90, 0, 100, 10, '.', '.', 0, 0,
        { P, 120, 100, 0, 8 }, { P, 90, 0, 118, 7 } },
};

KEST_TABLE(Situations, DamageTest, kest_test::table_rows(kDamageCases), CaseName());

// The stealth unit's kind flags are exactly 16, which takes its terrain defence away.
TEST_F(CombatTest, KitStealthTypeHasKindFlagsSixteen)
{
    EXPECT_EQ(kit::rules_unit_types()[kit::kStealth].kind_flags, 16);
}

// --- Luck ---------------------------------------------------------------------------------------------------------

struct LuckCase {
    const char* name;
    int16_t good, bad; // both COs
    uint8_t counter_chart; // 0: the defender cannot strike back
    uint32_t rng_after; // the generator state after the fight's draws
    int32_t attacker_hp, defender_hp, defender_lost;
};

class LuckTest : public CombatTest, public kest_test::TableRow<LuckCase> { };

// The good draw comes before the bad one, the attacker's before the defender's; a bad luck of 0 draws nothing,
// a side without damage draws nothing; a good luck of 0 takes the divider's remainder by zero (the draw itself).
KEST_TABLE_TEST(LuckTest, DrawsInOrderAndAddsGoodLessBad)
{
    const LuckCase& c = table_row();
    kit::CombatData data;
    data.chart(kTank, 0, kHeavyTank, 40).chart(kHeavyTank, 0, kTank, c.counter_chart);
    for (uint32_t co : { kAttackerCo, kDefenderCo })
        data.co_value(co, 0, kit::CoField::GoodLuck, c.good).co_value(co, 0, kit::CoField::BadLuck, c.bad);
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, '.');
    build(data, battle);

    Rng_SetState(kLuckSeed);
    simulate(battle.slot(0), battle.slot(1));

    EXPECT_EQ(hw_rng.gRngState, c.rng_after);
    EXPECT_EQ(defender_record().hp, c.defender_hp);
    EXPECT_EQ(defender_record().hp_lost, c.defender_lost);
    EXPECT_EQ(attacker_record().hp, c.attacker_hp);
    EXPECT_EQ(attacker_record().damage_value, 36) << "the damage value is luck-free: 90 x 40 / 100";
}

// From the seed the generator gives 832248008, 174058729, 76632274, 880166187 (s -> ((4s + 3)(4s + 2) mod 2^32)
// / 4). Both sides at full HP on plain (defence 110): a strike of d takes 90 x d / 100.
KEST_TABLE(Draws, LuckTest,
    kest_test::table_values(
        // Attacker 40 + 832248008 % 10 - 174058729 % 5 = 40 + 8 - 4 = 44: 39 lost, 61 left; defender
        // 30 + 76632274 % 10 - 880166187 % 5 = 30 + 4 - 2 = 32, 7 x 32 / 10 = 22: 90 x 22 / 100 = 19.
        LuckCase { "GoodAndBadBothSides", 10, 5, 30, 880166187, 81, 61, 39 },
        // Attacker 40 + 8 = 48: 43 lost, 57 left; defender 30 + 174058729 % 10 = 39, 6 x 39 / 10 = 23: 20.
        LuckCase { "NoBadLuckOneDrawEach", 10, 0, 30, 174058729, 80, 57, 43 },
        // Attacker 44 as above: 39 lost; the defender has no damage and draws nothing.
        LuckCase { "SideWithoutDamageDrawsNothing", 10, 5, 0, 174058729, 100, 61, 39 },
        // Attacker (40 + 832248008) in 16 bits = 6384: 90 x 6384 / 100 = 5745 lost.
        LuckCase { "GoodLuckZeroTakesTheWholeDraw", 0, 0, 0, 832248008, 100, 0, 5745 },
        // Attacker 40 + 0 - 174058729 % 60 = 40 - 49 < 0: 0; defender 20 + 0 - 880166187 % 60 = 20 - 27 < 0: 0.
        LuckCase { "LargeBadLuckCannotGoBelowZero", 1, 60, 20, 880166187, 100, 100, 0 }),
    CaseName());

// The no-luck flag stops the draws of object damage but not those of a real attack.
TEST_F(CombatTest, RealAttacksDrawLuckEvenWithTheNoLuckFlag)
{
    kit::CombatData data;
    data.chart(kTank, 0, kHeavyTank, 40).co_value(kAttackerCo, 0, kit::CoField::GoodLuck, 10);
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, '.');
    build(data, battle);
    state().rules.no_luck = 1;
    Rng_SetState(77);

    simulate(battle.slot(0), battle.slot(1));

    // One draw: (311 x 310) / 4 = 24102.
    EXPECT_EQ(hw_rng.gRngState, 24102u);
}

// --- Counter-first, range and the clamp -----------------------------------------------------------------------------

struct CounterFirstCase {
    const char* name;
    uint32_t skill;
    uint32_t power_state;
    int expected;
};

class CounterFirstTest : public CombatTest, public kest_test::TableRow<CounterFirstCase> { };

KEST_TABLE_TEST(CounterFirstTest, SkillThreeOrSuperPowerWithSkillSeventyThree)
{
    const CounterFirstCase& c = table_row();
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, '.');
    battle.co(2, kDefenderCo, c.power_state);
    if (c.skill != 0)
        battle.skill(2, c.skill);
    build(kit::CombatData(), battle);
    EXPECT_EQ(CounterFirst(2), c.expected);
}

KEST_TABLE(Skills, CounterFirstTest,
    kest_test::table_values(CounterFirstCase { "None", 0, 0, 0 }, CounterFirstCase { "SkillThree", 3, 0, 1 },
        CounterFirstCase { "SkillThreeInPower", 3, 1, 1 },
        CounterFirstCase { "SkillSeventyThreeWithoutPower", 73, 0, 0 },
        CounterFirstCase { "SkillSeventyThreeInCoPower", 73, 1, 0 },
        CounterFirstCase { "SkillSeventyThreeInSuperPower", 73, 2, 1 }),
    CaseName());

// With counter-first the defender strikes at full HP, and an attacker destroyed by it deals nothing.
TEST_F(CombatTest, CounterFirstDefenderStrikesBeforeTheAttacker)
{
    kit::CombatData data;
    data.chart(kTank, 0, kHeavyTank, 60).chart(kHeavyTank, 0, kTank, 50);
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, '.');
    battle.skill(2, 3);
    build(data, battle);

    simulate(battle.slot(0), battle.slot(1));

    // The defender's strike: 10 x 50 / 10 = 50 against defence 110, 90 x 50 / 100 = 45 lost; then the attacker
    // with what is left: 55 shows 6, 6 x 60 / 10 = 36, 90 x 36 / 100 = 32 lost.
    EXPECT_EQ(attacker_record().hp, 55);
    EXPECT_EQ(defender_record().hp, 68);
}

TEST_F(CombatTest, AttackerDestroyedByACounterFirstStrikeDealsNothing)
{
    kit::CombatData data;
    data.chart(kTank, 0, kHeavyTank, 60).chart(kHeavyTank, 0, kTank, 90);
    kit::BattleBuilder battle = duel(kTank, 30, '.', kHeavyTank, 100, '.');
    battle.skill(2, 3);
    build(data, battle);

    simulate(battle.slot(0), battle.slot(1));

    EXPECT_EQ(attacker_record().hp, 0);
    EXPECT_EQ(defender_record().hp, 100);
    EXPECT_EQ(defender_record().hp_lost, 0);
}

// A defender never strikes back at range, counter-first or not; a direct unit has no weapon at range 2.
TEST_F(CombatTest, NoCounterAtRange)
{
    kit::CombatData data;
    data.chart(kit::kArtillery, 0, kHeavyTank, 50).chart(kHeavyTank, 0, kit::kArtillery, 90);
    kit::BattleBuilder battle({ "..." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kAttackerCo).co(2, kDefenderCo);
    battle.unit(1, kit::kArtillery, 0, 0).unit(2, kHeavyTank, 2, 0).skill(2, 3);
    build(data, battle);

    simulate(battle.slot(0), battle.slot(1));

    EXPECT_EQ(attacker_record().weapon, kWeaponPrimary);
    EXPECT_EQ(defender_record().weapon, kWeaponNone);
    EXPECT_EQ(attacker_record().hp, 100);
    EXPECT_EQ(defender_record().hp, 55) << "10 x 50 / 10 at defence 110: 90 x 50 / 100 = 45 lost";
}

struct ClampCase {
    const char* name;
    int16_t attacker, defender;
    int16_t want_attacker, want_defender;
};

class ClampTest : public kest_test::TableTest<ClampCase> { };

KEST_TABLE_TEST(ClampTest, NegativeHpBecomeZeroAndTheLessHurtSideKeepsOne)
{
    const ClampCase& c = table_row();
    Combatant attacker {};
    Combatant defender {};
    attacker.hp = c.attacker;
    defender.hp = c.defender;
    Combat_ClampHp(&attacker, &defender);
    EXPECT_EQ(attacker.hp, c.want_attacker);
    EXPECT_EQ(defender.hp, c.want_defender);
}

KEST_TABLE(Results, ClampTest,
    kest_test::table_values(ClampCase { "DefenderBelowZero", 40, -12, 40, 0 },
        ClampCase { "AttackerBelowZero", -3, 55, 0, 55 }, ClampCase { "BothAliveUnchanged", 7, 9, 7, 9 },
        ClampCase { "BothDownAttackerFurther", -20, -5, 0, 1 }, ClampCase { "BothDownDefenderFurther", -5, -20, 1, 0 },
        ClampCase { "BothDownTieKeepsTheAttacker", -4, -4, 1, 0 },
        ClampCase { "BothZeroKeepsTheAttacker", 0, 0, 1, 0 }),
    CaseName());

// --- Chart lookups and terrain defence ---------------------------------------------------------------------------

TEST_F(CombatTest, HiddenTypesTwentyFourAndTwelveUseTheirOwnColumns)
{
    EXPECT_EQ(DamageChart_GetColumn(24, 1), 27u);
    EXPECT_EQ(DamageChart_GetColumn(12, 1), 28u);
    EXPECT_EQ(DamageChart_GetColumn(24, 0), 24u);
    EXPECT_EQ(DamageChart_GetColumn(21, 1), 21u);
}

struct ObjectColumnCase {
    const char* name;
    uint32_t kind;
    uint32_t column;
};

class ObjectColumnTest : public kest_test::TableTest<ObjectColumnCase> { };

KEST_TABLE_TEST(ObjectColumnTest, KindGivesItsColumn)
{
    EXPECT_EQ(TargetKind_GetChartColumn(table_row().kind), table_row().column);
}

KEST_TABLE(Kinds, ObjectColumnTest,
    kest_test::table_values(ObjectColumnCase { "Cannon", 1, 30 }, ObjectColumnCase { "BlackCannon", 3, 30 },
        ObjectColumnCase { "Minicannon", 4, 30 }, ObjectColumnCase { "Six", 6, 29 },
        ObjectColumnCase { "Crystal", 9, 30 }, ObjectColumnCase { "Obelisk", 10, 30 },
        ObjectColumnCase { "Eleven", 11, 26 }, ObjectColumnCase { "Thirteen", 13, 26 },
        ObjectColumnCase { "None", 0, 0 }, ObjectColumnCase { "Five", 5, 0 },
        ObjectColumnCase { "AboveThirteen", 14, 0 }),
    CaseName());

// An enemy CO's terrain-star reduction lowers the cell's defence by ten per star, never below 0; skill 5 doubles
// what is left.
struct TerrainCase {
    const char* name;
    char terrain;
    uint8_t enemy_cut;
    bool double_skill;
    uint16_t want_kind;
    int16_t want_defence;
};

class TerrainDefenceTest : public CombatTest, public kest_test::TableRow<TerrainCase> { };

KEST_TABLE_TEST(TerrainDefenceTest, StarsLessTheEnemyReductionDoubledBySkillFive)
{
    const TerrainCase& c = table_row();
    kit::CombatData data;
    data.co_star_cut(kAttackerCo, 0, c.enemy_cut);
    if (c.double_skill)
        data.co_skill(kDefenderCo, 0, 5);
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, c.terrain);
    build(data, battle);
    MovementCost();

    Combatant record {};
    Combatant_Init(&record, battle.slot(1));

    EXPECT_EQ(record.terrain_kind, c.want_kind);
    EXPECT_EQ(record.terrain_defence, c.want_defence);
}

// Kit stars: mountain 4, forest 2, city 3.
KEST_TABLE(Cells, TerrainDefenceTest,
    kest_test::table_values(TerrainCase { "Mountain", 'M', 0, false, kit::kMountain, 40 },
        TerrainCase { "MountainLessOneStar", 'M', 1, false, kit::kMountain, 30 }, // 40 - 10
        TerrainCase { "ForestNeverBelowZero", 'F', 3, false, kit::kForest, 0 }, // 20 - 30 < 0
        TerrainCase { "CityDoubled", 'C', 0, true, kit::kCity, 60 }, // 30 x 2
        TerrainCase { "MountainLessTwoDoubled", 'M', 2, true, kit::kMountain, 40 }), // (40 - 20) x 2
    CaseName());

// --- Map objects ------------------------------------------------------------------------------------------------

// Damage against an object: the primary weapon with ammunition, the luck-free value scaled by HP; the luck is
// still drawn. Campaign map 242 caps obelisk damage at 1 until progress flag 1 is set.
TEST_F(CombatTest, ObjectDamageIsLuckFreeAndCappedByTheCampaignRule)
{
    kit::CombatData data;
    data.chart(kTank, 0, 30, 45).co_value(kAttackerCo, 0, kit::CoField::GoodLuck, 10);
    kit::BattleBuilder battle = duel(kTank, 64, '.', kHeavyTank, 100, '.');
    build(data, battle);
    Rng_SetState(5);

    Combat_CalcDamageToTarget(battle.slot(0), 10, nullptr);

    EXPECT_EQ(hw_rng.gRngState, 126u) << "the luck is drawn: (23 x 22) / 4";
    EXPECT_EQ(attacker_record().weapon, kWeaponPrimary);
    // HP 64 shows 7: 7 x 45 / 10 = 31.
    EXPECT_EQ(attacker_record().damage, 31);
    EXPECT_EQ(attacker_record().damage_value, 31);

    state().rules.game_kind = kGameKindCampaign;
    state().map_header_ptr->map_id = 242;
    Combat_CalcDamageToTarget(battle.slot(0), 10, nullptr);
    EXPECT_EQ(attacker_record().damage, 1);
    EXPECT_EQ(Mission_HasPendingEvent(9), 0) << "only the obelisk is capped on map 242";

    game_records.gGameFlagsLow[0] |= 1u << 1;
    Combat_CalcDamageToTarget(battle.slot(0), 10, nullptr);
    EXPECT_EQ(attacker_record().damage, 31);
}

// The better chart damage against an object (kind 10: column 30, primary 45, secondary 20): the primary weapon counts
// with ammunition, or for a type without ammunition (the foot type's byte holds 0 under a high nibble); a tank out of
// ammunition has its secondary weapon only.
struct ObjectBestCase {
    const char* name;
    uint8_t type;
    uint8_t ammo;
    int32_t want;
};

class ObjectBestTest : public CombatTest, public kest_test::TableRow<ObjectBestCase> { };

KEST_TABLE_TEST(ObjectBestTest, PrimaryOnlyWithAmmunitionOrWithoutAny)
{
    const ObjectBestCase& c = table_row();
    kit::CombatData data;
    data.chart(c.type, 0, 30, 45).chart(c.type, 1, 30, 20);
    kit::BattleBuilder battle = duel(c.type, 100, '.', kHeavyTank, 100, '.');
    build(data, battle);
    unit(battle.slot(0)).status = static_cast<uint16_t>(100 | c.ammo << 7);
    EXPECT_EQ(Unit_BestDamageToTargetKind(&unit(battle.slot(0)), 10), c.want);
}

KEST_TABLE(Objects, ObjectBestTest,
    kest_test::table_values(ObjectBestCase { "TankWithAmmunition", kTank, 9, 45 },
        ObjectBestCase { "TankWithout", kTank, 0, 20 }, ObjectBestCase { "TypeWithoutAmmunition", kit::kFoot, 0, 45 }),
    CaseName());

// Campaign map 248 caps kinds 11, 12 and 13 while a crystal (kind 9) covers (1, 1), (8, 1) or (14, 1) of the
// other front; only the main front's record asks.
TEST_F(CombatTest, MapTwoFortyEightCapsWhileTheOtherFrontsCrystalsStand)
{
    build(kit::CombatData(), duel(kTank, 100, '.', kHeavyTank, 100, '.'));
    state().rules.game_kind = kGameKindCampaign;
    state().map_header_ptr->map_id = 248;
    const uint16_t crystal = 1 | 1 << 3 | 9 << 6;
    data_02189cd8.map_objects[0] = MapObject { 7, 0, static_cast<uint16_t>(2 | 2 << 3 | 9 << 6), 99, 0, 0, 0 };
    data_02189cd8.map_objects[1] = MapObject { 1, 1, crystal, 99, 0, 0, 0 };
    EXPECT_EQ(Mission_HasPendingEvent(11), 1);
    EXPECT_EQ(Mission_HasPendingEvent(12), 1) << "the 2 x 2 crystal at (7, 0) covers (8, 1)";
    EXPECT_EQ(Mission_HasPendingEvent(13), 0);
    EXPECT_EQ(Mission_HasPendingEvent(9), 0);
    data_02189cd8.map_objects[0].shape = 0;
    EXPECT_EQ(Mission_HasPendingEvent(11), 0) << "the list ends at the first entry of kind 0";
    state().rules.game_kind = kGameKindFreeBattle;
    data_02189cd8.map_objects[0].shape = crystal;
    data_02189cd8.map_objects[0].x = 1;
    data_02189cd8.map_objects[0].y = 1;
    EXPECT_EQ(Mission_HasPendingEvent(11), 0) << "outside the campaign";
}

// From a position the unit's cell is used for the computation and restored afterwards.
TEST_F(CombatTest, ObjectDamageFromAPositionRestoresTheCell)
{
    kit::CombatData data;
    data.chart(kTank, 0, 30, 45).terrain_firepower(kAttackerCo, 0, kit::kForest, 20);
    kit::BattleBuilder battle({ ".F." });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kAttackerCo).unit(1, kTank, 0, 0);
    build(data, battle);
    const int16_t position[2] = { 1, 0 };

    Combat_CalcDamageToTarget(battle.slot(0), 1, position);

    EXPECT_EQ(attacker_record().damage, 54) << "forest firepower 20: 45 x 120 / 100, at full HP";
    EXPECT_EQ(unit(battle.slot(0)).x, 0);
    EXPECT_EQ(unit(battle.slot(0)).y, 0);
}

// --- Cell queries ----------------------------------------------------------------------------------------------

TEST_F(CombatTest, CellQueriesOfTheComputerPlayer)
{
    kit::BattleBuilder battle({ "CCCC" });
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0);
    battle.owner(1, 0, 1).owner(2, 0, 2).owner(3, 0, 3).unit(1, kTank, 0, 0);
    build(kit::CombatData(), battle);
    const uint32_t slot = battle.slot(0);

    EXPECT_EQ(Unit_IsEnemyTile(slot, 0, 0), 0) << "neutral";
    EXPECT_EQ(Unit_IsEnemyTile(slot, 1, 0), 0) << "own";
    EXPECT_EQ(Unit_IsEnemyTile(slot, 2, 0), 1) << "other team";
    EXPECT_EQ(Unit_IsEnemyTile(slot, 3, 0), 0) << "ally";
    EXPECT_EQ(UnitSlot_OwnsTile(slot, 1, 0), 1);
    EXPECT_EQ(UnitSlot_OwnsTile(slot, 3, 0), 0);
    EXPECT_EQ(Unit_IsEnemyTile(slot, 9, 0), 0) << "off the map";

    state().tile_hp[2] = 0x80;
    EXPECT_EQ(Unit_IsInvaderOnFlaggedTile(&unit(slot), 2, 0), 0) << "army 1";
    player(1).army = 5;
    EXPECT_EQ(Unit_IsInvaderOnFlaggedTile(&unit(slot), 2, 0), 1);
    EXPECT_EQ(Unit_IsInvaderOnFlaggedTile(&unit(slot), 1, 0), 0);
}

} // namespace
} // namespace combat_test
