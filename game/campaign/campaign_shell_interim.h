// Stand-in of the CO picker's drawing until it is built (INTERIM.md): both screens show the menu wallpaper (the
// battle menu's opener stays unbound, so the picker is never open in a battle; on the campaign screen its keys and
// taps work over the wallpaper).
#pragma once

#include <cstdint>

// Draws the hard-campaign CO picker on the lower (upper = 0) or upper screen (0, or -1 on failure).
int port_front_hard_picker_draw(uint32_t* pixels, int upper);
