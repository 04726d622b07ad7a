// Whole battles played only by calls: a two-player battle on a generated map from its first turn to its end
// (units bought, moved, attacking and capturing, repaired and resupplied, air and sea units burning fuel, turns
// and days passing), ending by rout, by headquarters capture, by the property goal or by the day limit; and three-
// and four-player battles of teams in which defeated armies leave the play.
#include "game/rules/attack.h"
#include "game/rules/combat.h"
#include "game/rules/funds.h"
#include "game/rules/range_map.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "tests/param_tables.h"
#include "turn_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_script_test {
namespace {

using rules_test::CaseName;

// The map: one half generated into the left side of player 1, mirrored into the right side of player 2, with a
// neutral middle column. Property cells of each half belong to its player.
constexpr uint32_t kHalf = 6;
const char* const kHalfRows[] = {
    "~P..A.",
    "~~.B..",
    "H.....",
    "......",
    ".C....",
};
const char kMiddle[] = { '.', 'C', '.', 'C', '.' };

std::vector<std::string> generated_rows()
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < std::size(kHalfRows); ++y) {
        std::string left = kHalfRows[y];
        std::string right(left.rbegin(), left.rend());
        rows.push_back(left + kMiddle[y] + right);
    }
    return rows;
}

uint32_t mirror(uint32_t x)
{
    return 2 * kHalf - x;
}

bool is_property(char cell)
{
    return std::string("PABHC").find(cell) != std::string::npos;
}

// Prices of the kit data bound for the battles (cost / 10 of each type).
constexpr uint16_t kFootCost = 100;
constexpr uint16_t kTankCost = 300;
constexpr uint16_t kFighterCost = 200;
constexpr uint16_t kCruiserCost = 150;
constexpr uint8_t kFighterFuel = 12;
constexpr uint8_t kOneHitKill = 200; // a chart value whose strike destroys any full-HP unit on plain

class Script : public turn_test::Fixture<> {
protected:
    kit::TurnData script_data()
    {
        kit::TurnData data;
        data.build_order({ kit::kFoot, kit::kTank, kit::kFighter, kit::kCruiser });
        data.max_fuel(kit::kFighter, kFighterFuel);
        data.combat()
            .cost(kit::kFoot, kFootCost)
            .cost(kit::kTank, kTankCost)
            .cost(kit::kFighter, kFighterCost)
            .cost(kit::kCruiser, kCruiserCost)
            .chart(kit::kTank, 0, kit::kTank, kOneHitKill)
            .chart(kit::kTank, 0, kit::kFoot, kOneHitKill);
        return data;
    }

