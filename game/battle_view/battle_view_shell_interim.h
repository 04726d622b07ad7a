// Stand-ins of the battle map view's and camera's services that the game program's main loop calls, until the map
// renderer is built (INTERIM.md). Setting up or drawing the map view and the camera of a front latch a runtime fault
// that names what is missing and answer failure, so a battle that gets this far ends with status 1 and says why
// instead of showing an empty screen. The upper-screen panel and the menus' upper pages are bound neutral by the
// program (game/shell/program/program_bindings.cpp) until the upper-screen panel is built.
#pragma once

#include <cstdint>

// Sets up the current front's map graphics; both fronts'; 0, or -1.
int port_map_view_init();
int port_map_view_init_pair();
// The other front's map at its own scroll; 0 or -1.
int port_map_view_draw_other(uint32_t* pixels, uint32_t frame);
// The lower-screen map; the camera of the current front (0 or -1).
int port_map_camera_draw_current(uint32_t* pixels);
int port_map_camera_init();
// Places the map cursor on a cell of the current front.
void port_map_cursor_set(int32_t x, int32_t y);
