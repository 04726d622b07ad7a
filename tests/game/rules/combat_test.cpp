#include "combat_fixture.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/combat.h"
#include "game/shell/hw_math.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using combat_test::shown;
using rules_test::CaseName;
using rules_test::next_random;

constexpr uint32_t kAttackerCo = 3;
constexpr uint32_t kDefenderCo = 4;

// The base damage of a chart value at a firepower, as the damage rule writes it.
int32_t base_damage(int32_t firepower, int32_t chart)
{
    return chart == 0 ? 0 : std::max(1, (100 + firepower) * chart / 100);
}

// Defence with the terrain part of a unit of a type on a cell; a type whose kind flags are exactly 16 gets none.
int32_t defence_on(int32_t bonus, int32_t hp, uint8_t type, char terrain)
{
    int32_t stars = static_cast<int32_t>(kit::rules_defence_stars(kit::picture_kind(terrain)));
    if (kit::rules_unit_types()[type].kind_flags == 16)
        stars = 0;
    return std::min(200, 100 + bonus + shown(hp) * stars * 10 / 10);
}

// One side of a fight as the expectations are computed from it.
struct Side {
    uint8_t type;
    int32_t hp;
    char terrain;
    int32_t base; // chart damage of the expected weapon with firepower; 0 for no weapon
    int32_t defence_bonus;
};

// HP after a fight without luck or counter bonus, attacker striking first: {attacker HP, defender HP}, neither
// clamped yet.
std::pair<int32_t, int32_t> expected_fight(const Side& attacker, const Side& defender)
{
    int32_t attacker_defence = defence_on(attacker.defence_bonus, attacker.hp, attacker.type, attacker.terrain);
    int32_t defender_defence = defence_on(defender.defence_bonus, defender.hp, defender.type, defender.terrain);
    int32_t strike = shown(attacker.hp) * attacker.base / 10;
    int32_t defender_hp = defender.hp - (200 - defender_defence) * strike / 100;
    int32_t counter = shown(defender_hp) * defender.base / 10;
    int32_t attacker_hp = attacker.hp - (200 - attacker_defence) * counter / 100;
    return { attacker_hp, defender_hp };
}

