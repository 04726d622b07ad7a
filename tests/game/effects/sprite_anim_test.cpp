#include "game/effects/sprite_anim.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/effect_anim_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sprite_anim_test {
namespace {

// Four one-cell frames; frame n's cell has tile n, so the tile tells which frame is current.
std::vector<kit::Bytes> four_frames()
{
    std::vector<kit::Bytes> frames;
    for (uint16_t n = 0; n < 4; ++n)
        frames.push_back(kit::raw_cells({ { 0, 0, n } }));
    return frames;
}

// The frame the sprite shows: its cell's tile, or -1 when the sprite is free.
int shown(const PortRetailAiSprite& sprite)
{
    if (sprite.data == nullptr)
        return -1;
    uint16_t tile;
    std::memcpy(&tile, sprite.cells + 6, sizeof(tile));
    return tile;
}

struct AnimCase {
    const char* name;
    std::vector<kit::AnimPair> sequence;
    uint16_t scale; // set after Init
    bool retime; // the new scale also re-times the current frame
    std::string drawn; // the frame shown before each of 8 advances ('-' = free)
    std::string answers; // the answer of each of those advances
    uint16_t event; // event stored after the 8 advances
};

const AnimCase kAnimCases[] = {
    // Frame 0 twice, frame 1 three times, then the end frees the sprite.
    { "DurationsThenEnd", { { 2, 0 }, { 3, 1 }, { 0, 1 } }, 256, false, "00111---", "11110000", 0 },
    // The event before the first frame is stored at once and frame 1 shows; the stop keeps it.
    { "EventFirstThenStop", { { 0, 7 }, { 2, 1 }, { 0, 0 } }, 256, false, "11111111", "10000000", 7 },
    // An end as the first pair frees the sprite during Init.
    { "EndFirst", { { 0, 1 } }, 256, false, "--------", "00000000", 0 },
    // At half speed every second one-frame pair is skipped (carry 128): frames 1 and 3 never show.
    { "HalfSpeedSkips", { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 0, 255 } }, 128, false, "02020202", "11111111", 0 },
    // Time scale 0 freezes the sprite.
    { "Frozen", { { 1, 0 }, { 1, 1 }, { 0, 1 } }, 0, false, "00000000", "11111111", 0 },
    // Duration 256 at scale 256 wraps to 0 in 16 bits: the pair is skipped and frame 1 shows.
    { "Duration256Wraps", { { 256, 0 }, { 1, 1 }, { 0, 0 } }, 256, false, "11111111", "00000000", 0 },
    // Scale 307: duration 10 gives 3070 = 11 frames and carry 254; the next one-frame pair 307 + 254 = 561 gives
    // 2 frames.
    { "BigBlastScale", { { 10, 0 }, { 1, 1 }, { 0, 0 } }, 307, true, "00000000", "11111111", 0 },
    // A loop returns to the sequence start; an event on the way is kept.
    { "LoopWithEvent", { { 1, 2 }, { 0, 9 }, { 1, 3 }, { 0, 255 } }, 256, false, "23232323", "11111111", 9 },
};

class SpriteAnimTest : public kest_test::TableTest<AnimCase> { };

KEST_TABLE_TEST(SpriteAnimTest, FramesShownAndAnswers)
{
    const AnimCase& c = table_row();
    kit::Bytes data = kit::sprite_animation(four_frames(), { c.sequence });
    PortRetailAiSprite sprite;
    ASSERT_EQ(PortRetailAiSprite_Init(&sprite, data.data(), static_cast<uint32_t>(data.size()), 5, kSpriteFlagOffsets),
        &sprite);
    sprite.time_scale = c.scale;
    if (c.retime)
        PortRetailAiSprite_Retime(&sprite);
    std::string drawn;
    std::string answers;
    for (int i = 0; i < 8; ++i) {
        int frame = shown(sprite);
        drawn += frame < 0 ? '-' : static_cast<char>('0' + frame);
        answers += static_cast<char>('0' + PortRetailAiSprite_Advance(&sprite));
    }
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(sprite.event, c.event);
}

KEST_TABLE(Sequences, SpriteAnimTest, kest_test::table_rows(kAnimCases), kest_test::CaseName());

