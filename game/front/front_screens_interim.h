// The stand-in of the campaign's slot confirmation (INTERIM.md), and the main menu's openers of the front end's own
// screens.
//
// The confirmation of a campaign slot logs "Campaign: this screen is not built yet." and the player stays on the
// menu page.
#pragma once

#include <cstdint>

// Confirms the campaign slot under the cursor; a FrontLaunch code. For now it logs that the campaign is not built
// and stays on the slot page.
int32_t campaign_slot_confirm();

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
