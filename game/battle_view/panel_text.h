// The text routines of the battle panels: one line of the game font in the popup palette's colours, and word-wrapped
// text in a block.
#pragma once

#include <cstdint>

// Draws the characters of a NUL-terminated byte string from (x, y) to the right: bytes below 0x20 are skipped
// without advancing; each glyph's non-zero pixels (16 rows, its width's columns) take the popup palette's colour,
// widened as c x 255 / 31, and the pen advances by the width + 1. Pixels past x 255 or y 191 are skipped; drawing
// stops when x exceeds 255.
void co_text(uint32_t* pixels, int32_t x, int32_t y, const char* text);

// The longest line co_block gathers, the most input characters it reads, and its line spacing.
inline constexpr uint32_t kCoBlockLineMax = 126;
inline constexpr uint32_t kCoBlockInputMax = 4096;
inline constexpr int32_t kCoBlockLineHeight = 16;

// Draws a text word-wrapped into lines at most `width` pixels wide from (x, y), lines 16 pixels apart, with
// co_text. A tab or line feed is skipped together with the byte after it (and ends the text before the
// terminator); 0x0D..0x0F end the line; other bytes below 0x20 are skipped. A glyph that would pass the width, or
// a 127th character, breaks the line at its last space (not at position 0; the rest moves to the next line), else
// the whole line. Drawing stops once y is no longer below `yLimit` (the character that caused such a break is
// dropped) or after 4,096 input characters.
void co_block(uint32_t* pixels, const char* text, int32_t x, int32_t y, int32_t width, int32_t yLimit);