// The fixture kit's effect animations: one frame shown 4 frames, then by default the end, which frees the sprite so
// that its effect finishes, or with the holding form the stop, which keeps the frame.
struct KitAnimationCase {
    const char* name;
    kit::AnimationClose close;
    std::string drawn; // the frame shown before each of 8 advances ('-' = free)
};

const KitAnimationCase kKitAnimations[] = {
    { "EndsByDefault", kit::AnimationClose::End, "0000----" },
    { "HoldsItsFrame", kit::AnimationClose::Stop, "00000000" },
};

class KitAnimationTest : public kest_test::TableTest<KitAnimationCase> { };

KEST_TABLE_TEST(KitAnimationTest, ClosesAsWritten)
{
    const KitAnimationCase& c = table_row();
    // The ending form is the writer's default.
    kit::EffectFileWriter tilefx = c.close == kit::AnimationClose::End ? kit::EffectFileWriter("tilefx.bin")
                                                                       : kit::EffectFileWriter("tilefx.bin", c.close);
    for (const kit::EffectBlockLayout& block : tilefx.layout()) {
        if (block.form != kit::EffectBlockForm::Animation)
            continue;
        kit::Bytes& data = tilefx.block(block.name);
        PortRetailAiSprite sprite;
        ASSERT_EQ(
            PortRetailAiSprite_Init(&sprite, data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets),
            &sprite)
            << block.name;
        std::string drawn;
        for (int i = 0; i < 8; ++i) {
            drawn += sprite.data == nullptr ? '-' : '0';
            PortRetailAiSprite_Advance(&sprite);
        }
        EXPECT_EQ(drawn, c.drawn) << block.name;
    }
}

KEST_TABLE(Kit, KitAnimationTest, kest_test::table_rows(kKitAnimations), kest_test::CaseName());

