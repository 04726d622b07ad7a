#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "tests/game/shell/case_name.h"
#include "tests/param_tables.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace hw_math_test {
namespace {

using shell_math_test::CaseName;

// --- Divider ---------------------------------------------------------------------------------------------------

struct DivCase {
    const char* name;
    int32_t a;
    int32_t b;
    int32_t quotient;
    int32_t remainder;
    int32_t divided; // _s32_div_f: the quotient, but the dividend itself for a divisor of 0
};

const DivCase kDivCases[] = {
    { "seven_by_zero", 7, 0, -1, 7, 7 },
    { "minus_seven_by_zero", -7, 0, 1, -7, -7 },
    { "zero_by_zero", 0, 0, -1, 0, 0 },
    { "min_by_zero", INT32_MIN, 0, 1, INT32_MIN, INT32_MIN },
    { "minus_seven_by_two", -7, 2, -3, -1, -3 },
    { "seven_by_two", 7, 2, 3, 1, 3 },
    { "seven_by_minus_two", 7, -2, -3, 1, -3 },
    { "minus_seven_by_minus_two", -7, -2, 3, -1, 3 },
    { "min_by_minus_one", INT32_MIN, -1, INT32_MIN, 0, INT32_MIN },
    { "min_by_one", INT32_MIN, 1, INT32_MIN, 0, INT32_MIN },
    { "max_by_minus_one", INT32_MAX, -1, -INT32_MAX, 0, -INT32_MAX },
    { "min_by_max", INT32_MIN, INT32_MAX, -1, -1, -1 },
    { "small_by_large", 5, 1000, 0, 5, 0 },
};

class DividerTest : public kest_test::TableTest<DivCase> { };

KEST_TABLE_TEST(DividerTest, QuotientAndRemainder)
{
    const DivCase& c = table_row();
    EXPECT_EQ(HwDiv32(c.a, c.b), c.quotient);
    EXPECT_EQ(HwMod32(c.a, c.b), c.remainder);
    EXPECT_EQ(_s32_div_f(c.a, c.b), c.divided);
}

KEST_TABLE(Hw, DividerTest, kest_test::table_rows(kDivCases), CaseName());

// --- Random numbers --------------------------------------------------------------------------------------------

class RngTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }

    // A state whose next Rng_Next value leaves `roll` modulo 100, found by trying states in turn.
    static uint32_t state_for_roll(uint32_t roll)
    {
        for (uint32_t state = 0;; ++state) {
            Rng_SetState(state);
            if (Rng_Next() % 100 == roll) {
                return state;
            }
        }
    }
};

TEST_F(RngTest, SequenceFromZero)
{
    EXPECT_EQ(hw_rng.gRngState, 0u);
    const uint32_t expected[] = { 1, 10, 451, 815860, 708256005 };
    for (const uint32_t value : expected) {
        ASSERT_EQ(Rng_Next(), value);
        ASSERT_EQ(hw_rng.gRngState, value);
    }
}

TEST_F(RngTest, NextWrapsAtThirtyTwoBits)
{
    // 4s wraps to 0 for s = 2^30: (3 * 2) >> 2.
    Rng_SetState(0x40000000u);
    EXPECT_EQ(Rng_Next(), 1u);
    // s = 2^32 - 1: 4s + 3 and 4s + 2 are -1 and -2 modulo 2^32, their product 2.
    Rng_SetState(0xFFFFFFFFu);
    EXPECT_EQ(Rng_Next(), 0u);
}

TEST_F(RngTest, PinnedStatesAfterManySteps)
{
    for (int i = 0; i < 1000; ++i) {
        Rng_Next();
    }
    ASSERT_EQ(hw_rng.gRngState, 308090056u);

    Rng_SetState(12345);
    for (int i = 0; i < 1000; ++i) {
        Rng_NextMixed();
    }
    ASSERT_EQ(hw_rng.gRngState, 724556239u);
}

TEST_F(RngTest, NextMixedAddsBitOneOfTheValue)
{
    // From 1 the next value is 10 (bit 1 set): 11 is stored and returned.
    Rng_SetState(1);
    EXPECT_EQ(Rng_NextMixed(), 11u);
    EXPECT_EQ(hw_rng.gRngState, 11u);
    // From 0 the next value is 1 (bit 1 clear): unchanged.
    Rng_SetState(0);
    EXPECT_EQ(Rng_NextMixed(), 1u);
    EXPECT_EQ(hw_rng.gRngState, 1u);
}

