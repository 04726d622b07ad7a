#include "game/cutscene/battle_transition.h"
#include "game/shell/base/module_resets.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace battle_transition_test {
namespace {

class BattleTransitionTest : public ::testing::Test {
protected:
    void SetUp() override { port_reset_modules(); }
    void TearDown() override { port_reset_modules(); }
};

// The level after each step call and the call's answer, from the first call on.
struct StepRecord {
    std::vector<int32_t> levels;
    std::vector<int> answers;
};

StepRecord run_steps(uint32_t kind, uint32_t calls)
{
    port_battle_transition_fade(kind);
    StepRecord r;
    for (uint32_t i = 0; i < calls; ++i) {
        r.answers.push_back(port_battle_transition_step());
        r.levels.push_back(port_battle_transition_level());
    }
    return r;
}

// The first call that answers 1 (1-based), 0 when none does.
uint32_t first_done(const StepRecord& r)
{
    for (uint32_t i = 0; i < r.answers.size(); ++i)
        if (r.answers[i] != 0)
            return i + 1;
    return 0;
}

TEST_F(BattleTransitionTest, DarkenReachesBlackAtCallSixteenAndReportsItAtSeventeen)
{
    port_battle_transition_fade(kTransitionDarken);
    EXPECT_EQ(port_battle_transition_level(), 0);
    const StepRecord r = run_steps(kTransitionDarken, 18);
    // Level fixed + 256 per call: after call k the level is k.
    for (int32_t k = 1; k <= 16; ++k)
        EXPECT_EQ(r.levels[k - 1], k) << "call " << k;
    EXPECT_EQ(first_done(r), 17u);
    EXPECT_EQ(r.levels[16], 16);
    EXPECT_EQ(r.answers[17], 1); // a finished transition stays finished
    EXPECT_EQ(r.levels[17], 16);
}

TEST_F(BattleTransitionTest, FadesMoveOneLevelPerCallAndFinishOnTheLastLevel)
{
    struct Case {
        uint32_t kind;
        int32_t start;
        int32_t step;
    };
    for (const Case c : { Case { kTransitionFadeIn, 16, -1 }, Case { kTransitionFadeOut, 0, 1 } }) {
        port_battle_transition_fade(c.kind);
        EXPECT_EQ(port_battle_transition_level(), c.start);
        const StepRecord r = run_steps(c.kind, 17);
        for (int32_t k = 1; k <= 16; ++k)
            EXPECT_EQ(r.levels[k - 1], c.start + c.step * k) << "kind " << c.kind << " call " << k;
        EXPECT_EQ(first_done(r), 16u) << "kind " << c.kind;
        EXPECT_EQ(r.levels[16], c.start + 16 * c.step); // unchanged after the end
    }
}

TEST_F(BattleTransitionTest, LightenPassesEveryLevelTwiceAndReportsAtCallThirtyTwo)
{
    for (uint32_t kind : { 3u, 7u }) { // any kind above 3 is a lighten
        port_battle_transition_fade(kind);
        EXPECT_EQ(port_battle_transition_level(), 16);
        const StepRecord r = run_steps(kind, 33);
        // After call k: (4096 - 128 k) / 256 -> 15, 15, 14, 14, ..., 1, 1 at calls 29 and 30, 0 at call 31.
        const std::vector<int32_t> want = { 15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5,
            5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0 };
        EXPECT_EQ(r.levels, want) << "kind " << kind;
        EXPECT_EQ(first_done(r), 32u) << "kind " << kind;
    }
}

TEST_F(BattleTransitionTest, ApplyScalesTheColoursByTheLevelAndMakesThemOpaque)
{
    struct Case {
        uint32_t kind;
        uint32_t steps;
        uint32_t in;
        uint32_t want;
    };
    const Case cases[] = {
        // Level 0: colours kept, alpha forced.
        { kTransitionFadeOut, 0, 0x00FF8001u, 0xFFFF8001u },
        // Level 8: 255 x 8 >> 4 = 127, 0x80 x 8 >> 4 = 0x40, 1 x 8 >> 4 = 0.
        { kTransitionFadeOut, 8, 0x12FF8001u, 0xFF7F4000u },
        // Level 12: 0xF0 x 4 >> 4 = 0x3C.
        { kTransitionDarken, 12, 0xFFF0F0F0u, 0xFF3C3C3Cu },
        // Level 16: black.
        { kTransitionFadeIn, 0, 0xFFFFFFFFu, 0xFF000000u },
    };
    for (const Case& c : cases) {
        port_battle_transition_fade(c.kind);
        for (uint32_t i = 0; i < c.steps; ++i)
            port_battle_transition_step();
        std::vector<uint32_t> pixels(256 * 192, c.in);
        port_battle_transition_apply(pixels.data());
        EXPECT_EQ(pixels.front(), c.want) << std::hex << c.in;
        EXPECT_EQ(pixels.back(), c.want) << std::hex << c.in;
    }
}

} // namespace
} // namespace battle_transition_test
