// The computer player's threat maps: rated damage, the threat value of one enemy, the indirect sum, fog, the
// counter-first rule, the once-per-unit builder, coming map-object fire and the indirect-only adder.
#include "ai_fixture.h"
#include "game/ai/cpu_threat.h"
#include "game/rules/map_objects.h"
#include "game/shell/base/shared_ids.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/turn_data.h"

#include <gtest/gtest.h>

namespace cpu_threat_test {
namespace {

using rules_test::CaseName;

class ThreatTest : public ai_test::Fixture<> {
protected:
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_unit = &unit(b.slot(n));
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
    }
    // Player 1 (the computer, AI mode 2) against player 2.
    void build_threat(kit::TurnData data, kit::BattleBuilder& b)
    {
        build_ai(data, b);
        state().players_ptr[1].computer_mode = 2;
        cpu_turn_state.gAiTurnState[kAiTurnFlags] = 0;
    }
    std::vector<int> row(uint32_t layer, uint32_t y)
    {
        std::vector<int> out;
        for (uint32_t x = 0; x < state().map_header_ptr->width; ++x)
            out.push_back(cell(state().map_grid_ptr->ai_maps[layer], x, y));
        return out;
    }
};

TEST_F(ThreatTest, RatedDamageFavoursAntiAirAndFightersAgainstFighters)
{
    kit::TurnData data;
    data.combat()
        .chart(kTypeAntiAir, 0, kTypeFighter, 30)
        .chart(kTypeFighter, 1, kTypeFighter, 30)
        .chart(kit::kTank, 0, kTypeFighter, 30);
    kit::BattleBuilder b({ "..." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 2, 0);
    build_threat(data, b);
    EXPECT_EQ(Ai_RatedBaseDamage(kTypeAntiAir, kTypeFighter), 60);
    EXPECT_EQ(Ai_RatedBaseDamage(kTypeFighter, kTypeFighter), 45);
    EXPECT_EQ(Ai_RatedBaseDamage(kit::kTank, kTypeFighter), 30);
}

struct ValueCase {
    const char* name;
    uint8_t chart;
    uint8_t hp;
    bool on_city; // a city of its owner that repairs it (2 shown HP)
    int32_t want; // -1: adds nothing
};

class ThreatValueTest : public ThreatTest, public kest_test::TableRow<ValueCase> { };

KEST_TABLE_TEST(ThreatValueTest, OfOneEnemy)
{
    const ValueCase& c = table_row();
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kit::kTank, c.chart);
    data.repairs_on(kit::kTank, { kit::kCity });
    kit::BattleBuilder b({ "...C" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).owner(3, 0, 2);
    b.unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, c.on_city ? 3 : 2, 0).hp(c.hp);
    build_threat(data, b);
    EXPECT_EQ(Ai_UnitThreatValue(&unit(b.slot(1)), kit::kTank), c.want);
}

KEST_TABLE(Threat, ThreatValueTest,
    kest_test::table_values(ValueCase { "Rated24AddsNothing", 24, 100, false, -1 },
        ValueCase { "Rated25Adds", 25, 100, false, 25 }, // 25 x 100 / 100
        ValueCase { "RepairCapsAt100", 50, 100, true, 50 }, // 100 + 20 -> 100
        ValueCase { "RepairAddsTwenty", 50, 50, true, 35 }, // (50 + 20) x 50 / 100
        ValueCase { "Capped255", 255, 100, false, 255 }),
    CaseName());

TEST_F(ThreatTest, IndirectThreatsSumAndSaturate)
{
    // Two artillery (range 2..3) of 200 threat each on (0, 0) and (6, 0); the acting tank on (3, 2).
    kit::TurnData data;
    data.combat().chart(kit::kArtillery, 0, kit::kTank, 200);
    kit::BattleBuilder b({ ".......", ".......", "......." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, kit::kTank, 3, 2).unit(2, kit::kArtillery, 0, 0).unit(2, kit::kArtillery, 6, 0);
    build_threat(data, b);
    act(b, 0);
    Ai_BuildThreatMaps();
    // Row 0: x 2 and 3 are 2..3 from (0, 0); x 3 and 4 are 2..3 from (6, 0).
    EXPECT_EQ(row(kIndirectThreatLayer, 0), (std::vector<int> { 0, 0, 200, 255, 200, 0, 0 }));
    EXPECT_EQ(row(kIndirectThreatLayer, 1), (std::vector<int> { 0, 200, 200, 0, 200, 200, 0 }));
    EXPECT_EQ(row(kDirectThreatLayer, 0), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(state().viewing_player, 1) << "the viewing player is restored";
}

TEST_F(ThreatTest, DirectThreatIsTheHighestAndBuiltOncePerUnit)
{
    // Two enemy tanks (6 moves) on a road row; threats 40 (HP 80 x 50) and 30.
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kit::kTank, 50);
    kit::BattleBuilder b({ "==========" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 9, 0).hp(80).unit(2, kit::kTank, 8, 0).hp(60);
    build_threat(data, b);
    act(b, 0);
    Ai_BuildThreatMaps();
    // Teammates do not block: the tank on (9, 0) reaches 3..9 and rings 2; the tank on (8, 0) reaches 2..9 and rings 1.
    // The acting tank's own cell blocks them.
    EXPECT_EQ(row(kDirectThreatLayer, 0), (std::vector<int> { 0, 30, 40, 40, 40, 40, 40, 40, 40, 40 }));
    state().map_grid_ptr->ai_maps[kDirectThreatLayer][5] = 7;
    Ai_BuildThreatMaps();
    EXPECT_EQ(cell(state().map_grid_ptr->ai_maps[kDirectThreatLayer], 5, 0), 7) << "built once for the unit";
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = 0;
    Ai_BuildThreatMaps();
    EXPECT_EQ(cell(state().map_grid_ptr->ai_maps[kDirectThreatLayer], 5, 0), 40) << "built again for the next unit";
}

struct FogCase {
    const char* name;
    uint8_t acting_type;
    std::vector<int> want;
};

class FogThreatTest : public ThreatTest, public kest_test::TableRow<FogCase> { };

// Under fog the enemy tank's own player sees the forests only next to its own unit: the forest on (2, 0) is not
// marked for a ground unit, the one on (6, 0) next to the tank is; an air unit counts every cell.
KEST_TABLE_TEST(FogThreatTest, MarksOnlyTheCellsTheEnemySees)
{
    const FogCase& c = table_row();
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, c.acting_type, 50);
    kit::BattleBuilder b({ "..F...F." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).fog(true);
    b.unit(1, c.acting_type, 0, 0).unit(2, kit::kTank, 7, 0);
    build_threat(data, b);
    act(b, 0);
    Ai_BuildThreatMaps();
    EXPECT_EQ(row(kDirectThreatLayer, 0), c.want);
}

// Tank: 6 moves, forests cost 2: (6) 2, (5) 3, (4) 4, (3) 5, (2) 7 too far -> ring 111 from (3).
KEST_TABLE(Threat, FogThreatTest,
    kest_test::table_values(FogCase { "Ground", kit::kTank, { 0, 0, 0, 50, 50, 50, 50, 50 } },
        FogCase { "Air", kit::kCopter, { 0, 0, 50, 50, 50, 50, 50, 50 } }),
    CaseName());

struct CounterCase {
    const char* name;
    uint8_t hp;
    int want;
};

class CounterFirstTest : public ThreatTest, public kest_test::TableRow<CounterCase> { };

// With counter-first the acting tank ignores an enemy tank when its own base damage (45) times its HP reaches 4500.
KEST_TABLE_TEST(CounterFirstTest, SkipsEnemiesTheUnitOutguns)
{
    const CounterCase& c = table_row();
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kit::kTank, 45);
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).skill(1, 3);
    b.unit(1, kit::kTank, 0, 0).hp(c.hp).unit(2, kit::kTank, 3, 0);
    build_threat(data, b);
    act(b, 0);
    Ai_BuildThreatMaps();
    EXPECT_EQ(cell(state().map_grid_ptr->ai_maps[kDirectThreatLayer], 1, 0), c.want);
}

KEST_TABLE(Threat, CounterFirstTest,
    kest_test::table_values(CounterCase { "At4500", 100, 0 }, // 45 x 100
        CounterCase { "At4455", 99, 45 }), // 45 x 99; the enemy's threat 45 x 100 / 100
    CaseName());

struct ObjectCase {
    const char* name;
    uint8_t countdown;
    std::vector<int> row1;
};

class ObjectThreatTest : public ThreatTest, public kest_test::TableRow<ObjectCase> { };

KEST_TABLE_TEST(ObjectThreatTest, MarksTheRowAndColumnThatFireNextTurn)
{
    const ObjectCase& c = table_row();
    kit::BattleBuilder b({ ".....", ".....", "....." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 4, 2);
    build_threat(kit::TurnData(), b);
    act(b, 0);
    MapObject& gun = state().map_objects[0];
    gun = MapObject {};
    gun.x = 2;
    gun.y = 1;
    gun.shape = static_cast<uint16_t>(1u << kObjectKindShift | 1u | 1u << kObjectHeightShift);
    gun.hp = 50;
    gun.countdown = c.countdown;
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = kAiTurnObjectTargets;
    Ai_BuildThreatMaps();
    EXPECT_EQ(row(kIndirectThreatLayer, 1), c.row1);
}

KEST_TABLE(Threat, ObjectThreatTest,
    kest_test::table_values(
        ObjectCase { "Countdown2", 2, { 0, 0, 0, 0, 0 } }, ObjectCase { "Countdown1", 1, { 255, 255, 0, 255, 255 } }),
    CaseName());

TEST_F(ThreatTest, CautiousModeUsesNoThreats)
{
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kit::kTank, 50);
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 3, 0);
    build_threat(data, b);
    act(b, 0);
    EXPECT_EQ(Ai_UnitUsesThreatMaps(kit::kTank), 1);
    state().players_ptr[1].computer_mode = 0;
    EXPECT_EQ(Ai_UnitUsesThreatMaps(kit::kTank), 0);
    Ai_BuildThreatMaps();
    EXPECT_EQ(row(kDirectThreatLayer, 0), (std::vector<int> { 0, 0, 0, 0 }));
}

