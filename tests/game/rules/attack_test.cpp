/*
 * Runs attacks on one- or two-row maps and compares what they leave behind: HP, ammunition,
 * losses, funds, power meters, play-record counters and unit layers. data() supplies the damage
 * chart and costs, battle() or duel() the players and units, and build() turns both into the
 * battle state. Direct edits of that state follow the build, then a port_combat call is made and
 * the records are read back. Calls that judge a move before the shot also need act_with() first,
 * because the acting unit and its movement map are shared state. Further tests cover refusals,
 * forecasts, fog and unit removal.
 */
#include "combat_fixture.h"
#include "game/rules/attack.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/saves/save_records.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/runtime/game_records.h"
#include "tests/param_tables.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace attack_test {
namespace {

using combat_test::effect_requests;
using rules_test::CaseName;

// The three CO numbers differ, so stars or values set for one CO cannot show up in another CO's
// expected result.
constexpr uint32_t kAttackerCo = 3;
constexpr uint32_t kPartnerCo = 9;
constexpr uint32_t kDefenderCo = 4;
constexpr uint8_t kTank = kit::kTank;
constexpr uint8_t kHeavyTank = 8;
constexpr uint8_t kCarrier = 5;
constexpr uint8_t kFoot = kit::kFoot;
constexpr uint8_t kSpecial = kit::kSpecial;
// Cost / 10 of the types, and the chart values of the standard duel.
constexpr uint16_t kTankCost = 700;
constexpr uint16_t kHeavyTankCost = 1600;
constexpr uint16_t kCarrierCost = 500;
constexpr uint16_t kFootCost = 100;
constexpr uint8_t kTankHitsHeavy = 55;
constexpr uint8_t kHeavyHitsTank = 40;
// Settings-table places of the two play counters in these tests.
constexpr uint32_t kDamageCounterAt = 1996;
// Base of a row of four-byte counters indexed by unit type: the carrier, type 5, is counted at
// 2000 + 4 x 5 = 2020.
constexpr uint32_t kDestroyedCountersAt = 2000;

// The standard duel on plain (defence 110), both at full HP, neutral luck: the tank strikes 10 x 55 / 10 = 55 and
// the heavy tank loses 90 x 55 / 100 = 49; with the 6 HP it shows it answers 6 x 40 / 10 = 24, and the tank loses
// 90 x 24 / 100 = 21.
constexpr int32_t kDuelDefenderHp = 51;
// Displayed HP round up, so 51 shows 6 and 79 shows 8. The value, funds and charge expectations
// count these displayed steps, not the raw HP.
constexpr int32_t kDuelAttackerHp = 79;

// Shared setup for the attack tests. The chart, the duel and the expected HP above belong
// together: changing one chart value, cost or starting HP shifts expected numbers in several
// tests.
class AttackTest : public combat_test::Fixture<> {
protected:
    static kit::CombatData data()
    {
        // The second chart argument picks the weapon, 0 for the primary and 1 for the secondary.
        // Pairs left out have no chart value, and some tests depend on that: a heavy tank has no
        // entry against another heavy tank and so may not fire at one.
        kit::CombatData d;
        d.chart(kTank, 0, kHeavyTank, kTankHitsHeavy).chart(kHeavyTank, 0, kTank, kHeavyHitsTank);
        d.chart(kTank, 0, kCarrier, 80).chart(kTank, 0, kSpecial, 90).chart(kHeavyTank, 0, kFoot, 30);
        d.cost(kTank, kTankCost).cost(kHeavyTank, kHeavyTankCost).cost(kCarrier, kCarrierCost).cost(kFoot, kFootCost);
        return d;
    }
    // Player 1 (human, CO 3, team 0) is current; player 2 (computer, CO 4, team 1).
    static kit::BattleBuilder battle(std::vector<std::string> rows)
    {
        // Each string is one map row and each character one cell, so the width is the string
        // length and x = 4 is already off a map of "....".
        kit::BattleBuilder b(std::move(rows));
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, kAttackerCo).co(2, kDefenderCo);
        return b;
    }
    // The standard duel: a tank of player 1 on (0, 0), a heavy tank of player 2 on (1, 0).
    static kit::BattleBuilder duel()
    {
        // The order of the unit() calls fixes the builder's indexes: slot(0) is the tank that
        // attacks and slot(1) the heavy tank, also in tests that extend this duel.
        kit::BattleBuilder b = battle({ "...." });
        b.unit(1, kTank, 0, 0).unit(2, kHeavyTank, 1, 0);
        return b;
    }
    // The acting unit and its movement map in the range-mark layer.
    void act_with(uint32_t slot)
    {
        // The pointer and the slot number name the same unit and have to change together. Slots
        // come in blocks of 64 per player, so slot 1 gives viewing player 1 and slot 65 gives
        // player 2.
        state().acting_unit = &unit(slot);
        state().acting_slot = static_cast<uint8_t>(slot);
        state().viewing_player = static_cast<uint16_t>(slot / 64 + 1);
        // The buffer has to be chosen before the fill, since the fill marks the reachable cells in
        // whichever buffer is current.
        RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
        RangeMap_FillUnitMoves(&unit(slot));
        // The battle view's selection of that unit: the route check of an attack on a fogged front traces from it.
        battle_command_state.gBattleCommand.selected = 1;
    }
    void pin_counters()
    {
        // Places are passed as decimal text. The play records have no fixed home for these
        // counters: without the pins a fight leaves the records unchanged, so tests that read them
        // must pin first.
        ASSERT_TRUE(port_pin_set(kPinPlayDamageTaken, std::to_string(kDamageCounterAt)));
        ASSERT_TRUE(port_pin_set(kPinPlayUnitsDestroyed, std::to_string(kDestroyedCountersAt)));
    }
    // The layer holds the slot number of the unit on each cell and 0 for an empty one.
    uint8_t all_units_at(uint32_t x, uint32_t y) { return cell(state().map_grid_ptr->all_units, x, y); }
};

