// Stand-ins of the front end's services that the game program's start-up, main loop and screen composition call,
// until the front end and its menu screens are built (INTERIM.md). The stand-in has no screens: it asks for no
// music and draws both screens black. Its other services (screen, selection, input and pointer, intro, layouts,
// Sound Room, resume) are bound neutral by the program (game/shell/program/program_bindings.cpp): it stays on screen 0
// and never requests a launch.
#pragma once

#include <cstdint>

// Loads the front end's data and art and shows screen 0; 0, or -1 on failure.
int port_front_init();
// Draws the lower and the upper screen; 0, or -1 on failure.
int port_front_draw(uint32_t* pixels);
int port_front_draw_top(uint32_t* pixels);
// The track wanted by the current screen (-1: none).
int32_t port_front_music();
// Non-zero unless the single-screen map list is shown.
int port_front_screen_swap_allowed();
// The moving battle background of the battle panels and the CO pages: no map-skin art yet, so the whole buffer gets
// one flat colour (0xFFF8F4DA); 0, or -1 for a missing buffer.
int port_front_battle_background(uint32_t* pixels, uint32_t phase);
