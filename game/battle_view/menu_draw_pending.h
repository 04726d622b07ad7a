// The menu art and icon blit of the battle menu drawing that the unit card and the panel text use, declared here
// until the menu drawing lands (replaced when the battle menu drawing lands).
#pragma once

#include <cstdint>

// The popup frame cells (54 cells of 8 x 8 pixels, 4 bits per pixel) and the popup palette (16 BGR555 colours).
extern uint8_t popup_frame[1728];
extern uint16_t popup_palette[16];
// Loads the menu art once; 1 when it is available.
int popup_load();
// Draws factory icon n (0..335) at (x, y) when the icon has tiles.
void port_front_icon(uint32_t* pixels, uint32_t n, int32_t x, int32_t y);
