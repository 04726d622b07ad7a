/*
 * Builds both shapes from single-cell diamonds, so writing and clipping stay with
 * RangeMap_FillDiamond.
 */
#include "game/ai/ai_range_interim.h"

#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"

namespace {

// Columns filled by RangeMap_FillColumnsBelow.
constexpr int32_t kColumnsBelow = 3;

} // namespace

void RangeMap_FillColumnsBelow(int32_t x, int32_t first_row, uint32_t value)
{
    const MapHeader& header = *rules::battle().map_header_ptr;
    // The cast keeps the low 16 bits: a first_row of -1 becomes 65535, so no row of a shorter map
    // is filled.
    for (int32_t row = static_cast<uint16_t>(first_row); row < header.height; ++row)
        for (int32_t column = 0; column < kColumnsBelow; ++column)
            // A diamond of radius 0 writes the one cell, clipped to the map.
            RangeMap_FillDiamond(x + column, row, 0, value);
}

void RangeMap_FillRowAndColumn(int32_t x, int32_t y, uint32_t value)
{
    const MapHeader& header = *rules::battle().map_header_ptr;
    // Each loop leaves out the crossing by its own coordinate, so (x, y) keeps its earlier value.
    for (int32_t column = 0; column < header.width; ++column)
        if (column != x)
            RangeMap_FillDiamond(column, y, 0, value);
    for (int32_t row = 0; row < header.height; ++row)
        if (row != y)
            RangeMap_FillDiamond(x, row, 0, value);
}
