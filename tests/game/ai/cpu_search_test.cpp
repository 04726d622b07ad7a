// The computer player's searches: the fill over turns, the find searches and their wrappers, the range-map queries
// and the search budgets.
#include "ai_fixture.h"
#include "game/ai/cpu_search.h"
#include "game/rules/range_map.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_search_test {
namespace {

using rules_test::CaseName;

class SearchTest : public ai_test::Fixture<> {
protected:
    // Two players on other teams, player 1 the computer; units given in order.
    kit::BattleBuilder& players(kit::BattleBuilder& b)
    {
        return b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    }
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_unit = &unit(b.slot(n));
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
    }
    // A range map row as values.
    std::vector<int> row(const uint8_t* layer, uint32_t y)
    {
        std::vector<int> out;
        for (uint32_t x = 0; x < state().map_header_ptr->width; ++x)
            out.push_back(cell(layer, x, y));
        return out;
    }
};

// A foot unit (3 moves a turn; mountains cost it 2, seams are closed) from (0, 0):
//   (1,0) mountain: 0 + 2 = 2, turn 1.
//   (2,0) mountain: 2 + 2 = 4 > 3 x 1, so 3 + 2 = 5 in turn 2 (the point left in turn 1 is lost).
//   (3,0) plain: 5 + 1 = 6 <= 3 x 2, turn 2.   (4,0) plain: 7 > 6, so 6 + 1 = 7 in turn 3.
//   (1,1) plain below the first mountain: 2 + 1 = 3 <= 3, stays in turn 1.
TEST_F(SearchTest, FillOverTurnsForfeitsThePointsLeftInATurn)
{
    kit::BattleBuilder b({ ".MM..", "#.###" });
    players(b).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 4, 1);
    build_ai(kit::TurnData(), b);
    RangeMap_FillMovesOverTurns(0, 0, kit::kFoot, 20);
    const uint8_t* costs = state().map_grid_ptr->range_marks;
    const uint8_t* turns = state().map_grid_ptr->ai_maps[kAiMarksLayer];
    EXPECT_EQ(row(costs, 0), (std::vector<int> { 0, 2, 5, 6, 7 }));
    EXPECT_EQ(row(turns, 0), (std::vector<int> { 0, 1, 2, 2, 3 }));
    EXPECT_EQ(row(costs, 1), (std::vector<int> { 255, 3, 255, 255, 255 })) << "units do not block; seams stay closed";
    EXPECT_EQ(row(turns, 1), (std::vector<int> { 255, 1, 255, 255, 255 }));
    EXPECT_EQ(state().range_rows[0], state().map_grid_ptr->range_marks) << "the rows are left on the range marks";

    // With a budget of 6 the step to (4, 0) (total 7) is dropped.
    RangeMap_FillMovesOverTurns(0, 0, kit::kFoot, 6);
    EXPECT_EQ(row(costs, 0), (std::vector<int> { 0, 2, 5, 6, 255 }));
    EXPECT_EQ(row(turns, 0), (std::vector<int> { 0, 1, 2, 2, 255 }));
}

// The tile test of the start-only case: accepts (0, 0) alone.
int accepts_origin(int32_t x, int32_t y, uint32_t)
{
    return x == 0 && y == 0 ? 1 : 0;
}

