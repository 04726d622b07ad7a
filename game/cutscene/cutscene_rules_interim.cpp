/*
 * Divides signed integers, catching a zero divisor before the division helper.
 */
#include "game/cutscene/cutscene_rules_interim.h"

#include "game/shell/hw_math.h"

int32_t _s32_div_f(int32_t a, int32_t b)
{
    return b == 0 ? a : HwDiv32(a, b);
}
