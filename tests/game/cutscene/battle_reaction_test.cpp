#include "game/cutscene/battle_reaction.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_data.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_battle_art.h"
#include "tests/game/cutscene/cutscene_fixture.h"
#include "tools/fixture_kit/combat_data.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_reaction_test {
namespace {

class BattleReactionTest : public cutscene_test::Fixture<> {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(kit::CombatData::bind_default());
        cutscene_test::Fixture<>::TearDown();
    }
    // Side `side` of the scene.
    static void side(uint32_t s, uint8_t co, uint8_t before, uint8_t after, uint8_t fires, uint8_t kind = kTypeTank,
        uint8_t army = 1)
    {
        BattleSceneSide& r = battle_scene_state.Ov002_gBattleScene->sceneSides[s];
        r = BattleSceneSide {};
        r.coByte = co;
        r.hpBefore = before;
        r.hpAfter = after;
        r.fires = fires;
        r.unitKind = kind;
        r.army = army;
        r.armyStyle = army;
    }
};

TEST_F(BattleReactionTest, MoodsBeforeAndAfterTheFight)
{
    struct Case {
        uint8_t co, before, otherBefore, fires, otherFires, after, otherAfter;
        uint32_t start, outcome;
    };
    // Displayed HP is (HP + 9) / 10.
    const Case cases[] = {
        { 0, 10, 100, 0, 1, 0, 100, 0, 0 }, // no CO: neutral whatever happens
        { 3, 50, 72, 0, 1, 50, 72, 2, 0 }, // not firing: 5 < 8 + 3
        { 3, 100, 70, 0, 1, 100, 70, 0, 0 }, // not firing: 10 >= 7 + 3
        { 3, 30, 100, 1, 0, 30, 100, 0, 2 }, // firing at a unit that cannot answer: neutral; after: 10 >= 3 + 4
        { 3, 40, 31, 1, 1, 40, 31, 2, 0 }, // both fire, both at 4 or less
        { 3, 50, 71, 1, 1, 50, 71, 0, 0 }, // 8 < 5 + 4
        { 3, 50, 81, 1, 1, 50, 81, 2, 2 }, // 9 >= 5 + 4
        { 3, 100, 100, 1, 1, 0, 60, 0, 2 }, // destroyed
        { 3, 100, 100, 1, 1, 60, 0, 0, 1 }, // destroyed the other
        { 3, 100, 100, 1, 1, 8, 41, 0, 2 }, // 5 >= 1 + 4
        { 3, 100, 100, 1, 1, 11, 41, 0, 0 }, // 5 < 2 + 4
    };
    for (const Case& c : cases) {
        side(0, c.co, c.before, c.after, c.fires);
        side(1, 7, c.otherBefore, c.otherAfter, c.otherFires);
        EXPECT_EQ(Battle_GetStartMood(0), c.start) << int(c.before) << " " << int(c.otherBefore);
        EXPECT_EQ(Battle_GetSideMood(0), c.outcome) << int(c.after) << " " << int(c.otherAfter);
    }
}

