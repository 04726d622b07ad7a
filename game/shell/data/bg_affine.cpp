#include "game/shell/data/bg_affine.h"

#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_battle_art.h"

namespace {

// Entries from a sine to its cosine (a quarter turn of 256 steps).
constexpr uint32_t kAffineQuarterTurn = 64;
static_assert(sizeof(gSineTable) / sizeof(gSineTable[0]) >= 255 + kAffineQuarterTurn + 1,
    "the cosine of step 255 is read past the first turn");
// 8.8 fixed point, and the shift from the table's 4.12 to it.
constexpr int32_t kAffineFixedOne = 256;
constexpr int32_t kAffineSineToFixedShift = 4;

// a x (-b) + c x (-d) + e x 256 in the handheld's 32-bit registers: wraps at 32 bits.
int32_t affine_reference_point(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    const int64_t sum = static_cast<int64_t>(a) * -static_cast<int64_t>(b)
        + static_cast<int64_t>(c) * -static_cast<int64_t>(d) + static_cast<int64_t>(e) * kAffineFixedOne;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

} // namespace

void BgAffine_FromParams(const BgAffineParams* in, BgAffineMatrix* out)
{
    const int32_t cosine = gSineTable[in->angle + kAffineQuarterTurn];
    const int32_t sine = gSineTable[in->angle];
    // Both products stay below 2^24 in size; the quotients too, so the negation cannot overflow.
    out->pa = static_cast<int16_t>(HwDiv32(cosine * kAffineFixedOne, in->scale_x) >> kAffineSineToFixedShift);
    out->pb = static_cast<int16_t>(HwDiv32(sine * kAffineFixedOne, in->scale_x) >> kAffineSineToFixedShift);
    out->pc = static_cast<int16_t>((-HwDiv32(sine * kAffineFixedOne, in->scale_y)) >> kAffineSineToFixedShift);
    out->pd = static_cast<int16_t>(HwDiv32(cosine * kAffineFixedOne, in->scale_y) >> kAffineSineToFixedShift);
    // The reference point from the 16-bit parameters just stored.
    out->dx = affine_reference_point(out->pa, in->origin_x, out->pb, in->origin_y, in->centre_x);
    out->dy = affine_reference_point(out->pc, in->origin_x, out->pd, in->origin_y, in->centre_y);
}
