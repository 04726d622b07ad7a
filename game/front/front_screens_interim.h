// Stand-ins of the screens that the main menu opens and of the services they need, until they are built
// (INTERIM.md).
//
// The screens 7 to 19 (the campaign, the Design Room, the mode, shop and gallery screens) take no keys or taps and
// show the menu wallpaper. The main menu's openers of those screens open nothing: each
// logs "<screen>: this screen is not built yet." and the player stays on the menu page. No Combat checkpoint exists,
// and the menu's upper screen has no medal counter.
#pragma once

#include <cstdint>

// A screen that is not built yet: no launch from its keys or taps; both of its screens show the wallpaper.
int32_t front_screen_input(uint32_t screen);
int32_t front_screen_click(uint32_t screen, int32_t x, int32_t y);
int front_screen_draw(uint32_t screen, uint32_t* pixels, int upper);

// The screens the main menu opens.
enum FrontOpening : uint32_t {
    kOpenWarRoom,
    kOpenCampaignSlots,
    kOpenSurvival,
    kOpenCombat,
    kOpenCombatManual,
    kOpenHistory,
    kOpenShop,
    kOpenGallery,
    kOpenSoundRoom,
    kOpenCoColours,
    kOpenDisplay,
    kOpenDesignRoom,
};

// Opens a screen with its argument (the course, the difficulty, the battle type, ...); 0 when it opened, -1 when
// it did not (the player stays on the menu).
int front_open_screen(FrontOpening screen, uint32_t argument);
// The medal counter of the menu's upper screen: nothing yet.
void front_draw_medals(uint32_t* pixels);
// 1 when a valid Combat checkpoint exists.
int front_combat_checkpoint_exists();
