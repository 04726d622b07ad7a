// Victory, defeat and battle results: every defeat condition (rout, headquarters captured, yield, property goal,
// day limit), the hand-over of a defeated army's properties, the winner of teams, the result input and panels, the
// scores and the play counters of defeats.
#include "game/rules/battle_fronts.h"
#include "game/rules/funds.h"
#include "game/rules/play_records.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/param_tables.h"
#include "turn_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace victory_test {
namespace {

using rules_test::CaseName;

// Shared base of the tests that are not table driven. They build a board, start tracking and then
// drive the match through captures, yields, turn ends or key input, or write the match record by
// hand to reach a decided state. Tracking has to be started after the board is built, because a
// capture or a yield made before that is ignored. Several expectations rest on the counts of
// duel(): two properties for player 1 and three for player 2.
class VictoryTest : public turn_test::Fixture<> {
protected:
    // A line of properties: player 1's HQ and city, player 2's city, base and HQ, and plain between.
    //   x: 0 H1  1 C1  2 .  3 C2  4 B2  5 H2
    kit::BattleBuilder duel()
    {
        // The second row is all plain, which gives tests a place for units that must not stand on
        // a property.
        kit::BattleBuilder b({ "HC.CBH", "......" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
        // The owners have to match the letters above: changing either one shifts the totals,
        // incomes and day-limit winner that tests derive from two properties against three.
        b.owner(0, 0, 1).owner(1, 0, 1).owner(3, 0, 2).owner(4, 0, 2).owner(5, 0, 2);
        return b;
    }
};

// --- Rout --------------------------------------------------------------------------------------------------------

struct RoutCase {
    const char* name;
    // Written to the count of a single unit type. Zero means the player never had an army, which
    // is different from having lost one.
    uint8_t built; // player 2's units built
    bool has_unit; // player 2 still has a unit
    uint8_t rules; // victory rule bits
    bool routed;
};

// The first two rows differ only in the built count. With one unit built and none left player 2 is
// routed; with none built it stays in, so a player who has not produced anything yet does not lose
// at the first check.
const RoutCase kRoutCases[] = {
    { "BuiltAndNoneLeftIsRouted", 1, false, kVictoryRuleRout | kVictoryRuleHq, true },
    { "NeverBuiltIsNotRouted", 0, false, kVictoryRuleRout | kVictoryRuleHq, false },
    { "UnitLeftIsNotRouted", 3, true, kVictoryRuleRout, false },
    { "WithoutTheRoutRule", 1, false, kVictoryRuleHq, false },
};

class RoutTest : public turn_test::Fixture<kest_test::TableTest<RoutCase>> { };

// Sets up player 2 with or without a last tank, runs one check and follows the result from the
// player's defeat fields to the match record and the map.
KEST_TABLE_TEST(RoutTest, PlayerWithUnitsBuiltAndNoneLeft)
{
    const RoutCase& c = table_row();
    kit::BattleBuilder b({ "HC..CH" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(1, 0, 1).owner(4, 0, 2).owner(5, 0, 2);
    b.unit(1, kit::kTank, 2, 0);
    if (c.has_unit)
        b.unit(2, kit::kTank, 3, 0);
    build(kit::TurnData(), b);
    // The rule bits belong to the map header, not to the match rules that hold the property goal
    // and the day limit.
    state().map_header_ptr->victory_rules = c.rules;
    player(2).units_built[kit::kFoot] = c.built;
    // The day is set before the check because a defeat is stamped with the current day. The
    // expectation below is 6 for a routed player, and 0 means not defeated.
    state().day = 6;
    ASSERT_EQ(port_match_start(), 1);
    port_match_check();

    EXPECT_EQ(port_match_finished(), c.routed ? 1 : 0);
    EXPECT_EQ(player(2).defeat_day, c.routed ? 6 : 0);
    if (!c.routed)
        return;
    EXPECT_EQ(player(2).defeat_reason, kReasonRouted);
    EXPECT_EQ(port_match_winner(), 1);
    // Reads the record of front 0 directly, so this also pins down which record the check wrote
    // to.
    EXPECT_EQ(victory_state.matches[0].last_reason, kReasonRouted);
    // The routed player's properties become neutral; its HQ turns into a city that keeps the HQ picture group.
    EXPECT_EQ(attribute(4, 0), kit::kCity);
    EXPECT_EQ(code(4, 0), kit::property_code(kit::kCity, 0));
    EXPECT_EQ(attribute(5, 0), kit::kCity);
    EXPECT_EQ(code(5, 0), kit::property_code(kit::kHq, 0));
    // Player 0 is the tally of neutral properties: the routed player's city and former HQ make 2.
    EXPECT_EQ(player(0).property_total, 2);
    EXPECT_EQ(player(1).property_total, 2);
    EXPECT_EQ(Player_IsInGame(2), 0);
}

KEST_TABLE(Rules, RoutTest, kest_test::table_rows(kRoutCases), CaseName());

// --- Headquarters captured ---------------------------------------------------------------------------------------

TEST_F(VictoryTest, CapturedHqHandsTheArmysPropertiesToTheCapturer)
{
    // The order of the unit() calls matters, as nth() and slot() address units by it: 1 and 2 are
    // player 2's tank and fighter, 3 is the unit capturing the base.
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kFoot, 5, 0); // the capturer on player 2's HQ
    b.unit(2, kit::kTank, 2, 1);
    b.unit(2, kit::kFighter, 3, 1).hp(40);
    b.unit(1, kit::kFoot, 4, 0); // player 1 capturing player 2's base
    build(kit::TurnData(), b);
    // Capture progress sits in the status bits from 11 upwards, so 12 << 11 = 24576 gives the unit
    // a progress of 12. The lower bits are kept, and the cast is needed because the expression is
    // promoted to int.
    nth(b, 3).status = static_cast<uint16_t>(nth(b, 3).status | 12 << 11);
    start(9);
    // The capture command: the HQ becomes player 1's, and the capture is recorded.
    port_match_set_property(5, 0, kit::kHq, 1);
    // The arguments are the player who loses the HQ, the capturer and the cell. The cell already
    // belongs to player 1 here, so the loser has to be passed in and cannot be read from the map.
    port_match_capture(2, 1, 5, 0);
    EXPECT_EQ(player(2).hq_lost, 1);
    EXPECT_EQ(match().capturer[2], 1);
    // The recorded capture is turned into a defeat by this check, which also removes the units and
    // hands over the properties.
    port_match_check();

    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), 1);
    EXPECT_EQ(match().last_reason, kReasonHqCaptured);
    EXPECT_EQ(player(2).defeat_day, 9);
    EXPECT_EQ(player(2).defeat_reason, kReasonHqCaptured);
    // Every unit of the loser removed and counted lost.
    EXPECT_EQ(nth(b, 1).type, 0);
    EXPECT_EQ(nth(b, 2).type, 0);
    EXPECT_EQ(player(2).units_lost[kit::kTank], 1);
    EXPECT_EQ(player(2).units_lost[kit::kFighter], 1);
    // Its city and base are player 1's, pictures and all; the HQ cell is a city of player 1 that keeps the HQ
    // picture group of the capture.
    EXPECT_EQ(attribute(3, 0), kit::kCity | 1 << 5);
    EXPECT_EQ(code(3, 0), kit::property_code(kit::kCity, 1));
    EXPECT_EQ(attribute(4, 0), kit::kBase | 1 << 5);
    EXPECT_EQ(code(4, 0), kit::property_code(kit::kBase, 1));
    EXPECT_EQ(attribute(5, 0), kit::kCity | 1 << 5);
    // Kind and picture part ways here: the attribute says city while the tile code stays in the HQ
    // group, now in player 1's version.
    EXPECT_EQ(code(5, 0), kit::property_code(kit::kHq, 1));
    // Player 1's unit capturing the base no longer needs to.
    EXPECT_EQ(progress(b.slot(3)), 0u);
    // Two properties of its own plus the three taken over. Three of the five are cities, because
    // the captured HQ now counts as one, and each of the five earns 1000.
    EXPECT_EQ(player(1).property_total, 5);
    EXPECT_EQ(player(1).cities, 3);
    EXPECT_EQ(player(1).income, 5 * 1000);
}

// Goes through the calls that must leave no mark: before tracking starts, a player capturing from
// itself, a player who is not on this board, and the neutral owner 0.
TEST_F(VictoryTest, CaptureIsRecordedOnlyWhileTrackingForAnotherPlayer)
{
    build(kit::TurnData(), duel());
    port_match_capture(2, 1, 5, 0);
    EXPECT_EQ(player(2).hq_lost, 0) << "tracking is off";
    start();
    port_match_capture(2, 2, 5, 0);
    port_match_capture(3, 1, 5, 0);
    port_match_capture(0, 1, 5, 0);
    EXPECT_EQ(player(2).hq_lost, 0);
    EXPECT_EQ(player(3).hq_lost, 0);
    // Without the HQ rule a capture defeats nobody.
    state().map_header_ptr->victory_rules = kVictoryRuleRout;
    // The same arguments as the first call, but with tracking on. Only the missing HQ rule now
    // keeps player 2 in the match.
    port_match_capture(2, 1, 5, 0);
    port_match_check();
    EXPECT_EQ(port_match_finished(), 0);
    EXPECT_EQ(player(2).defeat_day, 0);
}

// --- Yield ---------------------------------------------------------------------------------------------------------

TEST_F(VictoryTest, YieldNeutralisesTheArmy)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 0);
    b.unit(2, kit::kTank, 2, 1);
    build(kit::TurnData(), b);
    EXPECT_EQ(port_match_yield(), 0) << "tracking is off";
    start(4);
    // port_match_yield takes no player and acts for the one whose turn it is, so the turn is moved
    // to player 2 first. Otherwise the expected loser and winner would not fit.
    state().current_player = 2;
    CurrentPlayer_SyncState();
    ASSERT_EQ(port_match_yield(), 1);

    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), 1);
    EXPECT_EQ(match().last_reason, kReasonYielded);
    EXPECT_EQ(player(2).defeat_reason, kReasonYielded);
    EXPECT_EQ(nth(b, 1).type, 0);
    // The opponent's tank stays: a yield removes only the units of the army that gives up.
    EXPECT_EQ(nth(b, 0).type, kit::kTank);
    // City and base neutral with their neutral pictures; the HQ a neutral city.
    EXPECT_EQ(attribute(3, 0), kit::kCity);
    EXPECT_EQ(code(3, 0), kit::property_code(kit::kCity, 0));
    EXPECT_EQ(attribute(4, 0), kit::kBase);
    EXPECT_EQ(code(4, 0), kit::property_code(kit::kBase, 0));
    EXPECT_EQ(attribute(5, 0), kit::kCity);
    // Differs from a rout, where the former HQ keeps the HQ picture group; after a yield the cell
    // shows a plain city.
    EXPECT_EQ(code(5, 0), kit::property_code(kit::kCity, 0));
    // All three of player 2's properties go to the neutral tally and none to the winner, unlike
    // after an HQ capture.
    EXPECT_EQ(player(0).property_total, 3);
    EXPECT_EQ(port_match_yield(), 0) << "the match is decided";
}

