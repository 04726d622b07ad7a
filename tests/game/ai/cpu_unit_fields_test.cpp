// The computer player's marks in the units: their reset, the domain bits, the capture map, the capture claims, the
// landmass claims and the factory query.
#include "ai_fixture.h"
#include "game/ai/cpu_data.h"
#include "game/shell/data/native_presentation.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/cpu_writer.h"

#include <gtest/gtest.h>

namespace cpu_unit_fields_test {
namespace {

using rules_test::CaseName;

// The target word of cell (x, y) without marks.
constexpr uint16_t target(uint32_t x, uint32_t y)
{
    return static_cast<uint16_t>(x | y << 6);
}

class UnitFieldsTest : public ai_test::Fixture<> {
protected:
    UnitRecord& nth(const kit::BattleBuilder& b, uint32_t n) { return unit(b.slot(n)); }
    uint8_t site_claims(uint32_t x, uint32_t y)
    {
        uint8_t index = state().map_grid_ptr->site_index[state().map_grid_ptr->row_starts[y] + x];
        return state().sites_ptr[index].claims;
    }
};

TEST_F(UnitFieldsTest, ResetClearsTheMarksOfOnePlayersUnits)
{
    kit::BattleBuilder b({ "....", "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, kit::kFoot, 0, 0).unit(1, kit::kTank, 1, 0).unit(2, kit::kTank, 3, 1);
    build_ai(kit::TurnData(), b);
    for (uint32_t n = 0; n < 3; ++n) {
        nth(b, n).fuel |= 0x80;
        nth(b, n).computer_order = 0xF7;
        nth(b, n).computer_target = 0xF123;
    }
    Player_ResetUnitsAiState(1);
    for (uint32_t n = 0; n < 2; ++n) {
        EXPECT_EQ(nth(b, n).fuel & 0x80, 0);
        EXPECT_EQ(nth(b, n).computer_order, 0x17) << "order and far-search flag kept";
        EXPECT_EQ(nth(b, n).computer_target, 0x0FFF);
    }
    EXPECT_EQ(nth(b, 2).computer_target, 0xF123) << "player 2's unit keeps its marks";
}

struct FinishCase {
    const char* name;
    uint8_t hp;
    uint16_t progress;
    uint32_t kind;
    bool requests;
};

class FinishingCaptureTest : public UnitFieldsTest, public kest_test::TableRow<FinishCase> { };

// A capture that completes now asks for a new site only above 60 HP: shown HP 7 (61 HP) or 6 (60 HP) at a capture
// rate of 100 adds 7 or 6 points to 15 stored, both past 19.
KEST_TABLE_TEST(FinishingCaptureTest, AsksForANewSite)
{
    const FinishCase& c = table_row();
    kit::BattleBuilder b({ "C..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 2);
    b.unit(1, kit::kFoot, 0, 0).hp(c.hp).unit(2, kit::kTank, 3, 0);
    build_ai(kit::TurnData(), b);
    nth(b, 0).status = static_cast<uint16_t>(nth(b, 0).status | c.progress << 11);
    state().acting_unit = &nth(b, 0);
    state().acting_slot = static_cast<uint8_t>(b.slot(0));
    AiUnit_MarkFinishingCapture(c.kind);
    EXPECT_EQ((nth(b, 0).computer_order & 0x20) != 0, c.requests);
}

KEST_TABLE(Claims, FinishingCaptureTest,
    kest_test::table_values(FinishCase { "At61Hp", 61, 15, 3, true }, FinishCase { "At60Hp", 60, 15, 3, false },
        FinishCase { "NotCompleting", 100, 5, 3, false }, // 5 + 10
        FinishCase { "NotACapture", 100, 15, 2, false }),
    CaseName());

// A foot unit with a claim request takes the nearest unclaimed site; of two at an equal range the later one in row
// order. A second unit gets the other; released claims are offered again.
TEST_F(UnitFieldsTest, ClaimsTheLaterOfTwoEqualSitesAndReleasesThem)
{
    // Cities of player 2 at (2, 0) and (0, 2), both 2 steps from the first foot unit at (2, 2); the second, at
    // (1, 2), is 1 step from (0, 2) and 3 from (2, 0); player 2's headquarters lies out of reach.
    kit::BattleBuilder b({ "..C..", ".....", "C....", ".....", "....H" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(2, 0, 2).owner(0, 2, 2).owner(4, 4, 2);
    b.unit(1, kit::kFoot, 2, 2).unit(1, kit::kFoot, 1, 2).unit(1, kit::kFoot, 4, 0).unit(2, kit::kTank, 4, 3);
    build_ai(kit::TurnData(), b);
    nth(b, 0).computer_order = 0x30; // claim request, far-search flag
    nth(b, 1).computer_order = 0x30;

    AiTurn_ClaimCaptureTargets();
    EXPECT_EQ(nth(b, 0).computer_target, target(0, 2)) << "the later of two at range 2";
    EXPECT_EQ(nth(b, 1).computer_target, target(2, 0)) << "the claimed one is taken";
    EXPECT_EQ(nth(b, 0).computer_order, 0x10) << "within its movement: request cleared";
    EXPECT_EQ(nth(b, 1).computer_order, 0x10);
    EXPECT_EQ(site_claims(0, 2), 1);
    EXPECT_EQ(site_claims(2, 0), 1);
    EXPECT_EQ(nth(b, 2).computer_target, 0x0FFF) << "no request, no claim";

    // Release: the first unit asks again; the second stands on a site without a target.
    nth(b, 0).computer_order = 0x30;
    nth(b, 1).computer_order = 0x30;
    nth(b, 1).computer_target = 0x3FFF; // service mode 3 kept, no target
    nth(b, 1).x = 2;
    nth(b, 1).y = 0;
    AiTurn_ReleaseCaptureClaims();
    EXPECT_EQ(site_claims(0, 2), 0);
    EXPECT_EQ(site_claims(2, 0), 0) << "the site under the unit";
    EXPECT_EQ(nth(b, 0).computer_target, 0x0FFF);
    EXPECT_EQ(nth(b, 1).computer_target, 0x3FFF);
    EXPECT_EQ(nth(b, 0).computer_order, 0x10);

    // The third unit, at (4, 0), now gets the released (2, 0).
    nth(b, 2).computer_order = 0x20;
    AiTurn_ClaimCaptureTargets();
    EXPECT_EQ(nth(b, 2).computer_target, target(2, 0));
    EXPECT_EQ(site_claims(2, 0), 1);
}

// The capture map: the cells from which a foot unit reaches an enemy or neutral property in one move; the weight
// sums 8 per HQ-class property and 1 per other and saturates at 63.
TEST_F(UnitFieldsTest, CaptureMapWeightsAndSaturates)
{
    // Nine enemy bases (8 points each) and a neutral city around the middle of row 1; an own base at (0, 2).
    kit::BattleBuilder b({ ".BBBBB.", ".BBBB.C", "B......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    for (uint32_t x = 1; x <= 5; ++x)
        b.owner(x, 0, 2);
    for (uint32_t x = 1; x <= 4; ++x)
        b.owner(x, 1, 2);
    b.owner(0, 2, 1);
    b.unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 6, 2);
    build_ai(kit::TurnData(), b);
    AiTurn_BuildCaptureMap();
    const uint8_t* map = state().map_grid_ptr->ai_maps[kCaptureMapLayer];
    auto at = [&](uint32_t x, uint32_t y) { return map[state().map_grid_ptr->row_starts[y] + x]; };
    EXPECT_EQ(at(3, 1) & 0x3F, 63) << "nine bases within 3 steps: 72 saturates";
    EXPECT_EQ(at(3, 1) & 0xC0, 0xC0);
    EXPECT_EQ(at(3, 2) & 0x3F, 56) << "seven bases within 3 steps (the foot's move)";
    // (6, 0): the city 1 step away, the bases at (5, 0), (4, 0), (3, 0) and (4, 1) within 3: 1 + 4 x 8 = 33.
    EXPECT_EQ(at(6, 0) & 0x3F, 33);
    EXPECT_EQ(at(0, 2) & 0x80, 0x80) << "the own base is no target, but the cell reaches others";
}

// Domain bits: factories by owner and team, then air and naval units in play.
TEST_F(UnitFieldsTest, DomainBitsFromFactoriesAndUnits)
{
    kit::CpuWriter tables;
    tables.terrain_factory_kind[kit::kBase] = 1;
    tables.terrain_factory_kind[kit::kAirport] = 2;
    tables.terrain_factory_kind[kit::kPort] = 3;
    tables.terrain_factory_kind[kit::kPlain] = 0;
    const uint8_t domains[4] = { 0, 1, 2, 4 };
    for (uint32_t i = 0; i < 4; ++i)
        tables.factory_domains[i] = domains[i];
    ASSERT_EQ(port_cpu_take_payload(tables.payload().data()), 1);

    kit::BattleBuilder b({ "B.A.P" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(2, 0, 2);
    b.unit(1, 18, 1, 0).unit(2, kit::kFighter, 3, 0);
    build_ai(kit::TurnData(), b);
    cpu_turn_state.gAiTurnState[kAiDomainLow] = 0xFF;
    cpu_turn_state.gAiTurnState[kAiDomainHigh] = 0xFE;
    AiTurn_FindUnitDomains();
    // Cells: own base 1 (bits 0 and 3), enemy airport 2 (bits 1 and 7), neutral port 4 (bits 2 and 8): 0x18F;
    // byte 11: bit 0 from bit 8, bits 1-3 = 001, bits 4-6 = 110, bit 7 kept: 0xE3. Units: own naval (bits 2, 5),
    // enemy air (bits 1, 7): byte 10 = 0x8F | 0x24 | 0x82.
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiDomainLow], 0xAF);
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiDomainHigh], 0xE3);
    // The kit's own tables back in place for the later tests of this process.
    port_native_cpu_reset();
    EXPECT_EQ(port_native_cpu_load(), 1);
}

struct LandmassCase {
    const char* name;
    uint32_t cities;
    uint8_t mover;
    bool own_base;
    int claims;
};

class LandmassTest : public UnitFieldsTest, public kest_test::TableRow<LandmassCase> { };

// One own tank already claims the landmass; the acting unit claims it too unless the landmass is covered.
KEST_TABLE_TEST(LandmassTest, ClaimsAnUncoveredLandmass)
{
    const LandmassCase& c = table_row();
    std::string row = "........";
    for (uint32_t i = 0; i < c.cities; ++i)
        row[i] = 'C';
    kit::BattleBuilder b({ row, c.own_base ? "B......." : "........", "~~~~~~~~", "......H." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(6, 3, 2);
    if (c.own_base)
        b.owner(0, 1, 1);
    b.unit(1, kit::kTank, 7, 1).unit(1, c.mover, 6, 1).unit(2, kit::kTank, 0, 3);
    build_ai(kit::TurnData(), b);
    nth(b, 0).computer_order = 0x80;
    cpu_turn_state.gAiTurnState[kAiDomainLow] = 1u << 5;
    cpu_turn_state.gAiTurnState[kAiDomainHigh] = 1u << 1;
    state().acting_unit = &nth(b, 1);
    state().acting_slot = static_cast<uint8_t>(b.slot(1));
    EXPECT_EQ(AiUnit_ClaimLandmass(), c.claims);
    EXPECT_EQ(nth(b, 1).computer_order & 0x80, c.claims != 0 ? 0x80 : 0);
}

KEST_TABLE(Claims, LandmassTest,
    kest_test::table_values(LandmassCase { "FiveCoveredByOne", 5, kit::kTank, false, 0 },
        LandmassCase { "SevenNeedTwo", 7, kit::kTank, false, 1 },
        LandmassCase { "ThreeCovered", 3, kit::kTank, false, 0 },
        // A foot unit counts only foot claims: none yet.
        LandmassCase { "FootWithoutFootClaims", 3, kit::kFoot, false, 1 },
        LandmassCase { "OwnBaseOnTheLandmass", 7, kit::kTank, true, 0 }),
    CaseName());

struct FactoryCase {
    const char* name;
    uint32_t type;
    uint8_t kind;
    int builds;
};

class FactoryTest : public kest_test::TableTest<FactoryCase> { };

KEST_TABLE_TEST(FactoryTest, ListsTheTypesOfEachFactory)
{
    const FactoryCase& c = table_row();
    EXPECT_EQ(func_020a3dfc(c.type, c.kind | 2u << 5), c.builds);
}

KEST_TABLE(Claims, FactoryTest,
    kest_test::table_values(FactoryCase { "BaseTank", 4, 14, 1 }, FactoryCase { "BaseFoot", 1, 14, 0 },
        FactoryCase { "BaseSeaType", 22, 14, 0 }, FactoryCase { "PortCruiser", 22, 11, 1 },
        FactoryCase { "AirportTakesPortTypes", 22, 10, 1 }, FactoryCase { "AirportFighter", 15, 10, 1 },
        FactoryCase { "AirportAboveTwentyFive", 26, 10, 0 }, FactoryCase { "CityBuildsNothing", 4, 6, 0 }),
    CaseName());

} // namespace
} // namespace cpu_unit_fields_test
