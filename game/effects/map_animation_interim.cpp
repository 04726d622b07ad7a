/*
 * Answers 0 for the eruption draw and leaves the pixels untouched.
 */
#include "game/effects/map_animation_interim.h"

int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y)
{
    (void)pixels;
    (void)scroll_x;
    (void)scroll_y;
    return 0;
}
