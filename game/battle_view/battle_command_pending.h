// Services of the map renderer that the battle command layer, the unit
// commands and the cursor feedback call while those are being built elsewhere: declared here with their own names
// and signatures, with the least bodies in battle_command_pending.cpp.
#pragma once

#include <cstdint>

// --- Map renderer (replaced when the perspective renderer lands) ---

// A flat 4-bit image lying on the ground at map pixel (x, y), width x height map pixels, flip flags (bit 0
// horizontal, bit 1 vertical).
void port_map_camera_effect_cell(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
    const uint8_t* image, const uint16_t* palette);
