/*
 * Checks the CO power rules on small built battles: what a power costs, when it may be used, how
 * the meter fills and empties, and which skills a CO ends up with. Tests prepare combat data,
 * build a battle from it, then write packed CO slot words, rule switches or equipment bytes
 * straight into the shared state before calling the rule under test. Prices and meters are read
 * from the slot word, so a changed word shows at once. Skill sets are stored results instead:
 * after a change to equipment or switches they must be rebuilt before they are looked at.
 */
#include "combat_fixture.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/powers.h"
#include "game/shell/data/native_startup.h"
#include "tests/param_tables.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace powers_test {
namespace {

using rules_test::CaseName;

constexpr uint32_t kCo = 3;
constexpr uint32_t kPartner = 9;

// A CO slot word from its fields.
uint32_t slot_word(uint32_t co, uint32_t uses, uint32_t meter, uint32_t power_state = 0)
{
    // The power state starts at bit 10, the use count at bit 14, and the meter fills the top
    // eleven bits from 21. Nothing is masked, so an oversized field would spill into the next one.
    // Bits 8, 9 and 12 stay clear here; tests set some of them by hand to prove that a change
    // leaves them alone.
    return co | power_state << 10 | uses << 14 | meter << 21;
}

class PowersTest : public combat_test::Fixture<> {
protected:
    // The combat data with CO kCo at 3 CO power stars and 6 super power stars, the partner at 2 and 4.
    static kit::CombatData base()
    {
        // Returned by value, so a test can add skills or replace star counts in its own copy
        // before start() builds the battle from it.
        kit::CombatData data;
        data.co_stars(kCo, 3, 6).co_stars(kPartner, 2, 4);
        return data;
    }
    // Player 1 (human, CO kCo, the partner when given) against player 2, power meters on.
    void start(const kit::CombatData& data = base(), uint32_t partner = 0)
    {
        kit::BattleBuilder b({ "..." });
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kCo).partner(1, partner).co(2, 4);
        build(data, b);
        // Written after the build, into the finished state. A test that wants the meters off has
        // to clear the switch after calling start().
        state().rules.power_meters_on = 1;
    }
    void equip(uint32_t p, uint32_t slot, uint32_t n)
    {
        // Skill numbers start at 1, and 1 to 128 fill the 16 bytes of a slot; 0 would wrap around
        // in n - 1. This only sets the equipment bit: has() does not see it until the skill sets
        // are rebuilt.
        powers_state.data_022a72c8[p][slot * 16 + (n - 1) / 8] |= static_cast<uint8_t>(1u << ((n - 1) % 8));
    }
    // Reads the built set of the slot, not the equipment bytes, so a missing rebuild shows up here
    // as a missing skill.
    bool has(uint32_t p, uint32_t slot, uint32_t n) { return CheckSkillsEquipped(player(p).skills[slot], n) != 0; }
};

// --- Prices -------------------------------------------------------------------------------------------------------

struct PriceCase {
    const char* name;
    uint32_t uses;
    int32_t star, co_power, super_power;
};

class PriceTest : public PowersTest, public kest_test::TableRow<PriceCase> { };

// A star costs (1000 x uses + 5000) / 100 points up to nine uses and 10000 / 100 from ten on; CO kCo has 3 CO
// power stars and 6 super power stars.
KEST_TABLE_TEST(PriceTest, StarsTimesTheStarPriceOfTheUseCount)
{
    const PriceCase& c = table_row();
    start();
    // Replaces the whole word with an empty meter, so only the use count differs between rows. One
    // use gives (1000 + 5000) / 100 = 60 a star, hence 180 for 3 stars and 360 for 6.
    player(1).co_slot[0] = slot_word(kCo, c.uses, 0);
    EXPECT_EQ(PowerStarCharge(1, 0), c.star);
    EXPECT_EQ(CoPowerCost(1, 0), c.co_power);
    EXPECT_EQ(SuperPowerCost(1, 0), c.super_power);
}