struct RangeCase {
    const char* name;
    int32_t lo;
    int32_t hi;
    int32_t want; // from state 1, where Rng_NextMixed gives 11
};

const RangeCase kRangeCases[] = {
    { "four_values", 5, 8, 5 + 11 % 4 },
    { "around_zero", -3, 3, -3 + 11 % 7 },
    { "single_value", 42, 42, 42 },
    { "wide_range", 0, 99, 11 },
    // hi = lo - 1 makes the span 0, and the remainder by 0 is the value itself.
    { "empty_span", 10, 9, 21 },
    // The whole 32-bit range wraps the span to 0 as well; the sum wraps without overflow.
    { "whole_range", INT32_MIN, INT32_MAX, INT32_MIN + 11 },
};

class RngRangeTest : public RngTest, public kest_test::TableRow<RangeCase> { };

KEST_TABLE_TEST(RngRangeTest, DrawFromStateOne)
{
    const RangeCase& c = table_row();
    Rng_SetState(1);
    EXPECT_EQ(Rng_Range(c.lo, c.hi), c.want);
    EXPECT_EQ(hw_rng.gRngState, 11u) << "Rng_Range advances through Rng_NextMixed";
}

KEST_TABLE(Rng, RngRangeTest, kest_test::table_rows(kRangeCases), CaseName());

TEST_F(RngTest, RangeStaysInsideItsBounds)
{
    Rng_SetState(987654321u);
    for (int i = 0; i < 2000; ++i) {
        const int32_t value = Rng_Range(-5, 12);
        ASSERT_GE(value, -5);
        ASSERT_LE(value, 12);
    }
}

TEST_F(RngTest, RollTierBandsForEveryRoll)
{
    for (uint32_t roll = 0; roll < 100; ++roll) {
        const uint32_t state = state_for_roll(roll);
        const int32_t want = roll < 30 ? 1 : roll < 60 ? 2 : roll < 90 ? 3 : 0;
        Rng_SetState(state);
        EXPECT_EQ(Rng_RollTier(30, 60, 90), want) << "roll " << roll;
    }
}

struct TierCase {
    const char* name;
    uint32_t a;
    uint32_t b;
    uint32_t c;
    uint32_t roll;
    int32_t want;
};

const TierCase kTierCases[] = {
    { "first_band_edge", 30, 60, 90, 29, 1 },
    { "second_band_start", 30, 60, 90, 30, 2 },
    { "third_band_end", 30, 60, 90, 89, 3 },
    { "above_all", 30, 60, 90, 90, 0 },
    { "last_roll_with_c_100", 0, 0, 100, 99, 3 },
    // The compares are unsigned: a threshold of 0xFFFFFFFF (-1 as a signed value) takes every roll.
    { "unsigned_first", 0xFFFFFFFFu, 0, 0, 99, 1 },
    { "unsigned_second", 0, 0xFFFFFFFFu, 0, 0, 2 },
    // Thresholds out of order are compared one by one.
    { "descending_thresholds", 50, 10, 90, 70, 3 },
    { "zero_thresholds", 0, 0, 0, 0, 0 },
};

class RollTierTest : public RngTest, public kest_test::TableRow<TierCase> { };

KEST_TABLE_TEST(RollTierTest, Band)
{
    const TierCase& c = table_row();
    Rng_SetState(state_for_roll(c.roll));
    EXPECT_EQ(Rng_RollTier(c.a, c.b, c.c), c.want);
}

KEST_TABLE(Rng, RollTierTest, kest_test::table_rows(kTierCases), CaseName());

TEST_F(RngTest, RollTierDrawsWithNextNotNextMixed)
{
    // From 1, Rng_Next gives 10 (roll 10) while Rng_NextMixed would give 11.
    Rng_SetState(1);
    EXPECT_EQ(Rng_RollTier(10, 11, 12), 2);
    EXPECT_EQ(hw_rng.gRngState, 10u);
}

// --- Ranks -----------------------------------------------------------------------------------------------------

struct RankCase {
    int32_t value;
    int32_t want;
};

const RankCase kScoreRanks[] = {
    { INT32_MIN, 2 },
    { -1, 2 },
    { 0, 2 },
    { 199, 2 },
    { 200, 3 },
    { 249, 3 },
    { 250, 4 },
    { 279, 4 },
    { 280, 5 },
    { INT32_MAX, 5 },
};

TEST(RankTest, ScoreToRankUnderBothNames)
{
    for (const RankCase& c : kScoreRanks) {
        EXPECT_EQ(Score_ToRank(c.value), c.want) << "score " << c.value;
        EXPECT_EQ(Score_ToRank_020e5428(c.value), c.want) << "score " << c.value;
    }
}

