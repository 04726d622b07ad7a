/*
 * Loads the art of the map selection screens into front_skin and draws with it and with front_art:
 * a scrolling wallpaper, framed windows, map names, icons, numbers and a mode heading.
 * map_skin_ready loads on first use through map_skin_load and remembers the outcome, so it has to
 * return 0 before the wallpaper, windows or icons are drawn. The drawing functions then paint over
 * a caller's screen buffer in call order, with the wallpaper first because it covers the whole
 * screen. Layers from a tile map pass through the shared front_work.scratch on their way to the
 * buffer.
 */
#include "game/front/front_skin.h"

#include "game/front/front_hooks.h"
#include "game/front/front_state.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstring>

// map_wall.tile_bytes doubles as the loaded mark and skin_missing as the mark of a failed load;
// map_skin_ready decides from these two.
FrontSkinState front_skin;

namespace {

// "pelmar/res_mapselect": the bar palette at its start, the list map's stream from byte 32; the least size.
constexpr const char* kSkinMapSelect = "pelmar/res_mapselect";
constexpr uint64_t kSkinMapSelectMin = 256;
constexpr uint64_t kSkinListMapAt = 32;
constexpr uint64_t kSkinListMapBytes = 1536;
// "pelmar/res_wall_single": tiles from 0, map from 11,948, palette at 14,060; the file must be longer than 14,091.
constexpr const char* kSkinWallSingle = "pelmar/res_wall_single";
// A file longer than 14,091 bytes has at least 32 bytes from the palette's offset 14,060, room for
// sixteen two-byte colours.
constexpr uint64_t kSkinWallSingleAbove = 14091;
constexpr uint64_t kSkinWallMapAt = 11948;
constexpr uint64_t kSkinWallPaletteAt = 14060;
constexpr uint64_t kSkinWallTiles = 24576;
// 32 x 64 map entries of two bytes each.
constexpr uint64_t kSkinWallMap = 4096;
constexpr uint32_t kSkinWallWidth = 32;
constexpr uint32_t kSkinWallHeight = 64;
constexpr uint32_t kSkinShallow = 4;
// The lower screen's rows below the upper's, and the wallpaper's height in pixels.
constexpr uint32_t kSkinLowerOffset = 192;
// Scroll offsets wrap here rather than at the map's full 512 rows: the largest, 319, plus a screen
// of 192 rows ends at row 510, still inside the map.
constexpr uint32_t kSkinWallRows = 320;
// Tiles of the window's nine-slice: top row, middle rows, bottom row (left, fill, right).
constexpr uint32_t kSkinFrameTiles[3][3] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
constexpr uint32_t kSkinTileBytes = 32;
constexpr uint32_t kSkinCell = 8;
// The map wallpaper scrolls a row every second frame; the back button is the second 32 x 32 common control.
constexpr uint32_t kSkinScrollFrames = 2;
// Sixteen tiles of 32 bytes, the size of one 32 x 32 control.
constexpr uint32_t kSkinBackAt = 512;

int skin_map_select()
{
    FrontFile file;
    if (!file.read(kSkinMapSelect) || !file.holds(kSkinMapSelectMin))
        return -1;
    // The plain copy has no bound of its own; the size test above must come first.
    std::memcpy(front_skin.map_bar_palette, file.data, kFrontPaletteBytes);
    return file.decode(kSkinListMapAt, front_skin.map_list_map, kSkinListMapBytes) ? 0 : -1;
}

int skin_wall_single()
{
    FrontFile file;
    // The constant is the last length that is refused, hence the + 1 for a test of the least
    // length accepted.
    if (!file.read(kSkinWallSingle) || !file.holds(kSkinWallSingleAbove + 1))
        return -1;
    if (!file.decode(0, front_skin.map_wall.tiles, kSkinWallTiles)
        || !file.decode(kSkinWallMapAt, front_skin.map_wall.map, kSkinWallMap))
        return -1;
    std::memcpy(front_skin.map_wall.palette, file.data + kSkinWallPaletteAt, kFrontPaletteBytes);
    return 0;
}

} // namespace