KEST_TABLE(Uses, PriceTest,
    kest_test::table_values(PriceCase { "None", 0, 50, 150, 300 }, // 5000 / 100
        PriceCase { "One", 1, 60, 180, 360 }, // 6000 / 100
        PriceCase { "Five", 5, 100, 300, 600 }, // 10000 / 100
        PriceCase { "Nine", 9, 140, 420, 840 }, // 14000 / 100, the dearest
        PriceCase { "Ten", 10, 100, 300, 600 }, // back to 10000 / 100
        PriceCase { "Fifteen", 15, 100, 300, 600 }),
    CaseName());

TEST_F(PowersTest, WorkedPrices)
{
    start();
    // A newly built battle has a use count of 0, so the lowest price applies without writing the
    // slot word: 3 x 50 and 6 x 50.
    EXPECT_EQ(CoPowerCost(1, 0), 150);
    EXPECT_EQ(SuperPowerCost(1, 0), 300);
    player(1).co_slot[0] = slot_word(kCo, 1, 0);
    EXPECT_EQ(CoPowerCost(1, 0), 180);
    EXPECT_EQ(SuperPowerCost(1, 0), 360);
    player(1).co_slot[0] = slot_word(kCo, 10, 0);
    EXPECT_EQ(CoPowerCost(1, 0), 300);
    EXPECT_EQ(SuperPowerCost(1, 0), 600);
}

struct UseCase {
    const char* name;
    uint32_t power_stars;
    uint32_t meter;
    uint32_t power_state;
    // The first two answers part only for a CO without CO power stars: the strict check then
    // refuses, while the plain one gives the same answer as the super power.
    int strict, co_power, super_power;
};

class CanUseTest : public PowersTest, public kest_test::TableRow<UseCase> { };

KEST_TABLE_TEST(CanUseTest, MeterAgainstThePrices)
{
    const UseCase& c = table_row();
    kit::CombatData data = base();
    // Replaces the stars set by base(). The super power keeps 6 stars, so at no uses its price is
    // 300 in these rows, while the CO power costs 150 or, with 0 stars, does not exist.
    data.co_stars(kCo, c.power_stars, 6);
    start(data);
    player(1).co_slot[0] = slot_word(kCo, 0, c.meter, c.power_state);
    EXPECT_EQ(CanUseCoPowerStrict(1, 0), c.strict);
    EXPECT_EQ(CanUseCoPower(1, 0), c.co_power);
    EXPECT_EQ(CanUseSuperPower(1, 0), c.super_power);
}

// The rows sit on the limits: 149 is one point short of 3 x 50, and 150 is exactly enough. With 0
// CO power stars a meter of 150 allows nothing, since the super price of 300 decides. A running
// power refuses all three even with 300 points.
KEST_TABLE(Meters, CanUseTest,
    kest_test::table_values(UseCase { "Empty", 3, 0, 0, 0, 0, 0 },
        UseCase { "JustBelowTheCoPower", 3, 149, 0, 0, 0, 0 }, UseCase { "CoPowerReady", 3, 150, 0, 1, 1, 0 },
        UseCase { "SuperPowerReady", 3, 300, 0, 1, 1, 1 }, UseCase { "NothingWhileAPowerRuns", 3, 300, 1, 0, 0, 0 },
        UseCase { "NoCoPowerAnswersForTheSuper", 0, 150, 0, 0, 0, 0 },
        UseCase { "NoCoPowerSuperReady", 0, 300, 0, 0, 1, 1 }),
    CaseName());

// --- Changes ------------------------------------------------------------------------------------------------------