TEST_F(BattleReactionTest, QuotesByCoAndDraw)
{
    // Generator states whose next draws of Rng_Range(0, 1) and Rng_Range(0, 2) give each result.
    const auto state_for = [](int32_t hi, int32_t result) {
        for (uint32_t s = 0; s < 1000; ++s) {
            Rng_SetState(s);
            if (Rng_Range(0, hi) == result)
                return s;
        }
        ADD_FAILURE() << "no state draws " << result;
        return 0u;
    };
    struct Case {
        uint8_t co;
        bool angry;
        int32_t hi; // the draw's range (0: no draw)
        int32_t draw;
        uint32_t quote;
    };
    const Case cases[] = {
        { 0, false, 2, 0, 3624 },
        { 0, false, 2, 1, 3828 },
        { 24, false, 2, 2, 4056 }, // three: in the order named
        { 9, false, 1, 1, 5048 },
        { 9, false, 1, 0, 3624 }, // two: a draw of 1 picks the first named
        { 11, false, 1, 0, 4268 },
        { 13, false, 1, 1, 4268 },
        { 26, false, 1, 0, 3624 },
        { 12, false, 0, 0, 5048 },
        { 27, false, 0, 0, 4268 },
        { 19, false, 0, 0, 3624 },
        { 0x80 | 40, false, 0, 0, 3624 }, // ids above 27 (the fixed bit is masked away)
        { 0, true, 2, 2, 4844 },
        { 1, true, 1, 1, 4844 },
        { 25, true, 1, 0, 4648 },
        { 6, true, 1, 0, 4844 },
        { 18, true, 1, 1, 5048 },
        { 19, true, 2, 0, 4648 },
        { 19, true, 2, 2, 5048 },
        { 27, true, 1, 0, 4648 },
        { 20, true, 0, 0, 5048 },
        { 30, true, 0, 0, 5048 },
    };
    for (const Case& c : cases) {
        side(1, c.co, 100, 50, 1);
        const uint32_t state = c.hi != 0 ? state_for(c.hi, c.draw) : 0;
        Rng_SetState(state);
        EXPECT_EQ(c.angry ? Battle_PickAngryQuote(1) : Battle_PickHappyQuote(1), c.quote)
            << "CO " << int(c.co) << " draw " << c.draw;
        if (c.hi == 0) {
            EXPECT_EQ(hw_rng.gRngState, state) << "a single quote draws nothing; CO " << int(c.co);
        }
    }
}

TEST_F(BattleReactionTest, ThePanelNeedsAHumanVictorAndWeighsTheLoss)
{
    kit::CombatData combat;
    combat.ranges(kTypeTank, 0, 1).ranges(kTypeApc, 0, 0).ranges(kTypeFoot, 0, 1).ranges(kTypeArtillery, 1, 3);
    combat.chart(kTypeArtillery, 0, kTypeFoot, 20).chart(kTypeArtillery, 1, kTypeFoot, 5);
    combat.chart(kTypeArtillery, 0, kTypeArtillery, 21);
    combat.chart(kTypeArtillery, 1, kTypeApc, 15);
    ASSERT_TRUE(combat.bind());
    struct Case {
        uint8_t leftKind, leftBefore, leftAfter, leftArmy;
        uint8_t rightKind, rightBefore, rightAfter, rightArmy;
        uint32_t kind;
    };
    // Army 1 is player 1's (human), army 2 player 2's (computer).
    const Case cases[] = {
        { kTypeArtillery, 100, 40, 1, kTypeTank, 100, 20, 2, 0 }, // nobody destroyed
        { kTypeArtillery, 100, 0, 1, kTypeTank, 100, 0, 2, 0 }, // both destroyed
        { kTypeArtillery, 100, 80, 2, kTypeTank, 100, 0, 1, 0 }, // the computer destroyed a human unit
        { kTypeArtillery, 100, 80, 1, kTypeTank, 91, 0, 2, 3 }, // a full armed unit above type 2
        { kTypeArtillery, 100, 80, 1, kTypeTank, 90, 0, 2, 2 }, // not full: no chart value against it (0 <= 20)
        { kTypeArtillery, 100, 80, 1, kTypeFoot, 100, 0, 2, 2 }, // type 1: best damage 20
        { kTypeArtillery, 100, 80, 1, kTypeArtillery, 50, 0, 2, 1 }, // best damage 21
        { kTypeArtillery, 100, 80, 1, kTypeApc, 100, 0, 2, 2 }, // unarmed: best damage 15
        { kTypeArtillery, 100, 80, 1, kSceneVariantWetFoot, 100, 0, 2, 2 }, // the variant is the foot type
    };
    for (const Case& c : cases) {
        side(0, 3, c.leftBefore, c.leftAfter, 1, c.leftKind, c.leftArmy);
        side(1, 3, c.rightBefore, c.rightAfter, 1, c.rightKind, c.rightArmy);
        EXPECT_EQ(Battle_PickFrame(), c.kind) << int(c.rightKind) << " " << int(c.rightBefore);
        EXPECT_EQ(battle_reaction_state.port_battle_reaction_work.frameKind, c.kind);
    }
}

