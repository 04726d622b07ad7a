// The computer player's attack score: option refusals, the Zadide values, capture multipliers, the safe-tile bonus,
// the never-zero score and the teammate test.
#include "ai_fixture.h"
#include "game/ai/cpu_attack_score.h"
#include "game/shell/base/shared_ids.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_attack_score_test {
namespace {

using rules_test::CaseName;

// The score's own unit types in the kit: attacker 8 (cost 100) and target 9 (cost 80) have no special rules.
constexpr uint8_t kAttacker = 8;
constexpr uint8_t kTarget = 9;

class ScoreTest : public ai_test::Fixture<> {
protected:
    // Plain cells give no defence, so a hit of chart value v takes v HP from a 100-HP unit and a counter of chart
    // value c from a target left with s shown HP takes c x s / 10.
    kit::TurnData data(uint8_t attack, uint8_t counter, uint8_t target_type = kTarget)
    {
        kit::TurnData d;
        d.combat()
            .terrain_stars(kit::kPlain, 0)
            .terrain_stars(kit::kHq, 0)
            .chart(kAttacker, 0, target_type, attack)
            .chart(target_type, 0, kAttacker, counter)
            .cost(kAttacker, 100)
            .cost(kTarget, 80);
        return d;
    }
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_unit = &unit(b.slot(n));
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
    }
    int32_t score_at(const kit::BattleBuilder& b, uint32_t options, int16_t x, int16_t y)
    {
        const int16_t tile[2] = { x, y };
        return AiAttack_Score(b.slot(1) | options, tile);
    }
};

struct ScoreCase {
    const char* name;
    uint8_t attack, counter;
    uint32_t options;
    int32_t want;
};

class AttackScoreTest : public ScoreTest, public kest_test::TableRow<ScoreCase> { };

// Attacker 8 on (0, 0) against target 9 on (1, 0), both at 100 HP. The target can hit the attacker back, so both
// count the other as threatened: n = 2 (the target's reach holds the attacker, plus the acting unit itself).
KEST_TABLE_TEST(AttackScoreTest, ScoresTheExchange)
{
    const ScoreCase& c = table_row();
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kAttacker, 0, 0).unit(2, kTarget, 1, 0);
    build_ai(data(c.attack, c.counter), b);
    act(b, 0);
    EXPECT_EQ(score_at(b, c.options, 0, 0), c.want);
}

// gain = lost HP x 80 / 100, loss = lost HP x 100 / 100, mult 2 (direct target), E = 2 x loss; gain + (2 x gain >>
// 5) + 80 (safe tile, the target's cost); score = (gain x 2 - E) >> 3.
KEST_TABLE(Score, AttackScoreTest,
    kest_test::table_values(ScoreCase { "NoWeapon", 0, 50, 0, 0 },
        ScoreCase { "NoWeaponWhateverTheOptions", 0, 50, 0x1F0000, 0 },
        // 50 dealt, counter 18 x 5 / 10 = 9: gain 40 + 2 + 80 = 122, E 18: (244 - 18) >> 3 = 28.
        ScoreCase { "Takes9Passes", 50, 18, 0x20000, 28 },
        ScoreCase { "Takes10Refused", 50, 20, 0x20000, 0 }, // counter 20 x 5 / 10 = 10
        // 30 dealt; a target without a weapon against the attacker threatens nobody (n = 0): 24 + 80 = 104: 208 >> 3.
        ScoreCase { "Deals30Passes", 30, 0, 0x10000, 26 }, ScoreCase { "Deals29Refused", 29, 0, 0x10000, 0 },
        // Destroyed: gain 80 + 80 = 160: 320 >> 3 = 40.
        ScoreCase { "DestroyedPasses", 100, 0, 0x10000, 40 },
        // 9 dealt leaves 91: gain 7 >> 2 = 1 (a weak hit), loss 9: 1 x 2 < 18, refused.
        ScoreCase { "PoorTradeRefused", 9, 10, 0, 0 },
        // 29 dealt, counter 29 x 8 / 10 = 23: gain 23 + 1 + 80 = 104, E 46: (208 - 46) >> 3 = 20.
        ScoreCase { "EvenTrade", 29, 29, 0, 20 }),
    CaseName());

