#include "game/sound/sound_mixer.h"

#include "game/shell/base/processor_forms.h"
#include "game/sound/sound_shared.h"

#include <cstdint>

// The one-frame mixer has a second form for processors with AVX2, chosen when it runs; the mixer of kept frames has
// the processor forms of its 32-bit body.
#if defined(KEST_FORM_AVX2)
#include <immintrin.h>
#endif

namespace {

// Pan value that sends a channel wholly right.
constexpr uint32_t kPanRight = 127;
// The output clamp of the 10-bit converter.
constexpr int64_t kOutputMax = 1023;
// Bits of the bias register that are used.
constexpr uint32_t kBiasMask = 0x3FF;
// Frames tamsel_sound_mix_frames sums at a time.
constexpr uint32_t kMixBlockFrames = 128;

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

// The mixer sums of every channel (1 and 3 included) and the parts of channels 1 and 3.
struct MixSums {
    int64_t left;
    int64_t right;
    Sides channel1;
    Sides channel3;
};

// The sums with each channel's own sample, one channel after the other.
MixSums mix_channels(const SoundHwModel* hw, const float* channel_gains)
{
    MixSums sums {};
    for (int number = 0; number < kSoundHwChannels; number++) {
        const SoundHwChannel& channel = hw->channel[number];
        int32_t sample = channel.output;
        if (channel_gains != nullptr && channel_gains[number] != 1.0f)
            sample = scaled(sample, channel_gains[number]);
        Sides sides = channel_sides(sample, channel_cnt(channel));
        if (number == 1)
            sums.channel1 = sides;
        else if (number == 3)
            sums.channel3 = sides;
        sums.left += sides.left;
        sums.right += sides.right;
    }
    return sums;
}

#if defined(KEST_FORM_AVX2)
// (value >> 10) of four signed 64-bit values, as AVX2 has no arithmetic 64-bit shift.
KEST_FORM_AVX2_TARGET __m256i shift_right_10(__m256i value)
{
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), value);
    return _mm256_or_si256(_mm256_srli_epi64(value, 10), _mm256_slli_epi64(negative, 54));
}

// The four 64-bit lanes added up.
KEST_FORM_AVX2_TARGET int64_t lane_sum(__m256i value)
{
    int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), value);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The same sums eight channels at a time, with the same arithmetic as channel_sides in every lane: the divider and
// the volume on 32-bit lanes (wrapping as there), the pan products on 64-bit lanes (even and odd channels apart).
KEST_FORM_AVX2_TARGET MixSums mix_channels_avx2(const SoundHwModel* hw)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i low7 = _mm256_set1_epi32(0x7F);
    const __m256i three = _mm256_set1_epi32(3);
    const __m256i full = _mm256_set1_epi32(128);
    __m256i left = _mm256_setzero_si256();
    __m256i right = _mm256_setzero_si256();
    int64_t firstOdd[2][4] = {};
    for (int group = 0; group < kSoundHwChannels / 8; group++) {
        // Element by element rather than gathered: the step has just stored these, and a gather would wait for the
        // stores to reach the cache.
        const SoundHwChannel* c = &hw->channel[8 * group];
        const __m256i cnt
            = _mm256_setr_epi32(static_cast<int32_t>(channel_cnt(c[0])), static_cast<int32_t>(channel_cnt(c[1])),
                static_cast<int32_t>(channel_cnt(c[2])), static_cast<int32_t>(channel_cnt(c[3])),
                static_cast<int32_t>(channel_cnt(c[4])), static_cast<int32_t>(channel_cnt(c[5])),
                static_cast<int32_t>(channel_cnt(c[6])), static_cast<int32_t>(channel_cnt(c[7])));
        const __m256i sample = _mm256_setr_epi32(
            c[0].output, c[1].output, c[2].output, c[3].output, c[4].output, c[5].output, c[6].output, c[7].output);
        const __m256i divider = _mm256_and_si256(_mm256_srli_epi32(cnt, 8), three);
        // Shifts 0, 1, 2 and 4.
        const __m256i shift = _mm256_add_epi32(divider, _mm256_and_si256(_mm256_srli_epi32(divider, 1), divider));
        const __m256i divided = _mm256_srav_epi32(_mm256_slli_epi32(sample, 4), shift);
        __m256i volume = _mm256_and_si256(cnt, low7);
        volume = _mm256_add_epi32(volume, _mm256_srli_epi32(_mm256_add_epi32(volume, one), 7)); // 127 counts as 128
        const __m256i value = _mm256_mullo_epi32(divided, volume);
        __m256i pan = _mm256_and_si256(_mm256_srli_epi32(cnt, 16), low7);
        pan = _mm256_add_epi32(pan, _mm256_srli_epi32(_mm256_add_epi32(pan, one), 7)); // 127 sends all right
        const __m256i leftPan = _mm256_sub_epi32(full, pan);
        const __m256i leftEven = shift_right_10(_mm256_mul_epi32(value, leftPan));
        const __m256i rightEven = shift_right_10(_mm256_mul_epi32(value, pan));
        const __m256i valueOdd = _mm256_srli_epi64(value, 32);
        const __m256i leftOdd = shift_right_10(_mm256_mul_epi32(valueOdd, _mm256_srli_epi64(leftPan, 32)));
        const __m256i rightOdd = shift_right_10(_mm256_mul_epi32(valueOdd, _mm256_srli_epi64(pan, 32)));
        left = _mm256_add_epi64(left, _mm256_add_epi64(leftEven, leftOdd));
        right = _mm256_add_epi64(right, _mm256_add_epi64(rightEven, rightOdd));
        if (group == 0) {
            // Channels 1 and 3 are the first two odd lanes.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(firstOdd[0]), leftOdd);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(firstOdd[1]), rightOdd);
        }
    }
    MixSums sums {};
    sums.left = lane_sum(left);
    sums.right = lane_sum(right);
    sums.channel1 = { firstOdd[0][0], firstOdd[1][0] };
    sums.channel3 = { firstOdd[0][1], firstOdd[1][1] };
    return sums;
}
#endif

