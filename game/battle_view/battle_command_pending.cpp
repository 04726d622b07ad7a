// The least body of the service declared in battle_command_pending.h: replaced when the perspective renderer lands.
#include "game/battle_view/battle_command_pending.h"

void port_map_camera_effect_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
    const uint8_t* image, const uint16_t* palette)
{
    (void)pixels;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)flags;
    (void)image;
    (void)palette;
}