    // The acting unit walks to (x, y) along its movement map and pays the fuel of the way; it may still act.
    void walk(uint32_t slot, int32_t x, int32_t y)
    {
        UnitRecord& mover = unit(slot);
        fill_for(slot);
        state().acting_unit = &mover;
        state().acting_slot = static_cast<uint8_t>(slot);
        ASSERT_EQ(ActingUnit_CanMoveTo(x, y), 1) << "slot " << slot << " to " << x << "," << y;
        uint8_t cost = RangeMap_Get(x, y);
        state().origin_x = mover.x;
        state().origin_y = mover.y;
        state().destination_x = static_cast<uint16_t>(x);
        state().destination_y = static_cast<uint16_t>(y);
        ActingUnit_CommitMove();
        Unit_SubtractMoveFuel(&mover, cost);
    }
    // Builds the battle of players 1..count, each with one unit built, starts tracking and the first turn.
    void begin(const kit::BattleBuilder& battle, uint32_t count)
    {
        build(script_data(), battle);
        for (uint32_t p = 1; p <= count; ++p)
            player(p).units_built[kit::kFoot] = 1;
        ASSERT_EQ(port_match_start(), 1);
        port_turn_start_battle();
    }
    // "Wait": the unit has acted; unit layers, vision and the victory rules follow.
    void wait(uint32_t slot)
    {
        unit(slot).flags |= 1;
        Map_RebuildUnitTiles();
        port_match_check();
    }
    // "Capture" of the unit on its cell: points of its shown HP, the property changes hands at 20.
    void capture(uint32_t slot)
    {
        UnitRecord& capturer = unit(slot);
        const uint32_t current = state().current_player;
        const uint8_t cell = attribute(capturer.x, capturer.y);
        const uint32_t kind = attribute_kind(cell);
        int32_t points = static_cast<int32_t>(progress(slot))
            + Player_GetCaptureRate(current) * Combat_DisplayHp(capturer.status & 0x7F) / 100
            + CaptureIncrease(current, 0);
        if (points < 20) {
            capturer.status = static_cast<uint16_t>((capturer.status & 0x07FF) | points << 11);
        } else {
            port_match_set_property(capturer.x, capturer.y, kind, current);
            capturer.status &= 0x07FF;
            if (kind == kit::kHq)
                port_match_capture(cell >> 5, current, capturer.x, capturer.y);
            Map_CountPlayerProperties();
        }
        wait(slot);
    }
    // Buys a type on a site of the current player; answers the slot of the new unit.
    uint32_t buy(int32_t x, int32_t y, uint8_t type)
    {
        EXPECT_EQ(port_production_open(x, y), 1) << x << "," << y;
        for (uint32_t index = 0; index < funds_state.gBuildMenuCount; ++index) {
            if (funds_state.gBuildMenuEntries[index].type != type)
                continue;
            EXPECT_EQ(port_production_buy(index), 1);
            return cell(state().map_grid_ptr->all_units, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        }
        ADD_FAILURE() << "type " << int(type) << " is not offered";
        return 0;
    }
    void end_turn(uint16_t want_player, uint16_t want_day)
    {
        ASSERT_EQ(port_turn_end(), 1);
        ASSERT_EQ(state().current_player, want_player);
        ASSERT_EQ(state().day, want_day);
    }
};

// --- The two-player battle -----------------------------------------------------------------------------------------

enum class Ending { Rout, HqCapture, PropertyGoal, DayLimit };

struct EndingCase {
    const char* name;
    Ending ending;
    uint8_t property_goal;
    uint8_t day_limit;
    int32_t winner;
    int32_t reason;
    uint16_t day; // the day the match is decided
    uint16_t current; // the player whose turn it is then
};

const EndingCase kEndingCases[] = {
    { "Rout", Ending::Rout, 0, 0, 1, kReasonRouted, 4, 2 },
    { "HqCapture", Ending::HqCapture, 0, 0, 1, kReasonHqCaptured, 2, 1 },
    { "PropertyGoal", Ending::PropertyGoal, 6, 0, 1, kReasonPropertyGoal, 2, 1 },
    { "DayLimit", Ending::DayLimit, 0, 2, 1, kReasonDayLimit, 2, 2 },
};

class TwoPlayerBattle : public Script, public kest_test::TableRow<EndingCase> { };

KEST_TABLE_TEST(TwoPlayerBattle, PlayedFromTheFirstTurnToItsEnd)
{
    const EndingCase& c = table_row();
    const std::vector<std::string> rows = generated_rows();
    kit::BattleBuilder b(rows);
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1);
    for (uint32_t y = 0; y < rows.size(); ++y)
        for (uint32_t x = 0; x < rows[y].size(); ++x)
            if (is_property(rows[y][x]) && x != kHalf)
                b.owner(x, y, x < kHalf ? 1 : 2);
    b.unit(1, kit::kFoot, 0, 2).hp(45); // 0: wounded on its HQ
    b.unit(1, kit::kFoot, 5, 2).fuel(50); // 1: next to the supply unit
    b.unit(1, kit::kSupplyType, 4, 2); // 2
    b.unit(1, kit::kFoot, mirror(1), 3); // 3: behind the enemy lines
    b.unit(2, kit::kFoot, mirror(2), 2); // 4
    build(script_data(), b);
    state().rules.property_goal = c.property_goal;
    state().rules.day_limit = c.day_limit;
    const uint32_t foot_hq = b.slot(0), foot_a = b.slot(1), foot_b = b.slot(3), enemy_foot = b.slot(4);
    ASSERT_EQ(player(1).income, 5000);
    ASSERT_EQ(player(2).income, 5000);

    // Day 1, player 1: income, the wounded foot repaired on its HQ (two steps, 45 -> 65 -> 70), the foot next to
    // the supply unit refuelled.
    ASSERT_EQ(port_match_start(), 1);
    port_turn_start_battle();
    ASSERT_EQ(state().day, 1);
    ASSERT_EQ(state().current_player, 1);
    EXPECT_EQ(unit(foot_hq).status & 0x7F, 70);
    EXPECT_EQ(fuel(foot_a), 99u);
    EXPECT_EQ(player(1).funds, 4800u) << "5000 less two repair steps of 100";
    EXPECT_EQ(state().cursor_x, 0) << "the first cursor on the HQ";
    EXPECT_EQ(state().cursor_y, 2);
    const uint32_t tank = buy(3, 1, kit::kTank);
    const uint32_t cruiser = buy(1, 0, kit::kCruiser);
    EXPECT_EQ(player(1).funds, 300u) << "4800 less 3000 for the tank and 1500 for the cruiser";
    EXPECT_EQ(port_production_open(3, 1), 0) << "the base is occupied now";
    if (c.ending == Ending::PropertyGoal || c.ending == Ending::DayLimit) {
        walk(foot_a, kHalf, 3);
        capture(foot_a);
        EXPECT_EQ(progress(foot_a), 10u);
    }
    if (c.ending == Ending::HqCapture) {
        walk(foot_b, mirror(0), 2);
        capture(foot_b);
        EXPECT_EQ(progress(foot_b), 10u);
    }
    end_turn(2, 1);

