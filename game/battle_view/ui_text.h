// Game-font text services: the glyph renderer, one line of text in a screen buffer, and the width of a text.
//
// The font is the one of ui_data.bin (`Ov000_gGlyphWidths`, `Ov000_gGlyphPixels`): 256 glyphs of 16 rows, each
// row 4 bytes of 4-bit pixels (low nibble first), of which a glyph uses its width's columns. Pixel value 10 is a
// glyph's body, other non-zero values its outline and shading. Until the font is loaded nothing is drawn and every
// text measures 0.
#pragma once

#include "game/shell/data/native_ui.h"

#include <cstdint>

// The two-cell glyph buffer of Font_DrawGlyph: two cells side by side, each 8 pixels wide and 16 rows of 4 bytes.
inline constexpr uint32_t kGlyphCellBytes = 64;
inline constexpr uint32_t kGlyphCellsBytes = 2 * kGlyphCellBytes;
inline constexpr uint32_t kGlyphRows = 16;
// The most characters port_ui_text draws of one text.
inline constexpr uint32_t kUiTextMaxChars = 80;
// The colour of every non-body glyph pixel in port_ui_text.
inline constexpr uint32_t kUiTextOutline = 0xFF000000;

// Renders glyph `character` into `cells` (kGlyphCellsBytes) at x offset `xOffset` & 7 with colour variant
// `colourVariant` (body pixels become 10 + v, kept to 4 bits), ORing into what the cells hold; answers the glyph's
// width. Offsets 0 and 1 clear the first cell beforehand, a glyph reaching past the first cell (width + offset > 8)
// clears the second, and an empty glyph draws nothing more. Without a loaded font it answers 0 and changes nothing.
uint8_t Font_DrawGlyph(uint8_t character, uint8_t* cells, uint32_t xOffset, uint32_t colourVariant);

// The 4-bit pixel at (column 0..15, row 0..15) of a two-cell glyph buffer.
uint8_t port_glyph_cell_pixel(const uint8_t* cells, uint32_t column, uint32_t row);

// Draws at most 80 characters of `text` with the game font at (x, y) into a 256 x 192 screen: body pixels in
// `colour`, other non-zero pixels opaque black; each glyph is followed by a 1-pixel gap. Pixels outside the screen
// (also at negative positions) are skipped.
void port_ui_text(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour);

// The pixel width of a text: its glyph widths plus 1 before each glyph that follows a non-zero running width.
uint16_t Text_GetPrintWidth(const char* text);
