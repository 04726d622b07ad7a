// The connection layer of the terrain auto-fitting: works directly on a draft's cell codes (u16, width x height,
// row-major, width 1..30, height 1..20) with the 1024-byte cell table (cell code -> terrain attribute) when a river,
// bridge, pipe or pipe seam is painted. It chooses the painted cell's code (port_design_connected_cell) and re-fits
// the pipes and rivers around it (port_design_refit_connections), adding and removing river mouths.
//
// The river tables of the prepared battle art (field_v3.bin) are A (data_ov006_0236cedc) and B
// (data_ov006_0236cadc), 512 s16 entries each by a 9-bit neighbour mask (design_refit.h). Pipe codes connect:
// 258, 259, 291, 323 up-down; 288, 289, 290, 322 left-right; 320 right-down; 321 left-down; 352 right-up;
// 353 left-up; the seams 354 (left-right) and 355 (up-down). Every access outside the draft is skipped and a code
// above 1023 matches no kind.
#pragma once

#include <cstdint>

// The code for painting terrain kind 2 (river), 12 (bridge), 15 (pipe) or 16 (seam) at (x, y), or -1 when no
// shape fits.
int32_t port_design_connected_cell(const uint16_t* codes, const uint8_t* table, uint32_t width, uint32_t height,
    int32_t x, int32_t y, uint32_t terrain);
// Re-fits the pipes and rivers around (x, y) after that cell changed.
void port_design_refit_connections(
    uint16_t* codes, const uint8_t* table, uint32_t width, uint32_t height, int32_t x, int32_t y);
