// A background's affine parameters from a rotation and a scale, in the handheld's exact arithmetic, for every
// module that turns or scales a tiled background (the front end's screens, the opening scenes' background 3).
#pragma once

#include <cstdint>

// A background's rotation and scale (the caller's record). Scales are 8.8 fixed point (256 = 1:1); the angle has
// 256 steps per turn.
struct BgAffineParams {
    int32_t centre_x; // the source point placed at the origin, in pixels
    int32_t centre_y;
    int16_t origin_x; // the screen point it is placed at
    int16_t origin_y;
    int16_t scale_x;
    int16_t scale_y;
    uint8_t angle;
};
static_assert(sizeof(BgAffineParams) == 20);

// The handheld's background affine parameters (the caller's record): pa..pd in 8.8 fixed point, the reference
// point dx, dy in 24.8.
struct BgAffineMatrix {
    int16_t pa;
    int16_t pb;
    int16_t pc;
    int16_t pd;
    int32_t dx;
    int32_t dy;
};
static_assert(sizeof(BgAffineMatrix) == 16);

// Computes the affine parameters of `in` into `out` (the cosine is entry angle + 64 of gSineTable). Divisions
// follow HwDiv32, so a scale of 0 gives its division-by-zero results; pa..pd keep their low 16 bits and dx, dy
// wrap at 32 bits.
void BgAffine_FromParams(const BgAffineParams* in, BgAffineMatrix* out);
