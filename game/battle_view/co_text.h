// The two text routines of the battle panels: one line in the game font with the popup palette's colours, and
// word-wrapped text in a block.
#pragma once

#include <cstdint>

// The longest line co_block gathers, and the most input characters it reads.
inline constexpr uint32_t kCoBlockLineMax = 126;
inline constexpr uint32_t kCoBlockInputMax = 4096;
inline constexpr int32_t kCoBlockLineHeight = 16;

// Draws a text at (x, y) in the game font; bytes below 0x20 are skipped, each glyph is followed by a 1-pixel gap,
// colours come from the popup palette (index 0 transparent); drawing stops once x passes 255. Nothing without
// the popup art.
void co_text(uint32_t* pixels, int32_t x, int32_t y, const char* text);
// Draws a text word-wrapped in a block `width` pixels wide from (x, y), lines 16 pixels apart, stopping when y
// reaches `yLimit`: a tab or line feed and the byte after it are skipped, 0x0D..0x0F break the line, other bytes
// below 0x20 are skipped; a line breaks at its last space (not at position 0) when the next glyph would pass the
// width or the line holds 126 characters.
void co_block(uint32_t* pixels, const char* text, int32_t x, int32_t y, int32_t width, int32_t yLimit);