// --- Property goal -----------------------------------------------------------------------------------------------

struct GoalCase {
    const char* name;
    uint8_t game_kind;
    uint8_t teams[3];
    // The sum must not exceed ten, the number of city cells on the test's map.
    uint8_t properties[3]; // cities owned by players 1..3
    // Zero switches the goal off: NoGoalNoResult owns five properties and still gets no result.
    uint8_t goal;
    int32_t winner; // 0: no result yet
    bool defeated[3];
};

// Order decides when several players are at the goal: with 3, 3 and 1 against a goal of 3, player
// 1 wins although player 2 has as many. Everyone outside the winner's team is defeated, while a
// teammate stays in even with no property. In the campaign row player 2 reaches the goal, but the
// win is reported as player 1's, who shares its team.
const GoalCase kGoalCases[] = {
    { "FirstInPlayerOrderWins", kGameKindFreeBattle, { 0, 1, 2 }, { 3, 3, 1 }, 3, 1, { false, true, true } },
    { "SecondPlayerReachesTheGoal", kGameKindFreeBattle, { 0, 1, 2 }, { 2, 4, 1 }, 3, 2, { true, false, true } },
    { "AllyOfTheLeaderStays", kGameKindFreeBattle, { 0, 1, 0 }, { 1, 3, 0 }, 3, 2, { true, false, true } },
    { "LeadersTeammateStandsBesideIt", kGameKindFreeBattle, { 1, 0, 1 }, { 3, 1, 0 }, 3, 1, { false, true, false } },
    { "NobodyAtTheGoal", kGameKindFreeBattle, { 0, 1, 2 }, { 2, 2, 2 }, 3, 0, { false, false, false } },
    { "NoGoalNoResult", kGameKindFreeBattle, { 0, 1, 2 }, { 5, 0, 0 }, 0, 0, { false, false, false } },
    { "CampaignAllyWinIsPlayerOnes", kGameKindCampaign, { 0, 0, 1 }, { 1, 3, 1 }, 3, 1, { false, false, true } },
};