// The indirect-only adder marks the enemy's indirect fire whether or not the current player uses threat maps now:
// the same fire ring in AI mode 2, in AI mode 0, in tag state 1 and for CO 9 with its super power ready before the
// late phases. Direct enemies add nothing to it.
enum class ThreatUse { Used, CautiousMode, TagStateOne, CoNineWaiting };

struct IndirectOnlyCase {
    const char* name;
    ThreatUse use;
    int uses; // what Ai_UnitUsesThreatMaps answers for the acting tank
};

class IndirectOnlyTest : public ThreatTest, public kest_test::TableRow<IndirectOnlyCase> { };

KEST_TABLE_TEST(IndirectOnlyTest, AddsTheFireRingInEveryMode)
{
    const IndirectOnlyCase& c = table_row();
    // An artillery (range 2..3) of threat 200 on (0, 0) and an enemy tank on (6, 2); the acting tank on (3, 2).
    kit::TurnData data;
    data.combat().chart(kit::kArtillery, 0, kit::kTank, 200).chart(kit::kTank, 0, kit::kTank, 50).co_stars(9, 1, 2);
    kit::BattleBuilder b({ ".......", ".......", "......." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    if (c.use == ThreatUse::CoNineWaiting)
        b.co(1, 9);
    b.unit(1, kit::kTank, 3, 2).unit(2, kit::kArtillery, 0, 0).unit(2, kit::kTank, 6, 2);
    build_threat(data, b);
    act(b, 0);
    switch (c.use) {
    case ThreatUse::Used: break;
    case ThreatUse::CautiousMode: state().players_ptr[1].computer_mode = 0; break;
    case ThreatUse::TagStateOne: state().players_ptr[1].power_used = 1; break;
    case ThreatUse::CoNineWaiting:
        state().rules.power_meters_on = 1;
        state().players_ptr[1].co_slot[0] = 9 | 100u << 21; // 2 stars at 50 points: the super power is ready
        cpu_turn_state.gAiTurnState[kAiPhaseIndex] = 0;
        break;
    }
    ASSERT_EQ(Ai_UnitUsesThreatMaps(kit::kTank), c.uses);
    Ai_ClearThreatMaps();
    state().viewing_player = 1;
    Ai_AddIndirectEnemyThreat(2);
    // The cells 2..3 from (0, 0).
    EXPECT_EQ(row(kIndirectThreatLayer, 0), (std::vector<int> { 0, 0, 200, 200, 0, 0, 0 }));
    EXPECT_EQ(row(kIndirectThreatLayer, 1), (std::vector<int> { 0, 200, 200, 0, 0, 0, 0 }));
    EXPECT_EQ(row(kIndirectThreatLayer, 2), (std::vector<int> { 200, 200, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(row(kDirectThreatLayer, 2), (std::vector<int>(7, 0))) << "the enemy tank adds nothing";
    EXPECT_EQ(state().viewing_player, 1) << "the viewing player is restored";
}

KEST_TABLE(Threat, IndirectOnlyTest,
    kest_test::table_values(IndirectOnlyCase { "Used", ThreatUse::Used, 1 },
        IndirectOnlyCase { "CautiousMode", ThreatUse::CautiousMode, 0 },
        IndirectOnlyCase { "TagStateOne", ThreatUse::TagStateOne, 0 },
        IndirectOnlyCase { "CoNineWaiting", ThreatUse::CoNineWaiting, 0 }),
    CaseName());

TEST_F(ThreatTest, FighterThreatsSumAndTheBombBuildLeavesNoMarks)
{
    // Two enemy tanks that hit the Fighter type for 50 (threat 50 each) on a road row.
    kit::TurnData data;
    data.combat().chart(kit::kTank, 0, kTypeFighter, 50).chart(kit::kTank, 0, 13, 50);
    kit::BattleBuilder b({ "==========" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, 13, 0, 0).unit(2, kit::kTank, 8, 0).unit(2, kit::kTank, 9, 0);
    build_threat(data, b);
    act(b, 0);
    Ai_BuildFighterThreatMaps();
    // Reach 2..9 (ring 1) and 3..9 (ring 2): summed where both reach.
    EXPECT_EQ(row(kDirectThreatLayer, 0), (std::vector<int> { 0, 50, 100, 100, 100, 100, 100, 100, 100, 100 }));
    EXPECT_EQ(cpu_turn_state.gAiTurnState[kAiTurnFlags] & kAiTurnThreatBuilt, 0)
        << "the acting unit's flag is left alone";

    func_0209b2b0(1);
    EXPECT_EQ(row(kDirectThreatLayer, 0), (std::vector<int> { 0, 50, 50, 50, 50, 50, 50, 50, 50, 50 }))
        << "the highest";
    EXPECT_EQ(row(kAiMarksLayer, 0), (std::vector<int>(10, 255))) << "the reach marks are cleared at the end";
}

} // namespace
} // namespace cpu_threat_test