TEST_F(PowersTest, SpendingTakesThePriceAtTheCurrentUseCountAndStopsAtZero)
{
    start();
    // After one use a star costs 60. The meter starts above the super price of 360, and the extra
    // bits 9 and 12 must survive the spending.
    player(1).co_slot[0] = slot_word(kCo, 1, 500) | 2u << 8 | 1u << 12;
    // The second argument picks the price: 1 takes the CO power's 180, 2 the super power's 360.
    // Spending does not raise the use count, so both calls are priced at one use.
    SpendPowerCharge(1, 1);
    EXPECT_EQ(player(1).co_slot[0], slot_word(kCo, 1, 320) | 2u << 8 | 1u << 12) << "500 less 3 stars x 60";
    SpendPowerCharge(1, 2);
    EXPECT_EQ(Player_GetPowerCharge(1, 0), 0u) << "320 - 360 stops at 0";
    // Masks out the eleven meter bits to show that the use count and the other fields are
    // unchanged even when the subtraction was cut off at 0.
    EXPECT_EQ(player(1).co_slot[0] & ~(2047u << 21), slot_word(kCo, 1, 0) | 2u << 8 | 1u << 12);
}

TEST_F(PowersTest, UseCountStopsAtTen)
{
    start();
    for (uint32_t want : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 10u, 10u }) {
        CountPowerUse(1);
        EXPECT_EQ(Player_GetPowerUses(1, 0), want);
    }
    // Comparing the whole word shows that counting past ten neither carries into the meter above
    // the count nor touches the power state below it.
    EXPECT_EQ(player(1).co_slot[0], slot_word(kCo, 10, 0));
}

struct ChargeCase {
    const char* name;
    uint32_t slot;
    uint32_t meter;
    int32_t amount;
    bool skill72;
    uint32_t power_state;
    uint8_t meters_on;
    uint32_t expected;
};

class MeterChargeTest : public PowersTest, public kest_test::TableRow<ChargeCase> { };

// Slot 0 (3 / 6 stars) stops at 300 points, slot 1 (the partner, 2 / 4 stars) at 200.
KEST_TABLE_TEST(MeterChargeTest, AddsWithSkillSeventyTwoUpToTheSuperPrice)
{
    const ChargeCase& c = table_row();
    start(base(), kPartner);
    // The slot not being charged starts at 0, so the last check catches points landing in the
    // wrong slot.
    player(1).co_slot[0] = slot_word(kCo, 0, c.slot == 0 ? c.meter : 0, c.power_state);
    player(1).co_slot[1] = slot_word(kPartner, 0, c.slot == 1 ? c.meter : 0);
    // In a built set skill n is bit (n - 1) % 32 of word (n - 1) / 32, so 72 is bit 7 of word 2.
    // It is written directly into the set of the charged slot, without going through the
    // equipment.
    if (c.skill72)
        player(1).skills[c.slot][2] |= 1u << (72 - 65);
    // Must follow start(), which turns the meters on; otherwise the row with meters off would be
    // charged.
    state().rules.power_meters_on = c.meters_on;

    Player_AddPowerCharge(1, c.slot, c.amount);

    EXPECT_EQ(Player_GetPowerCharge(1, c.slot), c.expected);
    EXPECT_EQ(Player_GetPowerCharge(1, 1 - c.slot), 0u);
}

// The ten percent is worked out in whole numbers, so 27.5 counts as 27. The cap applies to the
// sum, which is why 350 + 5 comes down to 300, whereas the refused charges leave the meter exactly
// as it was.
KEST_TABLE(Meters, MeterChargeTest,
    kest_test::table_values(ChargeCase { "Adds", 0, 40, 25, false, 0, 1, 65 },
        ChargeCase { "SkillAddsTenPercent", 0, 40, 25, true, 0, 1, 67 }, // 40 + 25 x 110 / 100 = 40 + 27
        ChargeCase { "CappedAtTheSuperPrice", 0, 290, 25, false, 0, 1, 300 },
        ChargeCase { "AboveThePriceFallsToItWhenCharged", 0, 350, 5, false, 0, 1, 300 },
        ChargeCase { "NothingWhileAPowerRuns", 0, 40, 25, false, 1, 1, 40 },
        ChargeCase { "NothingWithMetersOff", 0, 40, 25, false, 0, 0, 40 },
        ChargeCase { "PartnerSlot", 1, 190, 25, false, 0, 1, 200 },
        ChargeCase { "PartnerSkill", 1, 10, 50, true, 0, 1, 65 }), // 10 + 50 x 110 / 100 = 10 + 55
    CaseName());