TEST_F(ScoreTest, SafeTileBonusNeedsLowThreat)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kAttacker, 0, 0).unit(2, kTarget, 1, 0);
    build_ai(data(30, 0), b);
    act(b, 0);
    uint8_t* direct = state().map_grid_ptr->ai_maps[kDirectThreatLayer];
    uint8_t* indirect = state().map_grid_ptr->ai_maps[kIndirectThreatLayer];
    direct[0] = 50;
    EXPECT_EQ(score_at(b, 0, 0, 0), 26) << "direct threat 50 still safe: (24 + 80) x 2 >> 3";
    direct[0] = 51;
    EXPECT_EQ(score_at(b, 0, 0, 0), 6) << "24 x 2 >> 3";
    direct[0] = 0;
    indirect[0] = 1;
    EXPECT_EQ(score_at(b, 0, 0, 0), 6) << "any indirect threat";
    indirect[0] = 0;
    unit(b.slot(0)).flags |= 0x20;
    EXPECT_EQ(score_at(b, 0, 0, 0), 6) << "a dived attacker gets no bonus";
}

TEST_F(ScoreTest, AZeroScoreBecomesOne)
{
    // A target of cost 0: gain 0, no counter, so the trade test passes with 0 >= 0; (0 - 0) >> 3 = 0 becomes 1.
    kit::TurnData d = data(30, 0);
    d.combat().cost(kTarget, 0);
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kAttacker, 0, 0).unit(2, kTarget, 1, 0);
    build_ai(d, b);
    act(b, 0);
    EXPECT_EQ(score_at(b, 0, 0, 0), 1);
}

struct ZadideCase {
    const char* name;
    uint8_t attacker;
    uint8_t attack;
    uint8_t mode;
    int32_t want;
};

class ZadideScoreTest : public ScoreTest, public kest_test::TableRow<ZadideCase> { };

// The attacker on (0, 0), the Zadide two cells away on (2, 0) for the artillery and on (1, 0) for the others.
KEST_TABLE_TEST(ZadideScoreTest, ScoresTheSpecialTarget)
{
    const ZadideCase& c = table_row();
    kit::TurnData d;
    // Both weapon rows: the foot unit fires its second weapon (it has no ammunition).
    d.combat()
        .terrain_stars(kit::kPlain, 0)
        .chart(c.attacker, 0, kTypeSpecial, c.attack)
        .chart(c.attacker, 1, kTypeSpecial, c.attack);
    kit::BattleBuilder b({ "...." });
    uint32_t x = c.attacker == kit::kArtillery ? 2 : 1;
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, c.attacker, 0, 0).unit(2, kTypeSpecial, x, 0);
    build_ai(d, b);
    act(b, 0);
    state().players_ptr[1].computer_mode = c.mode;
    EXPECT_EQ(score_at(b, 0, 0, 0), c.want);
}

KEST_TABLE(Score, ZadideScoreTest,
    kest_test::table_values(ZadideCase { "Destroyed", kAttacker, 100, 2, 65535 },
        ZadideCase { "SurvivesFoot", kit::kFoot, 50, 2, 1 },
        ZadideCase { "SurvivesIndirect", kit::kArtillery, 50, 2, 1 },
        ZadideCase { "SurvivesModeZero", kAttacker, 50, 0, 1 },
        ZadideCase { "SurvivesOtherMode", kAttacker, 50, 2, -1 }),
    CaseName());

struct CaptureCase {
    const char* name;
    uint16_t progress; // capture progress of the target foot unit on the neutral HQ
    int32_t want;
};

class CaptureScoreTest : public ScoreTest, public kest_test::TableRow<CaptureCase> { };