// A channel's part of one output side for a sample s of -32768..32767, as channel_sides makes it: s x 16 >> shift is
// s x (16 >> shift) for the shifts 0, 1, 2 and 4 (nothing wraps), so the part is (s x K) >> 10 with
// K = volume x (16 >> shift) x pan below 2^18 + 1. Split as K = high x 1024 + low, it is s x high + ((s x low) >> 10),
// every product and the sum of 16 channels' parts within 32 bits.
struct SideFactors {
    int32_t high;
    int32_t low;
};

SideFactors side_factors(uint32_t cnt, int32_t pan)
{
    const auto factor = static_cast<int32_t>(full_scale(cnt & 0x7F)) * (16 >> kDividerShift[(cnt >> 8) & 3]) * pan;
    return { factor >> 10, factor & 0x3FF };
}

// The channels an output side hears with selector `source`: the mixer's (without channels 1 and 3 where SOUNDCNT
// keeps them out), channel 1, channel 3, or channels 1 and 3; as select_source and finish_frame take them.
uint32_t heard_channels(uint32_t source, uint32_t soundCnt)
{
    switch (source & 3) {
    case 0: {
        uint32_t mask = (1u << kSoundHwChannels) - 1;
        if (soundCnt & (1u << 12))
            mask &= ~(1u << 1);
        if (soundCnt & (1u << 13))
            mask &= ~(1u << 3);
        return mask;
    }
    case 1: return 1u << 1;
    case 2: return 1u << 3;
    default: return (1u << 1) | (1u << 3);
    }
}

// One block of frames for tamsel_sound_mix_frames: the channels heard on either side, their kept samples and
// factors, the master volume and the bias.
struct MixBlock {
    const int32_t* samples[kSoundHwChannels];
    SideFactors left[kSoundHwChannels];
    SideFactors right[kSoundHwChannels];
    uint32_t channels; // entries used above
    uint32_t frames; // up to kMixBlockFrames
    int32_t master;
    int32_t bias;
    int16_t* out;
};

// The output sample of a side's sum, as finish_frame makes it with the master enabled and a gain of 1:
// (sum x master) >> 21 split as the parts above (the sum stays below 2^28, master x 2^21 below 2^29).
[[gnu::always_inline]] inline int16_t finish_side(int32_t sum, int32_t master, int32_t bias)
{
    const int32_t scaled = (sum >> 21) * master + (((sum & 0x1FFFFF) * master) >> 21);
    int32_t x = scaled + bias;
    x = x < 0 ? 0 : (x > kOutputMax ? static_cast<int32_t>(kOutputMax) : x);
    return static_cast<int16_t>((x - bias) * 64);
}