TEST_F(BattleReactionTest, SideUnitTypesMapTheVariantsBack)
{
    const uint8_t kinds[] = { 0, 5, 26, 27, 28, 29, 30, 31, 32, 33, 200 };
    const uint32_t types[] = { 0, 5, 26, 1, 2, 14, 9, 12, 24, 1, 1 };
    for (size_t i = 0; i < std::size(kinds); ++i) {
        side(0, 0, 100, 100, 1, kinds[i]);
        EXPECT_EQ(Battle_GetSideUnitType(0), types[i]) << int(kinds[i]);
    }
}

TEST_F(BattleReactionTest, TheZoomTaskShakesThePanelAndZoomsTheQuotesIn)
{
    side(0, 3, 100, 100, 1, kTypeTank, 1);
    side(1, 3, 100, 100, 1, kTypeFighter, 2);
    battle_reaction_state.port_battle_reaction_work.frameKind = 2;
    battle_reaction_state.port_battle_reaction_work.quoteShown[0] = 1;
    battle_reaction_state.port_battle_reaction_work.quoteShown[1] = 1;
    for (uint16_t i = 0; i < 16; ++i)
        battle_reaction_state.port_battle_reaction_palette[i] = static_cast<uint16_t>(0x100 + i);
    std::vector<uint32_t> pixels(256 * 192, 0xFF000000u);
    reaction_start(100);
    reaction_frame(pixels.data(), 115);
    EXPECT_EQ(port_cutscene_reaction_visible(), 0u) << "the sprites wait 16 frames";
    EXPECT_EQ(reaction_queue_count(), 0u);
    // The panel's place per frame: the shake steps 0..8 with amplitude 4 (kind 2), then the centre from step 9 on.
    const int32_t panel[11][2] = { { 128, 96 }, { 132, 92 }, { 124, 100 }, { 132, 100 }, { 124, 92 }, { 132, 96 },
        { 128, 92 }, { 124, 96 }, { 128, 100 }, { 128, 96 }, { 128, 96 } };
    // The zoom: z = 2 + 254 n / 8 for n <= 8 (linear, truncated), slide (256 - z) / 8, lift (256 - z) / 16; the
    // matrix entry is 16 x 4096 / z, kept in 16 bits. n = 0: z 2, slide 31, lift 15, entry 32768, which wraps to
    // -32768; n = 4: z 129, slide 15, lift 7, entry 508; n = 8 and after: z 256, entry 256. The left side stands on
    // the ground (y 40 - lift), the right side is air (y 120 + lift).
    struct Zoom {
        uint32_t n;
        int32_t leftX, leftY, rightX, rightY;
        int16_t entry;
    };
    const Zoom zooms[] = { { 0, 1, 25, 191, 135, -32768 }, { 4, 17, 33, 175, 127, 508 }, { 8, 32, 40, 160, 120, 256 },
        { 10, 32, 40, 160, 120, 256 } };
    // Colour 3 of sprite palette 0 takes the next colour of the cycle at frame counts 0, 4 and 8.
    const uint16_t colour[11] = { 0x100, 0x100, 0x100, 0x100, 0x101, 0x101, 0x101, 0x101, 0x102, 0x102, 0x102 };
    size_t z = 0;
    for (uint32_t n = 0; n <= 10; ++n) {
        reaction_frame(pixels.data(), 116 + n);
        ASSERT_EQ(reaction_queue_count(), 5u) << n;
        const ReactionDraw* q = reaction_queue();
        EXPECT_EQ(std::make_pair(q[0].x, q[0].y), std::make_pair(panel[n][0], panel[n][1])) << n;
        EXPECT_EQ(q[0].priority, 0);
        EXPECT_EQ(q[0].affine, 0);
        const int32_t tiles[4] = { q[1].tileBase, q[2].tileBase, q[3].tileBase, q[4].tileBase };
        const int32_t priorities[4] = { q[1].priority, q[2].priority, q[3].priority, q[4].priority };
        EXPECT_EQ(std::vector<int32_t>(tiles, tiles + 4), (std::vector<int32_t> { 256, 192, 288, 224 }));
        EXPECT_EQ(std::vector<int32_t>(priorities, priorities + 4), (std::vector<int32_t> { 1, 2, 1, 2 }));
        EXPECT_EQ(q[1].affine + q[2].affine + q[3].affine + q[4].affine, 4);
        EXPECT_EQ(reaction_sprite_palette()[3], colour[n]) << n;
        if (z < std::size(zooms) && zooms[z].n == n) {
            EXPECT_EQ(std::make_pair(q[1].x, q[1].y), std::make_pair(zooms[z].leftX, zooms[z].leftY)) << n;
            EXPECT_EQ(std::make_pair(q[3].x, q[3].y), std::make_pair(zooms[z].rightX, zooms[z].rightY)) << n;
            EXPECT_EQ(reaction_affine_matrix()[0], zooms[z].entry) << n;
            EXPECT_EQ(reaction_affine_matrix()[3], zooms[z].entry) << n;
            EXPECT_EQ(reaction_affine_matrix()[1], 0);
            ++z;
        }
    }
    EXPECT_EQ(z, std::size(zooms));
    EXPECT_EQ(port_cutscene_reaction_visible(), 1u);
    EXPECT_EQ(port_cutscene_failed(), 0u);
}

