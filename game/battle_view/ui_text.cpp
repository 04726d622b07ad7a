#include "game/battle_view/ui_text.h"

#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"

#include <cstring>

namespace {

// Bytes of one row in a glyph bitmap and in a cell: 8 pixels of 4 bits.
constexpr uint32_t kRowBytes = 4;
constexpr uint32_t kCellWidth = 8;
static_assert(kGlyphBytes == kGlyphRows * kRowBytes, "a glyph bitmap is 16 rows of 4 bytes");
static_assert(kGlyphCellBytes == kGlyphRows * kRowBytes, "a glyph cell is 16 rows of 4 bytes");

// One row of 8 pixels as a 32-bit value, pixel i in bits 4i..4i+3 (the bytes in order, low nibble first).
uint32_t load_row(const uint8_t* row)
{
    return static_cast<uint32_t>(row[0]) | static_cast<uint32_t>(row[1]) << 8 | static_cast<uint32_t>(row[2]) << 16
        | static_cast<uint32_t>(row[3]) << 24;
}

// ORs a row value into 4 bytes of a cell.
void or_row(uint8_t* row, uint32_t value)
{
    for (uint32_t index = 0; index < kRowBytes; ++index)
        row[index] = static_cast<uint8_t>(row[index] | (value >> (8 * index)));
}

} // namespace

uint8_t Font_DrawGlyph(uint8_t character, uint8_t* cells, uint32_t xOffset, uint32_t colourVariant)
{
    const uint8_t* glyph = ui_glyphs.Ov000_gGlyphPixels[character];
    if (glyph == nullptr)
        return 0; // the font is not loaded
    // The loader refuses widths above 8, so a row never reads past its 4 bytes nor spills past the second cell.
    uint8_t width = ui_glyphs.Ov000_gGlyphWidths[character];
    uint32_t offset = xOffset & 7;
    uint8_t* first = cells;
    uint8_t* second = cells + kGlyphCellBytes;
    // Quirk: offset 1 clears the first cell as offset 0 does, dropping whatever column 0 held.
    if ((offset & 6) == 0)
        std::memset(first, 0, kGlyphCellBytes);
    if (width + offset > kCellWidth)
        std::memset(second, 0, kGlyphCellBytes);
    else if (width == 0)
        return 0;

    // The bytes of each row that hold the glyph's columns; an odd width also brings the pixel after its last column.
    uint32_t usedBytes = (width + 1u) / 2u;
    uint8_t body = static_cast<uint8_t>((kGlyphBody + colourVariant) & 0x0F);
    for (uint32_t row = 0; row < kGlyphRows; ++row) {
        uint8_t bytes[kRowBytes] = {};
        for (uint32_t index = 0; index < usedBytes; ++index) {
            uint8_t value = glyph[row * kRowBytes + index];
            if ((value >> 4) == kGlyphBody)
                value = static_cast<uint8_t>((value & 0x0F) | body << 4);
            if ((value & 0x0F) == kGlyphBody)
                value = static_cast<uint8_t>((value & 0xF0) | body);
            bytes[index] = value;
        }
        uint64_t shifted = static_cast<uint64_t>(load_row(bytes)) << (4 * offset);
        or_row(first + row * kRowBytes, static_cast<uint32_t>(shifted));
        or_row(second + row * kRowBytes, static_cast<uint32_t>(shifted >> 32));
    }
    return width;
}

uint8_t port_glyph_cell_pixel(const uint8_t* cells, uint32_t column, uint32_t row)
{
    uint8_t value = cells[(column / kCellWidth) * kGlyphCellBytes + row * kRowBytes + (column % kCellWidth) / 2];
    return static_cast<uint8_t>(nibble_pixel(value, column));
}

void port_ui_text(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    if (pixels == nullptr || text == nullptr)
        return;
    uint8_t cells[kGlyphCellsBytes] = {};
    // Positions wrap as unsigned values, so pixels at negative positions fall outside the screen.
    uint32_t penX = static_cast<uint32_t>(x);
    uint32_t top = static_cast<uint32_t>(y);
    for (uint32_t index = 0; index < kUiTextMaxChars && text[index] != '\0'; ++index) {
        uint8_t width = Font_DrawGlyph(static_cast<unsigned char>(text[index]), cells, 0, 0);
        for (uint32_t row = 0; row < kGlyphRows; ++row) {
            uint32_t screenY = top + row;
            if (screenY >= kScreenHeight)
                continue;
            for (uint32_t column = 0; column < width; ++column) {
                uint32_t screenX = penX + column;
                uint8_t value = port_glyph_cell_pixel(cells, column, row);
                if (screenX >= kScreenWidth || value == 0)
                    continue;
                pixels[screenY * kScreenWidth + screenX] = value == kGlyphBody ? colour : kUiTextOutline;
            }
        }
        penX += width + 1u;
    }
}

uint16_t Text_GetPrintWidth(const char* text)
{
    if (text == nullptr)
        return 0;
    uint32_t width = 0;
    for (const char* cursor = text; *cursor != '\0'; ++cursor) {
        if (width != 0)
            width += 1;
        width += ui_glyphs.Ov000_gGlyphWidths[static_cast<unsigned char>(*cursor)];
    }
    return static_cast<uint16_t>(width);
}