TEST_F(SearchTest, FindSearchesNeverTestTheStartButTheWrappersDo)
{
    kit::BattleBuilder b({ "C....", "....." });
    players(b).owner(0, 0, 2).unit(1, kit::kFoot, 4, 1).unit(2, kit::kTank, 0, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    cpu_search_state.data_0229e174 = accepts_origin;
    // The shortest loop back to the start takes four steps; the plain search tests one step beyond its budget.
    EXPECT_EQ(MoveSearch_FindTile(0, 0, kit::kFoot, 2), 0);
    EXPECT_EQ(func_020a5cc8(0, 0, kit::kFoot, 3), 0);
    EXPECT_EQ(MoveSearch_FindTileByMechSteps(0, 0, 0, 3), 0);
    // No visit marks: a loop comes back to the start and tests it.
    EXPECT_EQ(MoveSearch_FindTile(0, 0, kit::kFoot, 3), 1);
    EXPECT_EQ(func_020a5cc8(0, 0, kit::kFoot, 4), 1);
    EXPECT_EQ(Ai_HasEnemyWithinMoves(0, 0, kit::kFoot, 0), 1) << "the enemy tank stands on the start cell";
    EXPECT_EQ(func_020a507c(4, 0, 0), 0) << "no site within no steps";
    EXPECT_EQ(func_020a507c(0, 1, 1), 0) << "the city holds an enemy tank: not free";
}

struct ReachCase {
    const char* name;
    int (*search)(int32_t, int32_t, uint32_t, int32_t);
    int32_t budget;
    int want;
};

int plain_enemy_search(int32_t x, int32_t y, uint32_t type, int32_t budget)
{
    cpu_search_state.data_0229e174 = Tile_HasEnemyUnit;
    return MoveSearch_FindTile(x, y, type, budget);
}

class EnemyReachTest : public SearchTest, public kest_test::TableRow<ReachCase> { };

// A foot unit on (0, 0) of a plain row, an enemy tank on (3, 0): three plain steps away.
KEST_TABLE_TEST(EnemyReachTest, FindsTheEnemy)
{
    const ReachCase& c = table_row();
    kit::BattleBuilder b({ "....." });
    players(b).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 3, 0);
    build_ai(kit::TurnData(), b);
    EXPECT_EQ(c.search(0, 0, kit::kFoot, c.budget), c.want);
}

KEST_TABLE(Searches, EnemyReachTest,
    kest_test::table_values(ReachCase { "PlainSeesOneStepBeyond", plain_enemy_search, 2, 1 },
        ReachCase { "PlainStopsTwoStepsShort", plain_enemy_search, 1, 0 },
        ReachCase { "WithinBudgetDoesNot", Ai_HasEnemyWithinMoves, 2, 0 },
        ReachCase { "WithinBudgetAtThree", Ai_HasEnemyWithinMoves, 3, 1 }),
    CaseName());

// A full write frontier drops every further step of its generation before the step's tile test. From the middle of
// an open 13 x 13 plain a foot unit's sixth generation fills its 349 steps with the paths tried first (up, then down
// and so on), so a cell six steps to the left is never tested at budget 6, while the cell six steps up is tested
// before the frontier fills.
TEST_F(SearchTest, AFullFrontierDropsStepsBeforeTheirTest)
{
    const std::vector<std::string> open(13, std::string(13, '.'));
    struct Case {
        int32_t enemy_x, enemy_y;
        int want;
    };
    for (const Case& c : { Case { 6, 0, 1 }, Case { 0, 6, 0 } }) {
        kit::BattleBuilder b(open);
        players(b).unit(1, kit::kFoot, 6, 6).unit(2, kit::kTank, c.enemy_x, c.enemy_y);
        build_ai(kit::TurnData(), b);
        EXPECT_EQ(Ai_HasEnemyWithinMoves(6, 6, kit::kFoot, 6), c.want) << c.enemy_x << "," << c.enemy_y;
    }
}

TEST_F(SearchTest, HeavyFootStepsFindAFreeSiteAndSkipClosedTerrain)
{
    // The city at (4, 0) is three heavy-foot steps away around the seam; an own tank on it leaves it free.
    kit::BattleBuilder b({ ".#..C", "....." });
    players(b).owner(4, 0, 2).unit(1, kit::kFoot, 0, 0).unit(1, kit::kTank, 4, 0).unit(2, kit::kTank, 0, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    EXPECT_EQ(func_020a507c(2, 0, 2), 1);
    EXPECT_EQ(func_020a507c(2, 0, 1), 0);
    EXPECT_EQ(func_020a507c(0, 0, 5), 0) << "the seam closes the short way; six steps around it";
    EXPECT_EQ(func_020a507c(0, 0, 6), 1);
}

TEST_F(SearchTest, EverySearchLeavesTheMapSizeInTheRecord)
{
    kit::BattleBuilder b({ "....", "....", "...." });
    players(b).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 3, 2);
    build_ai(kit::TurnData(), b);
    cpu_search_state.data_0229e174 = accepts_origin;
    search.width = 1;
    search.height = 1;
    MoveSearch_FindTile(1, 1, kit::kFoot, 3);
    EXPECT_EQ(search.width, 4);
    EXPECT_EQ(search.height, 3);
}

