// Stand-in of the battle command layer's route check that the attacks call, until the command layer is built
// (INTERIM.md). The acting unit of the battle state stands for the selected unit.
#pragma once

#include <cstdint>

// 1 when the route from the acting unit to (x, y) through the current range map exists and none of its cells but
// the unit's own holds a unit (all-unit layer, hidden units included) of another team than the current player's;
// 1 for a route of one cell; 0 when there is no route. The route is traced from (x, y) back to the unit: at each
// cell the neighbour left, up, right, down (first wins a tie) with the smallest value that is >= 0 and below the
// current one, read as signed bytes; at most 256 cells.
int port_battle_path_clear(int32_t x, int32_t y);
