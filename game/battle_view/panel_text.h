// The text line of the battle panels: one line of the game font in the popup palette's colours.
#pragma once

#include <cstdint>

// Draws the characters of a NUL-terminated byte string from (x, y) to the right: bytes below 0x20 are skipped
// without advancing; each glyph's non-zero pixels (16 rows, its width's columns) take the popup palette's colour,
// widened as c x 255 / 31, and the pen advances by the width + 1. Pixels past x 255 or y 191 are skipped; drawing
// stops when x exceeds 255.
void co_text(uint32_t* pixels, int32_t x, int32_t y, const char* text);