class GoalTest : public turn_test::Fixture<kest_test::TableTest<GoalCase>> { };

KEST_TABLE_TEST(GoalTest, FirstPlayerInOrderAtTheGoalWinsForItsTeam)
{
    const GoalCase& c = table_row();
    kit::BattleBuilder b({ "CCCCCCCCCC", ".........." });
    // Runs on across the players, so no cell is dealt twice. Counts of 2, 4 and 1 give cells 0-1,
    // 2-5 and 6, and the rest stay neutral.
    uint32_t x = 0;
    for (uint32_t p = 1; p <= 3; ++p) {
        b.player(p, p == 1 ? kit::kHuman : kit::kComputer, c.teams[p - 1]);
        // Each player gets a unit on the plain row, which keeps an empty army from being a reason
        // for defeat in these cases.
        b.unit(p, kit::kTank, p, 1);
        for (uint32_t n = 0; n < c.properties[p - 1]; ++n)
            b.owner(x++, 0, p);
    }
    build(kit::TurnData(), b);
    state().rules.game_kind = c.game_kind;
    state().rules.property_goal = c.goal;
    start(3);
    port_match_check();

    EXPECT_EQ(port_match_finished(), c.winner != 0 ? 1 : 0);
    EXPECT_EQ(port_match_winner(), c.winner);
    for (uint32_t p = 1; p <= 3; ++p) {
        // The totals must be the dealt ones even for defeated players: a property goal ends the
        // match without redistributing the losers' properties.
        EXPECT_EQ(player(p).property_total, c.properties[p - 1]) << "player " << p;
        EXPECT_EQ(player(p).defeat_day != 0, c.defeated[p - 1]) << "player " << p;
        if (c.defeated[p - 1]) {
            EXPECT_EQ(player(p).defeat_reason, kReasonPropertyGoal) << "player " << p;
        }
    }
    if (c.winner != 0) {
        EXPECT_EQ(match().last_reason, kReasonPropertyGoal);
    }
}

KEST_TABLE(Goals, GoalTest, kest_test::table_rows(kGoalCases), CaseName());

// --- Day limit -----------------------------------------------------------------------------------------------------

struct DayLimitCase {
    const char* name;
    uint8_t teams[3];
    uint8_t properties[3];
    uint16_t day;
    // The player whose turn is ending; the limit takes effect only after the last player of the
    // day.
    uint16_t current;
    // Expected both as the return value of port_match_end_day and as the finished flag.
    int ended;
    int32_t winner;
    bool defeated[3];
};

