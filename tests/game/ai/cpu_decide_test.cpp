// The computer player's decisions that hand an action over: attacks, moves toward a goal, the safest cell, the
// wait, joins, silo launches and supply.
#include "ai_fixture.h"
#include "game/ai/cpu_adjust.h"
#include "game/ai/cpu_attack.h"
#include "game/ai/cpu_co_routines.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_routines.h"
#include "game/ai/cpu_support.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_decide_test {
namespace {

using rules_test::CaseName;

// What a decision routine handed over.
struct Decision {
    bool decided = false; // left by a decision
    bool recorded = false; // recorded (a wait on the own cell only sets the waited mark)
    uint8_t kind = 0;
    int x = -1, y = -1;
    uint8_t a1 = 0, a2 = 0;
};

class DecideTest : public ai_test::Fixture<> {
protected:
    // The acting unit as the queue runner sets it: lifted off the visible layer, its profile entry active with the
    // given threat limits.
    void act(const kit::BattleBuilder& b, uint32_t n, uint8_t direct_limit = 100, uint8_t indirect_limit = 100)
    {
        UnitRecord& u = unit(b.slot(n));
        state().acting_unit = &u;
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
        state().origin_x = u.x;
        state().origin_y = u.y;
        state().viewing_player = state().current_player;
        state().map_grid_ptr->visible_units[state().map_grid_ptr->row_starts[u.y] + u.x] = 0;
        cpu_profile_state.gAiActiveUnitProfile = &cpu_profile_state.gAiProfile->units[u.type - 1];
        cpu_profile_state.gAiActiveUnitProfile->directThreatLimit = direct_limit;
        cpu_profile_state.gAiActiveUnitProfile->indirectThreatLimit = indirect_limit;
        cpu_turn_state.gAiTurnState[kAiUsableMovement] = static_cast<uint8_t>(Unit_GetUsableMovement(&u));
        cpu_turn_state.gAiTurnState[kAiUnitFlags] = 0;
        cpu_turn_state.gAiTurnState[kAiTurnFlags] = 0;
        state().players_ptr[state().current_player].computer_mode = 2;
    }
    template <class Fn> Decision decide(Fn&& fn)
    {
        Decision d;
        cpu_turn_state.gUnitAction = UnitAction {};
        try {
            fn();
        } catch (const AiDecisionExit&) {
            d.decided = true;
        }
        d.recorded = cpu_turn_state.gUnitAction.valid != 0;
        d.kind = cpu_turn_state.gUnitAction.kind;
        d.x = cpu_turn_state.gUnitAction.destination_x;
        d.y = cpu_turn_state.gUnitAction.destination_y;
        d.a1 = cpu_turn_state.gUnitAction.argument1;
        d.a2 = cpu_turn_state.gUnitAction.argument2;
        return d;
    }
    uint8_t& layer(uint32_t l, uint32_t x, uint32_t y)
    {
        return state().map_grid_ptr->ai_maps[l][state().map_grid_ptr->row_starts[y] + x];
    }
};

TEST_F(DecideTest, AUnitTargetAlwaysBeatsAnObject)
{
    // A tank on (0, 0); a weak enemy tank on (3, 0) and a breakable cell with 1 HP on (0, 2) that it would destroy.
    kit::TurnData data;
    // Chart column 29 is that of breakable cells.
    data.combat().chart(kit::kTank, 0, kit::kTank, 10).chart(kit::kTank, 0, 29, 50);
    kit::BattleBuilder b({ "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 3, 0);
    build_ai(data, b);
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = kAiTurnTerrainTargets;
    state().tile_hp[state().map_grid_ptr->row_starts[2] + 0] = 1;
    Decision d = decide([] { AiUnit_PickDirectAttack(); });
    ASSERT_TRUE(d.recorded);
    EXPECT_EQ(d.kind, kAiActionAttack);
    EXPECT_EQ(d.a1, b.slot(1));
    EXPECT_EQ(d.x, 2) << "the neighbour of the target on the way";
    EXPECT_EQ(d.y, 0);

    // Without the enemy the breakable cell is attacked.
    unit(b.slot(1)).type = kTypeNone;
    Map_RebuildUnitTiles();
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = kAiTurnTerrainTargets;
    d = decide([] { AiUnit_PickDirectAttack(); });
    EXPECT_EQ(d.decided, true);
    EXPECT_EQ(d.kind, kAiActionAttackObject);
    EXPECT_EQ(d.a1, 0);
    EXPECT_EQ(d.a2, 2);
}

struct GoalCase {
    const char* name;
    bool own_unsafe;
    bool recorded;
    int x;
};

class GoalMoveTest : public DecideTest, public kest_test::TableRow<GoalCase> { };

// A tank on (3, 0) of a road row, the goal on (0, 0); cells 0..2 are threatened beyond the limit.
KEST_TABLE_TEST(GoalMoveTest, NeverMovesFartherFromASafeStop)
{
    const GoalCase& c = table_row();
    kit::BattleBuilder b({ "==========" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 3, 0).unit(2, kit::kTank, 9, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0, 40);
    for (uint32_t x = 0; x < 3; ++x)
        layer(kDirectThreatLayer, x, 0) = 40;
    if (c.own_unsafe)
        layer(kDirectThreatLayer, 3, 0) = 40;
    Decision d = decide([] { AiUnit_MoveTowardTile(0, 0); });
    EXPECT_TRUE(d.decided);
    EXPECT_EQ(d.recorded, c.recorded);
    if (c.recorded)
        EXPECT_EQ(d.x, c.x);
    else
        EXPECT_NE(unit(b.slot(0)).fuel & 0x80, 0) << "it waits where it stands";
}

KEST_TABLE(Move, GoalMoveTest,
    kest_test::table_values(
        GoalCase { "SafeStopStays", false, false, 3 }, GoalCase { "UnsafeMovesToTheNearestSafeStop", true, true, 4 }),
    CaseName());

TEST_F(DecideTest, GoalMovePrefersTheNearestThenTheSafest)
{
    kit::BattleBuilder b({ "==========", "==========" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 9, 0).unit(2, kit::kTank, 9, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    // Six moves reach (3, 0) and (4, 1) (the enemy blocks (9, 1)), both 4 from the goal (0, 1).
    layer(kDirectThreatLayer, 3, 0) = 5;
    Decision d = decide([] { AiUnit_MoveTowardTile(0, 1); });
    ASSERT_TRUE(d.recorded);
    EXPECT_EQ(d.x, 4) << "(3, 0) and (4, 1) are both 4 from the goal; (3, 0) carries threat";
    EXPECT_EQ(d.y, 1);
}

TEST_F(DecideTest, SafestTileLowestThreatThenStars)
{
    kit::BattleBuilder b({ ".F.", "...", "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 1, 1).hp(100);
    b.unit(2, kit::kTank, 2, 2);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            layer(kDirectThreatLayer, x, y) = 9;
    layer(kDirectThreatLayer, 0, 0) = 0;
    layer(kDirectThreatLayer, 1, 0) = 0;
    Decision d = decide([] { AiUnit_MoveToSafestTile(); });
    ASSERT_TRUE(d.recorded);
    EXPECT_EQ(d.x, 1) << "the forest (2 stars) beats the plain at the same threat";
    EXPECT_EQ(d.y, 0);
}

TEST_F(DecideTest, WaitInPlaceStaysWhenNothingIsSafer)
{
    kit::BattleBuilder b({ "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    layer(kDirectThreatLayer, 1, 0) = 3;
    Decision d = decide([] { AiUnit_WaitInPlace(); });
    EXPECT_TRUE(d.decided);
    EXPECT_FALSE(d.recorded);
    EXPECT_NE(unit(b.slot(0)).fuel & 0x80, 0);
    EXPECT_NE(cpu_turn_state.gAiTurnState[kAiUnitFlags] & kAiUnitWaiting, 0);
}

struct JoinCase {
    const char* name;
    uint8_t hp, other_hp;
    bool silo;
    uint8_t want_kind; // 0: no decision
};

class JoinTest : public DecideTest, public kest_test::TableRow<JoinCase> { };

// Foot units: the acting one on (0, 0), a damaged one on (2, 0), a silo on (1, 1) when given, an enemy tank on
// (4, 1) for the silo's strike.
KEST_TABLE_TEST(JoinTest, JoinsADamagedUnitUnlessASiloIsInReach)
{
    const JoinCase& c = table_row();
    kit::BattleBuilder b({ ".....", c.silo ? ".X..." : "....." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, kit::kFoot, 0, 0).hp(c.hp).unit(1, kit::kFoot, 2, 0).hp(c.other_hp).unit(2, kit::kTank, 4, 1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    Decision d = decide([] { AiUnit_JoinDamagedUnit(); });
    EXPECT_EQ(d.decided, c.want_kind != 0);
    EXPECT_EQ(d.kind, c.want_kind);
    if (c.want_kind == kAiActionJoin) {
        EXPECT_EQ(d.x, 2);
        EXPECT_EQ(d.y, 0);
    }
}

KEST_TABLE(Support, JoinTest,
    kest_test::table_values(JoinCase { "At50Joins", 50, 40, false, kAiActionJoin },
        JoinCase { "At51Never", 51, 40, false, 0 }, JoinCase { "Above100Never", 50, 51, false, 0 },
        JoinCase { "SiloBeatsJoin", 50, 40, true, kAiActionSilo }),
    CaseName());

TEST_F(DecideTest, RetreatOnARestrictedMoveStaysOnTheOwnRepairCell)
{
    kit::TurnData data;
    data.repairs_on(kit::kTank, { kit::kCity });
    kit::BattleBuilder b({ "C..", "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).unit(1, kit::kTank, 0, 0).hp(50);
    b.unit(2, kit::kTank, 2, 1);
    build_ai(data, b);
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiUnitFlags] = kAiUnitRestrictedMove;
    RangeMap_SetBuffer(state().map_grid_ptr->ai_maps[kAiMarksLayer]);
    RangeMap_Fill(0);
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    Decision d = decide([] { AiUnit_RetreatToRepair(); });
    EXPECT_FALSE(d.decided);
    EXPECT_NE(cpu_turn_state.gAiTurnState[kAiUnitFlags] & kAiUnitRepairHere, 0);
    d = decide([] { AiUnit_MoveToSafestTile(); });
    EXPECT_FALSE(d.decided) << "the safest-tile move gives up";
}

struct RetreatCase {
    const char* name;
    uint8_t fuel;
    int want;
};

class RetreatTest : public DecideTest, public kest_test::TableRow<RetreatCase> { };

// A fighter at full HP (an air type: no ground domain bit) with a maximum fuel of 99, kept in the low 7 bits of its
// byte, needs service and retreats to its own city, where it is repaired, once its fuel is below 49, the integer half.
KEST_TABLE_TEST(RetreatTest, AnAircraftRetreatsBelowHalfItsFuel)
{
    const RetreatCase& c = table_row();
    kit::TurnData data;
    data.repairs_on(kit::kFighter, { kit::kCity });
    kit::BattleBuilder b({ "C...", "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1);
    b.unit(1, kit::kFighter, 2, 0).fuel(c.fuel).unit(2, kit::kTank, 3, 1);
    build_ai(data, b);
    act(b, 0);
    EXPECT_EQ(AiUnit_NeedsService(), c.want);
    Decision d = decide([] { AiUnit_RetreatToRepair(); });
    EXPECT_EQ(d.decided, c.want == 1);
    if (c.want == 1) {
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.y, 0);
    }
}

KEST_TABLE(Support, RetreatTest,
    kest_test::table_values(RetreatCase { "FuelAtHalf", 49, 0 }, RetreatCase { "FuelBelowHalf", 48, 1 }), CaseName());

struct WaitCase {
    const char* name;
    uint8_t type;
    int dx; // the wait's cell relative to the unit (0: its own cell)
    uint8_t want_kind; // 0: the plain wait on the own cell is not recorded
    uint8_t want_a1;
};

class WaitUpgradeTest : public DecideTest, public kest_test::TableRow<WaitCase> { };

// The unit on (1, 0) of "..C.."; the neutral city on (2, 0); an enemy of type 9 (which cannot strike back) on (2, 1)
// below it. Tanks, foot units and artillery (range 2..3) hit it for 40.
KEST_TABLE_TEST(WaitUpgradeTest, TurnsAWaitIntoTheBestActionThere)
{
    const WaitCase& c = table_row();
    constexpr uint8_t kEnemyType = kTypeRareraderu;
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kEnemyType, 40).chart(kit::kFoot, 1, kEnemyType, 40);
    data.combat().chart(kit::kArtillery, 0, kEnemyType, 40);
    kit::BattleBuilder b({ "..C..", "....." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, c.type, 1, 0).unit(2, kEnemyType, 2, 1);
    build_ai(data, b);
    act(b, 0);
    const int16_t x = static_cast<int16_t>(1 + c.dx);
    Decision d = decide([x] { AiUnit_PerformAction(x, 0, kAiActionWait, 0, 0); });
    EXPECT_TRUE(d.decided);
    EXPECT_EQ(d.recorded, c.want_kind != 0);
    EXPECT_EQ(d.kind, c.want_kind);
    EXPECT_EQ(d.a1, c.want_a1);
}

// Slot 65 is the enemy's.
KEST_TABLE(Adjust, WaitUpgradeTest,
    kest_test::table_values(WaitCase { "DirectNextToEnemyFires", kit::kTank, 1, kAiActionAttack, 65 },
        WaitCase { "DirectAwayWaits", kit::kTank, 3, kAiActionWait, 0 },
        WaitCase { "DirectOwnCellNotNextToIt", kit::kTank, 0, 0, 0 },
        WaitCase { "FootOnCityFiresBeforeCapturing", kit::kFoot, 1, kAiActionAttack, 65 },
        WaitCase { "IndirectInPlaceFires", kit::kArtillery, 0, kAiActionAttack, 65 },
        WaitCase { "IndirectThatMovedHoldsFire", kit::kArtillery, 2, kAiActionWait, 0 }),
    CaseName());

// A ship of type 22 waiting on its own cell with an air unit of full fuel aboard launches it onto a neighbour whose
// base cost for the cargo's movement type is anything but 255 (-1): 0 and 200 included.
TEST_F(DecideTest, LaunchTakesAnyBaseCostButMinusOne)
{
    struct Case {
        uint8_t cost;
        bool launches;
    };
    for (const Case& c : { Case { 1, true }, Case { 0, true }, Case { 200, true }, Case { 255, false } }) {
        kit::BattleBuilder b({ "~=.." });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, 22, 0, 0);
        b.unit(1, kit::kFighter, 0, 0).flags(0x08).unit(2, kit::kTank, 3, 0);
        build_ai(kit::TurnData(), b);
        UnitRecord& ship = unit(b.slot(0));
        ship.cargo[0] = static_cast<uint8_t>(b.slot(1));
        ASSERT_EQ(rules::unit_fuel(unit(b.slot(1))),
            static_cast<uint32_t>(presentation_tables.Ov000_gUnitStats[kit::kFighter].max_fuel & 0x7F));
        uint8_t* cell = const_cast<uint8_t*>(co_tables.gCoTable[0].levels[0].tables[0])
            + presentation_tables.Ov000_gUnitStats[kit::kFighter].move_type * 32u + kit::kRoad;
        const uint8_t saved = *cell;
        *cell = c.cost;
        act(b, 0);
        Decision d = decide([] { AiUnit_PerformAction(0, 0, kAiActionWait, 0, 0); });
        *cell = saved;
        EXPECT_EQ(d.recorded, c.launches) << int(c.cost);
        EXPECT_EQ(d.kind, c.launches ? 8 : 0) << int(c.cost);
        EXPECT_EQ(d.a1, c.launches ? 2 : 0) << int(c.cost) << ": the road lies right of the ship";
    }
}

// The launch check counts the enemy's indirect fire whatever the AI mode: an artillery (range 2..3, threat 90 against
// the ship) shelling the one road cell beside the ship keeps the Fighter aboard, in AI mode 2 and in mode 0 alike;
// 4 cells away it shells nothing there and the Fighter launches onto the road.
TEST_F(DecideTest, LaunchAvoidsAShelledCellInEveryAiMode)
{
    struct Case {
        uint8_t mode;
        uint32_t artillery_x;
        bool launches;
    };
    for (const Case& c : { Case { 2, 3, false }, Case { 0, 3, false }, Case { 0, 5, true } }) {
        kit::TurnData data;
        data.combat().chart(kit::kArtillery, 0, 22, 90);
        kit::BattleBuilder b({ "~=...." });
        b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, 22, 0, 0);
        b.unit(1, kit::kFighter, 0, 0).flags(0x08).unit(2, kit::kArtillery, c.artillery_x, 0);
        build_ai(data, b);
        unit(b.slot(0)).cargo[0] = static_cast<uint8_t>(b.slot(1));
        act(b, 0);
        state().players_ptr[1].computer_mode = c.mode;
        Decision d = decide([] { AiUnit_PerformAction(0, 0, kAiActionWait, 0, 0); });
        EXPECT_EQ(d.kind, c.launches ? 8 : 0) << "mode " << int(c.mode) << ", artillery on x " << c.artillery_x;
        EXPECT_EQ(d.a1, c.launches ? 2 : 0) << "mode " << int(c.mode) << ": the road lies right of the ship";
    }
}

TEST_F(DecideTest, FootOnACapturableCellCaptures)
{
    kit::BattleBuilder b({ "..C.." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 1, 0).unit(2, kit::kTank, 4, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    Decision d = decide([] { AiUnit_PerformAction(2, 0, kAiActionWait, 0, 0); });
    EXPECT_TRUE(d.recorded);
    EXPECT_EQ(d.kind, 3);
}

TEST_F(DecideTest, NoAdjustmentWhenTheRoutineSaysSo)
{
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kit::kTank, 40);
    kit::BattleBuilder b({ "...", "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 1, 0).unit(2, kit::kTank, 1, 1);
    build_ai(data, b);
    act(b, 0);
    cpu_turn_state.gAiTurnState[kAiUnitFlags] = kAiUnitKeepDecision;
    Decision d = decide([] { AiUnit_PerformAction(1, 0, kAiActionWait, 0, 0); });
    EXPECT_FALSE(d.recorded) << "the stay stands";
}

struct VisibleTargetCase {
    const char* name;
    uint8_t attacker;
    uint32_t attacker_x; // on row 0; the enemy submarine stands on the sea cell (2, 0)
    uint8_t sub_flags; // 0x20 dived
    bool attacks;
    void (*routine)();
};

class VisibleTargetTest : public DecideTest, public kest_test::TableRow<VisibleTargetCase> { };

// The indirect and the adjacent attacks take only a visible unit, read as the direct attack reads it: a dived
// submarine that no unit of the attacker's team stands next to is not seen, so an artillery two cells away leaves
// it alone; a unit next to it sees it and attacks.
KEST_TABLE_TEST(VisibleTargetTest, AttacksOnlyUnitsItSees)
{
    const VisibleTargetCase& c = table_row();
    kit::TurnData data;
    data.combat().chart(c.attacker, 0, kit::kSub, 50);
    kit::BattleBuilder b({ "..~~", "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, c.attacker, c.attacker_x, 0).unit(2, kit::kSub, 2, 0).flags(c.sub_flags);
    build_ai(data, b);
    act(b, 0);
    unit(b.slot(0)).flags |= rules::kFlagYields; // lifted, as the queue runner lifts the acting unit
    ASSERT_EQ(cell(state().map_grid_ptr->visible_units, 2, 0), b.slot(1)) << "the viewer's layer holds the sub";
    Decision d = decide(c.routine);
    EXPECT_EQ(d.recorded, c.attacks);
    if (c.attacks) {
        EXPECT_EQ(d.kind, kAiActionAttack);
        EXPECT_EQ(d.a1, b.slot(1));
    }
}

KEST_TABLE(Attack, VisibleTargetTest,
    kest_test::table_values(
        VisibleTargetCase { "IndirectSurfaced", kit::kArtillery, 0, 0, true, Ai_PlanIndirectAttack },
        VisibleTargetCase { "IndirectDived", kit::kArtillery, 0, 0x20, false, Ai_PlanIndirectAttack },
        VisibleTargetCase { "AdjacentDived", kit::kTank, 1, 0x20, true, AiUnit_AttackAdjacent }),
    CaseName());

// The bomb (type 13, value 100 per HP) on (3, 3) of a 7 x 7 field; enemy tanks are worth 70 per HP, foot units 10.
class BombTest : public DecideTest {
protected:
    kit::TurnData bomb_data()
    {
        kit::TurnData data;
        data.combat().cost(13, 100).cost(kit::kTank, 70).cost(kit::kFoot, 10);
        return data;
    }
    std::vector<std::string> field() { return std::vector<std::string>(7, "......."); }
};

TEST_F(BombTest, ScoresUnitsInTheBlast)
{
    kit::BattleBuilder b(field());
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, 13, 3, 3).unit(2, kit::kTank, 3, 1);
    b.unit(2, kit::kFoot, 4, 3).hp(10).unit(1, kit::kTank, 0, 6).hp(30);
    build_ai(bomb_data(), b);
    act(b, 0);
    EXPECT_EQ(AiBlackBomb_ScoreUnit(&unit(b.slot(1))), 3500) << "70 x (51 - 1): 100 HP counts as 51";
    EXPECT_EQ(AiBlackBomb_ScoreUnit(&unit(b.slot(3))), -2030) << "own team: -(70 x 29)";
    EXPECT_EQ(AiBlackBomb_ScoreExplosionAt(3, 3), 3500) << "the foot unit of 10 HP is left out";
    EXPECT_EQ(AiBlackBomb_ScoreExplosionAt(1, 5), -2030);
    EXPECT_EQ(AiBlackBomb_GetStartScore(), 5000u) << "100 x 100 >> 1";
    state().map_header_ptr->map_id = 226;
    EXPECT_EQ(AiBlackBomb_GetStartScore(), 1u);
}

struct BlastCase {
    const char* name;
    uint8_t fuel;
    bool own_only;
    bool explodes;
};

class BlastTest : public BombTest, public kest_test::TableRow<BlastCase> { };

KEST_TABLE_TEST(BlastTest, ExplodesWhereWorthIt)
{
    const BlastCase& c = table_row();
    kit::BattleBuilder b(field());
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, 13, 3, 3).fuel(c.fuel);
    b.unit(c.own_only ? 1 : 2, kit::kTank, 3, 1).unit(2, kit::kTank, 6, 6).hp(5);
    build_ai(bomb_data(), b);
    act(b, 0);
    Decision d = decide([] { AiBlackBomb_ChooseExplosionTile(); });
    EXPECT_EQ(d.decided, c.explodes);
    if (c.explodes) {
        EXPECT_EQ(d.kind, kAiActionExplode);
        EXPECT_EQ(d.x, 3) << "the last cell of the best score in scan order: (3, 4), 3 below the tank";
        EXPECT_EQ(d.y, 4);
    }
}

// 3500 is below the threshold 5000 with fuel; with 9 fuel any gain of 1 will do.
KEST_TABLE(Bomb, BlastTest,
    kest_test::table_values(BlastCase { "BelowThreshold", 50, false, false }, BlastCase { "LowFuel", 9, false, true },
        BlastCase { "OwnUnitsOnlyNever", 9, true, false }),
    CaseName());

TEST_F(BombTest, HeadsForTheNearestEnemyWhenNoneIsWorthIt)
{
    // A weak tank and a cheap foot unit beyond the bomb's striking distance (6 moves and 3 rings).
    kit::BattleBuilder b({ "............" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, 13, 0, 0).unit(2, kit::kTank, 11, 0).hp(50);
    b.unit(2, kit::kFoot, 10, 0);
    build_ai(bomb_data(), b);
    act(b, 0);
    Decision d = decide([] { AiBlackBomb_MoveTowardEnemy(); });
    ASSERT_TRUE(d.recorded);
    EXPECT_EQ(d.kind, kAiActionWait);
    EXPECT_EQ(d.x, 6) << "toward the foot unit on (10, 0), as far as six moves go";
}

struct ZadideCase {
    const char* name;
    uint32_t enemy_x;
    uint8_t threat_at_1; // direct threat on (1, 0)
    bool own_only;
    uint8_t want_kind; // 0: no decision
};

class ZadideMoveTest : public DecideTest, public kest_test::TableRow<ZadideCase> { };

KEST_TABLE_TEST(ZadideMoveTest, StepsTowardTheBestEnemy)
{
    const ZadideCase& c = table_row();
    kit::BattleBuilder b({ "......" });
    b.player(1, kit::kComputer, 0)
        .player(2, kit::kHuman, 1)
        .unit(1, 26, 0, 0)
        .unit(c.own_only ? 1 : 2, kit::kTank, c.enemy_x, 0);
    b.unit(2, kit::kTank, 5, 0).hp(1);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    if (c.own_only)
        unit(b.slot(2)).type = kTypeNone;
    Map_RebuildUnitTiles();
    state().map_grid_ptr->visible_units[0] = 0;
    layer(kDirectThreatLayer, 1, 0) = c.threat_at_1;
    Decision d = decide([] { AiZadide_MoveToTarget(); });
    EXPECT_EQ(d.decided, c.want_kind != 0);
    EXPECT_EQ(d.kind, c.want_kind);
    if (c.want_kind != 0) {
        EXPECT_EQ(d.x, 1);
    }
}

KEST_TABLE(Zadide, ZadideMoveTest,
    kest_test::table_values(ZadideCase { "StepsOntoAFreeSafeCell", 3, 0, false, kAiActionWait },
        ZadideCase { "NeverOntoAThreatenedEmptyCell", 3, 5, false, 0 },
        ZadideCase { "ConsumesAnEnemyUnderThreat", 1, 5, false, kAiActionConsume },
        ZadideCase { "NoEnemyDoesNothing", 3, 0, true, 0 }),
    CaseName());

struct OrderCase {
    const char* name;
    void (*routine)();
    uint8_t order;
    uint32_t enemy_x; // on row 0; the tank is on (1, 0)
    bool decided;
    uint8_t kind; // of a recorded decision, 0 when nothing is recorded
};

class OrderChainTest : public DecideTest, public kest_test::TableRow<OrderCase> { };

// A tank with the order given; an enemy of type 9 (which cannot strike back) that the tank hits for 40.
KEST_TABLE_TEST(OrderChainTest, RunsTheChainOfTheOrder)
{
    const OrderCase& c = table_row();
    constexpr uint8_t kEnemyType = kTypeRareraderu;
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kEnemyType, 40);
    kit::BattleBuilder b({ "......", "......" });
    b.player(1, kit::kComputer, 0)
        .player(2, kit::kHuman, 1)
        .unit(1, kit::kTank, 1, 0)
        .unit(2, kEnemyType, c.enemy_x, 0);
    build_ai(data, b);
    act(b, 0);
    unit(b.slot(0)).computer_order = c.order;
    Decision d = decide(c.routine);
    EXPECT_EQ(d.decided, c.decided);
    EXPECT_EQ(d.recorded ? d.kind : 0, c.kind);
    EXPECT_EQ(unit(b.slot(0)).x, 1) << "the decision is only recorded";
}

KEST_TABLE(Routines, OrderChainTest,
    kest_test::table_values(
        OrderCase { "HoldNextToEnemyUpgradesToAttack", AiUnit_ActByOrder, 7, 2, true, kAiActionAttack },
        OrderCase { "HoldAloneStays", AiUnit_ActByOrder, 7, 5, true, 0 },
        OrderCase { "Order11DoesNothing", AiUnit_ActByOrder, 11, 2, false, 0 },
        OrderCase { "FogHoldAttacksItsNeighbour", AiUnit_ActByOrderFog, 7, 2, true, kAiActionAttack },
        OrderCase { "FogHoldAloneEndsWithoutDecision", AiUnit_ActByOrderFog, 7, 5, false, 0 },
        OrderCase { "Order0AttacksInReach", AiUnit_ActByOrder, 0, 5, true, kAiActionAttack }),
    CaseName());

} // namespace
} // namespace cpu_decide_test