// --- The result of one attack ----------------------------------------------------------------------------------

TEST_F(AttackTest, AttackWritesHpAndAmmunitionAndMarksTheAttacker)
{
    kit::BattleBuilder b = duel();
    build(data(), b);
    pin_counters();
    const uint32_t a = b.slot(0);
    const uint32_t d = b.slot(1);

    // The plain attack call fires from where the unit stands, so no acting unit or movement map is
    // needed here.
    ASSERT_EQ(port_combat_attack(a, d), 1);

    EXPECT_EQ(hp(d), kDuelDefenderHp);
    EXPECT_EQ(hp(a), kDuelAttackerHp);
    EXPECT_EQ(ammo(a), 8) << "9 less the round of the primary weapon";
    EXPECT_EQ(ammo(d), 7) << "8 less one";
    EXPECT_NE(unit(a).flags & 1, 0) << "acted";
    // Firing back costs the defender a round but not its turn.
    EXPECT_EQ(unit(d).flags & 1, 0);
    // Damage values: displayed HP lost x cost / 10 (no cost percent): 51 shows 6, (10 - 6) x 1600; 79 shows 8,
    // (10 - 8) x 700.
    EXPECT_EQ(player(2).damage_taken, 6400u);
    EXPECT_EQ(player(1).damage_taken, 1400u);
    EXPECT_EQ(PlayRecords_Read(kDamageCounterAt), player(1).damage_taken) << "only the human player's loss";
    EXPECT_EQ(player(1).kills_this_turn, 0);
}

TEST_F(AttackTest, DamageTotalOfThePlayRecordsLeavesOutGameKindFourAndNeedsItsPlace)
{
    kit::BattleBuilder b = duel();
    build(data(), b);
    // The game kind only decides whether the play records count the loss. The player's own
    // damage_taken grows in both cases, which the last check of this half confirms.
    state().rules.game_kind = kGameKindOther;
    pin_counters();
    ASSERT_EQ(port_combat_attack(b.slot(0), b.slot(1)), 1);
    EXPECT_EQ(PlayRecords_Read(kDamageCounterAt), 0u);
    EXPECT_GT(player(1).damage_taken, 0u);

    // Unpinned: the counter is not kept anywhere.
    build(data(), b);
    port_pin_reset();
    port_play_records_reset();
    // The whole record block is copied and compared, so a counter written to some unexpected place
    // would show up too, not just a change at the two usual places.
    std::array<uint8_t, kPlayRecordsSize> before;
    std::copy(std::begin(save_records_state.gPlayRecords), std::end(save_records_state.gPlayRecords), before.begin());
    ASSERT_EQ(port_combat_attack(b.slot(0), b.slot(1)), 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(save_records_state.gPlayRecords)));
}

// A destroyed transport takes its cargo along: each cargo unit is counted lost and adds its full value, and a
// human killer's destroyed-unit counts grow for the transport and its cargo.
TEST_F(AttackTest, DestroyedTransportIsRemovedWithItsCargo)
{
    kit::BattleBuilder b = battle({ "...." });
    // hp() and flags() apply to the unit added just before them. The foot unit shares the
    // carrier's cell and has flag 8, which marks it as carried.
    b.unit(1, kTank, 0, 0).unit(2, kCarrier, 1, 0).hp(20).unit(2, kFoot, 1, 0).hp(70).flags(8);
    build(data(), b);
    pin_counters();
    const uint32_t transport = b.slot(1);
    const uint32_t cargo = b.slot(2);
    // Cargo is linked by slot number, one byte per place. The link is made by hand after the
    // build, and removal follows it from the transport to the foot unit.
    unit(transport).cargo[0] = static_cast<uint8_t>(cargo);
    unit(transport).flags |= 0x10;
    ASSERT_EQ(player(2).unit_count, 2);

    // The tank strikes 10 x 80 / 10 = 80 and plain lets 90 x 80 / 100 = 72 through, well over the
    // carrier's 20 HP, so it is destroyed.
    ASSERT_EQ(port_combat_attack(b.slot(0), transport), 1);

    EXPECT_EQ(unit(transport).type, 0);
    EXPECT_EQ(unit(cargo).type, 0);
    EXPECT_EQ(player(2).unit_count, 0);
    EXPECT_EQ(player(2).units_lost[kCarrier], 1);
    EXPECT_EQ(player(2).units_lost[kFoot], 1);
    EXPECT_EQ(player(2).damage_taken, 1700u) << "HP 20 shows 2, 2 x 500; HP 70 shows 7, 7 x 100";
    // The turn's kill count rises by one for the transport alone, although the losses and the
    // destroyed-unit counters below also include the cargo.
    EXPECT_EQ(player(1).kills_this_turn, 1);
    EXPECT_EQ(player(1).best_kills, 1);
    EXPECT_EQ(PlayRecords_Read(kDestroyedCountersAt + 4 * kCarrier), 1u);
    EXPECT_EQ(PlayRecords_Read(kDestroyedCountersAt + 4 * kFoot), 1u);
    EXPECT_EQ(PlayRecords_Read(kDestroyedCountersAt + 4 * kTank), 0u);
    EXPECT_EQ(all_units_at(1, 0), 0) << "the unit layer is rebuilt";
    EXPECT_NE(unit(b.slot(0)).flags & 1, 0);
}

