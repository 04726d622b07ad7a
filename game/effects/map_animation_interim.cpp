#include "game/effects/map_animation_interim.h"

int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y)
{
    (void)pixels;
    (void)scroll_x;
    (void)scroll_y;
    return 0;
}

int PortRetailAi_CargoPose(
    int32_t slot, int32_t* type, int32_t* player, int32_t* x, int32_t* y, int32_t* direction, int32_t* frame)
{
    (void)slot;
    (void)type;
    (void)player;
    (void)x;
    (void)y;
    (void)direction;
    (void)frame;
    return 0;
}
