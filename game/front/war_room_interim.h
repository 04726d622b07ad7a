// Stand-in of the War Room CO picker's grid order (INTERIM.md): the prepared presentation data does not carry the
// grid's table of 28 CO ids yet, so the grid shows the Versus pick order's 27 COs and an empty last cell.
#pragma once

#include <cstdint>

// The CO id of grid cell 0..27 (0 for an empty cell or an index past the grid).
uint32_t war_grid_co(uint32_t index);
