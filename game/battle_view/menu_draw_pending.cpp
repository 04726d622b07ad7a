// The least of the menu drawing that the unit card needs: blank menu art that counts as loaded, and no icons.
// Replaced when the battle menu drawing lands.
#include "game/battle_view/menu_draw_pending.h"

// The popup frame cells: blank.
uint8_t popup_frame[1728];
// The popup palette: black.
uint16_t popup_palette[16];

int popup_load()
{
    return 1;
}

void port_front_icon(uint32_t* pixels, uint32_t n, int32_t x, int32_t y)
{
    (void)pixels;
    (void)n;
    (void)x;
    (void)y;
}