// An attacker destroyed by a counter-first strike deals nothing, is removed and not marked acted; the computer
// killer's kill counts but no destroyed-unit counter of the play records grows.
TEST_F(AttackTest, DestroyedAttackerIsRemovedAndNotMarked)
{
    kit::CombatData d = data();
    // Replaces the 40 of the shared chart. At full HP the heavy tank strikes 10 x 90 / 10 = 90, of
    // which 90 x 90 / 100 = 81 arrive, enough to destroy an attacker with 20 HP before it fires.
    d.chart(kHeavyTank, 0, kTank, 90);
    kit::BattleBuilder b = duel();
    // Skill 3 is what makes the defender strike first here. Without it the tank would fire before
    // being answered, and the heavy tank would not keep its 100 HP.
    b.skill(2, 3);
    build(d, b);
    pin_counters();
    const uint32_t a = b.slot(0);
    // HP are the low seven bits of status. Masking them out before adding 20 leaves the ammunition
    // bits above them as they were.
    unit(a).status = static_cast<uint16_t>((unit(a).status & ~0x7F) | 20);

    ASSERT_EQ(port_combat_attack(a, b.slot(1)), 1);

    EXPECT_EQ(unit(a).type, 0);
    EXPECT_EQ(unit(a).flags & 1, 0);
    EXPECT_EQ(hp(b.slot(1)), 100);
    EXPECT_EQ(player(2).kills_this_turn, 1);
    EXPECT_EQ(player(1).unit_count, 0);
    EXPECT_EQ(player(1).units_lost[kTank], 1);
    EXPECT_EQ(PlayRecords_Read(kDestroyedCountersAt + 4 * kTank), 0u);
    EXPECT_EQ(all_units_at(0, 0), 0);
}

struct SpecialCase {
    const char* name;
    uint8_t before, after;
};

// Joins the attack fixture with a table row: the body runs once for each row and reads its values
// through table_row().
class SpecialKillTest : public AttackTest, public kest_test::TableRow<SpecialCase> { };

KEST_TABLE_TEST(SpecialKillTest, CountStopsAtNinetyNine)
{
    kit::BattleBuilder b = battle({ "...." });
    // With 10 HP the target cannot survive: 10 x 90 / 10 = 90 strikes and 90 x 90 / 100 = 81
    // arrives.
    b.unit(1, kTank, 0, 0).unit(2, kSpecial, 1, 0).hp(10);
    build(data(), b);
    player(1).special_kills = table_row().before;
    ASSERT_EQ(port_combat_attack(b.slot(0), b.slot(1)), 1);
    EXPECT_EQ(unit(b.slot(1)).type, 0);
    EXPECT_EQ(player(1).special_kills, table_row().after);
}

// The rows 98 to 99 and 99 to 99 sit on both sides of the cap, so an off-by-one in the comparison
// or a count that runs on to 100 fails one of them.
KEST_TABLE(Counts, SpecialKillTest,
    kest_test::table_values(SpecialCase { "First", 0, 1 }, SpecialCase { "NinetySeven", 97, 98 },
        SpecialCase { "NinetyEight", 98, 99 }, SpecialCase { "AtTheCap", 99, 99 }),
    CaseName());

TEST_F(AttackTest, BestKillsFollowTheKillsOfTheTurn)
{
    Player_AddKill(1);
    EXPECT_EQ(player(1).kills_this_turn, 1);
    EXPECT_EQ(player(1).best_kills, 1);
    // Imitates a later turn: the turn's count starts again at 0 while an earlier best of 3 stands.
    // Kills one to three leave the best alone, and the fourth raises it to 4.
    player(1).kills_this_turn = 0;
    player(1).best_kills = 3;
    Player_AddKill(1);
    EXPECT_EQ(player(1).best_kills, 3);
    Player_AddKill(1);
    Player_AddKill(1);
    Player_AddKill(1);
    EXPECT_EQ(player(1).kills_this_turn, 4);
    EXPECT_EQ(player(1).best_kills, 4);
}

// --- Funds from damage ------------------------------------------------------------------------------------------

struct FundsCase {
    const char* name;
    bool skill69, skill11;
    uint8_t controller;
    uint8_t game_kind;
    // Written to a global byte that matters only when game_kind is GAME_SURVIVAL. The last row
    // sets it to 1 in a free battle and still expects the full pay.
    uint8_t survival_rule;
    uint32_t funds_before;
    uint32_t want_funds;
};

