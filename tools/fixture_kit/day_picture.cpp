/*
 * Draws the day banner's tiles, map, palettes and lettering in code, as raw bytes. The tile
 * builders write through put_pixel, which changes half a byte and checks no bounds, so each buffer
 * is sized and zeroed first. Background tile numbers are shared between day_band_map and
 * day_band_tiles, and colour indexes between the tile builders and day_palettes; a change to one
 * side needs the other. Glyphs are enlarged from the letter table through letter_pixel and
 * day_letter_pixel.
 */
#include "tools/fixture_kit/day_picture.h"

#include "tools/fixture_kit/art_bits.h"

#include <array>

namespace kit {

namespace {

constexpr uint32_t kMapColumns = 64;
constexpr uint32_t kMapRows = 32;
constexpr uint32_t kBlockSide = 32;
// A map entry keeps its palette number in bits 12 to 15, above the tile number.
constexpr uint16_t kPaletteOne = 1u << 12;
constexpr uint16_t kTileSolid = 1;
constexpr uint16_t kTileEdge = 2;
constexpr uint16_t kTileHatched = 3;
constexpr uint32_t kDayGlyphs = 13;
constexpr uint32_t kTilesPerGlyph = 16;
constexpr int kGlyphSide = 32;
constexpr int kScale = 4;
// Five columns and seven rows at scale 4 cover x 6..25 and y 2..29, which leaves room for the
// one-pixel outline inside the 32 x 32 cell.
constexpr int kLetterLeft = 6;
constexpr int kLetterTop = 2;

// The 5 x 7 letters: D, A, Y, 0..9.
constexpr std::array<std::array<const char*, 7>, kDayGlyphs> kLetters = { {
    { "11110", "10001", "10001", "10001", "10001", "10001", "11110" },
    { "01110", "10001", "10001", "11111", "10001", "10001", "10001" },
    { "10001", "10001", "01010", "00100", "00100", "00100", "00100" },
    { "01110", "10001", "10011", "10101", "11001", "10001", "01110" },
    { "00100", "01100", "00100", "00100", "00100", "00100", "01110" },
    { "01110", "10001", "00001", "00010", "00100", "01000", "11111" },
    { "11110", "00001", "00001", "01110", "00001", "00001", "11110" },
    { "00010", "00110", "01010", "10010", "11111", "00010", "00010" },
    { "11111", "10000", "11110", "00001", "00001", "10001", "01110" },
    { "00110", "01000", "10000", "11110", "10001", "10001", "01110" },
    { "11111", "00001", "00010", "00100", "01000", "01000", "01000" },
    { "01110", "10001", "10001", "01110", "10001", "10001", "01110" },
    { "01110", "10001", "10001", "01111", "00001", "00010", "01100" },
} };

// Sets one 4-bit pixel of a tile block laid out in 1-D order, `columns_of_tiles` tiles per row.
void put_pixel(Bytes& tiles, uint32_t first_tile, uint32_t columns_of_tiles, int x, int y, uint8_t index)
{
    // With 4 tiles per row, pixel (9, 10) falls in tile first_tile + 5, byte 8, high half: the
    // left pixel of each pair is the low half.
    const uint32_t tile = first_tile + columns_of_tiles * static_cast<uint32_t>(y / 8) + static_cast<uint32_t>(x / 8);
    uint8_t& byte = tiles[tile * kTileBytes + static_cast<uint32_t>((y % 8) * 4 + (x % 8) / 2)];
    byte
        = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4) : static_cast<uint8_t>((byte & 0xF0) | index);
}

bool letter_pixel(uint32_t glyph, int x, int y)
{
    // Needed before the division, which rounds towards zero: x = 5 would give (5 - 6) / 4 = 0 and
    // wrongly count as column 0.
    if (x < kLetterLeft || y < kLetterTop)
        return false;
    return day_letter_pixel(glyph, (x - kLetterLeft) / kScale, (y - kLetterTop) / kScale);
}

} // namespace