// Sums a block's channels in 32-bit lanes, one channel at a time over all the frames, then finishes the frames.
[[gnu::always_inline]] inline void mix_block(const MixBlock& block)
{
    int32_t left[kMixBlockFrames];
    int32_t right[kMixBlockFrames];
    const uint32_t frames = block.frames;
    for (uint32_t frame = 0; frame < frames; frame++) {
        left[frame] = 0;
        right[frame] = 0;
    }
    for (uint32_t channel = 0; channel < block.channels; channel++) {
        const int32_t* samples = block.samples[channel];
        const SideFactors leftFactors = block.left[channel];
        const SideFactors rightFactors = block.right[channel];
        KEST_INDEPENDENT_ITERATIONS
        for (uint32_t frame = 0; frame < frames; frame++) {
            const int32_t sample = samples[frame];
            left[frame] += sample * leftFactors.high + ((sample * leftFactors.low) >> 10);
            right[frame] += sample * rightFactors.high + ((sample * rightFactors.low) >> 10);
        }
    }
    const int32_t master = block.master;
    const int32_t bias = block.bias;
    int16_t* out = block.out;
    KEST_INDEPENDENT_ITERATIONS
    for (uint32_t frame = 0; frame < frames; frame++) {
        out[2 * frame] = finish_side(left[frame], master, bias);
        out[2 * frame + 1] = finish_side(right[frame], master, bias);
    }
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

// The output frame from the mixer sums: channels 1 and 3 kept out where SOUNDCNT says, the output selectors, the
// master volume, the bias, the 10-bit clamp and `gain`.
void finish_frame(const MixSums& sums, uint32_t soundCnt, uint32_t bias, float gain, int16_t* out)
{
    int64_t mixLeft = sums.left;
    int64_t mixRight = sums.right;
    const Sides channel1 = sums.channel1;
    const Sides channel3 = sums.channel3;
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

uint32_t sound_cnt(const SoundHwModel* hw)
{
    return hw->global[0] & 0xFFFF; // the master control is the first global register
}

uint32_t sound_bias(const SoundHwModel* hw)
{
    return hw->global[(kSoundRegSoundBias - kSoundRegSoundCnt) / 4] & kBiasMask;
}

} // namespace

void tamsel_sound_mix_qv(const SoundHwModel* hw, const float* channel_gains, float gain, int16_t* out)
{
#if defined(KEST_FORM_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const MixSums sums = channel_gains == nullptr && avx2 ? mix_channels_avx2(hw) : mix_channels(hw, channel_gains);
#else
    const MixSums sums = mix_channels(hw, channel_gains);
#endif
    finish_frame(sums, sound_cnt(hw), sound_bias(hw), gain, out);
}

void tamsel_sound_mix_frames(
    const SoundHwModel* hw, const int32_t* outputs, uint32_t stride, uint32_t frames, int16_t* out)
{
    static const auto mix = form_for_processor<mix_block, const MixBlock&>();
    const uint32_t soundCnt = sound_cnt(hw);
    if (!(soundCnt & kSoundCntMasterEnable)) {
        for (uint32_t i = 0; i < 2 * frames; i++)
            out[i] = 0;
        return;
    }
    const uint32_t heardLeft = heard_channels(soundCnt >> 8, soundCnt);
    const uint32_t heardRight = heard_channels(soundCnt >> 10, soundCnt);
    MixBlock block {};
    for (uint32_t number = 0; number < kSoundHwChannels; number++) {
        const uint32_t cnt = channel_cnt(hw->channel[number]);
        const uint32_t pan = (cnt >> 16) & 0x7F;
        // Pan 127 sends the whole channel right.
        const int32_t rightPan = pan == kPanRight ? 128 : static_cast<int32_t>(pan);
        const SideFactors left = side_factors(cnt, (heardLeft >> number & 1) != 0 ? 128 - rightPan : 0);
        const SideFactors right = side_factors(cnt, (heardRight >> number & 1) != 0 ? rightPan : 0);
        // A channel of factors 0 adds nothing.
        if ((left.high | left.low | right.high | right.low) == 0)
            continue;
        block.samples[block.channels] = outputs + static_cast<size_t>(number) * stride;
        block.left[block.channels] = left;
        block.right[block.channels] = right;
        block.channels++;
    }
    block.master = static_cast<int32_t>(full_scale(soundCnt & 0x7F));
    block.bias = static_cast<int32_t>(sound_bias(hw));
    MixBlock first = block;
    for (uint32_t done = 0; done < frames; done += kMixBlockFrames) {
        block.frames = frames - done < kMixBlockFrames ? frames - done : kMixBlockFrames;
        block.out = out + 2 * static_cast<size_t>(done);
        for (uint32_t channel = 0; channel < block.channels; channel++)
            block.samples[channel] = first.samples[channel] + done;
        mix(block);
    }
}