// Returns 0 once all the art is in place, else -1. The loaded mark is cleared before anything is
// read, so a load that fails halfway leaves the skin marked as not loaded, even if an earlier load
// had succeeded and some arrays are already overwritten.
int map_skin_load()
{
    front_skin.map_wall.tile_bytes = 0;
    if (load_lz77("bmap/09f", front_skin.map_frame_tiles, sizeof(front_skin.map_frame_tiles)) != 0
        || load_lz77("pelmar/res_tpicon3_lang_E", front_skin.map_tp3, sizeof(front_skin.map_tp3)) != 0
        || load_lz77("pelmar/res_mapselect_lang_E", front_skin.map_bar_tiles, sizeof(front_skin.map_bar_tiles)) != 0
        || load_raw("icon/res_icon4_cg_E", front_skin.map_icon_bank, sizeof(front_skin.map_icon_bank)) != 0)
        return -1;
    if (skin_map_select() != 0 || skin_wall_single() != 0)
        return -1;
    front_skin.map_wall.palette_bytes = kFrontPaletteBytes;
    front_skin.map_wall.map_width = kSkinWallWidth;
    front_skin.map_wall.bits_per_pixel = kSkinShallow;
    front_skin.map_wall.map_height = kSkinWallHeight;
    // Written last: the battle menus read a non-zero count as a loaded skin.
    front_skin.map_wall.tile_bytes = kSkinWallTiles;
    return 0;
}

// Returns 0 when the skin can be drawn. A failed load is remembered, so a missing file is not read
// again on each call; the loaded mark is tested first, so a later direct success of map_skin_load
// still counts.
int map_skin_ready()
{
    if (front_skin.map_wall.tile_bytes != 0)
        return 0;
    if (front_skin.skin_missing != 0)
        return -1;
    if (map_skin_load() == 0)
        return 0;
    front_skin.skin_missing = 1;
    return -1;
}

// Fills the screen with wallpaper from row scroll % 320. A pixel left at zero is a transparent one
// and takes the palette's colour 0, so no gaps remain.
int map_wall_render(uint32_t* buffer, uint32_t scroll)
{
    if (tiled_background_draw(front_skin.map_wall, 0, static_cast<int32_t>(scroll % kSkinWallRows), buffer) != 0)
        return -1;
    const uint32_t backdrop = colour(front_skin.map_wall.palette, 0);
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (buffer[i] == 0)
            buffer[i] = backdrop;
    return 0;
}

int map_background(uint32_t* buffer, int upper)
{
    // Before the origin frame the scroll stays 0, as the unsigned difference would wrap to a huge
    // value. With origin 100, frame 151 gives (151 - 100) / 2 = 25.
    uint32_t scroll = front_state.frame >= front_skin.map_origin
        ? (front_state.frame - front_skin.map_origin) / kSkinScrollFrames
        : 0;
    // The lower screen starts one screen height further down the same picture, so the two screens
    // join: 25 above means 217 below.
    if (upper == 0)
        scroll += kSkinLowerOffset;
    return map_wall_render(buffer, scroll);
}

// x and y are pixels, width and height are cells of 8 pixels. The corners and edges count in the
// size, so a width of 3 at x 8 puts left, fill and right at 8, 16 and 24. A size of 1 gets just
// the left or top piece, and 0 draws nothing.
void selector_window(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t band = row == 0 ? 0 : (row + 1 == height ? 2 : 1);
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t part = column == 0 ? 0 : (column + 1 == width ? 2 : 1);
            const uint32_t tile = kSkinFrameTiles[band][part];
            sprite(buffer, x + static_cast<int32_t>(column * kSkinCell), y + static_cast<int32_t>(row * kSkinCell),
                kSkinCell, kSkinCell, front_skin.map_frame_tiles + tile * kSkinTileBytes, front_art.ui_palette);
        }
    }
}