class DamageFundsTest : public AttackTest, public kest_test::TableRow<FundsCase> { };

// Skill 69 pays 2 percent and skill 11 50 percent of the value of the HP the enemy lost, nothing for the HP the
// attacker lost; funds stop at 999,999; a human player earns nothing in a Survival run of rule byte 1 or 4.
KEST_TABLE_TEST(DamageFundsTest, PaidFromTheValueOfTheEnemysLoss)
{
    const FundsCase& c = table_row();
    kit::BattleBuilder b = duel();
    // Repeats the player call of battle() so that the row's controller replaces the human set
    // there. The team stays 0, or the two sides would no longer match the duel.
    b.player(1, c.controller, 0);
    if (c.skill69)
        b.skill(1, 69);
    if (c.skill11)
        b.skill(1, 11);
    build(data(), b);
    state().rules.game_kind = c.game_kind;
    game_records.data_022a7b80[7] = c.survival_rule;
    // Close to the limit the sum is cut, not refused: 998000 + 3328 = 1001328 is stored as 999999.
    player(1).funds = c.funds_before;

    ASSERT_EQ(port_combat_attack(b.slot(0), b.slot(1)), 1);

    EXPECT_EQ(player(1).funds, c.want_funds);
    // Player 1's tank also lost HP, worth 1400, but player 2 has neither skill and so earns
    // nothing from it.
    EXPECT_EQ(player(2).funds, 0u);
}

// The heavy tank's loss is worth (10 - 6) x 1600 = 6400: skill 69 pays 6400 x 2 / 100 = 128, skill 11
// 6400 x 50 / 100 = 3200, both 3328.
KEST_TABLE(Skills, DamageFundsTest,
    kest_test::table_values(FundsCase { "NoSkill", false, false, kit::kHuman, kGameKindFreeBattle, 0, 100, 100 },
        FundsCase { "TwoPercent", true, false, kit::kHuman, kGameKindFreeBattle, 0, 100, 228 },
        FundsCase { "FiftyPercent", false, true, kit::kHuman, kGameKindFreeBattle, 0, 100, 3300 },
        FundsCase { "BothMakeFiftyTwo", true, true, kit::kHuman, kGameKindFreeBattle, 0, 100, 3428 },
        FundsCase { "CappedAtTheMaximum", true, true, kit::kHuman, kGameKindFreeBattle, 0, 998000, 999999 },
        FundsCase { "SurvivalRuleOneHuman", true, true, kit::kHuman, GAME_SURVIVAL, 1, 100, 100 },
        FundsCase { "SurvivalRuleFourHuman", true, true, kit::kHuman, GAME_SURVIVAL, 4, 100, 100 },
        FundsCase { "SurvivalRuleTwoHuman", true, true, kit::kHuman, GAME_SURVIVAL, 2, 100, 3428 },
        FundsCase { "SurvivalRuleOneComputer", true, true, kit::kComputer, GAME_SURVIVAL, 1, 100, 3428 },
        FundsCase { "RuleByteOutsideSurvival", true, true, kit::kHuman, kGameKindFreeBattle, 1, 100, 3428 }),
    CaseName());

TEST_F(AttackTest, ValueOfAnHpFollowsTheCostPercent)
{
    kit::CombatData d = data();
    // The cost percent is a difference from 100, and skill 67 takes off another 5. It belongs to
    // player 1's CO, so player 2 still gets the plain 700 for the same tank type.
    d.co_value(kAttackerCo, 0, kit::CoField::CostPercent, -20);
    kit::BattleBuilder b = duel();
    b.skill(1, 67);
    build(d, b);
    EXPECT_EQ(Unit_GetValuePerHp(1, kTank), 525) << "700 x (100 - 20 - 5) / 100";
    EXPECT_EQ(Unit_GetValuePerHp(2, kTank), kTankCost);
    EXPECT_EQ(UnitType_GetCostDiv10(kHeavyTank), kHeavyTankCost);
}

// --- Power charge -----------------------------------------------------------------------------------------------

struct ChargeCase {
    const char* name;
    uint32_t meter; // player 1's commanding CO before the fight
    // 0 means nothing was announced yet, 1 that the CO power was and 2 that the super power was. A
    // stage already reached requests no second sound.
    uint32_t notice;
    bool skill72;
    bool co_effects;
    uint8_t meters_on;
    uint32_t power_state;
    // The complete list of expected sound requests, in order. An empty list means that the fight
    // must request none.
    std::vector<int32_t> sounds;
    uint32_t notice_after;
    uint32_t want_meter, want_partner_meter, want_defender_meter;
};

class BattleChargeTest : public AttackTest, public kest_test::TableRow<ChargeCase> { };

