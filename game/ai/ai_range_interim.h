// Stand-ins of the computer player's range-map shape fills that the map objects' fire ranges use, until the
// computer player is built (INTERIM.md); done as the computer player does them.
#pragma once

#include <cstdint>

// value into columns x, x + 1 and x + 2 of every row from first_row (taken as unsigned 16 bits) to the map's last
// row of the current range map. Fixed: columns past the map's width are skipped.
void RangeMap_FillColumnsBelow(int32_t x, int32_t first_row, uint32_t value);
// value into every cell of row y and of column x of the current range map but the crossing cell (x, y).
void RangeMap_FillRowAndColumn(int32_t x, int32_t y, uint32_t value);