TEST_F(PowersTest, EndPowerClearsTheStateAndTheBonuses)
{
    start();
    // State 2 is a running super power. Only that field may be cleared: the use count 3, the meter
    // 77 and bit 8 have to remain.
    player(1).co_slot[0] = slot_word(kCo, 3, 77, 2) | 1u << 8;
    player(1).firepower_bonus = 30;
    player(1).defence_bonus = -10;
    Player_EndPower(1);
    EXPECT_EQ(player(1).co_slot[0], slot_word(kCo, 3, 77, 0) | 1u << 8);
    EXPECT_EQ(player(1).firepower_bonus, 0);
    EXPECT_EQ(player(1).defence_bonus, 0);
    EXPECT_EQ(Player_IsPowerActive(1), 0);
}

// Each CO takes its meter and use count along; the equipped halves swap and the skill sets are rebuilt.
TEST_F(PowersTest, SwapCarriesMetersUseCountsAndEquipment)
{
    kit::CombatData data = base();
    data.co_skill(kCo, 0, 20).co_skill(kPartner, 0, 21);
    start(data, kPartner);
    // Player 1 is human, so this switch is what makes the equipped skills 30 and 31 count when the
    // swap rebuilds the sets.
    state().rules.skills_for_humans = 1;
    player(1).co_slot[0] = slot_word(kCo, 4, 250);
    player(1).co_slot[1] = slot_word(kPartner, 1, 120);
    equip(1, 0, 30);
    equip(1, 1, 31);

    Player_SwapCos(1);

    EXPECT_EQ(player(1).co_slot[0], slot_word(kPartner, 1, 120));
    EXPECT_EQ(player(1).co_slot[1], slot_word(kCo, 4, 250));
    // Skill n is bit (n - 1) % 8 of byte (n - 1) / 8 of a slot's 16 bytes: 31 is bit 6 and 30 bit 5 of byte 3.
    EXPECT_EQ(powers_state.data_022a72c8[1][3], 0x40u);
    EXPECT_EQ(powers_state.data_022a72c8[1][16 + 3], 0x20u);
    // Built-in and equipped skills both follow their CO: the former partner now commands with 21
    // and 31, and the former commander holds 20 and 30 in slot 1.
    EXPECT_TRUE(has(1, 0, 21) && has(1, 0, 31));
    EXPECT_FALSE(has(1, 0, 20) || has(1, 0, 30));
    EXPECT_TRUE(has(1, 1, 20) && has(1, 1, 30));
    EXPECT_EQ(CoPowerCost(1, 0), 120) << "the partner's prices: 2 stars x 60 after one use";
}

// --- Skill sets -----------------------------------------------------------------------------------------------------

struct SkillCase {
    const char* name;
    uint8_t controller;
    // The switch matching the player's controller decides. With it off, slot 0 loses its equipped
    // skill 30 and also skill 8, the gift of the partner's 53, and keeps only its built-in skills.
    uint8_t for_humans, for_computer;
    bool co_effects;
    uint32_t power_state;
    std::array<uint32_t, 4> expected_slot0; // 0 entries are empty
    std::array<uint32_t, 4> absent_slot0;
};

class SkillSetTest : public PowersTest, public kest_test::TableRow<SkillCase> { };

