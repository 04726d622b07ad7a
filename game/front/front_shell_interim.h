// Stand-ins of the front end's services that the game program's start-up, main loop and screen composition call,
// until the front end and its menu screens are built (INTERIM.md). The stand-in has no screens: it stays on
// screen 0, asks for no music, never requests a launch, and draws both screens black.
#pragma once

#include "game/shell/sdl_input.h"

#include <cstdint>

// The FrontLaunch codes a front end's input answers: 0 none, 1 Versus, 2 continue a suspended battle, 3 campaign
// mission, 4 two-map Versus, 5 Design Room test battle, 6 War Room, 7 Survival.
enum FrontLaunch : int32_t {
    kFrontLaunchNone = 0,
    kFrontLaunchVersus = 1,
    kFrontLaunchContinue = 2,
    kFrontLaunchCampaign = 3,
    kFrontLaunchTwoMapVersus = 4,
    kFrontLaunchDesignRoom = 5,
    kFrontLaunchWarRoom = 6,
    kFrontLaunchSurvival = 7,
};

// The Sound Room's screen number.
inline constexpr int32_t kFrontScreenSoundRoom = 15;

// Selects the two-screen layouts of the title and map list.
void port_front_dual(int two_screens);
// Enables the boot intro before the title.
void port_front_intro_enable(int enabled);
// Loads the front end's data and art and shows screen 0; 0, or -1 on failure.
int port_front_init();
// Resets the front end (shut-down).
void port_front_close();
// The current screen, the main-menu cursor and the map id for a launch.
int32_t port_front_screen();
int32_t port_front_selection();
uint32_t port_front_map_id();
// Per-frame key handling and pointer handling of the current screen; a FrontLaunch code.
int32_t port_front_input(uint16_t keys);
int32_t port_front_pointer(PointerEvent event);
// Draws the lower and the upper screen; 0, or -1 on failure.
int port_front_draw(uint32_t* pixels);
int port_front_draw_top(uint32_t* pixels);
// The track wanted by the current screen (-1: none).
int32_t port_front_music();
// Non-zero while the boot intro runs, and while it is drawn.
int port_front_intro_active();
int port_front_intro_frame();
// How many frames the title-entry animation advances at the next lower-screen draw.
void port_front_intro_steps(uint32_t steps);
// Non-zero unless the single-screen map list is shown.
int port_front_screen_swap_allowed();
// Hands the Sound Room its meter values.
void port_front_sound_channels(uint32_t active_mask, const uint8_t* levels);
// Returns to the main menu's first page after a battle.
void port_front_resume();