bool day_letter_pixel(uint32_t glyph, int column, int row)
{
    // The outline search also asks for pixels past the letter, such as x = 32, which gives column
    // 6; these must read as unset, not index past the table.
    if (glyph >= kDayGlyphs || column < 0 || row < 0 || column >= 5 || row >= 7)
        return false;
    return kLetters[glyph][static_cast<size_t>(row)][static_cast<size_t>(column)] == '1';
}

Bytes day_band_map(bool invader)
{
    Bytes map(kMapColumns * kMapRows * 2, 0);
    // Runs one row beyond the band on both sides, rows 12 to 19, for the edges.
    for (uint32_t row = kDayBandFirstRow - 1; row <= kDayBandLastRow + 1; ++row)
        for (uint32_t column = 0; column < kMapColumns; ++column) {
            uint16_t tile = invader ? kTileHatched : kTileSolid;
            if (row < kDayBandFirstRow || row > kDayBandLastRow)
                tile = kTileEdge;
            const uint32_t block = column / kBlockSide;
            // The two 32 x 32 blocks lie one after the other, so column 40 of row 13 is entry 1024
            // + 416 + 8 = 1448, byte 2896.
            const uint32_t at = (block * kBlockSide * kBlockSide + row * kBlockSide + column % kBlockSide) * 2;
            const uint16_t entry = tile | kPaletteOne;
            map[at] = static_cast<uint8_t>(entry);
            map[at + 1] = static_cast<uint8_t>(entry >> 8);
        }
    return map;
}

Bytes day_band_tiles()
{
    Bytes tiles(4 * kTileBytes, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            put_pixel(tiles, kTileSolid, 1, x, y, kDayBandColour);
            put_pixel(tiles, kTileEdge, 1, x, y, kDayEdgeColour);
            // Diagonal stripes two pixels wide; their period of 4 divides the tile's 8, so they
            // join across neighbouring tiles.
            put_pixel(tiles, kTileHatched, 1, x, y, (x + y) % 4 < 2 ? kDayBandColour : kDayShadeColour);
        }
    return tiles;
}

Bytes day_palettes()
{
    // Band colours of armies 1..5 (5-bit red, green, blue).
    constexpr uint32_t kBands[5][3] = { { 31, 6, 4 }, { 4, 10, 31 }, { 6, 24, 6 }, { 30, 26, 2 }, { 16, 4, 20 } };
    Bytes palettes(5 * 32, 0);
    for (uint32_t army = 0; army < 5; ++army) {
        const uint32_t* band = kBands[army];
        // The order follows the colour indexes: transparent, band, edge, shade (the band at half
        // strength, 31 becoming 15), glyph, outline. Colours 6 to 15 stay zero.
        const uint16_t colours[6] = { 0, pack_bgr555(band[0], band[1], band[2]), pack_bgr555(31, 31, 24),
            pack_bgr555(band[0] / 2, band[1] / 2, band[2] / 2), pack_bgr555(31, 31, 31), pack_bgr555(3, 3, 6) };
        for (uint32_t index = 0; index < 6; ++index) {
            palettes[army * 32 + 2 * index] = static_cast<uint8_t>(colours[index]);
            palettes[army * 32 + 2 * index + 1] = static_cast<uint8_t>(colours[index] >> 8);
        }
    }
    return palettes;
}

Bytes day_glyph_tiles()
{
    Bytes tiles(kDayGlyphs * kTilesPerGlyph * kTileBytes, 0);
    for (uint32_t glyph = 0; glyph < kDayGlyphs; ++glyph)
        for (int y = 0; y < kGlyphSide; ++y)
            for (int x = 0; x < kGlyphSide; ++x) {
                if (letter_pixel(glyph, x, y)) {
                    put_pixel(tiles, glyph * kTilesPerGlyph, 4, x, y, kDayGlyphColour);
                    continue;
                }
                // An unset pixel joins the outline if any of its eight neighbours is set,
                // diagonals included.
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        near = near || letter_pixel(glyph, x + dx, y + dy);
                if (near)
                    put_pixel(tiles, glyph * kTilesPerGlyph, 4, x, y, kDayOutlineColour);
            }
    return tiles;
}

} // namespace kit