// The quotes' matrix takes the cosine and sine of angle 0 from the sine table (entries 64 and 0): with them changed
// to 2048 and 1024, the settled matrix (z 256) is 16 x 2048 / 256 = 128 and 16 x 1024 / 256 = 64.
TEST_F(BattleReactionTest, TheZoomMatrixReadsTheSineTable)
{
    const int16_t keptSine = gSineTable[0];
    const int16_t keptCosine = gSineTable[64];
    gSineTable[0] = 1024;
    gSineTable[64] = 2048;
    side(0, 3, 100, 100, 1, kTypeTank, 1);
    side(1, 3, 100, 100, 1, kTypeFighter, 2);
    battle_reaction_state.port_battle_reaction_work.quoteShown[0] = 1;
    std::vector<uint32_t> pixels(256 * 192, 0xFF000000u);
    reaction_start(100);
    for (uint32_t t = 115; t <= 126; ++t)
        reaction_frame(pixels.data(), t);
    const std::vector<int16_t> matrix(reaction_affine_matrix(), reaction_affine_matrix() + 4);
    gSineTable[0] = keptSine;
    gSineTable[64] = keptCosine;
    EXPECT_EQ(matrix, (std::vector<int16_t> { 128, -64, 64, 128 }));
}

TEST_F(BattleReactionTest, QueuePaletteAndAffineRefuseWhatIsOutOfRange)
{
    static const uint16_t list[4] = { 1, 0, 0, 0 };
    struct Case {
        const char* what;
        void (*act)();
        const char* fault; // nullptr: none
    };
    const Case cases[] = {
        { "eight lists",
            [] {
                for (int i = 0; i < 8; ++i)
                    PortBattleReaction_QueueAt(0, 0, 0, list, 0);
            },
            nullptr },
        { "a ninth list",
            [] {
                for (int i = 0; i < 9; ++i)
                    PortBattleReaction_QueueAt(0, 0, 0, list, 0);
            },
            "battle reaction queue full" },
        { "the last two bytes", [] { PortBattleReaction_Palette(list, 1022, 2); }, nullptr },
        { "past the sprite palettes", [] { PortBattleReaction_Palette(list, 1022, 4); },
            "battle reaction palette range" },
        { "below them", [] { PortBattleReaction_Palette(list, 510, 2); }, "battle reaction palette range" },
        { "group 1", [] { PortBattleReaction_Affine(1, 1, 2, 3, 4); }, nullptr },
        { "group 0", [] { PortBattleReaction_Affine(0, 1, 2, 3, 4); }, "battle reaction affine group" },
    };
    for (const Case& c : cases) {
        reaction_reset();
        cutscene_test::clear_fault();
        testing::internal::CaptureStderr();
        c.act();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(port_cutscene_fault_text()), c.fault != nullptr ? c.fault : "") << c.what;
        EXPECT_EQ(port_cutscene_failed(), c.fault != nullptr ? 1u : 0u) << c.what;
    }
    // x keeps 9 signed bits; y its low 8 bits, 192..255 read as -64..-1; Queue takes the affine flag from bit 8.
    reaction_reset();
    PortBattleReaction_Queue(1, 0x1F0, 0x1C0, list, 0);
    PortBattleReaction_Queue(1, 300, 100, list, 0);
    EXPECT_EQ(reaction_queue()[0].x, -16);
    EXPECT_EQ(reaction_queue()[0].y, -64);
    EXPECT_EQ(reaction_queue()[0].affine, 1);
    EXPECT_EQ(reaction_queue()[1].x, -212);
    EXPECT_EQ(reaction_queue()[1].affine, 0);
}