const RankCase kExperienceRanks[] = {
    { INT32_MIN, 0 },
    { -1, 0 },
    { 0, 0 },
    { 999, 0 },
    { 1000, 1 },
    { 99999, 99 },
    { 100000, 100 },
    { 100999, 100 },
    { 150000, 100 },
    { INT32_MAX, 100 },
};

TEST(RankTest, ExperienceToRank)
{
    for (const RankCase& c : kExperienceRanks) {
        EXPECT_EQ(ExperienceToRank(c.value), c.want) << "points " << c.value;
    }
}

// --- Easing ----------------------------------------------------------------------------------------------------

struct EaseCase {
    const char* name;
    int32_t kind;
    int32_t from;
    int32_t to;
    int32_t t;
    int32_t duration;
    int32_t want;
};

// Each expectation is worked out from the curve's formula with 32-bit products and one truncating division.
const EaseCase kEaseCases[] = {
    // 0 + 256 * 88 / 352 = 64
    { "linear_quarter", 0, 0, 256, 88, 352, 64 },
    // 256 + (-256 * 88) / 352 = 256 - 64
    { "linear_descending", 0, 256, 0, 88, 352, 192 },
    // 0 + (-10 * 1) / 3 = -3 (toward zero, not -4)
    { "linear_truncates_toward_zero", 0, 0, -10, 1, 3, -3 },
    { "linear_start", 0, 7, 99, 0, 10, 7 },
    // 256 * 176^2 / 352^2 = 7929856 / 123904 = 64
    { "quadratic_in_half", 1, 0, 256, 176, 352, 64 },
    // 256 + (-256 * 100^2) / 352^2 = 256 + (-2560000 / 123904) = 256 - 20
    { "quadratic_in_opening", 1, 256, 0, 100, 352, 236 },
    // 1000 * 5^3 / 10^3 = 125
    { "cubic_in", 2, 0, 1000, 5, 10, 125 },
    // 1000 * 5^4 / 10^4 = 62.5 -> 62
    { "quartic_in", 3, 0, 1000, 5, 10, 62 },
    // 256 - 256 * 264^2 / 352^2 = 256 - 17842176 / 123904 = 256 - 144
    { "quadratic_out", 4, 0, 256, 88, 352, 112 },
    // 256 - 256 * 0 / 352^2: the closing wipe ends fully covered
    { "quadratic_out_end", 4, 0, 256, 352, 352, 256 },
    // 100 - 100 * 2^3 / 4^3 = 100 - 12.5 -> 100 - 12
    { "cubic_out", 5, 0, 100, 2, 4, 88 },
    // 50 - 40 * 8^3 / 8^3 = 10
    { "cubic_out_start", 5, 10, 50, 0, 8, 10 },
    // 100000 * 50000 = 5e9 wraps to 705032704; / 100000 = 7050 (not 50000)
    { "linear_product_wraps", 0, 0, 100000, 50000, 100000, 7050 },
    // 256 * 176^4 wraps to 822083584, 352^4 to -1827667968: the quotient is 0 (not 16)
    { "quartic_product_wraps", 3, 0, 256, 176, 352, 0 },
    // to - from wraps to -1; INT32_MIN + (-1 * 1 / 1) wraps to INT32_MAX
    { "span_wraps", 0, INT32_MIN, INT32_MAX, 1, 1, INT32_MAX },
    // 65536^2 wraps to 0 and the divider answers -1 for 10 * 25 / 0: 10 - 1
    { "divisor_wraps_to_zero", 1, 10, 20, 5, 65536, 9 },
    { "duration_zero_linear", 0, 5, 99, 7, 0, 99 },
    { "duration_zero_quartic", 3, 5, 99, 7, 0, 99 },
    { "duration_zero_unknown_kind", 6, 5, 99, 7, 0, 99 },
    { "kind_six", 6, 5, 99, 7, 10, 0 },
    { "kind_negative", -1, 5, 99, 7, 10, 0 },
};

class EaseTest : public kest_test::TableTest<EaseCase> { };

KEST_TABLE_TEST(EaseTest, Value)
{
    const EaseCase& c = table_row();
    EXPECT_EQ(Math_Ease(c.kind, c.from, c.to, c.t, c.duration), c.want);
}

KEST_TABLE(Math, EaseTest, kest_test::table_rows(kEaseCases), CaseName());

} // namespace
} // namespace hw_math_test
