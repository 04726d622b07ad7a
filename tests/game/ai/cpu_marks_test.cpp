// The computer player's turn-start marks and counts, service modes, property scores and capture turns.
#include "ai_fixture.h"
#include "game/ai/cpu_marks.h"
#include "game/rules/range_map.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_marks_test {
namespace {

using rules_test::CaseName;

class MarksTest : public ai_test::Fixture<> {
protected:
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_unit = &unit(b.slot(n));
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
    }
    uint16_t mode(const kit::BattleBuilder& b, uint32_t n) { return (unit(b.slot(n)).computer_target >> 12) & 3; }
};

TEST_F(MarksTest, ReachAreasCountAreasNotSites)
{
    // Two cities west of the seam column share one foot area; the city east of it is a second area.
    kit::BattleBuilder b({ "C.C#C", "...#." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(4, 0, 2);
    b.unit(1, kit::kTank, 1, 1).unit(2, kit::kTank, 4, 1);
    build_ai(kit::TurnData(), b);
    AiTurn_MarkReachableTiles();
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiReachSeeds], 2);
    EXPECT_EQ(cell(state().map_grid_ptr->ai_maps[kAiMarksLayer], 1, 1), 1);
    EXPECT_EQ(cell(state().map_grid_ptr->ai_maps[kAiMarksLayer], 3, 0), 0) << "the seam is no foot cell";
}

struct ModeCase {
    const char* name;
    uint8_t hp, ammo, fuel;
    uint16_t want;
    uint8_t type = kit::kTank;
};

class ServiceModeTest : public MarksTest, public kest_test::TableRow<ModeCase> { };

// A tank (9 ammunition, 70 fuel) under an HP limit of 50 and a fuel limit of 30 %; a foot unit (no ammunition: its
// byte holds 0 under a high nibble of 1, 99 fuel).
KEST_TABLE_TEST(ServiceModeTest, ChoosesRepairBeforeSupply)
{
    const ModeCase& c = table_row();
    kit::BattleBuilder b({ "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, c.type, 0, 0).hp(c.hp).ammo(c.ammo).fuel(c.fuel).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    cpu_profile_state.gAiActiveUnitProfile = &cpu_profile_state.gAiProfile->units[c.type - 1];
    cpu_profile_state.gAiActiveUnitProfile->hpLimit = 50;
    cpu_profile_state.gAiActiveUnitProfile->fuelPercentLimit = 30;
    unit(b.slot(0)).computer_target = 0x0FFF;
    AiUnit_ChooseServiceWanted();
    EXPECT_EQ(mode(b, 0), c.want);
}

KEST_TABLE(Marks, ServiceModeTest,
    kest_test::table_values(ModeCase { "HpBelowLimitEvenWithoutAmmo", 49, 0, 70, 2 },
        ModeCase { "NoAmmo", 50, 0, 70, 1 }, ModeCase { "Fuel30PercentEnough", 100, 9, 21, 0 }, // 2100 / 70 = 30
        ModeCase { "Fuel28Percent", 100, 9, 20, 1 }, // 2000 / 70 = 28
        ModeCase { "Fine", 100, 9, 70, 0 }, ModeCase { "TypeWithoutAmmunition", 100, 0, 99, 0, kit::kFoot }),
    CaseName());

struct ClearCase {
    const char* name;
    uint8_t type, fuel;
    uint16_t want;
};

class ClearSupplyTest : public MarksTest, public kest_test::TableRow<ClearCase> { };

// A unit in supply mode leaves it once it has ammunition, or its type uses none, and more than half its type's
// maximum fuel: the tank (9 ammunition, 70 fuel) at 36, not 35; the foot unit (no ammunition: its byte holds 0 under
// a high nibble of 1) at 50 of its 99, not 49.
KEST_TABLE_TEST(ClearSupplyTest, SupplyModeStaysWhileShort)
{
    const ClearCase& c = table_row();
    kit::BattleBuilder b({ "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, c.type, 0, 0).fuel(c.fuel).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    unit(b.slot(0)).computer_target = 0x1FFF;
    AiUnit_ClearSupplyWanted();
    EXPECT_EQ(mode(b, 0), c.want);
}

KEST_TABLE(Marks, ClearSupplyTest,
    kest_test::table_values(ClearCase { "TankAtHalf", kit::kTank, 35, 1 },
        ClearCase { "TankAboveHalf", kit::kTank, 36, 0 }, ClearCase { "FootAtHalf", kit::kFoot, 49, 1 },
        ClearCase { "FootAboveHalf", kit::kFoot, 50, 0 }),
    CaseName());

TEST_F(MarksTest, AnEnemyHqOutweighs29Properties)
{
    kit::BattleBuilder b({ "HCCC." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 2).owner(1, 0, 2).owner(3, 0, 1);
    b.unit(1, kit::kFoot, 4, 0).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    act(b, 0);
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(0);
    EXPECT_EQ(Ai_ScoreReachableEnemyProperties(), 32) << "HQ 30, the enemy city and the neutral one 1 each";
    state().map_grid_ptr->range_marks[0] = 255;
    EXPECT_EQ(Ai_ScoreReachableEnemyProperties(), 2);
}

TEST_F(MarksTest, CaptureTurnsLeft)
{
    kit::BattleBuilder b({ "C.." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 2, 0);
    build_ai(kit::TurnData(), b);
    UnitRecord& foot = unit(b.slot(0));
    const int32_t points = Unit_CapturePoints(&foot);
    ASSERT_EQ(points, 10) << "10 shown HP at the kit's capture rate of 100";
    EXPECT_EQ(Unit_CaptureTurnsLeft(&foot), 2);
    foot.status = static_cast<uint16_t>((foot.status & 0x07FF) | 15 << 11);
    EXPECT_EQ(Unit_CaptureTurnsLeft(&foot), 1);
    foot.status = static_cast<uint16_t>((foot.status & 0x07FF) | 20 << 11);
    EXPECT_EQ(Unit_CaptureTurnsLeft(&foot), 0);
    foot.status = static_cast<uint16_t>(foot.status & ~0x7F);
    EXPECT_EQ(Unit_CaptureTurnsLeft(&foot), 20) << "no HP";
}

} // namespace
} // namespace cpu_marks_test