TEST(SpriteAnimBigBlast, ElevenFramesAndCarry)
{
    kit::Bytes data = kit::sprite_animation(four_frames(), { { { 10, 0 }, { 1, 1 }, { 0, 0 } } });
    PortRetailAiSprite sprite;
    PortRetailAiSprite_Init(&sprite, data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    sprite.time_scale = 307;
    PortRetailAiSprite_Retime(&sprite);
    EXPECT_EQ(sprite.frames_left, 11); // 10 x 307 = 3070 = 11 x 256 + 254
    EXPECT_EQ(sprite.fraction, 254);
    int zeros = 0;
    while (shown(sprite) == 0 && zeros < 100) {
        ++zeros;
        PortRetailAiSprite_Advance(&sprite);
    }
    EXPECT_EQ(zeros, 11);
    EXPECT_EQ(shown(sprite), 1);
    EXPECT_EQ(sprite.frames_left, 2); // 307 + 254 = 561
    EXPECT_EQ(sprite.fraction, 49);
}

TEST(SpriteAnimSetAnimation, SwitchesALiveSpriteOnly)
{
    kit::Bytes data
        = kit::sprite_animation(four_frames(), { { { 5, 0 }, { 0, 0 } }, { { 0, 4 }, { 3, 3 }, { 0, 0 } } });
    PortRetailAiSprite sprite;
    PortRetailAiSprite_Init(&sprite, data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    PortRetailAiSprite_SetAnimation(&sprite, 1);
    EXPECT_EQ(shown(sprite), 3);
    EXPECT_EQ(sprite.frames_left, 3);
    EXPECT_EQ(sprite.event, 4);

    PortRetailAiSprite free_sprite {};
    PortRetailAiSprite_SetAnimation(&free_sprite, 1);
    EXPECT_EQ(free_sprite.data, nullptr);
    EXPECT_EQ(PortRetailAiSprite_Advance(&free_sprite), 0);
    EXPECT_EQ(PortRetailAiSprite_Advance(nullptr), 0);
}

TEST(SpriteAnimAffine, HeaderIsSplitFromTheCells)
{
    kit::Bytes frame = kit::affine_frame({ { 0, 256, 256 }, { 64, 512, 128 } }, kit::raw_cells({ { 0x100, 0, 2 } }));
    kit::Bytes data = kit::sprite_animation({ frame }, { { { 1, 0 }, { 0, 0 } } });
    PortRetailAiSprite sprite;
    PortRetailAiSprite_Init(&sprite, data.data(), static_cast<uint32_t>(data.size()), 0, kSpriteFlagOffsets);
    ASSERT_NE(sprite.affine, nullptr);
    EXPECT_EQ(sprite.cells - sprite.affine, 12); // two entries of three u16
    EXPECT_EQ(shown(sprite), 2);
}

// Damaged offset-form data: one frame of one cell (tile 7) and two animations of {5 frames of frame 0, stop}. Bytes:
// header 0..3, frame table 4..5, animation table 6..9, the frame 10..17 (count at 10), sequence 0 at 18..25, sequence 1
// at 26..33; 34 in all. A table entry, frame, affine header, cell list or pair that lies past the data frees the
// sprite, so that nothing is drawn from beyond it.
struct DamageCase {
    const char* name;
    uint32_t at; // the u16 changed (4 at byte 0, the frame table's own offset, leaves the data as built)
    uint16_t value;
    uint32_t size; // the data's byte count as given to the player
    uint32_t animation; // made current after Init when not 0
    bool live; // the sprite keeps its frame 0 (cells at byte 10)
};

const DamageCase kDamageCases[] = {
    // (34 - 10 - 2) / 6 = 3 sprites fit from the frame to the end of the data.
    { "CellCountToTheDataEnd", 10, 3, 34, 0, true },
    { "CellCountOnePastTheData", 10, 4, 34, 0, false },
    { "CellCountHighest", 10, 0x7FFF, 34, 0, false },
    // Bit 15 marks an affine header of K entries (6 bytes each): K = 3 ends at 30, where a count 0 fits; K = 4 would
    // leave no room for the count.
    { "AffineHeaderOnePastTheData", 10, 0x8004, 34, 0, false },
    { "AffineHeaderAllOnes", 10, 0xFFFF, 34, 0, false },
    // Frame 15's table entry would be at 4 + 30 = 34.
    { "FrameNumberPastTheTable", 20, 15, 34, 0, false },
    { "FrameOffsetPastTheData", 4, 0x7FFE, 34, 0, false },
    { "AnimationTablePastTheData", 2, 0xFFFE, 34, 0, false },
    // Animation 256's table entry would be at 6 + 512.
    { "AnimationNumberPastTheTable", 0, 4, 34, 256, false },
    // Given 22 bytes, the stop at 22 lies past the data: the sequence runs off it after frame 0's five frames.
    { "SequenceRunsOffTheData", 0, 4, 22, 0, false },
};

class SpriteAnimDamageTest : public kest_test::TableTest<DamageCase> { };

KEST_TABLE_TEST(SpriteAnimDamageTest, ReadsStayInsideTheData)
{
    const DamageCase& c = table_row();
    kit::Bytes data = kit::sprite_animation(
        { kit::raw_cells({ { 0, 0, 7 } }) }, { { { 5, 0 }, { 0, 0 } }, { { 5, 0 }, { 0, 0 } } });
    ASSERT_EQ(data.size(), 34u);
    data[c.at] = static_cast<uint8_t>(c.value);
    data[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
    // The player sees only the bytes it is given: a copy of exactly that many.
    kit::Bytes given(data.begin(), data.begin() + c.size);
    PortRetailAiSprite sprite;
    PortRetailAiSprite_Init(&sprite, given.data(), c.size, 0, kSpriteFlagOffsets);
    if (c.animation != 0)
        PortRetailAiSprite_SetAnimation(&sprite, c.animation);
    for (int i = 0; i < 8; ++i)
        PortRetailAiSprite_Advance(&sprite);
    if (c.live) {
        EXPECT_EQ(sprite.data, given.data());
        EXPECT_EQ(sprite.cells, given.data() + 10);
    } else {
        EXPECT_EQ(sprite.data, nullptr);
        EXPECT_EQ(sprite.cells, nullptr);
    }
}

KEST_TABLE(Damaged, SpriteAnimDamageTest, kest_test::table_rows(kDamageCases), kest_test::CaseName());

} // namespace
} // namespace sprite_anim_test