TEST_F(BattleReactionTest, TheQueueIsDrawnByPriorityWithFlipsAndTransparency)
{
    // Tile 5: texel (x, y) = 1 + x for x < 7 in row 0, 0 (transparent) elsewhere; palette 1 colour 1 + x.
    uint8_t* tiles = reaction_obj_tiles();
    for (int32_t x = 0; x < 7; ++x)
        tiles[5 * 32 + x / 2] |= static_cast<uint8_t>((1 + x) << (4 * (x & 1)));
    uint16_t* palette = reaction_sprite_palette();
    for (int32_t c = 1; c < 16; ++c)
        palette[16 + c] = static_cast<uint16_t>(c); // red 1..15
    static const uint16_t plain[4] = { 1, 0, 0, 0x1000 | 2 }; // 8 x 8, tile 2 (+ base 3), palette 1
    static const uint16_t flipped[4] = { 1, 0x00FF, 0x3000 | 0x1FF, 0x1000 | 5 }; // x - 1, y - 1, both flips
    std::vector<uint32_t> pixels(256 * 192, 0xFF000000u);
    PortBattleReaction_QueueAt(0, 10, 20, plain, 3);
    PortBattleReaction_QueueAt(2, 10, 22, flipped, 0); // under the first: drawn before it
    reaction_render(pixels.data());
    const auto red = [&](int32_t x, int32_t y) { return (pixels[y * 256 + x] >> 16) & 0xFF; };
    // The plain sprite: row 0 at y 20, texel x at column 10 + x, red c x 255 / 31.
    EXPECT_EQ(red(10, 20), 8u); // colour 1
    EXPECT_EQ(red(16, 20), 57u); // colour 7
    EXPECT_EQ(pixels[20 * 256 + 17], 0xFF000000u) << "texel 0 is transparent";
    // The flipped one at (9, 21): its row 0 lands on row 28, texel x on column 9 + 7 - x.
    EXPECT_EQ(red(16, 28), 8u);
    EXPECT_EQ(red(10, 28), 57u);
    EXPECT_EQ(pixels[28 * 256 + 9], 0xFF000000u);
    EXPECT_EQ(port_cutscene_failed(), 0u);
}

} // namespace
} // namespace battle_reaction_test