// A tile test that starts a search of its own.
int nested_search(int32_t x, int32_t y, uint32_t type)
{
    return MoveSearch_FindTile(x, y, type, 0);
}

TEST_F(SearchTest, ASearchInsideAnotherFaults)
{
    kit::BattleBuilder b({ "..." });
    players(b).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    cpu_search_state.data_0229e174 = nested_search;
    MoveSearch_FindTile(0, 0, kit::kFoot, 1);
#ifndef NDEBUG
    EXPECT_EQ(fault(), "computer player search started inside another search");
#endif
}

TEST_F(SearchTest, LowestAdjacentReachSkipsRingsAndUnreachedCells)
{
    kit::BattleBuilder b({ "...", "...", "..." });
    players(b).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 2, 2);
    build_ai(kit::TurnData(), b);
    uint8_t* marks = state().map_grid_ptr->range_marks;
    RangeMap_SetBuffer(marks);
    RangeMap_Fill(kRangeUnreached);
    marks[state().map_grid_ptr->row_starts[0] + 1] = 111;
    marks[state().map_grid_ptr->row_starts[1] + 0] = 112;
    EXPECT_EQ(AiTile_GetLowestAdjacentReach(1, 1), 111) << "only ring marks and unreached cells around";
    marks[state().map_grid_ptr->row_starts[1] + 2] = 7;
    marks[state().map_grid_ptr->row_starts[2] + 1] = 4;
    EXPECT_EQ(AiTile_GetLowestAdjacentReach(1, 1), 4);
    EXPECT_EQ(AiTile_GetLowestAdjacentReach(0, 0), 111) << "neighbours outside the map are not read";
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 5;
    EXPECT_EQ(Ai_CountReachableAdjacentTiles(1, 1), 1) << "7 lies beyond the 5 moves, rings and 255 never count";
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 7;
    EXPECT_EQ(Ai_CountReachableAdjacentTiles(1, 1), 2);
}

struct BudgetCase {
    const char* name;
    uint8_t type;
    uint8_t order;
    bool naval; // own naval units or factories
    uint8_t near, far;
    int32_t search, unload;
};

class BudgetTest : public SearchTest, public kest_test::TableRow<BudgetCase> { };

