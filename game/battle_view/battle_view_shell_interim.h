// Stand-ins of the battle view's services that the game program's main loop calls, until their owners are built
// (INTERIM.md). The HUD and the menus are bound neutral by the program (game/shell/program/program_bindings.cpp)
// until they are built; so is port_menu_active, which the rules ask through their hooks (1 while a battle menu is
// open), until the battle menus are built.
#pragma once

#include <cstdint>

// Places the map cursor on a cell of the current front.
void port_map_cursor_set(int32_t x, int32_t y);