// A tie matters only between teams. With 2, 2 and 1 on three teams the match ends without a winner
// and only player 3 is defeated; with 2, 1 and 2 players 1 and 3 share a team, so player 1 is the
// winner and only player 2 loses. In the last two rows the limit is not reached yet: player 3 has
// still to play day 10, or it is only day 9.
const DayLimitCase kDayLimitCases[] = {
    { "HighestTotalWins", { 0, 1, 2 }, { 3, 1, 2 }, 10, 3, 1, 1, { false, true, true } },
    { "TieBetweenTeamsIsADraw", { 0, 1, 2 }, { 2, 2, 1 }, 10, 3, 1, 0, { false, false, true } },
    { "TieWithinATeamWins", { 0, 1, 0 }, { 2, 1, 2 }, 10, 3, 1, 1, { false, true, false } },
    { "AllEqualIsADraw", { 0, 1, 2 }, { 1, 1, 1 }, 10, 3, 1, 0, { false, false, false } },
    { "NotYetTheLastPlayer", { 0, 1, 2 }, { 3, 1, 2 }, 10, 2, 0, 0, { false, false, false } },
    { "DayBeforeTheLimit", { 0, 1, 2 }, { 3, 1, 2 }, 9, 3, 0, 0, { false, false, false } },
};

class DayLimitTest : public turn_test::Fixture<kest_test::TableTest<DayLimitCase>> { };

// Calls the end of the day directly with a chosen current player, so the rule is tested without
// playing the turns before it.
KEST_TABLE_TEST(DayLimitTest, LimitDayEndsWithTheHighestPropertyTotal)
{
    const DayLimitCase& c = table_row();
    kit::BattleBuilder b({ "CCCCCCCCCC", ".........." });
    uint32_t x = 0;
    for (uint32_t p = 1; p <= 3; ++p) {
        b.player(p, kit::kHuman, c.teams[p - 1]);
        b.unit(p, kit::kTank, p, 1);
        for (uint32_t n = 0; n < c.properties[p - 1]; ++n)
            b.owner(x++, 0, p);
    }
    build(kit::TurnData(), b);
    state().rules.day_limit = 10;
    start(c.day);
    state().current_player = c.current;
    CurrentPlayer_SyncState();

    EXPECT_EQ(port_match_end_day(), c.ended);
    EXPECT_EQ(port_match_finished(), c.ended);
    EXPECT_EQ(port_match_winner(), c.winner);
    for (uint32_t p = 1; p <= 3; ++p)
        EXPECT_EQ(player(p).defeat_day != 0, c.defeated[p - 1]) << "player " << p;
    // This covers the draws too: a match that ends without a winner still records the day limit as
    // its reason.
    if (c.ended != 0) {
        EXPECT_EQ(match().last_reason, kReasonDayLimit);
    }
}

KEST_TABLE(Days, DayLimitTest, kest_test::table_rows(kDayLimitCases), CaseName());

// Reaches the day limit through real turn ends, so it covers the link between port_turn_end and
// the end-of-day rule that the table above leaves out.
TEST_F(VictoryTest, TurnEndOnTheLimitDayEndsTheMatch)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 1);
    b.unit(2, kit::kTank, 3, 1);
    build(kit::TurnData(), b);
    state().rules.day_limit = 7;
    start(7);
    ASSERT_EQ(port_turn_end(), 1);
    EXPECT_EQ(port_match_finished(), 0) << "player 2 still plays day 7";
    EXPECT_EQ(state().current_player, 2);
    ASSERT_EQ(port_turn_end(), 1);
    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), 2) << "three properties against two";
    // The loser's own reason is the property goal, because it lost on the property count, whereas
    // the day-limit table expects the day limit as the last reason of the match.
    EXPECT_EQ(player(1).defeat_reason, kReasonPropertyGoal);
    EXPECT_EQ(state().current_player, 2) << "the turn does not pass";
    EXPECT_EQ(state().day, 7);
    // Once the match is decided no further turn can be ended.
    EXPECT_EQ(port_turn_end(), 0);
}

// --- Properties ----------------------------------------------------------------------------------------------------

struct PropertyCase {
    const char* name;
    uint8_t cell_attribute;
    // The picture the cell shows beforehand; it may belong to another kind than the attribute, or
    // to no property group at all, like code 1.
    uint16_t cell_code;
    uint32_t kind;
    uint32_t owner;
    uint16_t want_code;
    uint8_t want_attribute;
};

// The attribute always takes the new kind and owner, while the picture follows rules of its own.
// An HQ cell, 8 | 2 << 5 = 72, made a city of player 1 becomes 6 | 1 << 5 = 38 but keeps a picture
// of group 8. Kind 17 has no group, so the cell keeps the group it shows and changes only the
// owner, and a code outside the groups stays as it is. Owner 5 has no picture either, so the old
// code remains.
const PropertyCase kPropertyCases[] = {
    { "SameKindKeepsItsGroup", 6 | 2 << 5, kit::property_code(6, 2), 6, 1, kit::property_code(6, 1), 6 | 1 << 5 },
    { "HqTurnedCityKeepsTheHqPicture", 8 | 2 << 5, kit::property_code(8, 2), 6, 1, kit::property_code(8, 1),
        6 | 1 << 5 },
    { "PictureOfAnotherKindTakesTheNewGroup", 6 | 2 << 5, kit::property_code(14, 2), 10, 3, kit::property_code(10, 3),
        10 | 3 << 5 },
    { "UnlistedCodeTakesTheNewGroup", 1, 1, 14, 2, kit::property_code(14, 2), 14 | 2 << 5 },
    { "KindWithoutGroupKeepsTheFoundGroup", 6, kit::property_code(14, 0), 17, 4, kit::property_code(14, 4),
        17 | 4 << 5 },
    { "KindWithoutGroupAndUnlistedCode", 1, 1, 17, 2, 1, 17 | 2 << 5 },
    { "OwnerAboveFourChangesOnlyTheAttribute", 6 | 1 << 5, kit::property_code(6, 1), 6, 5, kit::property_code(6, 1),
        6 | 5 << 5 },
    { "NeutralOwner", 11 | 3 << 5, kit::property_code(11, 3), 11, 0, kit::property_code(11, 0), 11 },
};

