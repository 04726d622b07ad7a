#include "game/sound/sound_mixer.h"

#include "game/sound/sound_shared.h"

#include <cstdint>

// The mixer has a second form for processors with AVX2, chosen when it runs. Not in Windows builds: GCC there does
// not align the stack for 32-byte values.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32)
#include <immintrin.h>
#define KEST_MIX_AVX2 1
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

#ifdef KEST_MIX_AVX2
// (value >> 10) of four signed 64-bit values, as AVX2 has no arithmetic 64-bit shift.
[[gnu::target("avx2")]] __m256i shift_right_10(__m256i value)
{
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), value);
    return _mm256_or_si256(_mm256_srli_epi64(value, 10), _mm256_slli_epi64(negative, 54));
}

// The four 64-bit lanes added up.
[[gnu::target("avx2")]] int64_t lane_sum(__m256i value)
{
    int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), value);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The same sums eight channels at a time, with the same arithmetic as channel_sides in every lane: the divider and
// the volume on 32-bit lanes (wrapping as there), the pan products on 64-bit lanes (even and odd channels apart).
[[gnu::target("avx2")]] MixSums mix_channels_avx2(const SoundHwModel* hw)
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

// A channel's divider shift, volume and pan factors, which hold still while its CNT does.
struct ChannelFactors {
    int shift;
    uint32_t volume;
    int32_t leftPan;
    int32_t rightPan;
};

ChannelFactors channel_factors(uint32_t cnt)
{
    const uint32_t pan = (cnt >> 16) & 0x7F;
    const int32_t rightPan = pan == kPanRight ? 128 : static_cast<int32_t>(pan);
    return { kDividerShift[(cnt >> 8) & 3], static_cast<uint32_t>(full_scale(cnt & 0x7F)), 128 - rightPan, rightPan };
}

// Adds one channel's parts of `count` frames to the sums, as channel_sides makes them; keeps them apart too where
// `keptLeft` and `keptRight` are not nullptr.
void add_channel(const int32_t* samples, uint32_t count, const ChannelFactors& factors, int64_t* left, int64_t* right,
    int64_t* keptLeft, int64_t* keptRight)
{
    for (uint32_t frame = 0; frame < count; frame++) {
        // 32-bit arithmetic, wrapping as the hardware's would.
        const int32_t divided = static_cast<int32_t>(static_cast<uint32_t>(samples[frame]) * 16u) >> factors.shift;
        const int64_t value = static_cast<int32_t>(static_cast<uint32_t>(divided) * factors.volume);
        const int64_t sideLeft = (value * factors.leftPan) >> 10;
        const int64_t sideRight = (value * factors.rightPan) >> 10;
        left[frame] += sideLeft;
        right[frame] += sideRight;
        if (keptLeft != nullptr) {
            keptLeft[frame] = sideLeft;
            keptRight[frame] = sideRight;
        }
    }
}

#ifdef KEST_MIX_AVX2
// The same four frames at a time.
[[gnu::target("avx2")]] void add_channel_avx2(const int32_t* samples, uint32_t count, const ChannelFactors& factors,
    int64_t* left, int64_t* right, int64_t* keptLeft, int64_t* keptRight)
{
    const __m128i shift = _mm_cvtsi32_si128(factors.shift);
    const __m128i volume = _mm_set1_epi32(static_cast<int32_t>(factors.volume));
    const __m256i leftPan = _mm256_set1_epi64x(factors.leftPan);
    const __m256i rightPan = _mm256_set1_epi64x(factors.rightPan);
    uint32_t frame = 0;
    for (; frame + 4 <= count; frame += 4) {
        const __m128i sample = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + frame));
        const __m128i divided = _mm_sra_epi32(_mm_slli_epi32(sample, 4), shift);
        const __m256i value = _mm256_cvtepi32_epi64(_mm_mullo_epi32(divided, volume));
        const __m256i sideLeft = shift_right_10(_mm256_mul_epi32(value, leftPan));
        const __m256i sideRight = shift_right_10(_mm256_mul_epi32(value, rightPan));
        __m256i* leftAt = reinterpret_cast<__m256i*>(left + frame);
        __m256i* rightAt = reinterpret_cast<__m256i*>(right + frame);
        _mm256_storeu_si256(leftAt, _mm256_add_epi64(_mm256_loadu_si256(leftAt), sideLeft));
        _mm256_storeu_si256(rightAt, _mm256_add_epi64(_mm256_loadu_si256(rightAt), sideRight));
        if (keptLeft != nullptr) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(keptLeft + frame), sideLeft);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(keptRight + frame), sideRight);
        }
    }
    add_channel(samples + frame, count - frame, factors, left + frame, right + frame,
        keptLeft != nullptr ? keptLeft + frame : nullptr, keptRight != nullptr ? keptRight + frame : nullptr);
}
#endif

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
#ifdef KEST_MIX_AVX2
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
    // The sums of a block of frames; the parts of channels 1 and 3 apart.
    int64_t left[kMixBlockFrames];
    int64_t right[kMixBlockFrames];
    int64_t channel1[2][kMixBlockFrames];
    int64_t channel3[2][kMixBlockFrames];
#ifdef KEST_MIX_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    const uint32_t soundCnt = sound_cnt(hw);
    const uint32_t bias = sound_bias(hw);
    for (uint32_t first = 0; first < frames; first += kMixBlockFrames) {
        const uint32_t count = frames - first < kMixBlockFrames ? frames - first : kMixBlockFrames;
        for (uint32_t frame = 0; frame < count; frame++) {
            left[frame] = 0;
            right[frame] = 0;
        }
        for (int number = 0; number < kSoundHwChannels; number++) {
            const int32_t* samples = outputs + static_cast<size_t>(number) * stride + first;
            const ChannelFactors factors = channel_factors(channel_cnt(hw->channel[number]));
            int64_t* keptLeft = number == 1 ? channel1[0] : (number == 3 ? channel3[0] : nullptr);
            int64_t* keptRight = number == 1 ? channel1[1] : (number == 3 ? channel3[1] : nullptr);
#ifdef KEST_MIX_AVX2
            if (avx2) {
                add_channel_avx2(samples, count, factors, left, right, keptLeft, keptRight);
                continue;
            }
#endif
            add_channel(samples, count, factors, left, right, keptLeft, keptRight);
        }
        for (uint32_t frame = 0; frame < count; frame++)
            finish_frame({ left[frame], right[frame], { channel1[0][frame], channel1[1][frame] },
                             { channel3[0][frame], channel3[1][frame] } },
                soundCnt, bias, 1.0f, out + 2 * static_cast<size_t>(first + frame));
    }
}