// CO kCo has skill 20 without power and 22 in its super power, the partner skill 21 and 53 (which gives skill 8);
// CO row 2 has skill 25 without power. Equipped: 30 for slot 0, 31 for slot 1.
KEST_TABLE_TEST(SkillSetTest, BuiltInSkillsAndEquippedOnesWhenTheyCount)
{
    const SkillCase& c = table_row();
    kit::CombatData data = base();
    data.co_skill(kCo, 0, 20).co_skill(kCo, 2, 22).co_skill(kPartner, 0, 21).co_skill(kPartner, 0, 53);
    // The partner has 53 in its super power row as well, so skill 8 is still given when the power
    // state is 2.
    data.co_skill(kPartner, 2, 53).co_skill(2, 0, 25);
    kit::BattleBuilder b({ "..." });
    b.player(1, c.controller, 0).player(2, kit::kComputer, 1).co(1, kCo, c.power_state).partner(1, kPartner);
    b.co_effects(c.co_effects);
    build(data, b);
    state().rules.skills_for_humans = c.for_humans;
    state().rules.skills_for_computer = c.for_computer;
    equip(1, 0, 30);
    equip(1, 1, 31);

    // The switches and the equipment above were changed after the build, so the stored sets must
    // be made again before they are checked.
    UpdatePlayerSkills(1);

    // The 0 entries only pad the array. They need skipping because a lookup of skill 0 answers no
    // and would fail the expectation.
    for (uint32_t n : c.expected_slot0)
        EXPECT_TRUE(n == 0 || has(1, 0, n)) << "skill " << n;
    for (uint32_t n : c.absent_slot0)
        EXPECT_FALSE(n != 0 && has(1, 0, n)) << "skill " << n;
}

// clang-format 14 stops on this table of nested lists.
// clang-format off
KEST_TABLE(
    Sets, SkillSetTest,
    kest_test::table_values(SkillCase {"HumanWithEquipment", kit::kHuman, 1, 0, true, 0, {20, 30, 8}, {22, 31}},
                      SkillCase {"ComputerWhenOnlyHumansEquip", kit::kComputer, 1, 0, true, 0, {20}, {30, 8}},
                      SkillCase {"ComputerWithEquipment", kit::kComputer, 0, 1, true, 0, {20, 30, 8}, {}},
                      SkillCase {"HumanWithoutEquipment", kit::kHuman, 0, 1, true, 0, {20}, {30, 8}},
                      SkillCase {"SuperPowerSet", kit::kHuman, 1, 0, true, 2, {22, 30, 8}, {20}},
                      SkillCase {"CoEffectsOffUseRowTwo", kit::kHuman, 1, 0, false, 0, {25, 30}, {20, 8}}),
    CaseName());
// clang-format on

struct BoostCase {
    const char* name;
    uint32_t partner_skill;
    uint32_t given;
};

class PartnerBoostTest : public PowersTest, public kest_test::TableRow<BoostCase> { };

KEST_TABLE_TEST(PartnerBoostTest, PartnerSkillGivesACommandingSkill)
{
    kit::CombatData data = base();
    data.co_skill(kPartner, 0, table_row().partner_skill);
    start(data, kPartner);
    state().rules.skills_for_humans = 1;
    UpdatePlayerSkills(1);
    EXPECT_TRUE(has(1, 0, table_row().given));
    EXPECT_TRUE(has(1, 1, table_row().partner_skill));
}

// The given skill is the partner's number less 45. The commander receives it in slot 0, while the
// partner keeps its own skill in slot 1.
KEST_TABLE(Boosts, PartnerBoostTest,
    kest_test::table_values(
        BoostCase { "FiftyThree", 53, 8 }, BoostCase { "FiftyFour", 54, 9 }, BoostCase { "FiftyFive", 55, 10 }),
    CaseName());

// With both fronts of a two-front battle open each front's single CO takes the equipment of its own slot and no
// partner set is built; once the other front is finished the partner counts again.
TEST_F(PowersTest, TwoFrontsOpenBuildNoPartnerSet)
{
    kit::CombatData data = base();
    data.co_skill(kCo, 0, 20).co_skill(kPartner, 0, 53);
    start(data, kPartner);
    state().rules.skills_for_humans = 1;
    // A linked map makes this a two-front battle, and the other front is not finished yet, so both
    // count as open.
    state().rules.linked_map_id = 12;
    equip(1, 0, 30);
    equip(1, 1, 31);

    UpdatePlayerSkills(1);
    EXPECT_TRUE(has(1, 0, 20) && has(1, 0, 30));
    EXPECT_FALSE(has(1, 0, 8)) << "no partner boost";
    // Word 1 would hold the partner's 53 (bit 20) and word 0 its equipped 31 (bit 30); both being
    // 0 shows that neither source was used.
    EXPECT_EQ(player(1).skills[1][1], 0u);
    EXPECT_EQ(player(1).skills[1][0], 0u);

    // Finishing the other front is not enough by itself: the sets change with the rebuild that
    // follows.
    data_02189cd8.map_header.front_finished = 1;
    UpdatePlayerSkills(1);
    EXPECT_TRUE(has(1, 0, 8));
    EXPECT_TRUE(has(1, 1, 53) && has(1, 1, 31));
}