// Draws up to 80 characters from left to right, cutting the text at `limit` pixels from x, even in
// the middle of a glyph. Pixels off the screen are skipped one by one, so x and y may be negative.
// The font must answer a width of at most 16, since the cell buffer holds two columns of 8 pixels.
void selector_map_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t limit, const char* text, uint32_t variant)
{
    constexpr uint32_t kNameCellBytes = 128;
    constexpr uint32_t kNameRows = 16;
    constexpr uint32_t kNameMaxChars = 80;
    if (buffer == nullptr || text == nullptr)
        return;
    uint8_t cells[kNameCellBytes];
    uint32_t pen = 0;
    for (uint32_t i = 0; i < kNameMaxChars && text[i] != '\0' && pen < limit; ++i) {
        // Cleared for each character, so that nothing of the previous glyph shows where the font
        // writes no pixel.
        std::memset(cells, 0, sizeof(cells));
        const uint32_t width = front_hooks().Font_DrawGlyph(static_cast<uint8_t>(text[i]), cells, 0, variant);
        for (uint32_t column = 0; column < width && pen + column < limit; ++column) {
            // Widened to 64 bits because a negative x added to the unsigned pen in 32 bits would
            // wrap.
            const int64_t screen_column = static_cast<int64_t>(x) + pen + column;
            if (screen_column < 0 || screen_column >= kScreenWidth)
                continue;
            for (uint32_t row = 0; row < kNameRows; ++row) {
                const int64_t screen_row = static_cast<int64_t>(y) + row;
                if (screen_row < 0 || screen_row >= kScreenHeight)
                    continue;
                // The glyph's cells: columns of two cells, top to bottom.
                const uint8_t byte = cells[(column / kSkinCell) * (kNameRows * kCell4RowBytes) + row * kCell4RowBytes
                    + (column % kSkinCell) / 2];
                // For column 10 of row 3 the byte read is 64 + 12 + 1 = 77; it holds two pixels,
                // and the column selects between them. Value 0 is transparent.
                const uint32_t value = nibble_pixel(byte, column);
                if (value != 0)
                    buffer[screen_row * kScreenWidth + screen_column] = colour(front_art.ui_palette, value);
            }
        }
        // One blank pixel column separates the glyphs.
        pen += width + 1;
    }
}

void selector_map_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t limit, const char* text)
{
    selector_map_name(buffer, x, y, limit, text, 0);
}

// Draws a 32 x 32 tile map into the shared scratch screen, then copies its non-zero pixels over
// the buffer. On failure it returns before the copy. The buffer must not be the scratch screen
// itself, and `map` must hold 2,048 bytes.
int skin_layer_over(uint32_t* buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* map,
    const uint8_t* palette, uint64_t palette_bytes)
{
    constexpr uint32_t kLayerTiles = 32;
    constexpr uint32_t kLayerDepth = 4;
    constexpr uint32_t kLayerEntryBytes = 2;
    if (port_text_bg(tiles, tile_bytes, map, kLayerTiles * kLayerTiles * kLayerEntryBytes, palette, palette_bytes,
            kLayerDepth, kLayerTiles, kLayerTiles, 0, 0, front_work.scratch)
        != 0)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (front_work.scratch[i] != 0)
            buffer[i] = front_work.scratch[i];
    return 0;
}

int skin_window_layer(uint32_t* buffer, const uint8_t* map)
{
    return skin_layer_over(buffer, front_skin.map_frame_tiles, sizeof(front_skin.map_frame_tiles), map,
        front_art.ui_palette, sizeof(front_art.ui_palette));
}

// Clips the rectangle to the screen before writing: x -4 with width 10 fills columns 0 to 5. A
// zero or negative size fills nothing.
void skin_fill(uint32_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel)
{
    for (int32_t row = std::max(y, 0); row < std::min(y + height, kScreenHeight); ++row)
        for (int32_t column = std::max(x, 0); column < std::min(x + width, kScreenWidth); ++column)
            buffer[row * kScreenWidth + column] = pixel;
}