// The turn state's usable movement is 6; a tank's own usable movement is 6 as well.
KEST_TABLE_TEST(BudgetTest, LimitsTheSearchOfGroundUnitsBesideTheSea)
{
    const BudgetCase& c = table_row();
    kit::BattleBuilder b({ "......" });
    players(b).unit(1, c.type, 0, 0).unit(2, kit::kTank, 5, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    unit(b.slot(0)).computer_order = c.order;
    cpu_turn_state.gAiTurnState[kAiDomainLow] = c.naval ? 0x20 : 0;
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 6;
    cpu_profile_state.gAiProfile->searchMoveNear = c.near;
    cpu_profile_state.gAiProfile->searchMoveFar = c.far;
    EXPECT_EQ(AiUnit_GetSearchMovement(&unit(b.slot(0))), c.search);
    EXPECT_EQ(AiActingUnit_GetSearchMovement(), c.search);
    EXPECT_EQ(AiUnit_GetUnloadMovement(&unit(b.slot(0))), c.unload);
    EXPECT_EQ(state().acting_unit, &unit(b.slot(0))) << "the acting unit is restored";
}

KEST_TABLE(Budgets, BudgetTest,
    kest_test::table_values(BudgetCase { "NoSeaNoLimit", kit::kTank, 0, false, 3, 5, 110, 82 },
        BudgetCase { "TankNear", kit::kTank, 0, true, 3, 5, 18, 13 }, // 6 x 3; 18 x 3 >> 2
        BudgetCase { "TankFar", kit::kTank, 0x10, true, 3, 5, 30, 22 }, // 6 x 5; 90 >> 2
        BudgetCase { "FootCountsFour", kit::kFoot, 0, true, 3, 5, 12, 9 }, // 4 x 3; 36 >> 2
        BudgetCase { "CappedAt110", kit::kTank, 0, true, 40, 5, 110, 82 }, // 240 -> 110; 330 >> 2
        BudgetCase { "LandmassClaimed", kit::kTank, 0x80, true, 3, 5, 110, 82 },
        BudgetCase { "AirUnit", kit::kFighter, 0, true, 3, 5, 110, 82 }),
    CaseName());

TEST_F(SearchTest, UnloadBudgetOfAnEmptySlotIs110)
{
    kit::BattleBuilder b({ "..." });
    players(b).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    EXPECT_EQ(AiUnit_GetUnloadMovement(&unit(30)), 110);
}

struct FuelCase {
    const char* name;
    uint8_t type;
    uint8_t fuel;
    uint8_t reach; // range value of the target cell
    int32_t per_turn;
    int want;
};

class FuelTest : public SearchTest, public kest_test::TableRow<FuelCase> { };

KEST_TABLE_TEST(FuelTest, CountsTheDaysOfTheTrip)
{
    const FuelCase& c = table_row();
    kit::BattleBuilder b({ ".....~" });
    players(b).unit(1, c.type, 0, 0).fuel(c.fuel).unit(2, kit::kTank, 4, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(kRangeUnreached);
    state().map_grid_ptr->range_marks[3] = c.reach;
    EXPECT_EQ(AiUnit_HasFuelForTile(3, 0, c.per_turn), c.want);
}

// Fighter (air): one fuel a cell, 5 a day. Cruiser (naval): 1 a day. Stealth: 8 a day.
KEST_TABLE(Fuel, FuelTest,
    kest_test::table_values(FuelCase { "GroundAlways", kit::kTank, 1, 20, 6, 1 },
        FuelCase { "AtTheUnitItself", kit::kFighter, 0, 0, 9, 1 },
        FuelCase { "AirOneNightEnough", kit::kFighter, 15, 10, 9, 1 }, // 15 - 10 = 5 >= 1 x 5
        FuelCase { "AirOneNightShort", kit::kFighter, 14, 10, 9, 0 }, // 4 < 5
        FuelCase { "AirSameDay", kit::kFighter, 9, 9, 9, 1 }, // (9 - 1) / 9 = 0 nights
        FuelCase { "NavalOneNight", kit::kCruiser, 11, 10, 6, 1 }, // 11 - 10 = 1 >= 1 x 1
        FuelCase { "NavalOneNightShort", kit::kCruiser, 10, 10, 6, 0 }, // 0 < 1
        FuelCase { "StealthOneNight", kit::kStealth, 17, 10, 6, 0 }, // 7 < 1 x 8
        FuelCase { "NoMovesDividesToMinusOne", kit::kFighter, 14, 10, 0, 1 }, // 9 / 0 -> -1 nights: 4 >= -5
        // The range value is a signed byte: unreached (255) is -1, so -2 / 9 = 0 nights and 14 + 1 fuel left.
        FuelCase { "UnreachedReadsMinusOne", kit::kFighter, 14, 255, 9, 1 }),
    CaseName());

TEST_F(SearchTest, AttackRangeRingsTheReachOfADirectUnit)
{
    // A tank (6 moves, minimum range 1) on the left of a 9-cell row: reach 0..6, one ring of 111.
    kit::BattleBuilder b({ "........." });
    players(b).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 8, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    AiActingUnit_MarkAttackRange(3);
    EXPECT_EQ(row(state().map_grid_ptr->range_marks, 0), (std::vector<int> { 0, 1, 2, 3, 111, 255, 255, 255, 255 }))
        << "moves 0..3, then the ring";
}

} // namespace
} // namespace cpu_search_test
