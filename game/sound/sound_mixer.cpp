#include "game/sound/sound_mixer.h"

#include <cstdint>

namespace {

// Shift of each divider setting (CNT bits 8-9).
constexpr int kDividerShift[4] = { 0, 1, 2, 4 };
// Pan value that sends a channel wholly right.
constexpr uint32_t kPanRight = 127;
// The output clamp of the 10-bit converter.
constexpr int64_t kOutputMax = 1023;
// Bits of the bias register that are used.
constexpr uint32_t kBiasMask = 0x3FF;

// A 7-bit volume field where 127 counts as 128.
int64_t full_scale(uint32_t volume)
{
    return volume == 127 ? 128 : volume;
}

// Scales a sample by a float factor, truncated toward zero.
int32_t scaled(int32_t sample, float factor)
{
    float product = static_cast<float>(sample) * factor;
    if (!(product > -2147483648.0f))
        return product < 0.0f ? INT32_MIN : 0; // also NaN, which reads as 0
    if (product >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(product);
}

int64_t select_source(uint32_t source, int64_t mixed, int64_t channel1, int64_t channel3)
{
    switch (source & 3) {
    case 0: return mixed;
    case 1: return channel1;
    case 2: return channel3;
    default: return channel1 + channel3;
    }
}

} // namespace

void tamsel_sound_mix_qv(const SoundHwModel* hw, const float* channel_gains, float gain, int16_t* out)
{
    uint32_t soundCnt = hw->global[(kSoundRegSoundCnt - kSoundRegSoundCnt) / 4] & 0xFFFF;
    uint32_t bias = hw->global[(kSoundRegSoundBias - kSoundRegSoundCnt) / 4] & kBiasMask;
    int64_t mixLeft = 0;
    int64_t mixRight = 0;
    int64_t left1 = 0, right1 = 0, left3 = 0, right3 = 0;
    for (int number = 0; number < kSoundHwChannels; number++) {
        const SoundHwChannel& channel = hw->channel[number];
        uint32_t cnt = channel.reg[sound_reg_word(kSoundRegCnt)];
        int32_t sample = channel.output;
        if (sample == 0)
            continue; // adds nothing to any sum (channels 1 and 3 keep their 0)
        if (channel_gains != nullptr && channel_gains[number] != 1.0f)
            sample = scaled(sample, channel_gains[number]);
        // 32-bit arithmetic, wrapping as the hardware's would.
        int32_t divided = static_cast<int32_t>(static_cast<uint32_t>(sample) * 16u) >> kDividerShift[(cnt >> 8) & 3];
        int64_t value
            = static_cast<int32_t>(static_cast<uint32_t>(divided) * static_cast<uint32_t>(full_scale(cnt & 0x7F)));
        uint32_t pan = (cnt >> 16) & 0x7F;
        int64_t left;
        int64_t right;
        if (pan == kPanRight) {
            left = 0;
            right = (value * 128) >> 10;
        } else {
            left = (value * (128 - pan)) >> 10;
            right = (value * pan) >> 10;
        }
        if (number == 1) {
            left1 = left;
            right1 = right;
            if (soundCnt & (1u << 12))
                continue;
        } else if (number == 3) {
            left3 = left;
            right3 = right;
            if (soundCnt & (1u << 13))
                continue;
        }
        mixLeft += left;
        mixRight += right;
    }

    if (!(soundCnt & kSoundCntMasterEnable)) {
        out[0] = 0;
        out[1] = 0;
        return;
    }
    int64_t sides[2] = {
        select_source(soundCnt >> 8, mixLeft, left1, left3),
        select_source(soundCnt >> 10, mixRight, right1, right3),
    };
    int64_t master = full_scale(soundCnt & 0x7F);
    for (int side = 0; side < 2; side++) {
        int64_t x = ((sides[side] * master) >> 21) + bias;
        x = x < 0 ? 0 : (x > kOutputMax ? kOutputMax : x);
        int16_t sample = static_cast<int16_t>((x - bias) * 64);
        if (gain != 1.0f)
            sample = static_cast<int16_t>(scaled(sample, gain));
        out[side] = sample;
    }
}
