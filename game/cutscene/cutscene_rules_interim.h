// Stand-in of the battle cutscene's arithmetic helper that the battle scores call, until the cutscene is built
// (INTERIM.md); done as the cutscene does it.
#pragma once

#include <cstdint>

// Signed 32-bit division truncating toward zero; a divisor of 0 gives the dividend (INT32_MIN / -1 gives
// INT32_MIN).
int32_t _s32_div_f(int32_t a, int32_t b);