TEST_F(PowersTest, SecondaryFrontTakesTheSecondEquipment)
{
    // Chosen before the build, so that the battle is set up in the second front's state; the
    // assertion below confirms it.
    set_current_front(1);
    kit::CombatData data = base();
    data.co_skill(kCo, 0, 20);
    start(data, kPartner);
    ASSERT_EQ(&state(), &data_02189cd8);
    state().rules.skills_for_humans = 1;
    state().rules.linked_map_id = 12;
    // Seen from the second front, this is the other one. It has to be unfinished for the two-front
    // rule to apply.
    data_02183b08.map_header.front_finished = 0;
    equip(1, 0, 30);
    equip(1, 1, 31);

    UpdatePlayerSkills(1);

    // The front's single CO sits in slot 0 but takes the equipment of slot 1, so 31 appears there
    // and 30 does not.
    EXPECT_TRUE(has(1, 0, 20) && has(1, 0, 31));
    EXPECT_FALSE(has(1, 0, 30));
}

TEST_F(PowersTest, SkillBitsAndSettingThem)
{
    uint32_t set[4] = { 0, 0, 0, 0 };
    // These are the edges of the words: 1 and 32 are bits 0 and 31 of word 0, 33 is bit 0 of word
    // 1, and 128 is bit 31 of word 3.
    for (uint32_t n : { 1u, 32u, 33u, 128u })
        PartnerBoost2(set, n);
    // 0 and 129 lie outside the range and must be ignored; 129 would fall in a fifth word, past
    // the end of the array.
    PartnerBoost2(set, 0);
    PartnerBoost2(set, 129);
    EXPECT_EQ(set[0], 0x80000001u);
    EXPECT_EQ(set[1], 1u);
    EXPECT_EQ(set[2], 0u);
    EXPECT_EQ(set[3], 0x80000000u);
    EXPECT_EQ(CheckSkillsEquipped(set, 0), 0);
    EXPECT_EQ(CheckSkillsEquipped(set, 129), 0);
    EXPECT_EQ(CheckSkillsEquipped(set, 33), 1);
    EXPECT_EQ(CheckSkillsEquipped(set, 34), 0);
}

TEST_F(PowersTest, SkillsAreAvailableOnlyInLinkPlayForNow)
{
    start();
    EXPECT_EQ(Skills_AreDisabled(), 1) << "progress flag 39 is not set";
    // Link play alone lifts the block, with the progress flag still unset.
    startup_records.gLinkPlay = 1;
    EXPECT_EQ(Skills_AreDisabled(), 0);
}

TEST_F(PowersTest, MetersShowWithTheSwitch)
{
    start();
    EXPECT_EQ(PowerMeter_IsShown(0), 1);
    EXPECT_EQ(PowerMeter_IsShown(1), 1);
    state().rules.power_meters_on = 0;
    EXPECT_EQ(PowerMeter_IsShown(0), 0);
}

TEST_F(PowersTest, ChargePerHpLost)
{
    kit::CombatData data = base();
    // The rate belongs in the combat data, so it is set before the battle is built.
    data.charge_per_hp(kit::kTank, 7);
    start(data);
    EXPECT_EQ(UnitType_GetChargePerHp(kit::kTank), 7);
    EXPECT_EQ(Player_GetChargePerHp(1, kit::kTank), 7);
    // No unit is passed, so the rate comes from the type argument: 4 HP x 7 = 28.
    EXPECT_EQ(Unit_GetChargeForHpLost(nullptr, 4, kit::kTank), 28);
}

} // namespace
} // namespace powers_test
