// Small drawing pieces that the campaign's own screens share (the skill editor and the mission CO picker): colours
// of 4-bit art, clipped pixels and frames, blocks of 4-bit tiles, and a CO's face strip.
#pragma once

#include <cstdint>

// A BGR555 colour widened c x 255 / 31 per channel, opaque.
uint32_t campaign_art_colour(uint16_t bgr);
// The 16 colours of a palette of 16 little-endian BGR555 entries.
void campaign_art_palette(const uint8_t* entries, uint32_t colours[16]);
// One pixel, only inside the 256 x 192 screen.
void campaign_art_put(uint32_t* screen, int32_t x, int32_t y, uint32_t pixel);
// A one-pixel frame around the w x h box at (x, y).
void campaign_art_frame(uint32_t* screen, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel);
// A w x h block of 4-bit tiles (w / 8 tiles a row) at (x, y) in 16 colours; colour 0 is transparent.
void campaign_art_tiles(uint32_t* screen, const uint8_t* tiles, int32_t width, int32_t height, int32_t x, int32_t y,
    const uint32_t colours[16]);
// The face strip of CO 1..27 (48 x 16: its 32 x 16 and 16 x 16 small-face pieces, the alternate picture when the
// CO's saved picture is it) at (x, y), in its saved colour variant, or all black when `silhouette` is set; nothing
// for another CO.
void campaign_art_face(uint32_t* screen, uint32_t co, int32_t x, int32_t y, bool silhouette);