class PropertyTest : public turn_test::Fixture<kest_test::TableTest<PropertyCase>> { };

KEST_TABLE_TEST(PropertyTest, CellTakesKindOwnerAndPicture)
{
    const PropertyCase& c = table_row();
    kit::BattleBuilder b({ "..", ".." });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    build(kit::TurnData(), b);
    MapGrid& grid = *state().map_grid_ptr;
    // Cells are stored row by row, so on this map of width 2 the cell (1, 1) has index 1 * 2 + 1 =
    // 3.
    grid.terrain[3] = c.cell_attribute;
    grid.tile_codes[3] = c.cell_code;
    port_match_set_property(1, 1, c.kind, c.owner);
    EXPECT_EQ(grid.tile_codes[3], c.want_code);
    EXPECT_EQ(grid.terrain[3], c.want_attribute);
    // Cells outside the map are not written.
    port_match_set_property(2, 1, c.kind, c.owner);
    // Without a bounds check, x = 2 in row 1 would give index 2 + 1 * 2 = 4, so that is where a
    // stray write would show.
    EXPECT_EQ(grid.terrain[4], 0);
}

KEST_TABLE(Cells, PropertyTest, kest_test::table_rows(kPropertyCases), CaseName());

// --- Record, input -------------------------------------------------------------------------------------------------

TEST_F(VictoryTest, TrackingNeedsTwoToFourPlayersAndEachFrontHasItsRecord)
{
    build(kit::TurnData(), duel());
    // Values on both sides of the allowed range. A refused start must also leave tracking off.
    for (uint8_t count : { 0, 1, 5 }) {
        state().map_header_ptr->player_count = count;
        EXPECT_EQ(port_match_start(), 0) << int(count);
        EXPECT_EQ(port_match_enabled(), 0);
    }
    state().map_header_ptr->player_count = 2;
    EXPECT_EQ(port_match_start(), 1);
    EXPECT_EQ(port_match_enabled(), 1);

    // Front 1 keeps its own record.
    set_current_front(1);
    // Front 1 has a battle state of its own, whose pointers have to be wired before the match
    // functions can work on it.
    BattleState_WirePointers(&data_02189cd8);
    data_02189cd8.map_header.player_count = 3;
    EXPECT_EQ(port_current_battle(), &data_02189cd8);
    // Tracking already runs on front 0, so a 0 here shows that the flag is kept per front.
    EXPECT_EQ(port_match_enabled(), 0);
    EXPECT_EQ(port_match_start(), 1);
    victory_state.matches[1].finished = 1;
    EXPECT_EQ(port_match_finished(), 1);
    set_current_front(0);
    EXPECT_EQ(port_match_finished(), 0);
    EXPECT_EQ(port_match_enabled(), 1);
    // These calls name the front and do not depend on the current one, which is 0 again by now. An
    // index of 2 reads as not finished.
    EXPECT_EQ(port_match_front_finished(0), 0);
    EXPECT_EQ(port_match_front_finished(1), 1);
    EXPECT_EQ(port_match_front_finished(2), 0);
    // The reset covers both fronts, not just the current one: front 1 loses its result and front 0
    // its tracking.
    port_match_reset();
    EXPECT_EQ(port_match_front_finished(1), 0);
    EXPECT_EQ(port_match_enabled(), 0);
}

// Plays a sequence of key frames in which each call depends on the ones before it. A key held
// since the last battle command must not close the result, so a frame with no keys has to come
// first.
TEST_F(VictoryTest, ResultEndsAfterAFrameWithoutKeys)
{
    build(kit::TurnData(), duel());
    start();
    EXPECT_EQ(port_match_input(0x01), 0) << "undecided";
    match().finished = 1;
    EXPECT_EQ(port_match_input(0x01), 0) << "A still held from the battle";
    EXPECT_EQ(port_match_input(0x00), 0);
    // The release is remembered: Up is pressed right after it, and Start still counts without
    // another empty frame.
    EXPECT_EQ(match().release_seen, 1);
    EXPECT_EQ(port_match_input(0x40), 0) << "Up is not a result key";
    EXPECT_EQ(port_match_input(0x08), 1) << "Start";
    EXPECT_EQ(port_match_input(0x02), 1) << "B";
}

