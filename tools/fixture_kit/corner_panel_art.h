// A corner.bin whose tables form a working corner info panel, for tests that draw it: sprite lists of the right
// shapes pointing at the tiles the panel writes, a small 3 x 5 digit font, solid-coloured plates and pictures, the
// stat-icon animations and a layout that fits the lower screen.
//
//   columns        side 0: terrain 0, unit 40, cargo 80; side 1: terrain 52, unit 12, cargo -12
//   widths         40, 80, 104 for 0, 1 and 2 unit boxes
//   rest           side threshold 83, panel y 134 on both sides
//   window left    side 0: -3 for every width; side 1: 47, 7, -17
//   placements     unit icon (12, 20), unit plate (4, 2), stat icon (2, 36), HP (30, 36), fuel (30, 43),
//                  ammunition (30, 50), cargo (4, 20) / (4, 4) and (4, 28), terrain picture (4, 20),
//                  terrain plate (4, 2), points icon (24, 36), defence stars (36, 22), points (36, 46)
//   small digits   list {1, 0, 0, 0xF360}: digit d is font tile 16 + d (tile 880 + d), white in bank 15
//   large digits   list {1, 8 x 16, 0}: digit d at tile 0x70 + 2d, the percent sign at 0x84
//   stat icons     animation 0..4 show one frame each: the frames hold 1 (0, 1, 2), 3 and 2 cells of 8 x 8
//                  stat-icon tiles; animation 1 has two frames of 4
#pragma once

#include "tools/fixture_kit/battle_art_writer.h"

#include <cstdint>

namespace kit {

inline constexpr int16_t kCornerColumns[6] = { 0, 40, 80, 52, 12, -12 };
inline constexpr uint16_t kCornerWidths[3] = { 40, 80, 104 };
inline constexpr int16_t kCornerPanelY = 134;
inline constexpr uint8_t kCornerPlacements[14][2] = { { 12, 20 }, { 4, 2 }, { 2, 36 }, { 30, 36 }, { 30, 43 },
    { 30, 50 }, { 4, 20 }, { 4, 4 }, { 4, 28 }, { 4, 20 }, { 4, 2 }, { 24, 36 }, { 36, 22 }, { 36, 46 } };

// The corner.bin builder of that panel.
CornerBuilder corner_panel_art();

} // namespace kit
