// The computer player's cell choices and map queries: the attack-from score, the neighbour and firing cells, the
// end-of-move test, the nearest enemy HQ, directions, capture sites, counts and transport stops.
#include "ai_fixture.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_tiles.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_tiles_test {
namespace {

using rules_test::CaseName;

// The frame number the tile choices break ties with.
uint32_t test_frame = 0;
uint32_t frame_of_test()
{
    return test_frame;
}

class TilesTest : public ai_test::Fixture<> {
protected:
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_unit = &unit(b.slot(n));
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
    }
    // The acting unit's moves in the range map, its usable movement in the turn state.
    void fill_moves()
    {
        state().viewing_player = state().current_player;
        RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
        RangeMap_FillUnitMoves(state().acting_unit);
        cpu_turn_state.gAiTurnState[kAiUsableMovement]
            = static_cast<uint8_t>(Unit_GetUsableMovement(state().acting_unit));
    }
    uint8_t& layer(uint32_t l, uint32_t x, uint32_t y)
    {
        return state().map_grid_ptr->ai_maps[l][state().map_grid_ptr->row_starts[y] + x];
    }
};

// A tank on (0, 0) of a plain row; the cell (1, 0) costs 1: 15 - 1 = 14, plain defence (1 star: 10 / 10 + 1) x 16 =
// 32, then (768 - threat sum) x 512 and 0x200000 below a threat sum of 20.
TEST_F(TilesTest, AttackFromScoreCountsThreatBelowTwenty)
{
    kit::BattleBuilder b({ "....", "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 3, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    fill_moves();
    layer(kDirectThreatLayer, 1, 0) = 19;
    EXPECT_EQ(AiTile_ScoreAttackFrom(1, 0), 2480686); // 14 + 32 + 749 x 512 + 2097152
    layer(kDirectThreatLayer, 1, 0) = 20;
    EXPECT_EQ(AiTile_ScoreAttackFrom(1, 0), 383022); // 14 + 32 + 748 x 512
    layer(kDirectThreatLayer, 1, 0) = 0;
    layer(kIndirectThreatLayer, 1, 0) = 10;
    EXPECT_EQ(AiTile_ScoreAttackFrom(1, 0), 383022) << "indirect threat counts double";
    EXPECT_EQ(AiTile_ScoreAttackFrom(3, 1), -1) << "a unit stands there";
    EXPECT_EQ(AiTile_ScoreAttackFrom(-1, 0), -1);
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 1;
    EXPECT_EQ(AiTile_ScoreAttackFrom(2, 0), -1) << "beyond the usable movement";
}

struct TieCase {
    const char* name;
    uint32_t frame;
    int16_t want_x, want_y;
};

class AttackTileTieTest : public TilesTest, public kest_test::TableRow<TieCase> { };

// The target on (1, 1) of a 3 x 3 field; the tank on (1, 0) above it. Left (0, 1) and right (2, 1) both cost 2 and
// score alike; below (1, 2) costs 3. Up is the tank's own cell.
KEST_TABLE_TEST(AttackTileTieTest, BreaksTiesByFrameParity)
{
    const TieCase& c = table_row();
    kit::BattleBuilder b({ "...", "...", "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 1, 0).unit(2, kit::kTank, 1, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    fill_moves();
    test_frame = c.frame;
    rules_hooks().MainLoop_GetFrameCount = frame_of_test;
    int16_t out[2] = { 0, 0 };
    EXPECT_EQ(FindAttackTile(1, 1, out), 1);
    EXPECT_EQ(out[0], c.want_x);
    EXPECT_EQ(out[1], c.want_y);
}

KEST_TABLE(Tiles, AttackTileTieTest,
    kest_test::table_values(TieCase { "EvenFrameLaterWins", 4, 2, 1 }, TieCase { "OddFrameEarlierWins", 5, 0, 1 }),
    CaseName());

TEST_F(TilesTest, CornerTargetHasTwoNeighbours)
{
    // Target in the top-left corner; the tank far away on (3, 3) reaches both (1, 0) (cost 4) and (0, 1) (cost 4).
    kit::BattleBuilder b({ "....", "....", "....", "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 3, 3).unit(2, kit::kTank, 0, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    fill_moves();
    test_frame = 1;
    rules_hooks().MainLoop_GetFrameCount = frame_of_test;
    int16_t out[2] = { 0, 0 };
    EXPECT_EQ(FindAttackTile(0, 0, out), 1);
    EXPECT_EQ(out[0], 1) << "right of the target, visited before below on an odd frame";
    EXPECT_EQ(out[1], 0);
    cpu_turn_state.gAiTurnState[kAiUsableMovement] = 3;
    EXPECT_EQ(FindAttackTile(0, 0, out), 0) << "neither neighbour within 3 moves";
    EXPECT_EQ(out[0], 9999);
}

TEST_F(TilesTest, FiringTileIsTheNearestInRangeThenTheCheapest)
{
    // Artillery (range 2..3, 5 moves) on (0, 0) of a plain row; target on (7, 0).
    kit::BattleBuilder b({ "........" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kArtillery, 0, 0).unit(2, kit::kTank, 7, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    fill_moves();
    int16_t tile[2] = { 7, 0 };
    EXPECT_EQ(AiUnit_FindFiringTile(tile), 1);
    EXPECT_EQ(tile[0], 5) << "distance 2 from the target, reached at cost 5";
    RangeMap_FillMoves(0, 0, kit::kArtillery, 2, 1);
    int16_t far[2] = { 7, 0 };
    EXPECT_EQ(AiUnit_FindFiringTile(far), 0) << "no reachable cell within range";
    EXPECT_EQ(far[0], 7);

    act(b, 1);
    int16_t direct[2] = { 3, 0 };
    EXPECT_EQ(AiUnit_FindFiringTile(direct), 1);
    EXPECT_EQ(direct[0], 3) << "a direct unit keeps the tile";
}

TEST_F(TilesTest, EndOfMoveLeavesANeutralCityToANearbyFootUnit)
{
    kit::BattleBuilder b({ "C....", "....." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, kit::kTank, 4, 0).unit(1, kit::kFoot, 2, 0).unit(2, kit::kTank, 4, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    EXPECT_EQ(Ai_CanEndMoveAt(0, 0), 0) << "a ready own foot unit two cells away";
    unit(b.slot(1)).flags |= 1;
    EXPECT_EQ(Ai_CanEndMoveAt(0, 0), 1) << "the foot unit has acted";
    EXPECT_EQ(Ai_CanEndMoveAt(4, 1), 0) << "a unit stands there";
    EXPECT_EQ(Ai_CanEndMoveAt(1, 1), 1) << "no property";
    act(b, 1);
    unit(b.slot(1)).flags = 0;
    EXPECT_EQ(Ai_CanEndMoveAt(0, 0), 1) << "a foot unit may take the city";
}

struct PortCase {
    const char* name;
    uint32_t funds;
    bool base_near; // an own base 2 cells from the port, else none on the map
    int want;
};

class PortStopTest : public TilesTest, public kest_test::TableRow<PortCase> { };

// An own port on (0, 0); the acting unit of type 23 on (4, 0). Units of type 21 cost 50 per HP: 500 buys one.
KEST_TABLE_TEST(PortStopTest, KeepsAPortFreeWhileAUnitCanBeBoughtThere)
{
    const PortCase& c = table_row();
    kit::TurnData data;
    data.combat().cost(21, 50);
    kit::BattleBuilder b({ c.base_near ? "P.B.." : "P...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1);
    if (c.base_near)
        b.owner(2, 0, 1);
    b.unit(1, 23, 4, 0).unit(2, kit::kTank, 3, 0);
    build_ai(data, b);
    act(b, 0);
    state().players_ptr[1].funds = c.funds;
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = 0;
    EXPECT_EQ(Ai_CanEndMoveAt(0, 0), c.want);
}

KEST_TABLE(Tiles, PortStopTest,
    kest_test::table_values(PortCase { "FundsComeFirst", 500, true, 0 }, PortCase { "BaseWithinSix", 499, true, 1 },
        PortCase { "NoBase", 499, false, 0 }),
    CaseName());

TEST_F(TilesTest, NearestEnemyHqIgnoresAnUnreachedOne)
{
    kit::BattleBuilder b({ "H...H", "....." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).player(3, kit::kHuman, 2);
    b.owner(0, 0, 2).owner(4, 0, 3).unit(1, kit::kTank, 2, 1).unit(2, kit::kTank, 0, 1).unit(3, kit::kTank, 4, 1);
    build_ai(kit::TurnData(), b);
    state().players_ptr[2].hq_x = 0;
    state().players_ptr[2].hq_y = 0;
    state().players_ptr[3].hq_x = 4;
    state().players_ptr[3].hq_y = 0;
    act(b, 0);
    fill_moves();
    int16_t out[2] = { 0, 0 };
    EXPECT_EQ(Ai_FindNearestEnemyHqTile(out), 1);
    EXPECT_EQ(out[0], 4) << "both at cost 3: the later player wins";
    state().map_grid_ptr->range_marks[4] = 255;
    EXPECT_EQ(Ai_FindNearestEnemyHqTile(out), 1);
    EXPECT_EQ(out[0], 0) << "player 3's HQ is unreached";
}

struct DirectionCase {
    const char* name;
    int32_t x1, y1;
    uint32_t want;
};

class DirectionTest : public kest_test::TableTest<DirectionCase> { };

KEST_TABLE_TEST(DirectionTest, ComparesXFirst)
{
    const DirectionCase& c = table_row();
    EXPECT_EQ(Tile_GetDirection(3, 3, c.x1, c.y1), c.want);
}

KEST_TABLE(Queries, DirectionTest,
    kest_test::table_values(DirectionCase { "UpRightIsRight", 5, 1, 2 }, DirectionCase { "DownLeftIsLeft", 1, 5, 4 },
        DirectionCase { "Down", 3, 5, 3 }, DirectionCase { "Up", 3, 1, 1 }, DirectionCase { "Same", 3, 3, 0 }),
    CaseName());

TEST_F(TilesTest, CaptureSiteNearPrefersTheHqAndTheLaterCity)
{
    kit::BattleBuilder b({ "C.C.B", "..C..", "H...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 1).unit(2, kit::kTank, 4, 2);
    b.owner(4, 0, 2).owner(0, 2, 2);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    int16_t out[2] = { 0, 0 };
    EXPECT_EQ(Ai_FindCaptureSiteNear(1, 1, 0, out), 0) << "no site on the cell itself";
    EXPECT_EQ(Ai_FindCaptureSiteNear(1, 1, 2, out), 1);
    EXPECT_EQ(out[0], 0) << "the HQ on (0, 2) outweighs the cities";
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(Ai_FindCaptureSiteNear(2, 0, 1, out), 1);
    EXPECT_EQ(out[0], 2) << "cities tie at weight 0: the last in scan order, (2, 1)";
    EXPECT_EQ(out[1], 1);
}

struct TakenCase {
    const char* name;
    uint8_t type;
    uint32_t x; // on row 0; the site is (0, 0)
    int want;
};

class CaptureTakenTest : public TilesTest, public kest_test::TableRow<TakenCase> { };

KEST_TABLE_TEST(CaptureTakenTest, ByAFootUnitTargetingIt)
{
    const TakenCase& c = table_row();
    kit::BattleBuilder b({ "C....", "....." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, c.type, c.x, 0).unit(2, kit::kTank, 4, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    unit(b.slot(0)).computer_target = 0; // target (0, 0)
    EXPECT_EQ(Ai_IsCaptureSiteTaken(0, 0), c.want);
    EXPECT_EQ(state().range_rows[0], state().map_grid_ptr->range_marks);
    // A claimed site that is taken is not offered; one that no unit takes is offered again.
    state().sites_ptr[state().map_grid_ptr->site_index[0]].claims = 1;
    int16_t out[2] = { 9, 9 };
    EXPECT_EQ(Ai_FindCaptureSiteNear(0, 0, 0, out), c.want == 1 ? 0 : 1);
}

KEST_TABLE(Queries, CaptureTakenTest,
    kest_test::table_values(TakenCase { "MechAt3", kit::kHeavyFoot, 3, 0 },
        TakenCase { "MechAt2", kit::kHeavyFoot, 2, 1 }, TakenCase { "FootAt3", kit::kFoot, 3, 1 },
        TakenCase { "TankAt1", kit::kTank, 1, 0 }),
    CaseName());

TEST_F(TilesTest, CountsAndTransportStops)
{
    kit::BattleBuilder b({ "...~" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(1, kit::kTank, 1, 0);
    b.unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    EXPECT_EQ(Ai_CountUnitsOfType(0), 0) << "empty slots never count";
    EXPECT_EQ(Ai_CountUnitsOfType(kit::kTank), 2);
    EXPECT_EQ(Ai_IsTransportStopTile(26, 0, 0), 0);
    EXPECT_EQ(Ai_IsTransportStopTile(7, 0, 0), 1) << "foot units enter plain";
    EXPECT_EQ(Ai_IsTransportStopTile(7, 3, 0), 0) << "nor the sea";
    EXPECT_EQ(Ai_HasOwnBaseWithin(0, 0, 5), 0);
    EXPECT_EQ(Ai_HasEnemyWithin(0, 0, 2), 1);
    EXPECT_EQ(Ai_HasEnemyWithin(0, 0, 1), 0);
}

using rules_test::BaseCost;

struct EntryCase {
    const char* name;
    uint8_t cost; // base cost of the road for the types asked
    int free; // a cost of 0 or more, as a signed byte
    int stop; // a cost other than 255
};

class TerrainEntryTest : public TilesTest, public kest_test::TableRow<EntryCase> { };

// The free-cell test takes a base cost of 0 or more; the transport stop takes any cost but 255 (for types 7 and 20
// Infantry's movement type, for types 22 and 25 their own).
KEST_TABLE_TEST(TerrainEntryTest, ReadsTheBaseCost)
{
    const EntryCase& c = table_row();
    kit::BattleBuilder b({ "=..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 2, 0).unit(2, kit::kTank, 3, 0);
    build_ai(kit::TurnData(), b);
    ASSERT_NE(co_tables.gCoTable[0].levels[0].tables[0], nullptr);
    BaseCost tank(kit::kTank, kit::kRoad, c.cost);
    BaseCost foot(kit::kFoot, kit::kRoad, c.cost);
    BaseCost ship(22, kit::kRoad, c.cost);
    EXPECT_EQ(AiTile_IsFreeForUnitType(0, 0, kit::kTank), c.free);
    EXPECT_EQ(Ai_IsTransportStopTile(7, 0, 0), c.stop);
    EXPECT_EQ(Ai_IsTransportStopTile(22, 0, 0), c.stop);
}

KEST_TABLE(Queries, TerrainEntryTest,
    kest_test::table_values(EntryCase { "CostOne", 1, 1, 1 }, EntryCase { "CostZero", 0, 1, 1 },
        EntryCase { "Cost200IsNegative", 200, 0, 1 }, EntryCase { "Cost255", 255, 0, 0 }),
    CaseName());

} // namespace
} // namespace cpu_tiles_test
