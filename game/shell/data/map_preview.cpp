/*
 * Turns map cells into pixels: a tile number is chosen from the kind, the army and the cell above,
 * each of its pixels is read as a 4-bit value, and the colour found for it goes through one
 * clipped write. The unit mark shares the nibble reader and that write but takes its colours from
 * an army palette. Nothing is kept between calls.
 */
#include "game/shell/data/map_preview.h"

#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"

#include <algorithm>
#include <iterator>

namespace {

// A river mouth's preview: kind 9 under a cell of kind 26 or 29 takes tile army + 31.
constexpr uint32_t kPreviewMouth = 9;
constexpr uint32_t kPreviewMouthAbove[2] = { 26, 29 };
constexpr uint32_t kPreviewMouthTile = 31;
// The pixel rows: 256 words, a tile's rows two words apart, four 4-bit pixels a word.
constexpr uint32_t kPreviewWords = std::size(art_data_02149080_u16);
constexpr uint32_t kPreviewRowWords = 2;
constexpr uint32_t kPreviewNibbleBits = 4;
constexpr uint32_t kPreviewNibbleMask = 15;
// One 16-colour BGR555 palette of gArmyPalettes per army 1..5.
constexpr uint32_t kUnitPaletteBytes = 32;

// Nibble `column` of a row word.
uint32_t preview_nibble(uint16_t word, uint32_t column)
{
    // The leftmost pixel sits in the low bits: column 2 of 0x4321 shifts by 8 and gives 3.
    return (word >> (kPreviewNibbleBits * column)) & kPreviewNibbleMask;
}

void preview_put(uint32_t* screen, int32_t x, int32_t y, uint32_t pixel)
{
    // Each pixel is clipped on its own, so a cell across an edge keeps its visible part; the
    // signed test stops negative positions before the index is formed.
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        screen[y * kScreenWidth + x] = pixel;
}

} // namespace

uint32_t map_preview_tile(uint32_t kind, uint32_t army, uint32_t above, const MapPreviewUnowned& unowned)
{
    const uint32_t low = attribute_kind(kind);
    // This case comes before the table lookup and the unowned kinds; with army 0 it gives tile 31,
    // the last one with a picture.
    if (low == kPreviewMouth
        && std::find(std::begin(kPreviewMouthAbove), std::end(kPreviewMouthAbove),
               static_cast<uint32_t>(attribute_kind(above)))
            != std::end(kPreviewMouthAbove))
        return army + kPreviewMouthTile;
    const uint32_t tile = art_data_02166e3c_u16[low];
    const bool takes_no_army
        = std::find(std::begin(unowned.kinds), std::end(unowned.kinds), low) != std::end(unowned.kinds);
    return takes_no_army ? tile : tile + army;
}

uint32_t map_preview_nibble(uint32_t tile, uint32_t sx, uint32_t sy)
{
    if (tile > kMapPreviewLastTile || sx >= kMapPreviewCellPixels || sy >= kMapPreviewCellPixels)
        return 0;
    // The start word comes from loaded data, so the sum is checked too: start 250 and row 3 give
    // word 256, which is past the end and reads as transparent.
    const uint32_t at = art_data_021587e0_u16[tile] + kPreviewRowWords * sy;
    return at < kPreviewWords ? preview_nibble(art_data_02149080_u16[at], sx) : 0;
}

uint32_t map_preview_pixel(uint32_t tile, uint32_t sx, uint32_t sy)
{
    const uint32_t nibble = map_preview_nibble(tile, sx, sy);
    return nibble == 0 ? 0 : bgr555_scaled(art_data_02149280_u16[nibble]);
}

void map_preview_draw_cell(uint32_t* screen, int32_t x, int32_t y, uint32_t tile)
{
    for (uint32_t sy = 0; sy < kMapPreviewCellPixels; ++sy)
        for (uint32_t sx = 0; sx < kMapPreviewCellPixels; ++sx) {
            const uint32_t pixel = map_preview_pixel(tile, sx, sy);
            if (pixel != 0)
                preview_put(screen, x + static_cast<int32_t>(sx), y + static_cast<int32_t>(sy), pixel);
        }
}

void map_preview_draw_unit(uint32_t* screen, int32_t x, int32_t y, uint32_t army)
{
    // Army 0 must stop here, as army - 1 would wrap below. Army 3 starts at byte 64 of the
    // palettes.
    if (army < 1 || army > kArmyCount)
        return;
    const uint8_t* colours = gArmyPalettes + (army - 1) * kUnitPaletteBytes;
    for (uint32_t sy = 0; sy < kMapPreviewCellPixels; ++sy)
        for (uint32_t sx = 0; sx < kMapPreviewCellPixels; ++sx) {
            const uint32_t nibble = preview_nibble(art_gMapPreviewUnitMask_u16[sy], sx);
            if (nibble != 0)
                preview_put(screen, x + static_cast<int32_t>(sx), y + static_cast<int32_t>(sy),
                    bgr555_scaled(bgr555_entry(colours, nibble)));
        }
}