class CombatTest : public combat_test::Fixture<> {
protected:
    // Player 1 (CO 3) attacks from (0, 0) the unit of player 2 (CO 4) on (1, 0) of a two-cell map.
    kit::BattleBuilder duel(uint8_t attacker, int32_t attacker_hp, char attacker_terrain, uint8_t defender,
        int32_t defender_hp, char defender_terrain)
    {
        kit::BattleBuilder battle({
            std::string {attacker_terrain, defender_terrain}
        });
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

struct DamageCase {
    const char* name;
    uint8_t attacker, defender;
    uint8_t attack_primary, attack_secondary; // attacker's chart against the defender
    uint8_t counter_primary, counter_secondary; // defender's chart against the attacker
    int32_t attacker_hp, defender_hp;
    char attacker_terrain, defender_terrain;
    int16_t firepower; // category record of the attacker's CO
    int16_t defence; // category record of the defender's CO
    uint16_t attacker_weapon, defender_weapon;
};

class DamageTest : public CombatTest, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(DamageTest, HpFollowTheDamageFormula)
{
    const DamageCase& c = GetParam();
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
    const int32_t defender_ammo = ammo(battle.slot(1));

    simulate(battle.slot(0), battle.slot(1));

    auto chart_of = [](uint16_t weapon, uint8_t primary, uint8_t secondary) {
        return weapon == kWeaponPrimary ? primary : weapon == kWeaponSecondary ? secondary : 0;
    };
    Side attacker { c.attacker, c.attacker_hp, c.attacker_terrain,
        base_damage(c.firepower, chart_of(c.attacker_weapon, c.attack_primary, c.attack_secondary)), 0 };
    Side defender { c.defender, c.defender_hp, c.defender_terrain,
        base_damage(0, chart_of(c.defender_weapon, c.counter_primary, c.counter_secondary)), c.defence };
    auto [attacker_hp, defender_hp] = expected_fight(attacker, defender);

    EXPECT_EQ(attacker_record().weapon, c.attacker_weapon);
    EXPECT_EQ(defender_record().weapon, c.defender_weapon);
    EXPECT_EQ(attacker_record().base_damage, attacker.base);
    EXPECT_EQ(defender_record().base_damage, defender.base);
    EXPECT_EQ(defender_record().hp, std::max(0, defender_hp));
    EXPECT_EQ(attacker_record().hp, std::max(0, attacker_hp));
    EXPECT_EQ(defender_record().hp_lost, c.defender_hp - defender_hp) << "HP lost is not clamped";
    EXPECT_EQ(attacker_record().hp_lost, c.attacker_hp - attacker_hp);
    EXPECT_EQ(attacker_record().ammunition, attacker_ammo - (c.attacker_weapon == kWeaponPrimary ? 1 : 0));
    EXPECT_EQ(defender_record().ammunition, defender_ammo - (c.defender_weapon == kWeaponPrimary ? 1 : 0));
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

const DamageCase kDamageCases[] = {
  // The worked example: base 55, full HP, defender on 3 stars (city), no bonuses: 70 x 55 / 100 = 38 lost.
    {                         "WorkedExample",      kTank, kHeavyTank,  55,  0,  0,  0, 100, 100, '.', 'C',   0,   0, P, N},
    {                         "CounterStrike",      kTank, kHeavyTank,  50,  0, 45,  0, 100, 100, '.', 'F',   0,   0, P, P},
    {            "WeakAttackerDealsItsTenths",      kTank, kHeavyTank,  60,  0, 40,  0,  35, 100, '.', '.',   0,   0, P, P},
    {            "AttackerAtHpOneDealsATenth",      kTank, kHeavyTank,  90,  0, 40,  0,   1, 100, 'M', '.',   0,   0, P, P},
    {"HurtDefenderCountersWithItsRemainingHp",      kTank, kHeavyTank,  70,  0, 80,  0, 100,  46, '.', 'M',   0,   0, P, P},
    {          "SecondaryStrongerThanPrimary", kHeavyFoot, kHeavyTank,  20, 45,  0, 30, 100, 100, '.', '.',   0,   0, S, S},
    {          "PrimaryStrongerThanSecondary", kHeavyFoot, kHeavyTank,  60, 45, 50,  0, 100, 100, '.', '.',   0,   0, P, P},
    {           "TieGoesToTheSecondaryWeapon", kHeavyFoot, kHeavyTank,  40, 40,  0,  0, 100, 100, '.', '.',   0,   0, S, N},
    {                "FirepowerRaisesTheBase",      kTank, kHeavyTank,  55,  0,  0,  0, 100, 100, '.', '.',  30,   0, P, N},
    {                  "DefenceLowersTheLoss",      kTank, kHeavyTank,  55,  0,  0,  0, 100, 100, '.', 'F',   0,  20, P, N},
    {         "ChartOneAtMinusFiftyStillHits",      kTank, kHeavyTank,   1,  0,  0,  0, 100, 100, '.', '.', -50,   0, P, N},
    {       "NoTerrainDefenceForFlagsSixteen",      kTank,   kStealth,  55,  0,  0,  0, 100, 100, '.', 'M',   0,   0, P, N},
    {           "DefenceNeverAboveTwoHundred",      kTank, kHeavyTank,  99,  0,  0,  0, 100, 100, '.', 'M',   0, 150, P, N},
    {    "DestroyedDefenderDoesNotStrikeBack",      kTank, kHeavyTank, 120,  0, 90,  0, 100,  10, '.', '.',   0,   0, P, P},
};

INSTANTIATE_TEST_SUITE_P(Situations, DamageTest, ::testing::ValuesIn(kDamageCases), CaseName());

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
    uint32_t draws; // random numbers drawn in all
};

class LuckTest : public CombatTest, public ::testing::WithParamInterface<LuckCase> { };

// The good draw comes before the bad one, the attacker's before the defender's; a bad luck of 0 draws nothing,
// a side without damage draws nothing; a good luck of 0 takes the divider's remainder by zero (the draw itself).
TEST_P(LuckTest, DrawsInOrderAndAddsGoodLessBad)
{
    const LuckCase& c = GetParam();
    kit::CombatData data;
    data.chart(kTank, 0, kHeavyTank, 40).chart(kHeavyTank, 0, kTank, c.counter_chart);
    for (uint32_t co : { kAttackerCo, kDefenderCo })
        data.co_value(co, 0, kit::CoField::GoodLuck, c.good).co_value(co, 0, kit::CoField::BadLuck, c.bad);
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, '.');
    build(data, battle);

    const uint32_t seed = 0x1234567u;
    uint32_t model = seed;
    auto draw = [&model](int32_t modulus) {
        model = next_random(model);
        return modulus == 0 ? static_cast<int32_t>(model) : static_cast<int32_t>(model % modulus);
    };
    // Attacker: damage 40 plus its luck, in 16 bits, not below 0.
    int32_t luck = draw(c.good);
    if (c.bad != 0)
        luck -= draw(c.bad);
    int32_t attacker_damage = static_cast<int16_t>(static_cast<uint16_t>(40 + luck));
    attacker_damage = std::max(0, attacker_damage);
    int32_t defender_damage = 0;
    if (c.counter_chart != 0) {
        int32_t counter_luck = draw(c.good);
        if (c.bad != 0)
            counter_luck -= draw(c.bad);
        defender_damage = std::max(
            0, static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(c.counter_chart + counter_luck))));
    }
    int32_t defender_hp = 100 - 90 * (10 * attacker_damage / 10) / 100;
    int32_t attacker_hp = 100 - 90 * (shown(defender_hp) * defender_damage / 10) / 100;

    Rng_SetState(seed);
    simulate(battle.slot(0), battle.slot(1));

    uint32_t expected_state = seed;
    for (uint32_t i = 0; i < c.draws; ++i)
        expected_state = next_random(expected_state);
    EXPECT_EQ(gRngState, expected_state);
    EXPECT_EQ(gRngState, model);
    EXPECT_EQ(defender_record().hp, std::max(0, defender_hp));
    EXPECT_EQ(attacker_record().hp, attacker_hp);
    EXPECT_EQ(attacker_record().damage_value, std::min(999, 90 * 40 / 100)) << "the damage value is luck-free";
}

