#pragma once

#include <cstdint>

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
