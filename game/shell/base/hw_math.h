// Shared arithmetic of the game logic: the handheld's hardware divider results, the game's one pseudo-random
// generator, the score and experience ranks, and the easing curve of menus, wipes, banners and cameras.
//
// Everything here is integer arithmetic with explicit 32-bit wraparound; nothing has undefined behaviour for any
// argument.
#pragma once

#include <cstdint>

// --- Wrapping arithmetic --------------------------------------------------------------------------------------

// 32-bit signed arithmetic that wraps as the handheld's registers do, done on unsigned values so that overflow is
// defined.
inline int32_t HwWrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t HwWrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t HwWrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t HwWrapNeg(int32_t a)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// --- Divider ---------------------------------------------------------------------------------------------------

// a / b truncated toward zero, as the handheld's divider answers it: b = 0 gives -1 for a >= 0 and +1 for a < 0;
// INT32_MIN / -1 gives INT32_MIN.
int32_t HwDiv32(int32_t a, int32_t b);
// The remainder of HwDiv32 with the sign of a: b = 0 gives a; INT32_MIN % -1 gives 0.
int32_t HwMod32(int32_t a, int32_t b);
// The game's signed division helper: a / b truncated toward zero; b = 0 gives a (INT32_MIN / -1 gives INT32_MIN).
int32_t _s32_div_f(int32_t a, int32_t b);

// --- Random numbers --------------------------------------------------------------------------------------------

// The random generator's record, cleared by port_rng_reset.
struct RngState {
    // The generator state, zero at program start. Written only by Rng_Next, Rng_SetState and Rng_NextMixed (and
    // port_rng_reset); battle suspends and the computer player's action records save and restore it.
    uint32_t gRngState = 0;
};
extern RngState hw_rng;

// Advances the state to ((4s + 3) * (4s + 2) mod 2^32) >> 2 and returns it (always below 2^30).
uint32_t Rng_Next();
// Stores s as the state.
void Rng_SetState(uint32_t s);
// v = Rng_Next(); the state becomes v + ((v >> 1) & 1) (mod 2^32), which is stored and returned.
uint32_t Rng_NextMixed();
// lo + HwMod32(Rng_NextMixed(), hi - lo + 1), in 32-bit wrapping arithmetic. For lo <= hi a value in lo..hi.
int32_t Rng_Range(int32_t lo, int32_t hi);
// r = HwMod32(Rng_Next(), 100): r < a gives 1, else r < b gives 2, else r < c gives 3, else 0 (unsigned compares).
int32_t Rng_RollTier(uint32_t a, uint32_t b, uint32_t c);
// The module's reset: the state of program start (0).
void port_rng_reset();

// --- Ranks -----------------------------------------------------------------------------------------------------

// score <= 199 gives 2, <= 249 gives 3, <= 279 gives 4, else 5.
int32_t Score_ToRank(int32_t score);
// The second name of Score_ToRank; the same answers.
int32_t Score_ToRank_020e5428(int32_t score);
// A negative value gives 0, else points / 1000 capped at 100.
int32_t ExperienceToRank(int32_t points);

// --- Easing ----------------------------------------------------------------------------------------------------

// The easing curve from `from` to `to` at step t of `duration`. Kinds: 0 linear, 1 to 3 quadratic, cubic and
// quartic ease-in, 4 and 5 quadratic and cubic ease-out; any other kind gives 0, a duration of 0 gives `to`.
// Products wrap at 32 bits and the one division truncates (HwDiv32), as on the handheld.
int32_t Math_Ease(int32_t kind, int32_t from, int32_t to, int32_t t, int32_t duration);