INSTANTIATE_TEST_SUITE_P(Draws, LuckTest,
    ::testing::Values(LuckCase { "GoodAndBadBothSides", 10, 5, 30, 4 },
        LuckCase { "NoBadLuckOneDrawEach", 10, 0, 30, 2 }, LuckCase { "SideWithoutDamageDrawsNothing", 10, 5, 0, 2 },
        LuckCase { "GoodLuckZeroTakesTheWholeDraw", 0, 0, 0, 1 },
        LuckCase { "LargeBadLuckCannotGoBelowZero", 1, 60, 20, 4 }),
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

    EXPECT_EQ(gRngState, next_random(77));
}

// --- Counter-first, range and the clamp -----------------------------------------------------------------------------

struct CounterFirstCase {
    const char* name;
    uint32_t skill;
    uint32_t power_state;
    int expected;
};

class CounterFirstTest : public CombatTest, public ::testing::WithParamInterface<CounterFirstCase> { };

TEST_P(CounterFirstTest, SkillThreeOrSuperPowerWithSkillSeventyThree)
{
    const CounterFirstCase& c = GetParam();
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, '.');
    battle.co(2, kDefenderCo, c.power_state);
    if (c.skill != 0)
        battle.skill(2, c.skill);
    build(kit::CombatData(), battle);
    EXPECT_EQ(CounterFirst(2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Skills, CounterFirstTest,
    ::testing::Values(CounterFirstCase { "None", 0, 0, 0 }, CounterFirstCase { "SkillThree", 3, 0, 1 },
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

    // The defender's strike: 10 x 50 / 10 against defence 110; then the attacker with what is left.
    int32_t attacker_hp = 100 - 90 * 50 / 100;
    int32_t defender_hp = 100 - 90 * (shown(attacker_hp) * 60 / 10) / 100;
    EXPECT_EQ(attacker_record().hp, attacker_hp);
    EXPECT_EQ(defender_record().hp, defender_hp);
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
    EXPECT_EQ(defender_record().hp, 100 - 90 * 50 / 100);
}

struct ClampCase {
    const char* name;
    int16_t attacker, defender;
    int16_t want_attacker, want_defender;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> { };

TEST_P(ClampTest, NegativeHpBecomeZeroAndTheLessHurtSideKeepsOne)
{
    const ClampCase& c = GetParam();
    Combatant attacker {};
    Combatant defender {};
    attacker.hp = c.attacker;
    defender.hp = c.defender;
    Combat_ClampHp(&attacker, &defender);
    EXPECT_EQ(attacker.hp, c.want_attacker);
    EXPECT_EQ(defender.hp, c.want_defender);
}

INSTANTIATE_TEST_SUITE_P(Results, ClampTest,
    ::testing::Values(ClampCase { "DefenderBelowZero", 40, -12, 40, 0 },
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

class ObjectColumnTest : public ::testing::TestWithParam<ObjectColumnCase> { };

TEST_P(ObjectColumnTest, KindGivesItsColumn)
{
    EXPECT_EQ(TargetKind_GetChartColumn(GetParam().kind), GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ObjectColumnTest,
    ::testing::Values(ObjectColumnCase { "Cannon", 1, 30 }, ObjectColumnCase { "BlackCannon", 3, 30 },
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
};

class TerrainDefenceTest : public CombatTest, public ::testing::WithParamInterface<TerrainCase> { };

TEST_P(TerrainDefenceTest, StarsLessTheEnemyReductionDoubledBySkillFive)
{
    const TerrainCase& c = GetParam();
    kit::CombatData data;
    data.co_star_cut(kAttackerCo, 0, c.enemy_cut);
    if (c.double_skill)
        data.co_skill(kDefenderCo, 0, 5);
    kit::BattleBuilder battle = duel(kTank, 100, '.', kHeavyTank, 100, c.terrain);
    build(data, battle);
    MovementCost();

    Combatant record {};
    Combatant_Init(&record, battle.slot(1));

    int32_t value
        = 10 * static_cast<int32_t>(kit::rules_defence_stars(kit::picture_kind(c.terrain))) - 10 * c.enemy_cut;
    value = std::max(0, value) * (c.double_skill ? 2 : 1);
    EXPECT_EQ(record.terrain_kind, kit::picture_kind(c.terrain));
    EXPECT_EQ(record.terrain_defence, value);
}

INSTANTIATE_TEST_SUITE_P(Cells, TerrainDefenceTest,
    ::testing::Values(TerrainCase { "Mountain", 'M', 0, false }, TerrainCase { "MountainLessOneStar", 'M', 1, false },
        TerrainCase { "ForestNeverBelowZero", 'F', 3, false }, TerrainCase { "CityDoubled", 'C', 0, true },
        TerrainCase { "MountainLessTwoDoubled", 'M', 2, true }),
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

    EXPECT_EQ(gRngState, next_random(5)) << "the luck is drawn";
    EXPECT_EQ(attacker_record().weapon, kWeaponPrimary);
    EXPECT_EQ(attacker_record().damage, shown(64) * 45 / 10);
    EXPECT_EQ(attacker_record().damage_value, shown(64) * 45 / 10);

    state().rules.game_kind = kGameKindCampaign;
    state().map_header_ptr->map_id = 242;
    Combat_CalcDamageToTarget(battle.slot(0), 10, nullptr);
    EXPECT_EQ(attacker_record().damage, 1);
    EXPECT_EQ(Mission_HasPendingEvent(9), 0) << "only the obelisk is capped on map 242";

    gGameFlagsLow[0] |= 1u << 1;
    Combat_CalcDamageToTarget(battle.slot(0), 10, nullptr);
    EXPECT_EQ(attacker_record().damage, shown(64) * 45 / 10);
}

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

    EXPECT_EQ(attacker_record().damage, 120 * 45 / 100);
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
