/*
 * Checks how the battle cutscene's scene record is built and then read. A map fight is turned into
 * two sides, with the left unit in sceneSides[0] and the right one in sceneSides[1]. A later step
 * rewrites each side's unitKind in place to pick a scene variant, and the class and matchup
 * queries work on those kinds. The tests share the scene behind battle_scene_state, so each one
 * writes the fields it depends on before the call.
 */
#include "game/cutscene/battle_scene.h"
#include "tests/game/cutscene/cutscene_fixture.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace battle_scene_test {
namespace {

using BattleSceneTest = cutscene_test::Fixture<>;

// The order is decided by strict comparisons: the unit columns first, the headquarters columns
// only on a tie. The first two rows give headquarters that point the other way (5 against 3 with
// HQ 0 against 9), so they fail if the headquarters were consulted too early.
TEST_F(BattleSceneTest, LeftAndRightFollowTheColumnThenTheOwnersHeadquarters)
{
    struct Case {
        uint8_t ax, bx; // columns of unit a (player 1) and unit b (player 2)
        uint8_t hqA, hqB; // HQ column bytes of players 1 and 2 (bit 7: no headquarters)
        // 1 when the first argument stands on the right, 0 when it stands on the left.
        int want;
    };
    const Case cases[] = {
        { 5, 3, 0, 9, 1 }, // a further right
        { 2, 3, 9, 0, 0 }, // a further left
        { 4, 4, 7, 3, 1 }, // same column: b's owner's HQ is further left
        { 4, 4, 3, 7, 0 }, { 4, 4, 5, 5, 0 }, // same HQ column: the first unit stands left
        { 4, 4, 0x83, 0x02, 1 }, // the no-HQ bit is masked away: 3 against 2
    };
    for (const Case& c : cases) {
        UnitRecord* a = unit(1, 5, c.ax, 1, 100);
        UnitRecord* b = unit(70, 5, c.bx, 2, 100);
        state().players_ptr[1].hq_x = c.hqA;
        state().players_ptr[2].hq_x = c.hqB;
        EXPECT_EQ(BattleScene_IsUnitOnRight(a, b), c.want) << int(c.ax) << " " << int(c.bx) << " " << int(c.hqA);
    }
}

TEST_F(BattleSceneTest, FillCopiesTheUnitsOwnersAndFightRecords)
{
    state().map_header_ptr->weather = 2;
    // Only the low part of the land byte reaches the scene: 0x83 is expected as environment 3.
    state().map_header_ptr->land = 0x83;
    state().players_ptr[2].co_slot[0] = 0x12345687u;
    // The HP is the low seven bits: 0x380 | 77 is 973, and 973 & 0x7F is 77. The 2 above bit 5 of
    // the last argument comes back as terrainOwner. Both units pass 2 as fourth argument yet end
    // in armies 1 and 2, so that argument is not the owner.
    UnitRecord* left = unit(3, 14, 2, 2, 0x380 | 77, 6 | 2 << 5); // ammunition bits above the HP
    left->flags = 0x20;
    UnitRecord* right = unit(65, 16, 3, 2, 100, 1);
    // Must be set before the fill: attackerOnRight is 1 because the acting unit is the one passed
    // as right.
    state().acting_unit = right;
    const Combatant l = fight(left, 6, 30, 40, 5);
    const Combatant r = fight(right, 1, 10, 100, 0);
    BattleScene_FillFromCombat(left, right, &l, &r);
    const BattleScene& s = *battle_scene_state.Ov002_gBattleScene;
    EXPECT_EQ(s.attackerOnRight, 1);
    EXPECT_EQ(s.weather, 2);
    EXPECT_EQ(s.environment, 3);
    const BattleSceneSide& a = s.sceneSides[0];
    EXPECT_EQ(a.unitKind, 14);
    EXPECT_EQ(a.hpBefore, 77);
    EXPECT_EQ(a.hpAfter, 40);
    EXPECT_EQ(a.terrainKind, 6);
    EXPECT_EQ(a.terrainStars, 30);
    EXPECT_EQ(a.terrainOwner, 2);
    EXPECT_EQ(a.secondaryWeapon, 1);
    EXPECT_EQ(a.fires, 1);
    EXPECT_EQ(a.hidden, 1);
    EXPECT_EQ(a.coByte, 0x01); // player 1's CO slot 0x101
    EXPECT_EQ(a.armyStyle, 1);
    EXPECT_EQ(a.army, 1);
    const BattleSceneSide& b = s.sceneSides[1];
    EXPECT_EQ(b.secondaryWeapon, 0);
    EXPECT_EQ(b.fires, 0);
    EXPECT_EQ(b.hidden, 0);
    // The low byte of the slot value 0x12345687; the upper bytes are dropped.
    EXPECT_EQ(b.coByte, 0x87);
    EXPECT_EQ(b.armyStyle, 2);
    EXPECT_EQ(b.army, 2);
}

struct VariantCase {
    const char* name;
    uint8_t kind0, terrain0, fires0, hidden0;
    uint8_t kind1, fires1;
    // Equal to the input kind where no remapping may happen, so such rows guard the conditions.
    uint8_t want0, want1;
};

// Side 0 with its terrain and flags, side 1 firing or not; the kinds after the remapping.
const VariantCase kVariantCases[] = {
    { "FootOnKindTwo", 1, 2, 0, 0, 5, 0, 27, 5 },
    { "FootElsewhere", 1, 1, 1, 0, 5, 0, 1, 5 },
    { "HeavyFootOnKindTwo", 2, 2, 1, 0, 5, 0, 28, 5 },
    { "PipeUnitFiringAtGround", 9, 1, 1, 0, 5, 0, 30, 5 },
    { "PipeUnitFiringAtAir", 9, 1, 1, 0, 16, 0, 9, 16 },
    { "PipeUnitNotFiring", 9, 1, 0, 0, 5, 0, 9, 5 },
    { "AntiAirFiringAtSea", 14, 1, 1, 0, 21, 0, 29, 21 },
    { "AntiAirFiringAtAir", 14, 1, 1, 0, 17, 0, 14, 17 },
    { "StealthFiringAtGround", 12, 1, 1, 0, 5, 0, 31, 5 },
    { "StealthFiringAtAir", 12, 1, 1, 0, 16, 0, 12, 16 },
    { "StealthNotFiring", 12, 1, 0, 0, 5, 0, 12, 5 },
    { "HiddenSub", 24, 1, 0, 1, 22, 0, 32, 22 },
    { "SubOnTheSurface", 24, 1, 1, 0, 22, 0, 24, 22 },
    { "BothSidesRemapped", 9, 1, 1, 0, 14, 1, 30, 29 },
    { "TypesAboveTwentyFourKeepTheirNumber", 25, 2, 1, 1, 26, 1, 25, 26 },
};

class VariantTest : public cutscene_test::Fixture<kest_test::TableTest<VariantCase>> { };

KEST_TABLE_TEST(VariantTest, PicksTheSceneVariant)
{
    const VariantCase& c = table_row();
    BattleScene& s = *battle_scene_state.Ov002_gBattleScene;
    // Clears the fields a row does not set; side 1 therefore has terrain 0 and is not hidden.
    s.sceneSides[0] = BattleSceneSide {};
    s.sceneSides[0].unitKind = c.kind0;
    s.sceneSides[0].terrainKind = c.terrain0;
    s.sceneSides[0].fires = c.fires0;
    s.sceneSides[0].hidden = c.hidden0;
    s.sceneSides[1] = BattleSceneSide {};
    s.sceneSides[1].unitKind = c.kind1;
    s.sceneSides[1].fires = c.fires1;
    // Overwrites unitKind, so the input kinds are gone afterwards. In BothSidesRemapped side 0
    // turns from 9 into 30 and side 1 still has to see a ground target; both numbers are ground
    // kinds.
    Battle_PickSideVariants();
    EXPECT_EQ(s.sceneSides[0].unitKind, c.want0);
    EXPECT_EQ(s.sceneSides[1].unitKind, c.want1);
}

KEST_TABLE(Scene, VariantTest, kest_test::table_rows(kVariantCases), cutscene_test::CaseName());

TEST_F(BattleSceneTest, ClassesAndMatchups)
{
    // Air: 12, 13, 16, 17, 19, 20, 31; sea: 18, 21..25, 32; everything else (33 and above included) ground.
    for (uint32_t kind = 0; kind < 40; ++kind) {
        // The variants keep the class of their origin: 31 is air like 12, and 32 is sea like 24.
        const bool air = kind == 12 || kind == 13 || kind == 16 || kind == 17 || kind == 19 || kind == 20 || kind == 31;
        const bool sea = kind == 18 || (kind >= 21 && kind <= 25) || kind == 32;
        EXPECT_EQ(BattleScene_KindIsAir(kind), air ? 1 : 0) << kind;
        EXPECT_EQ(BattleScene_KindIsSea(kind), sea ? 1 : 0) << kind;
    }
    struct Case {
        uint8_t kind0, kind1;
        uint32_t want0, want1;
    };
    // Seen from the side asked about, 1 is ground against air and 2 is air against ground. Air
    // against air and ground against sea give 0 for both sides.
    for (const Case c : { Case { 5, 16, 1, 2 }, Case { 16, 5, 2, 1 }, Case { 16, 17, 0, 0 }, Case { 5, 21, 0, 0 } }) {
        battle_scene_state.Ov002_gBattleScene->sceneSides[0].unitKind = c.kind0;
        battle_scene_state.Ov002_gBattleScene->sceneSides[1].unitKind = c.kind1;
        EXPECT_EQ(Battle_GetAirGroundMatchup(0), c.want0) << int(c.kind0) << "/" << int(c.kind1);
        EXPECT_EQ(Battle_GetAirGroundMatchup(1), c.want1) << int(c.kind0) << "/" << int(c.kind1);
    }
}

} // namespace
} // namespace battle_scene_test
