#include "game/battle_view/battle_menu_interim.h"

void port_menu_close()
{
}

void port_ui_text(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    (void)pixels;
    (void)x;
    (void)y;
    (void)text;
    (void)colour;
}