// Charge per displayed HP lost: tank 5, heavy tank 8. Player 1: CO 3 (CO power 1 star = 50 points, super power
// 2 stars = 100) and partner CO 9 (super power 1 star = 50); player 2: CO 4 (super power 4 stars = 200).
KEST_TABLE_TEST(BattleChargeTest, MetersGrowFromBothLosses)
{
    const ChargeCase& c = table_row();
    kit::CombatData d = data();
    d.charge_per_hp(kTank, 5).charge_per_hp(kHeavyTank, 8);
    d.co_stars(kAttackerCo, 1, 2).co_stars(kPartnerCo, 1, 1).co_stars(kDefenderCo, 2, 4);
    kit::BattleBuilder b = duel();
    // The second co() call replaces the one in battle() to add the row's power state; 1 stands for
    // a running power.
    b.partner(1, kPartnerCo).co(1, kAttackerCo, c.power_state).co_effects(c.co_effects);
    if (c.skill72)
        b.skill(1, 72);
    build(d, b);
    state().rules.power_meters_on = c.meters_on;
    // One word holds the CO slot: the meter starts at bit 21 and the notice at bit 8. Or-ing keeps
    // the other bits, such as the CO number, but works only while both fields are still zero, so
    // it has to come right after the build.
    player(1).co_slot[0] |= c.meter << 21 | c.notice << 8;

    ASSERT_EQ(port_combat_attack(b.slot(0), b.slot(1)), 1);

    EXPECT_EQ(Player_GetPowerCharge(1, 0), c.want_meter);
    // The partner gets half of the gain before the bonus of skill 72. In that row slot 0 rises by
    // 28, yet the partner still gets 26 / 2 = 13 and not 14.
    EXPECT_EQ(Player_GetPowerCharge(1, 1), c.want_partner_meter);
    // A running power stops both meters of its own player only, so player 2 still gains 37 in that
    // row. Turning off CO effects or the meters stops both players.
    EXPECT_EQ(Player_GetPowerCharge(2, 0), c.want_defender_meter);
    EXPECT_EQ(Player_GetPowerCharge(2, 1), 0u) << "no partner";
    EXPECT_EQ(effect_requests(), c.sounds);
    EXPECT_EQ(Player_GetPowerNotice(1, 0), c.notice_after);
}

// The tank shows 10 -> 8 HP: 2 x 5 = 10; the heavy tank 10 -> 6: 4 x 8 = 32. Player 1 gains 10 + 32 / 2 = 26 in
// slot 0 (26 x 110 / 100 = 28 with skill 72) and 26 / 2 = 13 in the partner's slot; player 2 gains 32 + 10 / 2 = 37.
KEST_TABLE(Meters, BattleChargeTest,
    kest_test::table_values(ChargeCase { "FromEmpty", 0, 0, false, true, 1, 0, {}, 0, 26, 13, 37 },
        ChargeCase { "SkillSeventyTwo", 0, 0, true, true, 1, 0, {}, 0, 28, 13, 37 },
        ChargeCase { "CoPowerBecomesUsable", 30, 0, false, true, 1, 0, { 184 }, 1, 56, 13, 37 }, // 56 >= 50
        ChargeCase { "AlreadyAnnounced", 30, 1, false, true, 1, 0, {}, 1, 56, 13, 37 },
        ChargeCase { "SuperPowerCapsAndAnnounces", 80, 1, false, true, 1, 0, { 185 }, 2, 100, 13, 37 }, // 106
        ChargeCase { "NothingWhileAPowerRuns", 30, 0, false, true, 1, 1, {}, 0, 30, 0, 37 },
        ChargeCase { "NothingWithCoEffectsOff", 30, 0, false, false, 1, 0, {}, 0, 30, 0, 0 },
        ChargeCase { "NothingWithMetersOff", 30, 0, false, true, 0, 0, {}, 0, 30, 0, 0 }),
    CaseName());

// --- Rules of an attack -----------------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    // Null for rows that keep the plain setup. Otherwise it breaks or alters the built state
    // through the two slot numbers.
    std::function<void(BattleState&, uint32_t attacker, uint32_t defender)> change;
    int32_t x, y; // firing cell
    int expected;
};

class AttackRuleTest : public AttackTest, public kest_test::TableRow<RuleCase> { };

KEST_TABLE_TEST(AttackRuleTest, WhoMayFireAtWhom)
{
    const RuleCase& c = table_row();
    kit::CombatData d = data();
    // Used by the two rows that turn the attacker into a foot unit. Foot has no primary chart
    // value here, so those rows test the secondary weapon alone.
    d.chart(kFoot, 1, kHeavyTank, 10);
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTank, 0, 0).unit(2, kHeavyTank, 1, 0);
    build(d, b);
    const uint32_t a = b.slot(0);
    const uint32_t defender = b.slot(1);
    if (c.change)
        c.change(state(), a, defender);
    // Rows may move units or change their flags directly, and the unit layers are derived from
    // those records. Without the rebuild the check would read the old positions.
    Map_RebuildUnitTiles();
    const uint32_t before = hw_rng.gRngState;

    EXPECT_EQ(port_combat_can_attack_from(a, defender, c.x, c.y), c.expected);
    EXPECT_EQ(hw_rng.gRngState, before) << "the check draws nothing";
}

constexpr uint8_t kActed = 1;
constexpr uint8_t kCarriedFlag = 8;