TEST_F(VictoryTest, FrontEndResultScreenIsStartedOnce)
{
    build(kit::TurnData(), duel());
    start();
    // Switches from the built-in panels to the front end's result screen.
    port_match_result_enable(1);
    match().finished = 1;
    EXPECT_EQ(victory_state.result_started, 0u);
    // The first input call after the decision starts the screen; setting the finished flag alone
    // does not. The key passed with it is not taken as an answer.
    EXPECT_EQ(port_match_input(0x01), 0);
    EXPECT_EQ(victory_state.result_started, 1u);
    EXPECT_EQ(port_match_input(0x00), 0);
    EXPECT_EQ(port_match_input(0x01), 1);
    EXPECT_EQ(fault(), "");
    MatchPanel panel;
    EXPECT_FALSE(MatchPanel_Build(0, &panel)) << "the front end's screen is drawn instead";
    // Starting a new match clears the mark, so the next result can start its screen again.
    port_match_start();
    EXPECT_EQ(victory_state.result_started, 0u);
}

// --- Panels ----------------------------------------------------------------------------------------------------------

// The items of a panel as lines "x,y colour text" (texts) or "[front score]" and "[experience]".
std::vector<std::string> panel_lines(const MatchPanel& panel)
{
    std::vector<std::string> lines;
    // Only the first count items belong to the panel; what lies behind them in the array is not
    // looked at.
    for (uint32_t index = 0; index < panel.count; ++index) {
        const MatchPanelItem& item = panel.items[index];
        if (item.kind == MatchPanelItem::kFrontScore) {
            lines.push_back("[front score]");
        } else if (item.kind == MatchPanelItem::kExperience) {
            lines.push_back("[experience]");
        } else {
            // A colour that is neither label nor value becomes '?', so a wrong colour fails the
            // comparison instead of passing as one of the two.
            char colour = item.colour == kPanelLabel ? 'L' : item.colour == kPanelValue ? 'V' : '?';
            lines.push_back(std::to_string(item.x) + "," + std::to_string(item.y) + " " + colour + " " + item.text);
        }
    }
    return lines;
}

TEST_F(VictoryTest, VersusPanelsListEveryArmy)
{
    kit::BattleBuilder b({ "HC.CBH", "......" });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kHuman, 0).player(4, kit::kComputer, 2);
    build(kit::TurnData(), b);
    start(12);
    // The counts and the result are written by hand, so the expected texts depend on the panel
    // code alone and not on a played match.
    player(1).units_built[kit::kTank] = 4;
    player(1).units_lost[kit::kTank] = 1;
    player(2).units_built[kit::kFoot] = 2;
    player(2).units_lost[kit::kFoot] = 2;
    player(2).defeat_day = 9;
    // An absent player gets no row, which is why the expected list stops at P3. P3 is a winner
    // without units of its own because it shares team 0 with player 1.
    player(4).controller = kit::kAbsent;
    match().finished = 1;
    match().winner = 1;

    MatchPanel lower;
    ASSERT_TRUE(MatchPanel_Build(0, &lower));
    EXPECT_EQ(lower.band_colour, kPanelBandOther);
    const std::vector<std::string> want = {
        "16,16 V VERSUS RESULTS",
        "16,34 V Victory",
        "168,60 V Built / Lost",
        "16,78 L P1  Winner",
        "168,78 V 4 / 1",
        "16,98 L P2  Defeated",
        "168,98 V 2 / 2",
        "16,118 L P3  Winner",
        "168,118 V 0 / 0",
        "16,171 L Z / X  Continue",
    };
    EXPECT_EQ(panel_lines(lower), want);

    MatchPanel upper;
    ASSERT_TRUE(MatchPanel_Build(1, &upper));
    EXPECT_EQ(panel_lines(upper), (std::vector<std::string> { "16,82 V Player 1 won", "16,106 L Day 12" }));

    // The same armies without a winner: player 1, who is still in the match, now reads as
    // standing.
    match().winner = 0;
    ASSERT_TRUE(MatchPanel_Build(0, &lower));
    EXPECT_EQ(panel_lines(lower)[1], "16,34 V Draw");
    EXPECT_EQ(panel_lines(lower)[3], "16,78 L P1  Standing");
    ASSERT_TRUE(MatchPanel_Build(1, &upper));
    EXPECT_EQ(panel_lines(upper)[0], "16,82 V No winner");
}

