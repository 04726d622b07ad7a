// Stand-ins of the front end's own screens that are not built yet and of the main menu's openers (INTERIM.md).
//
// The Sound Room and Gallery screens take no keys or taps and show the menu wallpaper. The main menu's openers of
// those screens open nothing: each logs "<screen>: this screen is not built yet." and the player stays on the menu
// page.
#pragma once

#include <cstdint>

// The front end's screens not built yet: keys (from the shared key state) and taps start nothing; both screens show
// the wallpaper (0, or -1 when it cannot be drawn).
int32_t sound_room_keys();
int32_t sound_room_click(int32_t x, int32_t y);
int sound_room_draw(uint32_t* pixels, int upper);
int32_t gallery_keys();
int32_t gallery_click(int32_t x, int32_t y);
int gallery_draw(uint32_t* pixels, int upper);

// The screens the main menu opens.
enum FrontOpening : uint32_t {
    kOpenWarRoom,
    kOpenSurvival,
    kOpenHistory,
    kOpenShop,
    kOpenGallery,
    kOpenSoundRoom,
    kOpenDisplay,
};

// Opens a screen with its argument (the course, the difficulty, the battle type, ...); 0 when it opened, -1 when
// it did not (the player stays on the menu).
int front_open_screen(FrontOpening screen, uint32_t argument);
