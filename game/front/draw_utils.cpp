#include "game/front/draw_utils.h"

#include "game/front/menu_quad.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_battle_art.h"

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
// Entries from a sine to its cosine (a quarter turn of 256 steps).
constexpr uint32_t kQuarterTurn = 64;
static_assert(sizeof(gSineTable) / sizeof(gSineTable[0]) >= 255 + kQuarterTurn + 1,
    "the cosine of step 255 is read past the first turn");
// 8.8 fixed point, and the shift from the table's 4.12 to it.
constexpr int32_t kFixedOne = 256;
constexpr int32_t kSineToFixedShift = 4;

// Glyphs of the punctuation after the letters, and of every character without a glyph.
constexpr uint32_t kGlyphComma = 26;
constexpr uint32_t kGlyphPeriod = 27;
constexpr uint32_t kGlyphHyphen = 28;
constexpr uint32_t kGlyphApostrophe = 29;
constexpr uint32_t kGlyphNone = 31;

// a x (-b) + c x (-d) + e x 256 in the handheld's 32-bit registers: wraps at 32 bits.
int32_t reference_point(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    const int64_t sum = static_cast<int64_t>(a) * -static_cast<int64_t>(b)
        + static_cast<int64_t>(c) * -static_cast<int64_t>(d) + static_cast<int64_t>(e) * kFixedOne;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

} // namespace

int MainMenu_DrawPicture192x144()
{
    int result = 0;
    for (const PictureQuad& quad : kPictureQuads)
        result = Gx_DrawTexturedQuadFormat(quad.x, quad.y, 0, quad.width_code, quad.height_code, kMenuQuadFormat4Bit,
            quad.texture_offset, kPicturePaletteOffset, 0, 0);
    return result;
}

void BgAffine_FromParams(const BgAffineParams* in, BgAffineMatrix* out)
{
    const int32_t cosine = gSineTable[in->angle + kQuarterTurn];
    const int32_t sine = gSineTable[in->angle];
    // Both products stay below 2^24 in size; the quotients too, so the negation cannot overflow.
    out->pa = static_cast<int16_t>(HwDiv32(cosine * kFixedOne, in->scale_x) >> kSineToFixedShift);
    out->pb = static_cast<int16_t>(HwDiv32(sine * kFixedOne, in->scale_x) >> kSineToFixedShift);
    out->pc = static_cast<int16_t>((-HwDiv32(sine * kFixedOne, in->scale_y)) >> kSineToFixedShift);
    out->pd = static_cast<int16_t>(HwDiv32(cosine * kFixedOne, in->scale_y) >> kSineToFixedShift);
    // The reference point from the 16-bit parameters just stored.
    out->dx = reference_point(out->pa, in->origin_x, out->pb, in->origin_y, in->centre_x);
    out->dy = reference_point(out->pc, in->origin_x, out->pd, in->origin_y, in->centre_y);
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
