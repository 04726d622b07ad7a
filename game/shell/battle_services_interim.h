// Stand-ins of the battle rules' and battle view's services that the game program's start-up, main loop and screen
// composition call, until the modules that own them are built (INTERIM.md). They live in the namespace `interim`
// so that they never clash with the real services: the services table (shell_services.h) binds each of them, and
// the module that lands replaces its table entries by its own functions and takes its stand-ins out of here.
//
// No battle can be shown yet: no menu, selection or two-front battle exists; setting up or drawing the map view and
// camera latch a runtime fault that names what is missing and answer failure, so a battle that gets this far ends
// with status 1 and says why instead of showing an empty screen.
#pragma once

#include "game/shell/sdl_input.h"

#include <cstdint>

namespace interim {

// --- Two-front battles (the turn cycle: built, game/rules/turn.h) --------------------------------------------------
// Starts a prepared two-front battle; 1, or 0 on failure.
int port_two_front_begin();
// The rules tick of a two-front battle.
int port_two_front_resolve();
// 1 while a two-front battle runs; the current front; 1 while the other front is still open.
int port_two_front_active();
uint32_t port_two_front_current();
int port_two_front_other_open();

// --- Map view and camera ---------------------------------------------------------------------------------------
// Sets up the current front's map graphics; both fronts'; 0, or -1.
int port_map_view_init();
int port_map_view_init_pair();
// The other front's map at its own scroll; 0 or -1.
int port_map_view_draw_other(uint32_t* pixels, uint32_t frame);
// The lower-screen map; the camera of the current front (0 or -1).
int port_map_camera_draw_current(uint32_t* pixels);
int port_map_camera_init();

// --- Battle input and command layer ----------------------------------------------------------------------------
// Clears the key state and its repeat timing (Keypad_Init).
void port_input_init();
// The player's battle input, the input while the computer player or the camera acts, one pointer event.
void port_battle_input(uint16_t keys);
void port_battle_input_ai(uint16_t keys);
void port_battle_pointer(PointerEvent event);
// The acting slot while a unit is selected, else 0.
int port_battle_selected_unit_slot();
// Places the map cursor on a cell of the current front.
void port_map_cursor_set(int32_t x, int32_t y);

// --- Cursor, HUD and menus ---------------------------------------------------------------------------------------
void port_feedback_cursor(uint32_t* pixels, uint32_t frame);
void port_battle_draw_field_hud(uint32_t* pixels, int forecast);
void port_battle_draw_top(uint32_t* pixels);
void port_menu_draw(uint32_t* pixels);
// 1 when a battle menu drew the upper screen.
int port_menu_draw_upper(uint32_t* pixels);
// 1 while a battle menu is open; 1 once (then cleared) after the Leave Battle confirmation; opens the field menu.
int port_menu_active();
int port_menu_take_return();
void port_menu_open_battle();

} // namespace interim
