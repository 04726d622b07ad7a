// Stand-ins of the main menu and of the screens that later work builds, until they are built (INTERIM.md).
//
// The main menu has no pages yet: opening it keeps no buttons, its keys and taps do nothing, and both of its
// screens show the menu wallpaper alone. The screens that the menu opens (the notice box, the Versus screens, the
// campaign, the Design Room and the mode and gallery screens) take no keys or taps and show the menu wallpaper.
#pragma once

#include <cstdint>

// The main menu's first page and its buttons.
void MainMenu_BuildPage0();
void bind_buttons();
// Stops any page flip; whether one runs (never).
void front_menu_stop_flip();
int front_menu_flip_running();
// The menu's keys and taps: nothing happens.
void front_menu_keys();
void front_menu_click(int32_t x, int32_t y);
// The menu's lower screen behind the page (the wallpaper), its page (nothing) and its upper screen (the wallpaper);
// 0, or -1 when the wallpaper cannot be drawn.
int front_menu_draw_background(uint32_t* pixels);
int MainMenu_DrawPage(uint32_t* pixels);
int front_menu_draw_top(uint32_t* pixels);

// A screen that is not built yet: no launch from its keys or taps; both of its screens show the wallpaper.
int32_t front_screen_input(uint32_t screen);
int32_t front_screen_click(uint32_t screen, int32_t x, int32_t y);
int front_screen_draw(uint32_t screen, uint32_t* pixels, int upper);
