/*
 * Draws text onto the screen's pixel buffer, as a single line or as a word-wrapped block. The
 * block routine gathers bytes into a line buffer, measures them with the glyph width table and
 * passes each finished line to the single-line routine, which renders glyph by glyph and clips at
 * the screen edges. Nothing appears unless popup_load succeeds, as that is checked for every line.
 */
#include "game/battle_view/co_text.h"

#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"

#include <cstring>

namespace {

// Control bytes of co_block: a two-byte escape (tab, line feed) and the line breaks.
constexpr uint8_t kEscapeTab = 0x09;
constexpr uint8_t kEscapeLineFeed = 0x0A;
constexpr uint8_t kBreakFirst = 0x0D;
constexpr uint8_t kBreakLast = 0x0F;
constexpr uint8_t kFirstPrintable = 0x20;

// Draws `length` bytes of a line.
void draw_line(uint32_t* pixels, int32_t x, int32_t y, const char* line, uint32_t length)
{
    // The line is not terminated, so it is copied to add the zero co_text stops at; length must
    // not exceed kCoBlockLineMax.
    char buffer[kCoBlockLineMax + 1];
    std::memcpy(buffer, line, length);
    buffer[length] = '\0';
    co_text(pixels, x, y, buffer);
}

} // namespace

void co_text(uint32_t* pixels, int32_t x, int32_t y, const char* text)
{
    if (pixels == nullptr || text == nullptr || popup_load() == 0)
        return;
    uint8_t cells[kGlyphCellsBytes];
    for (const char* at = text; *at != '\0'; ++at) {
        const uint8_t character = static_cast<uint8_t>(*at);
        if (character < kFirstPrintable)
            continue;
        if (x > kScreenWidth - 1)
            return;
        std::memset(cells, 0, sizeof(cells));
        const uint8_t width = Font_DrawGlyph(character, cells, 0, 0);
        for (uint32_t row = 0; row < kGlyphRows; ++row) {
            for (uint32_t column = 0; column < width; ++column) {
                const uint8_t value = port_glyph_cell_pixel(cells, column, row);
                // A negative coordinate wraps to a huge unsigned value, so the single upper-bound
                // test below clips all four edges.
                const uint32_t px = static_cast<uint32_t>(x) + column;
                const uint32_t py = static_cast<uint32_t>(y) + row;
                if (value == 0 || px >= static_cast<uint32_t>(kScreenWidth)
                    || py >= static_cast<uint32_t>(kScreenHeight))
                    continue;
                pixels[py * kScreenWidth + px] = popup_colour(value);
            }
        }
        x += width + 1;
    }
}

void co_block(uint32_t* pixels, const char* text, int32_t x, int32_t y, int32_t width, int32_t yLimit)
{
    if (text == nullptr)
        return;
    char line[kCoBlockLineMax];
    uint32_t length = 0;
    int32_t lineWidth = 0;
    int32_t lastSpace = -1;
    uint32_t read = 0;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text);
    while (*at != 0 && read < kCoBlockInputMax) {
        if (y >= yLimit)
            return;
        const uint8_t character = *at;
        ++read;
        // The lead byte and the byte after it are skipped together and count as one read; a lead
        // byte at the end of the text stops the loop, and the pending line is still drawn.
        if (character == kEscapeTab || character == kEscapeLineFeed) {
            if (at[1] == 0)
                break;
            at += 2;
            continue;
        }
        ++at;
        if (character >= kBreakFirst && character <= kBreakLast) {
            draw_line(pixels, x, y, line, length);
            length = 0;
            lineWidth = 0;
            lastSpace = -1;
            y += kCoBlockLineHeight;
            continue;
        }
        if (character < kFirstPrintable)
            continue;
        const int32_t glyphWidth = ui_glyphs.Ov000_gGlyphWidths[character];
        // Each glyph counts one extra pixel for the gap, so a 5-pixel glyph on a line already 90
        // wide needs a width of 96.
        if (lineWidth + glyphWidth + 1 > width || length == kCoBlockLineMax) {
            // Breaks at the last space, which is dropped: "ab cd" has lastSpace 2 and length 5, so
            // "ab" is drawn and the 2 bytes "cd" move to the front. Without a space past index 0
            // the whole line is drawn, splitting the word.
            if (lastSpace > 0) {
                draw_line(pixels, x, y, line, static_cast<uint32_t>(lastSpace));
                const uint32_t rest = length - static_cast<uint32_t>(lastSpace) - 1;
                std::memmove(line, line + lastSpace + 1, rest);
                length = rest;
                lineWidth = 0;
                for (uint32_t index = 0; index < length; ++index)
                    lineWidth += ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>(line[index])] + 1;
            } else {
                draw_line(pixels, x, y, line, length);
                length = 0;
                lineWidth = 0;
            }
            lastSpace = -1;
            y += kCoBlockLineHeight;
            if (y >= yLimit)
                return; // the character that caused the break is dropped
        }
        if (character == ' ')
            lastSpace = static_cast<int32_t>(length);
        line[length++] = static_cast<char>(character);
        lineWidth += glyphWidth + 1;
    }
    // Text rarely ends on a break, so the remainder is drawn here.
    if (length > 0 && y < yLimit)
        draw_line(pixels, x, y, line, length);
}
