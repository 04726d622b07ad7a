/*
 * Draws 4-bit tile art into a 32-bit screen buffer for the campaign screens. Palettes are first
 * widened to 32-bit colours, then tiles are drawn pixel by pixel through campaign_art_put, which
 * does the clipping for frames, tiles and faces alike. Callers can therefore place a piece partly
 * off the screen.
 */
#include "game/campaign/campaign_art.h"

#include "game/rules/co_select.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

namespace {

// One face is 8 tiles for its 32 x 16 part and 4 for its 16 x 16 part, at 32 bytes a tile: 256 +
// 128 = 384.
constexpr uint32_t kArtFaceBytes = 384;
constexpr uint32_t kArtMoods = 8;
constexpr uint32_t kArtLastCo = 27;
constexpr uint32_t kArtBlack = 0xFF000000u;

} // namespace

uint32_t campaign_art_colour(uint16_t bgr)
{
    return bgr555_scaled(bgr);
}

void campaign_art_palette(const uint8_t* entries, uint32_t colours[16])
{
    for (uint32_t i = 0; i < 16; ++i)
        colours[i] = campaign_art_colour(static_cast<uint16_t>(entries[2 * i] | entries[2 * i + 1] << 8));
}

void campaign_art_put(uint32_t* screen, int32_t x, int32_t y, uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
        screen[y * kScreenWidth + x] = pixel;
}

void campaign_art_frame(uint32_t* screen, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel)
{
    for (int32_t i = 0; i < width; ++i) {
        campaign_art_put(screen, x + i, y, pixel);
        campaign_art_put(screen, x + i, y + height - 1, pixel);
    }
    for (int32_t i = 0; i < height; ++i) {
        campaign_art_put(screen, x, y + i, pixel);
        campaign_art_put(screen, x + width - 1, y + i, pixel);
    }
}

void campaign_art_tiles(uint32_t* screen, const uint8_t* tiles, int32_t width, int32_t height, int32_t x, int32_t y,
    const uint32_t colours[16])
{
    const int32_t across = width / 8;
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px) {
            // In a block 32 wide, pixel (10, 9) lies in tile 1 * 4 + 1 = 5, at byte 160.
            const uint8_t* tile = tiles + 32 * ((py / 8) * across + px / 8);
            const uint32_t index = cell4_pixel(tile, px % 8, py % 8);
            if (index != 0)
                campaign_art_put(screen, x + px, y + py, colours[index]);
        }
}

void campaign_art_face(uint32_t* screen, uint32_t co, int32_t x, int32_t y, bool silhouette)
{
    if (co == 0 || co > kArtLastCo)
        return;
    const uint32_t picture = Co_GetSavedPictureVariant(co) == 1 ? 1 : 0;
    uint32_t mood = Co_GetSavedPaletteVariant(co);
    // A saved variant outside the eight palettes falls back to the first, so the lookup stays
    // within the CO's own palettes.
    if (mood >= kArtMoods)
        mood = 0;
    const uint8_t* face = co_info_faces + (2 * co + picture) * kArtFaceBytes;
    uint32_t colours[16];
    campaign_art_palette(port_co_mood_palettes + (co * kArtMoods + mood) * 32, colours);
    // Blackens the colours and not the pixels, so index 0 stays transparent and the outline keeps
    // its shape.
    if (silhouette)
        for (uint32_t& c : colours)
            c = kArtBlack;
    campaign_art_tiles(screen, face, 32, 16, x, y, colours);
    campaign_art_tiles(screen, face + 256, 16, 16, x + 32, y, colours);
}
