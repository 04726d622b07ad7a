// Stand-ins of the battle view's services that the game program's main loop calls, until their owners are built
// (INTERIM.md). The upper-screen panel and the menus' upper pages are bound neutral by the program
// (game/shell/program/program_bindings.cpp) until the upper-screen panel is built.
#pragma once

#include <cstdint>

// Places the map cursor on a cell of the current front.
void port_map_cursor_set(int32_t x, int32_t y);
