// Sprites of the campaign's own screens.
#include "game/campaign/campaign_sprites.h"

#include "game/campaign/campaign_hooks.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <cstring>

namespace {

// A face is 384 bytes, which is 12 tiles of 32 bytes.
constexpr uint32_t kSpriteFaceBytes = 384;
// The tables are indexed by CO number directly, so 33 entries cover 0..32.
constexpr uint32_t kSpriteFaces = 33;
constexpr uint32_t kSpritePaletteBytes = 32;
// The rank icons are icons 188.. of the icon bank; colour 12 of their palette blinks.
constexpr uint32_t kSpriteRankFirstIcon = 188;
constexpr uint32_t kSpriteRankBlinkColour = 12;

uint32_t sprite_colour(const uint8_t* colours, uint32_t n)
{
    return bgr555_scaled(bgr555_entry(colours, n));
}

// The palette index of texel (px, py) of a w-wide rectangle.
uint32_t sprite_texel(const uint8_t* tiles, uint32_t width, uint32_t px, uint32_t py)
{
    // A tile takes 32 bytes, 4 for each of its 8 rows. In a rectangle 16 wide, texel (9, 10) lies
    // in tile 1 * 2 + 1 = 3, at byte 96, and is pixel (1, 2) of that tile. The width has to be a
    // multiple of 8 for the row step to hold.
    const uint8_t* tile = tiles + 32 * ((py / 8) * (width / 8) + px / 8);
    return cell4_pixel(tile, px % 8, py % 8);
}

// Clips pixel by pixel, so callers may pass positions that are partly or wholly off the screen.
void sprite_put(uint32_t* screen, int32_t x, int32_t y, uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
        screen[y * kScreenWidth + x] = pixel;
}

} // namespace

void campaign_sprite(uint32_t* screen, int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* tiles,
    const uint8_t* colours)
{
    for (uint32_t py = 0; py < height; ++py)
        for (uint32_t px = 0; px < width; ++px) {
            const uint32_t index = sprite_texel(tiles, width, px, py);
            if (index != 0)
                sprite_put(
                    screen, x + static_cast<int32_t>(px), y + static_cast<int32_t>(py), sprite_colour(colours, index));
        }
}

void campaign_sprite_scaled(uint32_t* screen, int32_t cx, int32_t cy, uint32_t width, uint32_t height, int32_t scale,
    const uint8_t* tiles, const uint8_t* colours)
{
    // The scale is a divisor in the loops below, so zero has to leave here; a negative one would
    // give no size to draw.
    if (scale <= 0)
        return;
    const int32_t w = static_cast<int32_t>(width) * scale / 256;
    const int32_t h = static_cast<int32_t>(height) * scale / 256;
    for (int32_t dy = 0; dy < h; ++dy)
        for (int32_t dx = 0; dx < w; ++dx) {
            // Maps a drawn pixel back to its texel, rounding down. At scale 384 a width of 32
            // draws 48 pixels, and the last one, 47, reads texel 47 * 256 / 384 = 31, so the
            // lookup stays inside the rectangle.
            const auto px = static_cast<uint32_t>(dx * 256 / scale);
            const auto py = static_cast<uint32_t>(dy * 256 / scale);
            const uint32_t index = sprite_texel(tiles, width, px, py);
            if (index != 0)
                sprite_put(screen, cx - w / 2 + dx, cy - h / 2 + dy, sprite_colour(colours, index));
        }
}

void campaign_small_face(uint32_t* screen, uint32_t co, int32_t x, int32_t y)
{
    if (co >= kSpriteFaces)
        return;
    campaign_hooks().campaign_cells(screen, campaign_small_faces + kSpriteFaceBytes * co, kSpriteFaceBytes,
        campaign_face_palettes + kSpritePaletteBytes * co, campaign_small_cells, sizeof(campaign_small_cells), 0, x, y,
        256, 0);
}

void campaign_rank_icon(uint32_t* screen, uint32_t row, int32_t x, int32_t y, const uint8_t* blink, uint32_t step)
{
    // The blink colour is written into a local copy, which leaves the shared palette as it was for
    // the next icon.
    uint8_t colours[kSpritePaletteBytes];
    std::memcpy(colours, campaign_rank_palette, sizeof(colours));
    // Each colour is two bytes, so step 18 wraps to colour 2 and reads bytes 4 and 5 of blink.
    const uint32_t blink_at = 2 * (step % 16);
    colours[2 * kSpriteRankBlinkColour] = blink[blink_at];
    colours[2 * kSpriteRankBlinkColour + 1] = blink[blink_at + 1];
    campaign_hooks().selector_icon_coloured(screen, x, y, kSpriteRankFirstIcon + row, colours);
}
