// Sprites of the campaign's own screens: 4-bit tiled rectangles (w / 8 tiles a row of tiles, the left pixel in the
// low nibble, value 0 transparent) in a 16-colour BGR555 palette whose channels widen as c x 255 / 31; everything
// outside the screen is clipped.
#pragma once

#include <cstdint>

// Draws a w x h rectangle at (x, y).
void campaign_sprite(uint32_t* screen, int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* tiles,
    const uint8_t* colours);
// Draws it scaled by scale / 256 (nearest texel) and centred at (cx, cy).
void campaign_sprite_scaled(uint32_t* screen, int32_t cx, int32_t cy, uint32_t width, uint32_t height, int32_t scale,
    const uint8_t* tiles, const uint8_t* colours);
// The small face of CO 1..32 through the presentation's cell list, anchored at (x, y).
void campaign_small_face(uint32_t* screen, uint32_t co, int32_t x, int32_t y);
// Rank icon `row` (icon 188 + row of the front end's icon bank) at (x, y) in the 16 colours of campaign_rank_palette,
// its colour 12 replaced by colour `step` mod 16 of `blink` (16 BGR555 colours).
void campaign_rank_icon(uint32_t* screen, uint32_t row, int32_t x, int32_t y, const uint8_t* blink, uint32_t step);