// A foot unit (cost 10, no weapon against the attacker) on a neutral HQ on (1, 0) takes 50: gain 5, x 2 for a foot
// unit = 10, + 10 (safe tile, its cost) = 20; mult 2 for a direct target times the capture multiplier.
KEST_TABLE_TEST(CaptureScoreTest, MultipliesForACaptureOfTheHq)
{
    const CaptureCase& c = table_row();
    kit::TurnData d = data(50, 0, kit::kFoot);
    d.combat().cost(kit::kFoot, 10);
    kit::BattleBuilder b({ ".H.." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kAttacker, 0, 0).unit(2, kit::kFoot, 1, 0);
    build_ai(d, b);
    act(b, 0);
    UnitRecord& foot = unit(b.slot(1));
    foot.status = static_cast<uint16_t>((foot.status & 0x07FF) | c.progress << 11);
    EXPECT_EQ(score_at(b, 0, 0, 0), c.want);
}

KEST_TABLE(Score, CaptureScoreTest,
    kest_test::table_values(CaptureCase { "NotCapturing", 0, 5 }, // 20 x 2 >> 3
        CaptureCase { "Capturing", 5, 40 }, // 5 + 10 < 20: x 8; 20 x 16 >> 3
        CaptureCase { "FinishesNextTurn", 15, 160 }), // 15 + 10 >= 20: x 8 x 4; 20 x 64 >> 3
    CaseName());

TEST_F(ScoreTest, EmptyDefenderSlotFaults)
{
    kit::BattleBuilder b({ "...." });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).unit(1, kAttacker, 0, 0).unit(2, kTarget, 1, 0);
    build_ai(data(30, 0), b);
    act(b, 0);
    const int16_t tile[2] = { 0, 0 };
    Combat_SimulateChecked(b.slot(0), 0, tile);
    EXPECT_EQ(fault(), "original AI combat requested an empty defender slot");
}

struct TeammateCase {
    const char* name;
    uint8_t type;
    uint8_t flags;
    uint16_t progress;
    int32_t x, y; // the teammate's cell; the target stands on (1, 1)
    int want;
};

class TeammateTest : public ScoreTest, public kest_test::TableRow<TeammateCase> { };

// The acting unit (8, 50 HP, best damage 30) hits the target for 15; a full-HP teammate of damage 60 outdamages it
// by far: 50 x 30 + 2000 = 3500 < 100 x 60 = 6000. Only teammates within distance 4 of the target count: one 2
// columns and 2 rows away (distance 4) does, one 3 columns and 3 rows away (distance 6, inside the box of +- 4) does
// not.
KEST_TABLE_TEST(TeammateTest, LeavesTheAttackToAStrongerTeammate)
{
    const TeammateCase& c = table_row();
    kit::TurnData d = data(30, 0);
    d.combat().chart(c.type, 0, kTarget, 60);
    kit::BattleBuilder b({ "......", "......", "......", "......", "......", "......" });
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    b.unit(1, kAttacker, 0, 1).hp(50).unit(2, kTarget, 1, 1).unit(1, c.type, c.x, c.y).flags(c.flags);
    build_ai(d, b);
    act(b, 0);
    UnitRecord& mate = unit(b.slot(2));
    mate.status = static_cast<uint16_t>((mate.status & 0x07FF) | c.progress << 11);
    EXPECT_GT(score_at(b, 0, 0, 1), 0);
    EXPECT_EQ(AiUnit_TeammateOutdamages(&unit(b.slot(1))), c.want);
}

KEST_TABLE(Score, TeammateTest,
    kest_test::table_values(TeammateCase { "Ready", kit::kTank, 0, 0, 3, 1, 1 },
        TeammateCase { "Acted", kit::kTank, 1, 0, 3, 1, 0 }, TeammateCase { "Capturing", kit::kTank, 0, 3, 3, 1, 0 },
        TeammateCase { "Air", kit::kCopter + 1, 0, 0, 3, 1, 0 },
        TeammateCase { "Indirect", kit::kArtillery, 0, 0, 3, 1, 0 },
        TeammateCase { "DiagonalAtDistanceFour", kit::kTank, 0, 0, 3, 3, 1 },
        TeammateCase { "BoxCornerAtDistanceSix", kit::kTank, 0, 0, 4, 4, 0 }),
    CaseName());

} // namespace
} // namespace cpu_attack_score_test