TEST_F(VictoryTest, WarRoomAndCampaignPanels)
{
    kit::BattleBuilder b = duel();
    b.unit(1, kit::kTank, 2, 1);
    build(kit::TurnData(), b);
    start(6);
    match().finished = 1;
    match().winner = 2;
    state().rules.game_kind = kGameKindWarRoom;
    MatchPanel panel;
    ASSERT_TRUE(MatchPanel_Build(0, &panel));
    EXPECT_EQ(panel_lines(panel),
        (std::vector<std::string> { "16,16 V WAR ROOM RESULTS", "16,34 V Defeat", "16,72 L Battle lost", "168,72 V ",
            "16,171 L Z / X  Continue" }));

    state().rules.game_kind = kGameKindCampaign;
    // The map id is not the mission number: the upper panel shows this map as Mission 7.
    state().map_header_ptr->map_id = 230;
    ASSERT_TRUE(MatchPanel_Build(0, &panel));
    EXPECT_EQ(panel.band_colour, kPanelBandCampaign);
    EXPECT_EQ(panel_lines(panel),
        (std::vector<std::string> { "16,16 V CAMPAIGN DEBRIEF", "16,34 V Defeat", "16,72 L Mission incomplete",
            "[experience]", "16,171 L Z / X  Continue" }));
    ASSERT_TRUE(MatchPanel_Build(1, &panel));
    EXPECT_EQ(panel_lines(panel), (std::vector<std::string> { "16,82 V Mission 7", "16,106 L Day 6", "[experience]" }));

    // A won campaign: speed (0 until the campaign scores it), power and technique for player 1.
    match().winner = 1;
    // Two kills against five enemy units built give 2 * 1000 / 5 = 400, which is capped at 100.
    // One loss in four built costs 100 / 4 = 25 of the campaign's 120, leaving 95. The total is
    // 195, as speed adds nothing, and the panel ranks that as C.
    player(1).best_kills = 2;
    player(2).units_built[kit::kTank] = 5;
    player(1).units_built[kit::kTank] = 4;
    player(1).units_lost[kit::kTank] = 1;
    const int32_t power = 2 * 1000 / 5 > 100 ? 100 : 2 * 1000 / 5;
    const int32_t technique = 120 - 1 * 100 / 4;
    const int32_t total = power + technique;
    ASSERT_TRUE(MatchPanel_Build(0, &panel));
    const std::vector<std::string> want = {
        "16,16 V CAMPAIGN DEBRIEF",
        "16,34 V Victory",
        "16,60 L Speed",
        "168,60 V 0 pts",
        "16,80 L Power",
        "168,80 V " + std::to_string(power) + " pts",
        "16,100 L Technique",
        "168,100 V " + std::to_string(technique) + " pts",
        "16,120 L Total",
        "168,120 V " + std::to_string(total) + " pts",
        "16,140 L Rank",
        "168,140 V C",
        "[experience]",
        "16,171 L Z / X  Continue",
    };
    EXPECT_EQ(panel_lines(panel), want);
}

// --- Scores -------------------------------------------------------------------------------------------------------

struct ScoreCase {
    const char* name;
    uint8_t game_kind;
    uint8_t built1, lost1, built3, lost3; // player 1 and its ally player 3
    uint8_t built2; // the enemy player 2
    uint16_t kills1;
    // Values before the limits are applied; the test itself caps both at 100 and raises a negative
    // technique to 0.
    int32_t power, technique;
};

// Power is kills * 1000 / enemy units built, and technique is 110, or 120 in the campaign, minus
// the percentage of units lost, all in integer division. In the team row 3 + 5 = 8 built and 2 + 3
// = 5 lost give 110 - 500 / 8 = 110 - 62 = 48. Where the divisor would be zero the score is 0.
// Losing ten of ten still leaves 10, while three lost of two built would give -40 and ends at 0.
const ScoreCase kScoreCases[] = {
    { "PowerFromKillsPerEnemyUnit", kGameKindFreeBattle, 4, 1, 0, 0, 40, 3, 3000 / 40, 110 - 100 / 4 },
    { "PowerStopsAtAHundred", kGameKindFreeBattle, 4, 0, 0, 0, 5, 9, 100, 100 },
    { "NoEnemyUnitsNoPower", kGameKindFreeBattle, 4, 1, 0, 0, 0, 3, 0, 110 - 100 / 4 },
    { "TeamSumsForTechnique", kGameKindFreeBattle, 3, 2, 5, 3, 70, 2, 2000 / 70, 110 - 500 / 8 },
    { "MoreLostThanBuiltIsZero", kGameKindFreeBattle, 2, 3, 0, 0, 8, 0, 0, 0 },
    { "NothingBuiltIsZero", kGameKindFreeBattle, 0, 0, 0, 0, 8, 0, 0, 0 },
    { "CampaignBaseIs120", kGameKindCampaign, 5, 1, 0, 0, 30, 1, 1000 / 30, 120 - 100 / 5 },
    { "TechniqueNeverBelowZero", kGameKindFreeBattle, 10, 10, 0, 0, 8, 0, 0, 10 },
};

class ScoreTest : public turn_test::Fixture<kest_test::TableTest<ScoreCase>> { };

KEST_TABLE_TEST(ScoreTest, PowerAndTechnique)
{
    const ScoreCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kComputer, 0);
    build(kit::TurnData(), b);
    state().rules.game_kind = c.game_kind;
    // The counts go to different unit types for each player, so the team's technique comes out
    // right only if all types are summed.
    player(1).units_built[kit::kTank] = c.built1;
    player(1).units_lost[kit::kTank] = c.lost1;
    player(3).units_built[kit::kFoot] = c.built3;
    player(3).units_lost[kit::kFoot] = c.lost3;
    player(2).units_built[kit::kFighter] = c.built2;
    player(1).best_kills = c.kills1;
    EXPECT_EQ(BattleScore_Power(1), c.power > 100 ? 100 : c.power);
    EXPECT_EQ(BattleScore_Technique(1), c.technique < 0 ? 0 : c.technique > 100 ? 100 : c.technique);
    // Both scores are 0 for a player out of the game.
    player(1).defeat_day = 3;
    EXPECT_EQ(BattleScore_Power(1), 0);
    EXPECT_EQ(BattleScore_Technique(1), 0);
}

KEST_TABLE(Scores, ScoreTest, kest_test::table_rows(kScoreCases), CaseName());

