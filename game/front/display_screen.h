// The display screen (FRONT_DISPLAY): the player picks the wallpaper the menus show behind them. The 31 wallpapers
// stand in a grid of three columns of 11 rows (index / 11, index mod 11); a choice is read, saved at once and then
// shown, with the menu wallpaper's cycle started afresh. Preview mode hides the list and pans the picture 0..64
// pixels.
#pragma once

#include "game/front/front_assets.h"

#include <cstdint>

// The screen's state and art (one record; port_front_display_reset returns it to its defaults).
struct DisplayState {
    uint32_t cursor = 0; // the highlighted entry 0..30, always an available one
    uint32_t preview = 0; // 1 in preview mode
    uint32_t scroll = 0; // the pan 0..64
    uint32_t save_failed = 0; // the last choice could not be read or saved: the failure line shows
    uint32_t frame_loaded = 0;
    uint8_t frame_map[2048] {};
    TiledBackground candidate {};
};

extern DisplayState display_screen;

// 1 when wallpaper `index` (0..30) may be chosen: 0, 20 and 21 always; 1..27 by the CO's unlocked bit (bit 31 of its
// play record's first word, which the ending's awards set); 28, 29, 30 by game flags 64, 65 and 63.
int display_available(uint32_t index);
// Chooses wallpaper `index`: the cursor goes there; a new choice is read and saved, then shown from the start of
// the wallpaper's cycle. An index above 30 or not available changes nothing; a read or save that fails sets the
// failure line and keeps the shown and saved wallpaper.
void display_select(uint32_t index);
// Opens the screen from the main menu; the window's map is read on the first opening (its failure is a runtime
// fault, "Display window map unavailable"). 0 when open, -1 when not.
int display_open();

// The screen's branches of the key, tap and drawing dispatchers (`upper` 1 for the upper screen).
int32_t display_keys();
int32_t display_click(int32_t x, int32_t y);
int display_draw(uint32_t* pixels, int upper);

// Clears the screen's state (start of each test).
void port_front_display_reset();
