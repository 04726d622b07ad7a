#include "game/shell/base/hw_math.h"

#include "game/shell/base/module_resets.h"

#include <cstdint>

namespace {

// value raised to the given small power, wrapping at 32 bits.
int32_t wrap_pow(int32_t value, int exponent)
{
    int32_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result = HwWrapMul(result, value);
    }
    return result;
}

} // namespace

int32_t HwDiv32(int32_t a, int32_t b)
{
    if (b == 0) {
        return a >= 0 ? -1 : 1;
    }
    if (a == INT32_MIN && b == -1) {
        return INT32_MIN;
    }
    return a / b;
}

int32_t HwMod32(int32_t a, int32_t b)
{
    if (b == 0) {
        return a;
    }
    if (a == INT32_MIN && b == -1) {
        return 0;
    }
    return a % b;
}

int32_t _s32_div_f(int32_t a, int32_t b)
{
    return b == 0 ? a : HwDiv32(a, b);
}

RngState hw_rng;

uint32_t Rng_Next()
{
    // Kept: the product of (4s + 3) and (4s + 2) is taken modulo 2^32 before the shift, as the handheld's 32-bit
    // multiply gives it, not the whole 64-bit product: the state then stays below 2^30 + 1, which Rng_Range's
    // signed remainder relies on, and every recorded random sequence follows it.
    const uint32_t quad = hw_rng.gRngState * 4u;
    hw_rng.gRngState = ((quad + 3u) * (quad + 2u)) >> 2;
    return hw_rng.gRngState;
}

void Rng_SetState(uint32_t s)
{
    hw_rng.gRngState = s;
}

uint32_t Rng_NextMixed()
{
    const uint32_t value = Rng_Next();
    hw_rng.gRngState = value + ((value >> 1) & 1u);
    return hw_rng.gRngState;
}

int32_t Rng_Range(int32_t lo, int32_t hi)
{
    // The generator value is below 2^30 + 1, so it is a non-negative signed number.
    const int32_t value = static_cast<int32_t>(Rng_NextMixed());
    const int32_t span = HwWrapAdd(HwWrapSub(hi, lo), 1);
    return HwWrapAdd(lo, HwMod32(value, span));
}

int32_t Rng_RollTier(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t roll = static_cast<uint32_t>(HwMod32(static_cast<int32_t>(Rng_Next()), 100));
    if (roll < a) {
        return 1;
    }
    if (roll < b) {
        return 2;
    }
    if (roll < c) {
        return 3;
    }
    return 0;
}

void port_rng_reset()
{
    hw_rng = RngState {};
}
KEST_MODULE_RESET(Base, port_rng_reset)

int32_t Score_ToRank(int32_t score)
{
    if (score <= 199) {
        return 2;
    }
    if (score <= 249) {
        return 3;
    }
    if (score <= 279) {
        return 4;
    }
    return 5;
}

int32_t Score_ToRank_020e5428(int32_t score)
{
    return Score_ToRank(score);
}

int32_t ExperienceToRank(int32_t points)
{
    // Highest rank that experience can reach.
    constexpr int32_t kMaxRank = 100;
    // Experience points per rank.
    constexpr int32_t kPointsPerRank = 1000;
    if (points < 0) {
        return 0;
    }
    const int32_t rank = HwDiv32(points, kPointsPerRank);
    return rank > kMaxRank ? kMaxRank : rank;
}

int32_t Math_Ease(int32_t kind, int32_t from, int32_t to, int32_t t, int32_t duration)
{
    if (duration == 0) {
        return to;
    }
    const int32_t span = HwWrapSub(to, from);
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // Ease-in of power kind + 1: from + f * t^n / d^n.
        const int power = kind + 1;
        const int32_t numerator = HwWrapMul(span, wrap_pow(t, power));
        return HwWrapAdd(from, HwDiv32(numerator, wrap_pow(duration, power)));
    }
    case 4:
    case 5: {
        // Ease-out of power kind - 2: to - f * (d - t)^n / d^n.
        const int power = kind - 2;
        const int32_t numerator = HwWrapMul(span, wrap_pow(HwWrapSub(duration, t), power));
        return HwWrapSub(to, HwDiv32(numerator, wrap_pow(duration, power)));
    }
    default: return 0;
    }
}