// The bank packs its icons without gaps from icon 102 on, so an icon's offset is the sum of the
// sizes before it, in cells times 32 bytes. If 102 were 2 x 2 and 103 were 4 x 4 cells, 104 would
// start at 128 + 512 = 640. Outside 102 to 275 the answer is false and *offset is left alone.
bool selector_icon_offset(uint32_t icon, uint64_t* offset)
{
    constexpr uint32_t kIconFirst = 102;
    constexpr uint32_t kIconLast = 275;
    if (icon < kIconFirst || icon > kIconLast)
        return false;
    *offset = 0;
    for (uint32_t j = kIconFirst; j < icon; ++j)
        *offset += static_cast<uint64_t>(art_gIconSize_u8_2[j][0]) * art_gIconSize_u8_2[j][1] * kSkinTileBytes;
    return true;
}

void selector_icon(uint32_t* buffer, int32_t x, int32_t y, uint32_t icon)
{
    selector_icon_coloured(buffer, x, y, icon, reinterpret_cast<const uint8_t*>(art_data_02139288_u32));
}

// Icon numbers outside the bank's range draw nothing, so callers need not check them.
void selector_icon_coloured(uint32_t* buffer, int32_t x, int32_t y, uint32_t icon, const uint8_t* palette)
{
    uint64_t offset = 0;
    if (buffer == nullptr || palette == nullptr || !selector_icon_offset(icon, &offset))
        return;
    const uint32_t width = art_gIconSize_u8_2[icon][0];
    const uint32_t height = art_gIconSize_u8_2[icon][1];
    // The sizes come from a table and the pixels from a loaded file; an icon that would run past
    // the bank's end is skipped instead of read.
    if (width == 0 || height == 0
        || offset + static_cast<uint64_t>(width) * height * kSkinTileBytes > sizeof(front_skin.map_icon_bank))
        return;
    sprite(buffer, x, y, width * kSkinCell, height * kSkinCell, front_skin.map_icon_bank + offset, palette);
}

// The coordinates are the top left pixels of the four 8 x 8 pieces, so `right` and `bottom` are
// where the far pieces start, not where the frame ends.
void selector_corners(uint32_t* buffer, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    constexpr uint32_t kCornerTiles[4] = { 8, 10, 12, 14 };
    const int32_t xs[4] = { left, right, left, right };
    const int32_t ys[4] = { top, top, bottom, bottom };
    for (uint32_t i = 0; i < 4; ++i)
        sprite(buffer, xs[i], ys[i], kSkinCell, kSkinCell, front_art.common_controls + kCornerTiles[i] * kSkinTileBytes,
            art_data_02138c68_u8);
}

void front_back_button(uint32_t* buffer)
{
    // This place matches the hit box of front_back_control_hit, x 224..255 and y 160..191; moving
    // one requires moving the other.
    sprite(buffer, 224, 160, 32, 32, front_art.common_controls + kSkinBackAt, art_data_02138c68_u8);
}

// Reads one pixel of a picture stored tile by tile, `width` pixels wide and a multiple of 8. With
// width 64, column 10 of row 9 lies in tile 9, at byte 288 + 4 + 1 = 293. The caller keeps column
// and row inside the picture.
uint32_t tiled_pixel4(const uint8_t* tiles, uint32_t width, uint32_t column, uint32_t row)
{
    const uint32_t tile = (row / kSkinCell) * (width / kSkinCell) + column / kSkinCell;
    const uint8_t byte = tiles[tile * kSkinTileBytes + (row % kSkinCell) * kCell4RowBytes + (column % kSkinCell) / 2];
    return nibble_pixel(byte, column);
}

