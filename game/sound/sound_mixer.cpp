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

// A channel's left and right parts in the mixer: the sample through the divider, the volume and the pan.
struct Sides {
    int64_t left;
    int64_t right;
};

Sides channel_sides(int32_t sample, uint32_t cnt)
{
    // 32-bit arithmetic, wrapping as the hardware's would.
    int32_t divided = static_cast<int32_t>(static_cast<uint32_t>(sample) * 16u) >> kDividerShift[(cnt >> 8) & 3];
    int64_t value
        = static_cast<int32_t>(static_cast<uint32_t>(divided) * static_cast<uint32_t>(full_scale(cnt & 0x7F)));
    uint32_t pan = (cnt >> 16) & 0x7F;
    // Pan 127 sends the whole channel right.
    int64_t right = pan == kPanRight ? 128 : pan;
    return { (value * (128 - right)) >> 10, (value * right) >> 10 };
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
    Sides channel1 {};
    Sides channel3 {};
    for (int number = 0; number < kSoundHwChannels; number++) {
        const SoundHwChannel& channel = hw->channel[number];
        int32_t sample = channel.output;
        if (channel_gains != nullptr && channel_gains[number] != 1.0f)
            sample = scaled(sample, channel_gains[number]);
        Sides sides = channel_sides(sample, channel.reg[sound_reg_word(kSoundRegCnt)]);
        if (number == 1)
            channel1 = sides;
        else if (number == 3)
            channel3 = sides;
        mixLeft += sides.left;
        mixRight += sides.right;
    }
    // Channels 1 and 3 can be kept out of the mixer.
    if (soundCnt & (1u << 12)) {
        mixLeft -= channel1.left;
        mixRight -= channel1.right;
    }
    if (soundCnt & (1u << 13)) {
        mixLeft -= channel3.left;
        mixRight -= channel3.right;
    }

    if (!(soundCnt & kSoundCntMasterEnable)) {
        out[0] = 0;
        out[1] = 0;
        return;
    }
    int64_t sides[2] = {
        select_source(soundCnt >> 8, mixLeft, channel1.left, channel3.left),
        select_source(soundCnt >> 10, mixRight, channel1.right, channel3.right),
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
