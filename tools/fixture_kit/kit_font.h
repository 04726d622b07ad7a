// A readable game font for drawing tests: digits, letters (lower case drawn as upper case) and a little
// punctuation as 5 x 7 bodies (pixel value 10) with a one-pixel outline (value 1) around them, seven pixels wide;
// the space is three pixels wide. Other characters keep what the builder holds.
#pragma once

namespace kit {

class UiDataBuilder;

// Puts the readable glyphs and their widths into a ui data builder.
void readable_font(UiDataBuilder& ui);

// The 5 x 7 body of a readable character ('#' set, seven rows of five), lower case as upper case; nullptr for a
// character without one.
const char* const* readable_glyph(char character);

} // namespace kit
