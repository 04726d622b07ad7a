/*
 * Passes the pixel buffer to the corner panel and drops its status.
 */
#include "game/battle_view/field_hud_interim.h"

#include "game/battle_view/corner_panel.h"

void port_battle_draw_field_hud(uint32_t* pixels, int forecast)
{
    (void)forecast;
    port_corner_panel_draw(pixels);
}