// Starting from the allowed duel, a refusal row changes one condition, so its name tells why the
// attack fails. In the last row the firing cell (1, 1) is on the map and next to the defender;
// what is missing is the acting unit.
const RuleCase kRuleCases[] = {
    { "Allowed", nullptr, 0, 0, 1 },
    { "AttackerActed", [](BattleState& s, uint32_t a, uint32_t) { s.units[a].flags |= kActed; }, 0, 0, 0 },
    { "AttackerCarried", [](BattleState& s, uint32_t a, uint32_t) { s.units[a].flags |= kCarriedFlag; }, 0, 0, 0 },
    { "DefenderCarried", [](BattleState& s, uint32_t, uint32_t d) { s.units[d].flags |= kCarriedFlag; }, 0, 0, 0 },
    { "DefenderHpZero", [](BattleState& s, uint32_t, uint32_t d) { s.units[d].status &= 0xFF80; }, 0, 0, 0 },
    { "NotTheCurrentPlayer", [](BattleState& s, uint32_t, uint32_t) { s.current_player = 2; }, 0, 0, 0 },
    { "DefenderIsAnAlly", [](BattleState& s, uint32_t, uint32_t) { s.players[2].team = 0; }, 0, 0, 0 },
    { "NoChartValue", [](BattleState& s, uint32_t a, uint32_t) { s.units[a].type = UnitType { kHeavyTank }; }, 0, 0,
        0 },
    { "NoAmmunitionNoSecondary", [](BattleState& s, uint32_t a, uint32_t) { s.units[a].status &= 0xF87F; }, 0, 0, 0 },
    { "SecondaryWithoutAmmunition",
        [](BattleState& s, uint32_t a, uint32_t) {
            s.units[a].type = UnitType { kFoot };
            // Clears bits 7 to 10, the ammunition, and keeps the HP in the low seven bits. The
            // secondary weapon uses no ammunition, so the attack stays allowed.
            s.units[a].status &= 0xF87F;
        },
        0, 0, 1 },
    { "DirectUnitAtRangeTwo", [](BattleState& s, uint32_t, uint32_t d) { s.units[d].x = 2; }, 0, 0, 0 },
    { "SecondaryOnlyNextToIt",
        [](BattleState& s, uint32_t a, uint32_t d) {
            s.units[a].type = UnitType { kFoot };
            // Two cells away the foot unit is out of reach, although the chart has a value for the
            // pair.
            s.units[d].x = 2;
        },
        0, 0, 0 },
    { "FiringCellOffTheMap", nullptr, 4, 0, 0 },
    { "MovingWithoutBeingTheActingUnit", nullptr, 1, 1, 0 },
};

KEST_TABLE(Checks, AttackRuleTest, kest_test::table_rows(kRuleCases), CaseName());

TEST_F(AttackTest, SlotsOutsideOneTo255AreRefused)
{
    // Slot 0 stands for no unit, and 256 and 300 do not fit the one-byte slots of the layers and
    // cargo links. Each entry point has to refuse such numbers itself instead of indexing the unit
    // array with them.
    kit::BattleBuilder b = duel();
    build(data(), b);
    EXPECT_EQ(port_combat_can_attack_from(0, b.slot(1), 0, 0), 0);
    EXPECT_EQ(port_combat_can_attack_from(b.slot(0), 256, 0, 0), 0);
    EXPECT_EQ(port_combat_attack(0, b.slot(1)), 0);
    EXPECT_EQ(port_combat_attack(300, b.slot(1)), 0);
    EXPECT_EQ(port_combat_attack_recorded(b.slot(0), 0, 0, 0), 0);
}

// --- Moving and firing ------------------------------------------------------------------------------------------

TEST_F(AttackTest, MoveAndFireCommitsTheMoveAndItsFuel)
{
    kit::BattleBuilder b = battle({ "....." });
    b.unit(1, kTank, 0, 0).unit(2, kHeavyTank, 3, 0);
    build(data(), b);
    const uint32_t a = b.slot(0);
    const uint32_t d = b.slot(1);
    // Needed because the firing cell differs from the tank's own: only the acting unit may move
    // and fire, and its reach is read from the movement map filled here.
    act_with(a);

    ASSERT_EQ(port_combat_can_attack_from(a, d, 2, 0), 1);
    ASSERT_EQ(port_combat_attack_from(a, d, 2, 0), 1);

    EXPECT_EQ(unit(a).x, 2);
    EXPECT_EQ(unit(a).y, 0);
    EXPECT_EQ(unit(a).fuel, 68) << "70 less two plain cells at 1 each";
    EXPECT_EQ(state().origin_x, 0);
    EXPECT_EQ(state().destination_x, 2);
    // The move also updates the unit layer: the new cell holds the tank's slot and the old one is
    // empty again.
    EXPECT_EQ(all_units_at(2, 0), a);
    EXPECT_EQ(all_units_at(0, 0), 0);
    EXPECT_EQ(hp(d), kDuelDefenderHp);
    EXPECT_NE(unit(a).flags & 1, 0);
}

TEST_F(AttackTest, IndirectUnitsDoNotMoveAndFire)
{
    kit::CombatData d = data();
    d.chart(kit::kArtillery, 0, kHeavyTank, 50);
    kit::BattleBuilder b = battle({ "......" });
    b.unit(1, kit::kArtillery, 0, 0).unit(2, kHeavyTank, 3, 0);
    build(d, b);
    const uint32_t a = b.slot(0);
    // Makes the artillery the acting unit, so the refusal below comes from its being an indirect
    // unit and not from a missing movement map.
    act_with(a);
    EXPECT_EQ(port_combat_can_attack_from(a, b.slot(1), 1, 0), 0) << "from a cell it moved to";
    EXPECT_EQ(port_combat_can_attack_from(a, b.slot(1), 0, 0), 1) << "from its own cell, range 3";
    unit(b.slot(1)).x = 4;
    Map_RebuildUnitTiles();
    EXPECT_EQ(port_combat_can_attack_from(a, b.slot(1), 0, 0), 0) << "beyond its maximum range";
}