// Draws the number from x rightwards, 8 pixels a digit, without leading zeros. The icons of 0 to 9
// must follow one another from zero_icon.
void selector_number(uint32_t* buffer, int32_t x, int32_t y, uint32_t value, uint32_t zero_icon)
{
    constexpr uint32_t kNumberMaxDigits = 10;
    uint32_t digits[kNumberMaxDigits];
    uint32_t count = 0;
    // Digits come out lowest first, so 407 is stored as 7, 0, 4 and drawn from the end. Testing
    // after the first pass makes 0 draw one digit; ten places hold the largest 32-bit value.
    do {
        digits[count++] = value % 10;
        value /= 10;
    } while (value != 0 && count < kNumberMaxDigits);
    for (uint32_t i = 0; i < count; ++i)
        selector_icon(buffer, x + static_cast<int32_t>(kSkinCell * i), y, zero_icon + digits[count - 1 - i]);
}

// Centres the text on x 128 between two 64 x 64 end pictures, measuring it first and drawing
// second. Three letters of width 12 measure 36 - 4 = 32: the left end goes to 70, the letters to
// 112, 122 and 132, and the right end to 142 - 19 = 123.
void mode_heading(uint32_t* buffer, uint32_t text_id)
{
    constexpr uint32_t kHeadingMaxChars = 40;
    constexpr int32_t kHeadingOtherWidth = 16;
    constexpr int32_t kHeadingOverlap = 2;
    constexpr int32_t kHeadingLeftEnd = 86;
    constexpr int32_t kHeadingCentre = 128;
    constexpr int32_t kHeadingRightEnd = 19;
    constexpr int32_t kHeadingLetterRow = 16;
    constexpr uint32_t kHeadingLetterBytes = 256;
    constexpr uint32_t kHeadingEndBytes = 2048;
    constexpr uint32_t kHeadingStar = 26;
    constexpr uint32_t kHeadingDash = 27;
    if (buffer == nullptr)
        return;
    const char* found = Text_Get(text_id);
    // A text that is not found counts as empty; the two end pictures are still drawn.
    const char* text = found != nullptr ? found : "";
    // The picture of a character, or -1 for one without.
    const auto picture = [](char c) -> int32_t {
        // Both cases of a letter share one picture.
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a';
        if (c == '*')
            return kHeadingStar;
        if (c == '-')
            return kHeadingDash;
        return -1;
    };
    const auto width_of = [&picture](char c) {
        const int32_t k = picture(c);
        // A character without a picture, such as a space, takes 16 pixels of width and draws
        // nothing.
        return k < 0 ? kHeadingOtherWidth : static_cast<int32_t>(art_data_02159814_u8[k]);
    };
    uint32_t length = 0;
    int32_t total = 0;
    while (length < kHeadingMaxChars && text[length] != '\0')
        total += width_of(text[length++]);
    // Neighbours overlap by 2 pixels, one overlap fewer than there are characters. Without the
    // case for zero, an empty text would measure 2 pixels instead of 0.
    const int32_t heading = length == 0 ? 0 : total - kHeadingOverlap * static_cast<int32_t>(length - 1);
    const uint8_t* end_palette = front_art.mode_palettes + kFrontPaletteBytes;
    sprite(buffer, kHeadingLeftEnd - heading / 2, 0, 64, 64, front_art.mode_ends, end_palette);
    int32_t pen = kHeadingCentre - heading / 2;
    for (uint32_t i = 0; i < length; ++i) {
        const int32_t k = picture(text[i]);
        if (k >= 0)
            sprite(buffer, pen, kHeadingLetterRow, 16, 32, front_art.mode_letters + k * kHeadingLetterBytes,
                front_art.mode_palettes);
        // Must advance by the same widths and overlap as the measuring loop, or the right end
        // would no longer meet the text.
        pen += width_of(text[i]) - kHeadingOverlap;
    }
    sprite(buffer, pen - kHeadingRightEnd, 0, 64, 64, front_art.mode_ends + kHeadingEndBytes, end_palette);
}

// The whole record is reset at once, so the loaded mark and the failure mark stay in step with the
// art.
void port_front_skin_reset()
{
    reset_record(front_skin);
}

KEST_MODULE_RESET(Subsystem, port_front_skin_reset)
