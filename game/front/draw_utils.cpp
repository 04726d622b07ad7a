#include "game/front/draw_utils.h"

#include "game/front/menu_quad.h"

namespace {

// One quad of the title picture: centred position, size codes (8 << code pixels) and texture byte offset.
struct PictureQuad {
    int16_t x;
    int16_t y;
    uint8_t width_code;
    uint8_t height_code;
    uint32_t texture_offset;
};

constexpr PictureQuad kPictureQuads[] = {
    { -96, -72, 4, 4, 92928 },
    { 32, -72, 3, 4, 101120 },
    { -96, 56, 4, 1, 105216 },
    { 32, 56, 3, 1, 106240 },
};

// The picture's palette (18) as a byte offset.
constexpr uint32_t kPicturePaletteOffset = 576;
// Glyphs of the punctuation after the letters, and of every character without a glyph.
constexpr uint32_t kGlyphComma = 26;
constexpr uint32_t kGlyphPeriod = 27;
constexpr uint32_t kGlyphHyphen = 28;
constexpr uint32_t kGlyphApostrophe = 29;
constexpr uint32_t kGlyphNone = 31;

} // namespace

int MainMenu_DrawPicture192x144()
{
    int result = 0;
    for (const PictureQuad& quad : kPictureQuads)
        result = Gx_DrawTexturedQuadFormat(quad.x, quad.y, 0, quad.width_code, quad.height_code, kMenuQuadFormat4Bit,
            quad.texture_offset, kPicturePaletteOffset, 0, 0);
    return result;
}

uint32_t Ov005_CharToGlyphIndex(uint32_t character)
{
    if (character >= 'A' && character <= 'Z')
        return character - 'A';
    switch (character) {
    case ',': return kGlyphComma;
    case '.': return kGlyphPeriod;
    case '-': return kGlyphHyphen;
    case '\'': return kGlyphApostrophe;
    default: return kGlyphNone;
    }
}