    // Day 1, player 2.
    EXPECT_EQ(player(2).funds, 5000u);
    const uint32_t enemy_tank = buy(mirror(3), 1, kit::kTank);
    const uint32_t fighter = buy(mirror(4), 0, kit::kFighter);
    EXPECT_EQ(player(2).funds, 0u);
    EXPECT_EQ(fuel(fighter), kFighterFuel);
    EXPECT_EQ(player(2).units_built[kit::kTank], 1);
    wait(enemy_foot);
    end_turn(1, 2);

    // Day 2, player 1: the cruiser burnt a day of fuel and was refuelled on its port; the foot on the HQ repaired
    // two more steps (70 -> 90); bought units may act.
    EXPECT_EQ(fuel(cruiser), 99u);
    EXPECT_EQ(unit(tank).flags & 1, 0);
    EXPECT_EQ(unit(foot_hq).status & 0x7F, 90);
    EXPECT_EQ(player(1).funds, 5100u) << "300 + 5000 income - 2 x 100 for the repair";
    walk(cruiser, 0, 0);
    wait(cruiser);
    EXPECT_EQ(fuel(cruiser), 98u);

    switch (c.ending) {
    case Ending::Rout: {
        walk(tank, mirror(4), 1);
        EXPECT_EQ(fuel(tank), 70u - 5);
        ASSERT_EQ(port_combat_attack(tank, enemy_tank), 1);
        EXPECT_EQ(unit(enemy_tank).type, 0) << "destroyed";
        EXPECT_EQ(player(2).units_lost[kit::kTank], 1);
        EXPECT_EQ(port_match_finished(), 0);
        end_turn(2, 2);
        // The fighter burns 5, is refuelled on its airport, then leaves it.
        EXPECT_EQ(fuel(fighter), kFighterFuel);
        walk(fighter, kHalf, 0);
        wait(fighter);
        EXPECT_EQ(fuel(fighter), kFighterFuel - 2u);
        end_turn(1, 3);
        EXPECT_EQ(fuel(cruiser), 97u) << "at sea";
        walk(tank, mirror(3), 2);
        ASSERT_EQ(port_combat_attack(tank, enemy_foot), 1);
        EXPECT_EQ(unit(enemy_foot).type, 0);
        EXPECT_EQ(port_match_finished(), 0) << "the fighter still flies";
        end_turn(2, 3);
        EXPECT_EQ(fuel(fighter), kFighterFuel - 2u - 5u);
        end_turn(1, 4);
        end_turn(2, 4);
        // Player 2's turn starts: the fighter runs dry and crashes; nothing of player 2 is left.
        EXPECT_EQ(unit(fighter).type, 0);
        EXPECT_EQ(player(2).units_lost[kit::kFighter], 1);
        break;
    }
    case Ending::HqCapture:
        capture(foot_b);
        EXPECT_EQ(unit(enemy_foot).type, 0) << "the loser's units are removed";
        EXPECT_EQ(unit(fighter).type, 0);
        EXPECT_EQ(attribute(mirror(0), 2), kit::kCity | 1 << 5) << "the HQ is a city of the capturer";
        EXPECT_EQ(attribute(mirror(3), 1), kit::kBase | 1 << 5);
        EXPECT_EQ(attribute(mirror(1), 0), kit::kPort | 1 << 5);
        EXPECT_EQ(player(1).property_total, 10);
        break;
    case Ending::PropertyGoal:
        capture(foot_a);
        EXPECT_EQ(attribute(kHalf, 3), kit::kCity | 1 << 5);
        EXPECT_EQ(player(1).property_total, 6);
        EXPECT_EQ(unit(enemy_tank).type, kit::kTank) << "the loser keeps its units";
        break;
    case Ending::DayLimit:
        capture(foot_a);
        EXPECT_EQ(port_match_finished(), 0);
        end_turn(2, 2);
        EXPECT_EQ(port_match_finished(), 0);
        ASSERT_EQ(port_turn_end(), 1) << "the last turn of the limit day";
        break;
    }

    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), c.winner);
    EXPECT_EQ(victory_state.matches[0].last_reason, c.reason);
    EXPECT_EQ(state().day, c.day);
    EXPECT_EQ(state().current_player, c.current);
    EXPECT_EQ(player(2).defeat_day, c.day);
    EXPECT_EQ(player(2).defeat_reason, c.reason == kReasonDayLimit ? kReasonPropertyGoal : c.reason);
    EXPECT_EQ(player(1).defeat_day, 0);
    // A decided battle changes turns no more; the result ends after a frame without keys and then A.
    EXPECT_EQ(port_turn_end(), 0);
    EXPECT_EQ(port_match_input(0), 0);
    EXPECT_EQ(port_match_input(0x01), 1);
}

