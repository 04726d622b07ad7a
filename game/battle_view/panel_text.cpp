/*
 * Draws text straight into the lower screen's pixel buffer, one glyph at a time: each byte's glyph
 * is rendered into a scratch cell buffer, and its non-zero pixels are looked up in the popup
 * palette and stored as opaque pixels.
 */
#include "game/battle_view/panel_text.h"

#include "game/battle_view/menu_draw_pending.h"
#include "game/battle_view/ui_text.h"
#include "game/shell/base/shared_ids.h"

namespace {

// A BGR555 colour widened as c x 255 / 31, opaque.
uint32_t widen(uint16_t colour)
{
    const uint32_t red = (colour & 31u) * 255 / 31;
    const uint32_t green = ((colour >> 5) & 31u) * 255 / 31;
    const uint32_t blue = ((colour >> 10) & 31u) * 255 / 31;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

} // namespace

void co_text(uint32_t* pixels, int32_t x, int32_t y, const char* text)
{
    if (pixels == nullptr || text == nullptr)
        return;
    for (const char* at = text; *at != '\0' && x <= 255; ++at) {
        // Taken as unsigned, so bytes from 0x80 up are not read as negative and dropped by the
        // test for control bytes below.
        const uint8_t character = static_cast<uint8_t>(*at);
        if (character < 0x20)
            continue;
        // Cleared anew for each character, so no pixels of the previous glyph carry over.
        uint8_t cells[kGlyphCellsBytes] = {};
        const uint8_t width = Font_DrawGlyph(character, cells, 0, 0);
        for (uint32_t row = 0; row < kGlyphRows; ++row)
            for (uint32_t column = 0; column < width; ++column) {
                const uint8_t value = port_glyph_cell_pixel(cells, column, row);
                const int32_t px = x + static_cast<int32_t>(column);
                const int32_t py = y + static_cast<int32_t>(row);
                if (value == 0 || px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight)
                    continue;
                pixels[py * kScreenWidth + px] = widen(popup_palette[value]);
            }
        x += width + 1;
    }
}