TEST_F(VictoryTest, ScoresNeedPlayerOnesTeamInTheGame)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    build(kit::TurnData(), b);
    player(2).units_built[kit::kFoot] = 4;
    player(2).best_kills = 2;
    EXPECT_EQ(BattleScore_Power(2), 0) << "no enemy units built";
    player(1).units_built[kit::kFoot] = 4;
    EXPECT_EQ(BattleScore_Power(2), 2 * 1000 / 4 > 100 ? 100 : 2 * 1000 / 4);
    // Player 2 is still in the match here, yet both of its scores drop to 0, because player 1's
    // team is out.
    player(1).defeat_day = 2;
    EXPECT_EQ(BattleScore_Power(2), 0);
    EXPECT_EQ(BattleScore_Technique(2), 0);
}

// --- Play counters of defeats
// ------------------------------------------------------------------------------------------

struct DefeatCountCase {
    const char* name;
    uint8_t game_kind;
    uint8_t defeated_controller; // player 2's
    uint8_t current_controller; // player 1's (the current player)
    // A set of bits, of which several can be set: 3 counts as a rout and as a captured HQ.
    uint32_t reason;
    uint32_t want_defeats, want_routed, want_hqs;
};

// Two separate conditions are at work. The defeat counter looks at the defeated player, who must
// be human; the two enemy counters look at the current player, who must be human as well. So a
// human routed on a computer's turn counts one defeat and no enemy, and a computer losing its HQ
// on a human's turn the reverse. In survival the defeat is not counted even for a human.
const DefeatCountCase kDefeatCountCases[] = {
    { "HumanRoutedOnAHumanTurn", kGameKindFreeBattle, kit::kHuman, kit::kHuman, 1, 1, 1, 0 },
    { "ComputerHqTakenOnAHumanTurn", kGameKindFreeBattle, kit::kComputer, kit::kHuman, 2, 0, 0, 1 },
    { "ReasonSixteenCountsAsRouted", kGameKindFreeBattle, kit::kComputer, kit::kHuman, 16, 0, 1, 0 },
    { "ReasonThreeCountsBoth", kGameKindFreeBattle, kit::kComputer, kit::kHuman, 3, 0, 1, 1 },
    { "ComputerTurnCountsNoEnemy", kGameKindFreeBattle, kit::kHuman, kit::kComputer, 1, 1, 0, 0 },
    { "SurvivalDefeatIsNotCounted", GAME_SURVIVAL, kit::kHuman, kit::kHuman, 8, 0, 0, 0 },
    { "PropertyGoalCountsNoEnemy", kGameKindFreeBattle, kit::kComputer, kit::kHuman, 32, 0, 0, 0 },
};

class DefeatCountTest : public turn_test::Fixture<kest_test::TableTest<DefeatCountCase>> { };

KEST_TABLE_TEST(DefeatCountTest, CountersOfThePlayRecords)
{
    const DefeatCountCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, c.current_controller, 0).player(2, c.defeated_controller, 1);
    build(kit::TurnData(), b);
    state().rules.game_kind = c.game_kind;
    state().day = 11;
    // Each counter needs a pinned place in the play records before it is kept. The places are four
    // apart, 2000, 2004 and 2008, and the middle one is given in hexadecimal (0x7D4 = 2004) to
    // cover both notations.
    ASSERT_TRUE(port_pin_set(kPinPlayDefeats, "2000"));
    ASSERT_TRUE(port_pin_set(kPinPlayEnemiesRouted, "0x7D4"));
    ASSERT_TRUE(port_pin_set(kPinPlayHqsTaken, "2008"));
    LinkPlayer_MarkDefeated(2, c.reason);
    EXPECT_EQ(player(2).defeat_day, 11);
    EXPECT_EQ(player(2).defeat_reason, c.reason);
    EXPECT_EQ(PlayRecords_Read(2000), c.want_defeats);
    EXPECT_EQ(PlayRecords_Read(2004), c.want_routed);
    EXPECT_EQ(PlayRecords_Read(2008), c.want_hqs);
    // The player who ends itself counts no enemy.
    LinkPlayer_MarkDefeated(1, 1);
    // Player 1 is the current player and the one defeated, so the counter of routed enemies must
    // stay where it was.
    EXPECT_EQ(PlayRecords_Read(2004), c.want_routed);
}

KEST_TABLE(Counters, DefeatCountTest, kest_test::table_rows(kDefeatCountCases), CaseName());

TEST_F(VictoryTest, UnpinnedCountersAreNotKept)
{
    build(kit::TurnData(), duel());
    // Copies the whole block, so a write to any place in it would be noticed, not just one to a
    // counter.
    std::vector<uint8_t> before(save_records_state.gPlayRecords, save_records_state.gPlayRecords + kPlayRecordsSize);
    LinkPlayer_MarkDefeated(2, 3);
    // The defeat itself is still stored with the player; only the counting is skipped.
    EXPECT_EQ(player(2).defeat_reason, 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), save_records_state.gPlayRecords)) << "no counter has a place";
    // The pin is accepted although its place is out of range, so the range has to be checked when
    // the counter is written.
    ASSERT_TRUE(port_pin_set(kPinPlayDefeats, "4186"));
    LinkPlayer_MarkDefeated(2, 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), save_records_state.gPlayRecords))
        << "a place past the block is invalid";
}

} // namespace
} // namespace victory_test