// The forecast of a move-and-fire attack uses the temporary position, restores it, and draws no luck.
TEST_F(AttackTest, ForecastIsLuckFreeAndChangesNothing)
{
    kit::CombatData d = data();
    // Both COs get a large luck range. If the forecast drew luck, the generator state would change
    // and the damage could differ from the exact 49.
    d.co_value(kAttackerCo, 0, kit::CoField::GoodLuck, 50).co_value(kDefenderCo, 0, kit::CoField::GoodLuck, 50);
    kit::BattleBuilder b = battle({ "....." });
    b.unit(1, kTank, 0, 0).unit(2, kHeavyTank, 3, 0);
    build(d, b);
    const uint32_t a = b.slot(0);
    act_with(a);
    Rng_SetState(99);
    // A copy, not a reference, so it keeps the position and status from before the forecast for
    // the comparison below.
    const UnitRecord attacker = unit(a);

    CombatForecast out {};
    ASSERT_EQ(port_combat_forecast_from(a, b.slot(1), 2, 0, &out), 1);

    EXPECT_EQ(out.attacker_slot, static_cast<int32_t>(a));
    EXPECT_EQ(out.defender_slot, static_cast<int32_t>(b.slot(1)));
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.damage_value, 49) << "90 x 55 / 100";
    EXPECT_EQ(out.defender_hp, kDuelDefenderHp);
    EXPECT_EQ(hw_rng.gRngState, 99u);
    EXPECT_EQ(state().rules.no_luck, 0);
    EXPECT_EQ(unit(a).x, attacker.x);
    EXPECT_EQ(unit(a).status, attacker.status);
    EXPECT_EQ(hp(b.slot(1)), 100);
    EXPECT_EQ(port_combat_forecast_from(a, b.slot(1), 2, 0, nullptr), 0);
    // Cell (4, 0) is next to the defender, so range does not rule it out. On this one-row map the
    // heavy tank stands in the way.
    EXPECT_EQ(port_combat_forecast_from(a, b.slot(1), 4, 0, &out), 0) << "a cell the tank cannot reach";
    EXPECT_EQ(port_combat_forecast_from(a, b.slot(1), 3, 0, &out), 0) << "the defender's own cell";
}

// The computer player's recorded attack: no acted, range or fuel checks; the attacker is put on the cell.
TEST_F(AttackTest, RecordedAttackPlacesTheAttackerWithoutFuel)
{
    kit::BattleBuilder b = battle({ "....." });
    // Flag 1 marks the tank as having acted already, which would stop a normal attack. The
    // recorded attack has to go through all the same.
    b.unit(1, kTank, 0, 0).flags(1).unit(2, kHeavyTank, 3, 0).unit(2, kHeavyTank, 4, 0);
    build(data(), b);
    const uint32_t a = b.slot(0);
    const uint8_t fuel = unit(a).fuel;

    EXPECT_EQ(port_combat_attack_recorded(a, b.slot(1), 5, 0), 0) << "off the map";
    EXPECT_EQ(port_combat_attack_recorded(a, b.slot(1), 1, 0), 0) << "no weapon at distance 2";
    ASSERT_EQ(port_combat_attack_recorded(a, b.slot(1), 2, 0), 1);

    EXPECT_EQ(unit(a).x, 2);
    EXPECT_EQ(unit(a).fuel, fuel);
    // The call makes the attacker the acting unit by itself, which is why act_with() is not used
    // here.
    EXPECT_EQ(state().acting_unit, &unit(a));
    EXPECT_EQ(state().acting_slot, a);
    EXPECT_EQ(hp(b.slot(1)), kDuelDefenderHp);
    player(2).team = 0;
    EXPECT_EQ(port_combat_attack_recorded(a, b.slot(2), 2, 0), 0) << "one team";
}

// --- Fog ------------------------------------------------------------------------------------------------------------

