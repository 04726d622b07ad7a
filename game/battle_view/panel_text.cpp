#include "game/battle_view/panel_text.h"

#include "game/battle_view/menu_draw_pending.h"
#include "game/battle_view/ui_text.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"

#include <cstring>

namespace {

// A BGR555 colour widened as c x 255 / 31, opaque.
uint32_t widen(uint16_t colour)
{
    const uint32_t red = (colour & 31u) * 255 / 31;
    const uint32_t green = ((colour >> 5) & 31u) * 255 / 31;
    const uint32_t blue = ((colour >> 10) & 31u) * 255 / 31;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// Control bytes of co_block: the two that skip themselves and the next byte, the range that ends a line, and the
// first printable byte.
constexpr uint8_t kSkipPairTab = 0x09;
constexpr uint8_t kSkipPairLineFeed = 0x0A;
constexpr uint8_t kLineEndFirst = 0x0D;
constexpr uint8_t kLineEndLast = 0x0F;
constexpr uint8_t kPrintable = 0x20;

// The line co_block gathers before drawing it.
struct BlockLine {
    char text[kCoBlockLineMax + 1];
    uint32_t length;
    int32_t width; // sum of glyph width + 1
    int32_t space; // position of the last space, -1 when none
};

int32_t glyph_advance(uint8_t character)
{
    return Ov000_gGlyphWidths[character] + 1;
}

// Draws the first `length` characters of the line.
void flush(uint32_t* pixels, int32_t x, int32_t y, const BlockLine& line, uint32_t length)
{
    char text[kCoBlockLineMax + 1];
    std::memcpy(text, line.text, length);
    text[length] = '\0';
    co_text(pixels, x, y, text);
}

// Breaks the full line: what lies before its last space is drawn and what follows it starts the next line; without
// a space past position 0 the whole line is drawn.
void break_line(uint32_t* pixels, int32_t x, int32_t y, BlockLine& line)
{
    if (line.space > 0) {
        const uint32_t cut = static_cast<uint32_t>(line.space);
        flush(pixels, x, y, line, cut);
        const uint32_t rest = line.length - cut - 1;
        std::memmove(line.text, line.text + cut + 1, rest);
        line.length = rest;
        line.width = 0;
        for (uint32_t index = 0; index < rest; ++index)
            line.width += glyph_advance(static_cast<uint8_t>(line.text[index]));
    } else {
        flush(pixels, x, y, line, line.length);
        line.length = 0;
        line.width = 0;
    }
    line.space = -1;
}

} // namespace

void co_text(uint32_t* pixels, int32_t x, int32_t y, const char* text)
{
    if (pixels == nullptr || text == nullptr)
        return;
    for (const char* at = text; *at != '\0' && x <= 255; ++at) {
        const uint8_t character = static_cast<uint8_t>(*at);
        if (character < 0x20)
            continue;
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

void co_block(uint32_t* pixels, const char* text, int32_t x, int32_t y, int32_t width, int32_t yLimit)
{
    if (pixels == nullptr || text == nullptr)
        return;
    BlockLine line {};
    line.space = -1;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text);
    // Fixed: the input is read for 4,096 characters at most and a line never holds more than 126, so a long or
    // unterminated text is cut instead of running past the line buffer.
    for (uint32_t read = 0; *at != 0 && read < kCoBlockInputMax; ++read) {
        if (y >= yLimit)
            return;
        const uint8_t character = *at;
        if (character == kSkipPairTab || character == kSkipPairLineFeed) {
            if (at[1] == 0)
                break;
            at += 2;
            continue;
        }
        ++at;
        if (character >= kLineEndFirst && character <= kLineEndLast) {
            flush(pixels, x, y, line, line.length);
            line.length = 0;
            line.width = 0;
            line.space = -1;
            y += kCoBlockLineHeight;
            continue;
        }
        if (character < kPrintable)
            continue;
        const int32_t advance = glyph_advance(character);
        if (line.width + advance > width || line.length == kCoBlockLineMax) {
            break_line(pixels, x, y, line);
            y += kCoBlockLineHeight;
            if (y >= yLimit)
                return;
        }
        if (character == ' ')
            line.space = static_cast<int32_t>(line.length);
        line.text[line.length++] = static_cast<char>(character);
        line.width += advance;
    }
    if (line.length > 0 && y < yLimit)
        flush(pixels, x, y, line, line.length);
}