KEST_TABLE(Endings, TwoPlayerBattle, kest_test::table_rows(kEndingCases), CaseName());

// --- Battles of teams --------------------------------------------------------------------------------------------

TEST_F(Script, FourPlayersInTwoTeamsPlayUntilOneTeamIsLeft)
{
    // Four corners: HQ and base of each player; teams 1 + 3 against 2 + 4.
    kit::BattleBuilder b({ "HB....BH", "........", "........", "HB....BH" });
    b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 0).player(4, kit::kHuman, 1);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(6, 0, 2).owner(7, 0, 2).owner(0, 3, 3).owner(1, 3, 3).owner(6, 3, 4).owner(
        7, 3, 4);
    b.unit(1, kit::kTank, 4, 1);
    b.unit(2, kit::kFoot, 5, 1);
    b.unit(3, kit::kFoot, 2, 2);
    b.unit(4, kit::kFoot, 5, 2);
    begin(b, 4);

    // Player 1 destroys player 2's only unit: player 2 is routed, its properties turn neutral, play goes on.
    ASSERT_EQ(port_combat_attack(b.slot(0), b.slot(1)), 1);
    EXPECT_EQ(player(2).defeat_reason, kReasonRouted);
    EXPECT_EQ(attribute(6, 0), kit::kBase);
    EXPECT_EQ(attribute(7, 0), kit::kCity);
    EXPECT_EQ(port_match_finished(), 0) << "team 2 + 4 still stands";
    EXPECT_EQ(player(1).property_total, 2);
    EXPECT_EQ(player(0).property_total, 2);

    end_turn(3, 1); // player 2 is skipped
    end_turn(4, 1);
    // Player 4 yields: its units go, its properties turn neutral, and team 1 + 3 wins for player 1.
    ASSERT_EQ(port_match_yield(), 1);
    EXPECT_EQ(unit(b.slot(3)).type, 0);
    EXPECT_EQ(attribute(7, 3), kit::kCity);
    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), 1);
    EXPECT_EQ(victory_state.matches[0].last_reason, kReasonYielded);
    EXPECT_EQ(player(3).defeat_day, 0);
    EXPECT_EQ(player(0).property_total, 4);
}

TEST_F(Script, ThreePlayersTheCapturerTakesTheLosersLand)
{
    // Player 1 (team 0) captures player 3's HQ; player 2 (team 1) fights on until it is routed.
    kit::BattleBuilder b({ "HB.....", "....B.H", "HB....." });
    b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).player(3, kit::kHuman, 2);
    b.owner(0, 0, 1).owner(1, 0, 1).owner(4, 1, 3).owner(6, 1, 3).owner(0, 2, 2).owner(1, 2, 2);
    b.unit(1, kit::kFoot, 5, 1);
    b.unit(1, kit::kTank, 2, 2);
    b.unit(2, kit::kFoot, 3, 2);
    b.unit(3, kit::kFoot, 4, 0);
    begin(b, 3);

    walk(b.slot(0), 6, 1);
    capture(b.slot(0));
    end_turn(2, 1);
    end_turn(3, 1);
    end_turn(1, 2);
    capture(b.slot(0));
    EXPECT_EQ(player(3).defeat_reason, kReasonHqCaptured);
    EXPECT_EQ(unit(b.slot(3)).type, 0);
    EXPECT_EQ(attribute(4, 1), kit::kBase | 1 << 5) << "the loser's base is the capturer's";
    EXPECT_EQ(attribute(6, 1), kit::kCity | 1 << 5);
    EXPECT_EQ(port_match_finished(), 0);
    end_turn(2, 2);
    end_turn(1, 3); // player 3 is out of the game
    ASSERT_EQ(port_combat_attack(b.slot(1), b.slot(2)), 1);
    EXPECT_EQ(port_match_finished(), 1);
    EXPECT_EQ(port_match_winner(), 1);
    EXPECT_EQ(victory_state.matches[0].last_reason, kReasonRouted);
    EXPECT_EQ(player(2).defeat_day, 3);
}

} // namespace
} // namespace battle_script_test
