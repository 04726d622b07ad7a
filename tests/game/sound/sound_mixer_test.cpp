#include "game/sound/sound_hw.h"
#include "game/sound/sound_mixer.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/sample_random.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sound_mixer_test {
namespace {

// One channel's sample and control register (start bit clear).
struct Voice {
    uint32_t channel;
    int32_t output;
    uint32_t volume;
    uint32_t pan;
    uint32_t divider;
};

struct MixCase {
    const char* name;
    std::vector<Voice> voices;
    uint32_t soundCnt;
    uint32_t bias;
    int16_t left;
    int16_t right;
};

// Master enable with master volume 127.
constexpr uint32_t kOn = 0x8000 | 127;
constexpr uint32_t kBias = 0x200;

void load(SoundHwModel* hw, const MixCase& mix)
{
    tamsel_sound_hw_reset(hw, nullptr);
    for (const Voice& voice : mix.voices) {
        uint32_t cnt = voice.volume | (voice.divider << 8) | (voice.pan << 16);
        tamsel_sound_hw_write(hw, voice.channel * kSoundRegBlock + kSoundRegCnt, 4, cnt);
        hw->channel[voice.channel].output = voice.output;
    }
    tamsel_sound_hw_write(hw, kSoundRegSoundCnt, 2, mix.soundCnt);
    tamsel_sound_hw_write(hw, kSoundRegSoundBias, 2, mix.bias);
}

// Full scale at the centre: v = 32767 x 16 x 128, each side (v x 64) >> 10 = 4194176; with master 127 (as 128)
// (4194176 x 128) >> 21 = 255; (255 + 512 - 512) x 64 = 16320.
const MixCase kMixCases[] = {
    { "MasterOff", { { 0, 32767, 127, 64, 0 } }, 127, kBias, 0, 0 },
    { "AllSilent", {}, kOn, kBias, 0, 0 },
    { "CentreFullScale", { { 0, 32767, 127, 64, 0 } }, kOn, kBias, 16320, 16320 },
    // Divider 1: 4194176 / 2 -> 127 -> 8128; divider 2 -> 63 -> 4032; divider 3 (shift 4) -> 15 -> 960.
    { "Divider1", { { 0, 32767, 127, 64, 1 } }, kOn, kBias, 8128, 8128 },
    { "Divider2", { { 0, 32767, 127, 64, 2 } }, kOn, kBias, 4032, 4032 },
    { "Divider3", { { 0, 32767, 127, 64, 3 } }, kOn, kBias, 960, 960 },
    // Volume 64 halves v: 127 -> 8128. Volume 126 is not taken as 128: (32767 x 16 x 126 x 64) >> 10 = 4128642,
    // (x 128) >> 21 = 251 -> 16064.
    { "Volume64", { { 5, 32767, 64, 64, 0 } }, kOn, kBias, 8128, 8128 },
    { "Volume126", { { 5, 32767, 126, 64, 0 } }, kOn, kBias, 16064, 16064 },
    // Pan 127: right = (v x 128) >> 10 = 8388352 -> 511 -> 32704. Pan 0: the same on the left.
    { "PanRight", { { 2, 32767, 127, 127, 0 } }, kOn, kBias, 0, 32704 },
    { "PanLeft", { { 2, 32767, 127, 0, 0 } }, kOn, kBias, 32704, 0 },
    // Four full channels: 1023 + 512 clamps to 1023 -> 32704; four at -32768: -1024 + 512 clamps to 0 -> -32768.
    { "ClipHigh",
        { { 0, 32767, 127, 64, 0 }, { 4, 32767, 127, 64, 0 }, { 8, 32767, 127, 64, 0 }, { 15, 32767, 127, 64, 0 } },
        kOn, kBias, 32704, 32704 },
    { "ClipLow",
        { { 0, -32768, 127, 64, 0 }, { 4, -32768, 127, 64, 0 }, { 8, -32768, 127, 64, 0 }, { 15, -32768, 127, 64, 0 } },
        kOn, kBias, -32768, -32768 },
    // Master volume 64: (4194176 x 64) >> 21 = 127 -> 8128.
    { "Master64", { { 0, 32767, 127, 64, 0 } }, 0x8000 | 64, kBias, 8128, 8128 },
    // Without bias a negative sum clamps to 0.
    { "NoBiasCutsNegative", { { 0, -32767, 127, 64, 0 } }, kOn, 0, 0, 0 },
    // Channel 3 left out of the mixer (bit 13) but taken as the right source (2): only the right side hears it.
    { "Channel3RightOnly", { { 3, 32767, 127, 64, 0 } }, kOn | (1u << 13) | (2u << 10), kBias, 0, 16320 },
    // Both sides from channel 1 (source 1): channel 0 is not heard.
    { "Channel1Source", { { 0, -32767, 127, 64, 0 }, { 1, 32767, 127, 64, 0 } },
        kOn | (1u << 12) | (1u << 8) | (1u << 10), kBias, 16320, 16320 },
    // Source 3, channels 1 and 3 at volume 64: 2097088 each, summed -> 255 -> 16320.
    { "Channels1And3Summed", { { 1, 32767, 64, 64, 0 }, { 3, 32767, 64, 64, 0 } }, kOn | (3u << 8) | (3u << 10), kBias,
        16320, 16320 },
};

class SoundMixerTest : public kest_test::TableTest<MixCase> {
protected:
    SoundHwModel hw {};
};

KEST_TABLE_TEST(SoundMixerTest, MixesOneFrame)
{
    load(&hw, table_row());
    int16_t out[2] = { 1, 1 };
    tamsel_sound_mix_qv(&hw, nullptr, 1.0f, out);
    EXPECT_EQ(out[0], table_row().left);
    EXPECT_EQ(out[1], table_row().right);
}

KEST_TABLE_TEST(SoundMixerTest, MixesFramesOfKeptSamples)
{
    // Seven frames (four at a time and three alone) of each channel's sample, kept apart from the channels.
    load(&hw, table_row());
    constexpr uint32_t kFrames = 7;
    std::vector<int32_t> outputs(kSoundHwChannels * kFrames, 0);
    for (const Voice& voice : table_row().voices) {
        for (uint32_t frame = 0; frame < kFrames; frame++)
            outputs[voice.channel * kFrames + frame] = voice.output;
        hw.channel[voice.channel].output = 0;
    }
    std::vector<int16_t> out(2 * kFrames + 2, 1);
    tamsel_sound_mix_frames(&hw, outputs.data(), kFrames, kFrames, out.data());
    for (uint32_t frame = 0; frame < kFrames; frame++) {
        EXPECT_EQ(out[2 * frame], table_row().left) << "frame " << frame;
        EXPECT_EQ(out[2 * frame + 1], table_row().right) << "frame " << frame;
    }
    EXPECT_EQ(out[2 * kFrames], 1); // nothing past the frames
}

KEST_TABLE(Mixer, SoundMixerTest, kest_test::table_rows(kMixCases), kest_test::CaseName());

TEST(SoundMixerGainTest, ChannelAndOutputGainsScaleTowardZero)
{
    SoundHwModel hw {};
    load(&hw, MixCase { "", { { 0, 32767, 127, 64, 0 } }, kOn, kBias, 0, 0 });
    float gains[kSoundHwChannels];
    for (float& gain : gains)
        gain = 1.0f;
    int16_t out[2] = {};

    tamsel_sound_mix_qv(&hw, gains, 1.0f, out); // gains of exactly 1.0 change nothing
    EXPECT_EQ(out[0], 16320);

    gains[0] = 0.5f; // 16383 -> (16383 x 16 x 128 x 64) >> 10 = 2097024 -> 127 -> 8128
    tamsel_sound_mix_qv(&hw, gains, 1.0f, out);
    EXPECT_EQ(out[0], 8128);
    EXPECT_EQ(out[1], 8128);

    tamsel_sound_mix_qv(&hw, nullptr, -0.3f, out); // 16320 x -0.3 = -4896
    EXPECT_EQ(out[0], -4896);
    EXPECT_EQ(out[1], -4896);
}

// A sample anywhere in -32768..32767, its two extremes one time in four.
int32_t random_sample(kit::SampleRandom& random)
{
    switch (random.below(8)) {
    case 0: return -32768;
    case 1: return 32767;
    default: return static_cast<int32_t>(random.below(65536)) - 32768;
    }
}

// Blocks of kept samples (tamsel_sound_mix_frames, which sums the channels in 32-bit lanes) give every frame that the
// one-frame mixer gives from each channel's own sample, over randomised registers: the volume (127 often), divider
// and pan (127 often) of all 16 channels, the master volume and enable, both output selectors, channels 1 and 3 kept
// out of the mixer or not, and the bias.
TEST(SoundMixerFramesTest, BlocksMatchTheOneFrameMixer)
{
    kit::SampleRandom random { 0x5EED0101 };
    constexpr uint32_t kFrames = 300; // two whole blocks of 128 frames and a part
    constexpr uint32_t kStride = 301;
    // Gains of exactly 1.0 take the one-frame mixer's channel-by-channel form, which changes no sample.
    float unity[kSoundHwChannels];
    for (float& gain : unity)
        gain = 1.0f;
    SoundHwModel hw {};
    for (int round = 0; round < 64; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        tamsel_sound_hw_reset(&hw, nullptr);
        for (uint32_t channel = 0; channel < kSoundHwChannels; channel++) {
            const uint32_t volume = random.below(4) == 0 ? 127 : random.below(128);
            const uint32_t pan = random.below(4) == 0 ? 127 : random.below(128);
            tamsel_sound_hw_write(
                &hw, channel * kSoundRegBlock + kSoundRegCnt, 4, volume | random.below(4) << 8 | pan << 16);
        }
        const uint32_t master = random.below(4) == 0 ? 127 : random.below(128);
        const uint32_t enable = random.below(8) == 0 ? 0 : kSoundCntMasterEnable;
        tamsel_sound_hw_write(&hw, kSoundRegSoundCnt, 2, enable | random.below(64) << 8 | master);
        tamsel_sound_hw_write(&hw, kSoundRegSoundBias, 2, random.below(0x400));
        std::vector<int32_t> outputs(kSoundHwChannels * kStride);
        for (int32_t& sample : outputs)
            sample = random_sample(random);

        std::vector<int16_t> got(2 * kFrames);
        tamsel_sound_mix_frames(&hw, outputs.data(), kStride, kFrames, got.data());
        std::vector<int16_t> want(2 * kFrames);
        for (uint32_t frame = 0; frame < kFrames; frame++) {
            for (uint32_t channel = 0; channel < kSoundHwChannels; channel++)
                hw.channel[channel].output = outputs[channel * kStride + frame];
            tamsel_sound_mix_qv(&hw, unity, 1.0f, &want[2 * frame]);
        }
        ASSERT_EQ(got, want);
    }
}

} // namespace
} // namespace sound_mixer_test