// On a fogged front the defender must be seen, and a move through a cell held by an unseen enemy is refused after
// the move was recorded.
TEST_F(AttackTest, FogNeedsASeenDefenderAndAClearRoute)
{
    // Both passes use the same map and units except for the hidden foot unit, so a different
    // result can come only from that unit.
    for (bool hidden_enemy : { true, false }) {
        SCOPED_TRACE(hidden_enemy ? "unseen enemy on the route" : "clear route");
        kit::BattleBuilder b = battle({ "..F..", "....." });
        // The foot unit of player 1 on (4, 1) stands next to the heavy tank and keeps it in sight.
        // The hidden enemy is added last, so slot(0) and slot(1) name the same units in both
        // passes.
        b.fog(true).unit(1, kTank, 0, 0).unit(2, kHeavyTank, 4, 0).unit(1, kFoot, 4, 1);
        if (hidden_enemy)
            b.unit(2, kFoot, 2, 0);
        build(data(), b);
        const uint32_t a = b.slot(0);
        const uint32_t d = b.slot(1);
        ASSERT_EQ(cell(state().map_grid_ptr->visible_units, 4, 0), d) << "the defender is seen";
        ASSERT_EQ(cell(state().map_grid_ptr->visible_units, 2, 0), 0) << "the forest is not";
        act_with(a);
        const uint8_t fuel = unit(a).fuel;

        int result = port_combat_attack_from(a, d, 3, 0);

        EXPECT_EQ(result, hidden_enemy ? 0 : 1);
        EXPECT_EQ(unit(a).x, hidden_enemy ? 0 : 3);
        EXPECT_EQ(unit(a).fuel == fuel, hidden_enemy);
        EXPECT_EQ(hp(d), hidden_enemy ? 100 : kDuelDefenderHp);
        // Origin and destination are the same in both passes: a refused move stays recorded,
        // although the tank has not moved or used fuel.
        EXPECT_EQ(state().origin_x, 0);
        EXPECT_EQ(state().destination_x, 3);
    }
}

TEST_F(AttackTest, FogHidesAnUnseenDefender)
{
    kit::BattleBuilder b = battle({ "......" });
    b.fog(true).unit(1, kTank, 0, 0).unit(2, kHeavyTank, 1, 0);
    build(data(), b);
    EXPECT_EQ(port_combat_can_attack_from(b.slot(0), b.slot(1), 0, 0), 1);
    // The layer is a flat array in row order, so index 1 is cell (1, 0), where the defender
    // stands.
    state().map_grid_ptr->visible_units[1] = 0;
    EXPECT_EQ(port_combat_can_attack_from(b.slot(0), b.slot(1), 0, 0), 0);
    // The defender's entry in the visible layer is still 0. Only the fog setting changes, so the
    // layer must be ignored on a clear front and consulted again once it rains.
    state().map_header_ptr->fog = 0;
    EXPECT_EQ(port_combat_can_attack_from(b.slot(0), b.slot(1), 0, 0), 1) << "no fog";
    state().map_header_ptr->weather = kWeatherRain;
    EXPECT_EQ(port_combat_can_attack_from(b.slot(0), b.slot(1), 0, 0), 0) << "rain is fog";
}

TEST_F(AttackTest, HeldVisibilityIsReleasedOnce)
{
    kit::BattleBuilder b = duel();
    build(data(), b);
    EXPECT_EQ(port_combat_finish_visibility(), 0);
    attack_visibility.visibility_held = 1;
    // Empties one cell so that the rebuild can be noticed: the tank's slot comes back only if the
    // layers are derived again from the unit records.
    state().map_grid_ptr->all_units[0] = 0;
    EXPECT_EQ(port_combat_finish_visibility(), 1);
    EXPECT_EQ(attack_visibility.visibility_held, 0u);
    EXPECT_EQ(all_units_at(0, 0), b.slot(0)) << "the layers are rebuilt";
    EXPECT_EQ(port_combat_finish_visibility(), 0);
}

// --- Removal and the fault ------------------------------------------------------------------------------------------

TEST_F(AttackTest, UncountedRemovalOnlyLowersTheUnitCount)
{
    kit::BattleBuilder b = battle({ "...." });
    b.unit(2, kCarrier, 1, 0).unit(2, kFoot, 1, 0).flags(8);
    build(data(), b);
    // Uses the second cargo place and leaves the first empty, so removal has to look past an empty
    // place to find the foot unit.
    unit(b.slot(0)).cargo[1] = static_cast<uint8_t>(b.slot(1));

    Unit_Remove(b.slot(0), 0);

    EXPECT_EQ(unit(b.slot(0)).type, 0);
    EXPECT_EQ(unit(b.slot(1)).type, 0);
    EXPECT_EQ(player(2).unit_count, 0);
    EXPECT_EQ(player(2).units_lost[kCarrier], 0);
    EXPECT_EQ(player(2).damage_taken, 0u);
}

// Fixed: cargo links that lead back to a unit already removed end the removal instead of looping.
TEST_F(AttackTest, CircularCargoIsRemovedOnce)
{
    kit::BattleBuilder b = battle({ "...." });
    b.unit(2, kCarrier, 1, 0).unit(2, kCarrier, 1, 0).flags(8);
    build(data(), b);
    // Each carrier names the other as cargo, so following the links leads back to the first one.
    // The two losses and a unit count of exactly 0 show that neither is counted twice.
    unit(b.slot(0)).cargo[0] = static_cast<uint8_t>(b.slot(1));
    unit(b.slot(1)).cargo[0] = static_cast<uint8_t>(b.slot(0));

    Unit_Remove(b.slot(0), 1);

    EXPECT_EQ(player(2).units_lost[kCarrier], 2);
    EXPECT_EQ(player(2).unit_count, 0);
}

TEST_F(AttackTest, EmptyDefenderSlotFaultsTheRunningStep)
{
    // OS_Terminate returns here and leaves its text as the current fault, so the next line can
    // read it.
    OS_Terminate();
    EXPECT_EQ(fault(), "original AI combat requested an empty defender slot");
}

} // namespace
} // namespace attack_test
