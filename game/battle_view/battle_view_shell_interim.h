// Stand-ins of the battle view's services that the game program's main loop calls, until their owners are built
// (INTERIM.md).
#pragma once

#include <cstdint>

// Places the map cursor on a cell of the current front.
void port_map_cursor_set(int32_t x, int32_t y);
