// Drawing and text utilities of the game's modules, used by the front end and the campaign screens: the 192 x 144
// title picture of the main menu and the glyph of a character of the ending's capital-letter font. They keep the
// handheld's exact arithmetic. A background's affine parameters from a rotation and a scale come from the data
// layer (bg_affine.h), which the opening scenes share.
#pragma once

#include "game/shell/data/bg_affine.h"

#include <cstdint>

// Draws the 192 x 144 title picture with four quads of the menu label texture in palette 18: a 128 x 128 and a
// 64 x 128 block over a 128 x 16 and a 64 x 16 strip, centred on the screen. Answers the result of the last quad.
int MainMenu_DrawPicture192x144();

// Glyph of the ending's capital-letter font: 'A'..'Z' 0..25, ',' 26, '.' 27, '-' 28, '\'' 29, anything else 31.
uint32_t Ov005_CharToGlyphIndex(uint32_t character);
