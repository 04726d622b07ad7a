/*
 * Draws the open battle menu into a pixel buffer, one frame at a time. port_menu_draw is the
 * entry: it picks a page by the kind of the open menu, and the pages build on shared pieces for
 * frames, labels, icons and right-aligned numbers. These end in 8 x 8 cells of 4-bit pixels whose
 * index 0 leaves the picture beneath visible. Frame, palette and control art is loaded on first
 * use by popup_load and kept in menu_draw_state, so that must succeed before cells are drawn.
 * Popups and the factory list also write the on-screen rectangles of their rows into the shared
 * button table, which therefore match the last drawing.
 */
#include "game/battle_view/menu_draw.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_info.h"
#include "game/battle_view/co_text.h"
#include "game/battle_view/ui_text.h"
#include "game/battle_view/unit_icons.h"
#include "game/battle_view/unit_roster.h"
#include "game/battle_view/view_common.h"
#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/funds.h"
#include "game/rules/rules_cells.h"
#include "game/rules/two_front.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(KEST_FORM_AVX2)
#include <immintrin.h>
#endif

namespace {

using view_common::kArmyIconBase;
using view_common::kArmyPaletteRows;
using view_common::put_pixel;
using view_common::read_u16;
using view_common::text_of;

// ROM files of the menu art.
constexpr char kFrameFile[] = "/bmap/09f";
constexpr char kPaletteFile[] = "/bmap/0a0";
constexpr char kSituationFile[] = "/pelmar/res_situation_sc";
// A background map of 32 x 24 cell entries.
constexpr uint32_t kBackgroundColumns = 32;
constexpr uint32_t kBackgroundRows = 24;
constexpr uint32_t kBackgroundBytes = kBackgroundColumns * kBackgroundRows * 2;
// Map entries with a tile index from here on are not drawn (the frame has 54 cells).
constexpr uint16_t kEntryTileMask = 0x3FF;
// A map entry packs the tile index in its low ten bits and the flips above them: 0x0805 is tile 5
// turned upside down.
constexpr uint16_t kEntryFlipY = 0x800;

// Control cells: the row cursor's corners, the back button (4 x 4) and the intelligence back tab (4 x 2).
constexpr uint32_t kCursorTopLeft = 8;
constexpr uint32_t kCursorTopRight = 10;
constexpr uint32_t kCursorBottomLeft = 12;
constexpr uint32_t kCursorBottomRight = 14;
constexpr uint32_t kBackButtonFirst = 16;
constexpr uint32_t kIntelTabFirst = 56;

// Popup geometry in cells.
constexpr int32_t kLabelScanMax = 128;
constexpr int32_t kPopupMaxWidth = 30;
// Widths count inner cells without the border. A box at column 30 - width has its right border at
// column 31, the last of the 32.
constexpr int32_t kScreenColumns = 30; // a box's right edge stays left of this column + 2
constexpr int32_t kScreenRows = 24;
constexpr int32_t kDialogueBottomRow = 16; // confirmations end above the dialogue window at y 144
// Bytes of a label: the first glyph code, and the two escapes whose code byte follows.
constexpr uint8_t kFirstGlyph = 24;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFirstCargoCode = 17;
constexpr uint8_t kIconCodeFirst = 128;
// With the first code this bounds the index into the 36-entry stretch of the icon number table
// that labels can reach (163 - 128 = 35).
constexpr uint8_t kIconCodeLast = 163;
// The width of a 16-pixel icon. The pen moves by this much even when no icon can be drawn, which
// keeps the drawing in step with the measured width.
constexpr int32_t kEscapeAdvance = 16;
// Body colour variant of a disabled row (moves the body to palette index 12).
constexpr uint8_t kDisabledFlag = 2;

// Unit icon tiles: codes of the unit icon art, one tile of 32 bytes each.
constexpr uint16_t kUnitTileFirst = 481;
constexpr uint16_t kUnitTileLast = 616;
// Badge and HP digit tiles: codes of the badge art (30 tiles).
constexpr uint16_t kBadgeTileFirst = 618;
constexpr uint16_t kBadgeTileLast = 647;
// The icon composers fill a strip laid out like map rows, so the lower half of an icon sits 32
// entries after its upper half.
constexpr uint32_t kIconEntries = 64; // two rows of 32 map entries
constexpr uint32_t kIconRowEntries = 32;

// Help box and dialogue.
constexpr int32_t kHelpLeft = 152;
constexpr int32_t kHelpTop = 144;
constexpr int32_t kDialogueY = 144;
constexpr uint32_t kPortraitAsk = 21;
constexpr uint32_t kPortraitSaved = 277;

// Factory list.
constexpr uint32_t kFactoryColumnRows = 7;
constexpr int32_t kFactoryFrameCells = 16;
constexpr int32_t kFactoryTop = 48;
constexpr int32_t kFactoryNameWidth = 96;
constexpr uint32_t kFactoryNameChars = 79;
constexpr int32_t kFactoryButtonWidth = 112;
constexpr uint32_t kFactoryAffordable = 0xff141b16;
constexpr uint32_t kFactoryTooExpensive = 0xff92958e;
constexpr int32_t kPriceCharWidth = 6;

// Situation page.
constexpr uint32_t kSituationNameColour = 0xff17241c;
constexpr uint32_t kTextDayLabel = 0xc00000ad;
constexpr uint32_t kSituationTitles[5] = { 0xc00000a3, 0xc00000a4, 0xc00000b3, 0xc00000ae, 0xc00000b4 };
constexpr int32_t kSituationTitleX[5] = { 48, 80, 112, 144, 200 };
constexpr uint32_t kTextDefeated = 0xc00000a4;
constexpr uint32_t kTextNeutral = 0xc00000a9;
constexpr int32_t kMapIcon = 2;

// What the module keeps between frames: the loaded art with its flags, and the geometry of the
// last popup. The flags are set only after the data has arrived in full, so a buffer counts as
// valid only while its flag is 1.
struct MenuDrawState {
    // The popup frame cells.
    uint8_t popup_frame[kPopupFrameBytes] {};
    // The popup palette, 16 BGR555 colours.
    uint8_t popup_palette[kPopupPaletteBytes] {};
    // The control cells (cursor corners, back button, intelligence tab).
    uint8_t popup_controls[kPopupControlBytes] {};
    // 1 once all the menu art is loaded.
    int popup_assets = 0;
    // The situation page's background map.
    uint8_t situation_map[kBackgroundBytes] {};
    // 1 once the situation background is loaded.
    int situation_loaded = 0;
    // The popup box last drawn.
    PopupBox last_box {};
};
MenuDrawState menu_draw_state;

// 1 when the ROM tree holds the file: a missing piece of menu art is this module's failure, reported with its own
// text, not a fault of the file layer.
bool rom_file_present(const char* path)
{
    return platform::file_exists(port_files_root() + path);
}

#if defined(KEST_FORM_AVX2)
// The whole-cell drawing eight pixels at a time: each row's eight nibbles are shifted into their own lanes, the two
// halves of the palette picked from by a lane permutation, and an index 0 keeps the pixel under it.
KEST_FORM_AVX2_TARGET void whole_cell_avx2(
    uint32_t* pixels, const uint8_t* cell, const uint32_t palette[16], bool flipX, bool flipY)
{
    // The sixteen colours do not fit one register of eight lanes, so entries 0 to 7 and 8 to 15
    // are held apart and joined again by the blend below.
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + 8));
    // Lane 0 is the leftmost pixel on screen. Unflipped it takes bits 0 to 3 of the row; mirrored
    // it takes bits 28 to 31, the cell's last pixel.
    const __m256i shifts
        = flipX ? _mm256_setr_epi32(28, 24, 20, 16, 12, 8, 4, 0) : _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
    const __m256i nibble = _mm256_set1_epi32(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    for (int32_t row = 0; row < 8; ++row) {
        uint32_t indices = 0;
        // The four bytes of a row are loaded as one little-endian word, which puts pixel 0 in the
        // low nibble. memcpy is used because the cell data need not be aligned for a 32-bit read.
        std::memcpy(&indices, cell + (flipY ? 7 - row : row) * 4, sizeof(indices));
        const __m256i value
            = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int32_t>(indices)), shifts), nibble);
        // Bit 3 of the index, moved to the top bit, chooses the palette's upper half.
        const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(value, 28));
        // The permutation looks at only the low three bits of a lane, so index 11 fetches entry 3
        // of both halves (colours 3 and 11), and its set bit 3 then selects colour 11.
        const __m256 colour = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, value)),
            _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, value)), upper);
        __m256i* out = reinterpret_cast<__m256i*>(pixels + row * kScreenWidth);
        // Lanes with index 0 become all ones, so their top bit makes the last blend take the pixel
        // already in the buffer. Eight pixels are read and written back for each row, so the whole
        // cell must lie inside the buffer.
        const __m256 kept = _mm256_castsi256_ps(_mm256_cmpeq_epi32(value, zero));
        _mm256_storeu_si256(
            out, _mm256_castps_si256(_mm256_blendv_ps(colour, _mm256_castsi256_ps(_mm256_loadu_si256(out)), kept)));
    }
}

// The processor is asked once; the static local keeps the answer for the cells that follow.
bool whole_cell_fast()
{
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2;
}
#endif

// A cell of 4-bit pixels, mirrored as asked.
void draw_cell(uint32_t* pixels, const uint8_t* cell, CellPalette colours, int32_t x, int32_t y, bool flipX, bool flipY)
{
    // The cell's 15 colours, looked up once rather than for each pixel (the palettes are plain table reads).
    uint32_t palette[16] = {};
    // Entry 0 stays 0 and never reaches the screen, as index 0 leaves the pixel alone.
    for (uint32_t index = 1; index < 16; ++index)
        palette[index] = colours(index);
    draw_cell_in(pixels, cell, palette, x, y, flipX, flipY);
}

// The icon palettes are stored two colours to a 32-bit word, the even index in the low half.
// Palette 2, index 5 is colour 37: word 18, upper half.
uint32_t icon_palette_colour(uint32_t palette, uint32_t index)
{
    const uint32_t word = battle_art.factory_icon_palettes[(palette * 16 + index) / 2];
    return menu_colour(static_cast<uint16_t>((index & 1) != 0 ? word >> 16 : word & 0xFFFF));
}

// The glyph pixels of one character at the pen, in the popup palette; answers the glyph's width.
int32_t draw_glyph(uint32_t* pixels, uint8_t character, int32_t x, int32_t y, uint32_t variant)
{
    // The scratch cells start at zero, so whatever the font leaves unwritten counts as
    // transparent.
    uint8_t cells[kGlyphCellsBytes] = {};
    const uint8_t width = Font_DrawGlyph(character, cells, 0, variant);
    for (uint32_t row = 0; row < kGlyphRows; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const uint8_t value = port_glyph_cell_pixel(cells, column, row);
            if (value != 0)
                put_pixel(pixels, x + static_cast<int32_t>(column), y + static_cast<int32_t>(row), popup_colour(value));
        }
    }
    return width;
}

// The width of a row label in cells.
int32_t label_cells(const char* label)
{
    if (label == nullptr)
        return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(label);
    int32_t pixelsWide = 0;
    bool glyphSeen = false;
    bool openEscape = false;
    for (int32_t index = 0; index < kLabelScanMax && bytes[index] != 0; ++index) {
        const uint8_t byte = bytes[index];
        if (byte == kTab || byte == kLineFeed) {
            // An escape at the very end has no code byte to consume. It ends the label, but its 16
            // pixels are still counted through the larger rounding term below.
            if (index + 1 >= kLabelScanMax || bytes[index + 1] == 0) {
                openEscape = true;
                break;
            }
            pixelsWide += kEscapeAdvance;
            // Steps over the code byte so that it is not measured as a glyph; an icon code of 128
            // or more would otherwise pass the glyph test.
            ++index;
            continue;
        }
        // Other control bytes take no room, here and in draw_label.
        if (byte < kFirstGlyph)
            continue;
        // The gap is counted before each glyph except the first, whereas draw_label moves on by
        // one after each glyph; the measured width thus leaves out the trailing gap.
        pixelsWide += ui_glyphs.Ov000_gGlyphWidths[byte] + (glyphSeen ? 1 : 0);
        glyphSeen = true;
    }
    // 22 is the usual 6 plus the 16 pixels of the unfinished escape.
    return openEscape ? (pixelsWide + 22) / 8 : (pixelsWide + 6) / 8;
}

// The 2 x 2 tiles of an icon composed by the unit icons (entries 0, 1, 32 and 33) at (x, y) in row `paletteRow` of
// the army palettes: icon tiles from the unit icon art; with `badges`, badge and HP digit tiles from the badge art
// as well (other tiles are left out).
void draw_icon_entries(
    uint32_t* pixels, const uint16_t* entries, int32_t x, int32_t y, uint32_t paletteRow, bool badges)
{
    // Upper left, upper right, lower left, lower right: k % 2 is then the tile's column and k / 2
    // its row.
    const uint32_t order[4] = { 0, 1, kIconRowEntries, kIconRowEntries + 1 };
    // A palette row is 16 colours of two bytes, hence 32 bytes.
    const uint8_t* rowColours = gArmyPalettes + paletteRow * 32;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint16_t entry = entries[order[k]];
        const uint16_t tile = entry & kEntryTileMask;
        const uint8_t* cell = nullptr;
        if (tile >= kUnitTileFirst && tile <= kUnitTileLast)
            cell = UnitIcons_GetTiles() + (tile - kUnitTileFirst) * kCellBytes;
        else if (badges && tile >= kBadgeTileFirst && tile <= kBadgeTileLast)
            cell = UnitBadges_GetTiles() + (tile - kBadgeTileFirst) * kCellBytes;
        // Blank entries and tiles outside the accepted ranges end up here, as do badge tiles when
        // `badges` is false.
        if (cell == nullptr)
            continue;
        for (int32_t row = 0; row < 8; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                const int32_t sx = (entry & kEntryFlipX) != 0 ? 7 - column : column;
                const int32_t sy = (entry & kEntryFlipY) != 0 ? 7 - row : row;
                // Two pixels share a byte, so a row is four bytes. For pixel (5, 2) this reads
                // byte 2 * 4 + 2 = 10, and the parity of sx decides which nibble counts.
                const uint8_t byte = cell[sy * 4 + sx / 2];
                const uint8_t value = nibble_pixel(byte, sx);
                if (value != 0)
                    put_pixel(pixels, x + 8 * static_cast<int32_t>(k % 2) + column,
                        y + 8 * static_cast<int32_t>(k / 2) + row, menu_colour(read_u16(rowColours, value)));
            }
        }
    }
}

// The icon of the moving unit's first (code 17) or second cargo at the pen, as the unit icons compose it for that
// unit (its badge and HP digit included), in the current player's army palette.
void draw_cargo_icon(uint32_t* pixels, uint8_t code, int32_t x, int32_t y)
{
    const BattleState* battle = port_current_battle();
    // Nothing is drawn without an acting unit; draw_label still moves the pen past the place of
    // the icon.
    if (battle == nullptr || battle->acting_unit == nullptr)
        return;
    // Any code other than 17 means the second cargo.
    const uint8_t cargoSlot = battle->acting_unit->cargo[code == kFirstCargoCode ? 0 : 1];
    // Slot 0 stands for no cargo, so an empty hold leaves a gap instead of an icon.
    if (cargoSlot == 0)
        return;
    const PlayerRecord& player = battle->players_ptr[battle->current_player];
    // The army number picks the palette row, so a value outside 1 to 5 has no colours to draw
    // with.
    if (player.army < 1 || player.army > 5)
        return;
    uint16_t entries[kIconEntries] = {};
    UnitIcon_DrawUnitEntries(entries, cargoSlot);
    draw_icon_entries(pixels, entries, x, y, player.army - 1u, true);
}

// One row label at the pen.
void draw_label(uint32_t* pixels, const char* label, int32_t x, int32_t y, uint32_t variant)
{
    if (label == nullptr)
        return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(label);
    for (int32_t index = 0; index < kLabelScanMax && bytes[index] != 0; ++index) {
        const uint8_t byte = bytes[index];
        if (byte == kTab || byte == kLineFeed) {
            // The counterpart of the open escape in label_cells: without a code byte there is
            // nothing to draw and the label ends.
            if (index + 1 >= kLabelScanMax || bytes[index + 1] == 0)
                return;
            const uint8_t code = bytes[++index];
            if (byte == kLineFeed) {
                draw_cargo_icon(pixels, code, x, y);
            } else if (code >= kIconCodeFirst && code <= kIconCodeLast) {
                // Code 128 is entry 0 of the table, which holds the number of the icon to draw.
                // Codes outside the range draw nothing yet still advance the pen.
                port_front_icon(pixels, art_data_0215875c_u8[code - kIconCodeFirst], x, y);
            }
            x += kEscapeAdvance;
            continue;
        }
        if (byte < kFirstGlyph)
            continue;
        x += draw_glyph(pixels, byte, x, y, variant) + 1;
    }
}

// A frame of cells: (width + 2) x (height + 2) cells at cell (left, top) in pixels.
void draw_frame(uint32_t* pixels, int32_t x, int32_t y, int32_t innerWidth, int32_t innerHeight)
{
    for (int32_t row = 0; row < innerHeight + 2; ++row) {
        uint32_t first = kFrameLeft;
        // The body uses two alternating cells, so the pattern depends on the row's parity counted
        // from the top border.
        uint32_t fill = (row & 1) != 0 ? kFrameFillOdd : kFrameFillEven;
        uint32_t last = kFrameRight;
        if (row == 0) {
            first = kFrameTopLeft;
            fill = kFrameTop;
            last = kFrameTopRight;
        } else if (row == innerHeight + 1) {
            first = kFrameBottomLeft;
            fill = kFrameBottom;
            last = kFrameBottomRight;
        }
        const int32_t cy = y + 8 * row;
        popup_frame_cell(pixels, first, x, cy);
        for (int32_t column = 1; column <= innerWidth; ++column)
            popup_frame_cell(pixels, fill, x + 8 * column, cy);
        popup_frame_cell(pixels, last, x + 8 * (innerWidth + 1), cy);
    }
}

} // namespace

// Draws four corner cells, the lower pair 16 pixels under the upper. Callers pass a y0 that is 4
// above a 16-pixel row, so the corners overlap the row's edges by 4 pixels above and below.
void menu_cursor_draw(uint32_t* pixels, int32_t x0, int32_t x1, int32_t y0)
{
    popup_control_cell(pixels, kCursorTopLeft, x0, y0);
    popup_control_cell(pixels, kCursorTopRight, x1, y0);
    popup_control_cell(pixels, kCursorBottomLeft, x0, y0 + 16);
    popup_control_cell(pixels, kCursorBottomRight, x1, y0 + 16);
}

void menu_back_button_draw(uint32_t* pixels)
{
    // Sixteen consecutive control cells, four to a row, fill x 224 to 255 and y 160 to 191.
    for (uint32_t k = 0; k < 16; ++k)
        popup_control_cell(
            pixels, kBackButtonFirst + k, 224 + 8 * static_cast<int32_t>(k % 4), 160 + 8 * static_cast<int32_t>(k / 4));
}

// Unpacks a background map once and answers 1 when it is ready. The caller owns both the buffer,
// which must hold kBackgroundBytes, and the flag. On failure the flag stays 0, so the next call
// tries again.
int menu_background_load(uint8_t* map, int* loaded, const char* path)
{
    if (*loaded != 0)
        return 1;
    if (!rom_file_present(path))
        return 0;
    // File_UnpackTo is given only the pointer, so the buffer is registered with its size
    // beforehand.
    port_file_register(map, kBackgroundBytes);
    // Only a map of exactly the full size is accepted; after any other result the buffer must not
    // be drawn.
    if (File_UnpackTo(map, path) != kBackgroundBytes)
        return 0;
    *loaded = 1;
    return 1;
}

// Draws the map with the popup's frame cells and palette, so popup_load must have succeeded first.
void menu_background_draw(uint32_t* pixels, const uint8_t* map)
{
    // The colours are converted once for the whole map instead of once for each of its 768
    // entries.
    uint32_t colours[16];
    popup_colours(colours);
    for (uint32_t entry = 0; entry < kBackgroundColumns * kBackgroundRows; ++entry) {
        const uint16_t value = read_u16(map, entry);
        // Entry 33 is column 1, row 1, at pixel (8, 8). Entries whose tile lies past the frame art
        // leave the picture beneath untouched.
        if ((value & kEntryTileMask) < kPopupFrameCells)
            popup_sprite_cell_map(pixels, value, static_cast<int32_t>(8 * (entry % kBackgroundColumns)),
                static_cast<int32_t>(8 * (entry / kBackgroundColumns)), colours);
    }
}

namespace {

} // namespace

// x is where the number ends, not where it starts. Sixteen bytes hold the ten digits of the
// largest 32-bit value and the terminator.
void menu_number_right(uint32_t* pixels, uint32_t value, int32_t x, int32_t y)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u", value);
    co_text(pixels, x - Text_GetPrintWidth(text), y, text);
}

void menu_text_right(uint32_t* pixels, const char* text, int32_t x, int32_t y)
{
    co_text(pixels, x - Text_GetPrintWidth(text), y, text);
}

// Keeps whole characters while they fit in `limit` pixels, with one pixel between them, and at
// most `most` characters. With 6-pixel glyphs and a limit of 20, three fit (6, 13, then 20 pixels)
// and the fourth is dropped. `text` must not be null.
std::string menu_cut_to_width(const char* text, int32_t limit, uint32_t most)
{
    std::string cut;
    int32_t used = 0;
    for (const char* at = text; *at != '\0' && cut.size() < most; ++at) {
        // The cast matters where char is signed: a byte from 128 up would otherwise index before
        // the table.
        const int32_t width = ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>(*at)];
        if (used + width > limit)
            break;
        used += width + 1;
        cut.push_back(*at);
    }
    return cut;
}

namespace {

// --- Kinds ----------------------------------------------------------------------------------------------------

bool is_dialogue(int32_t kind)
{
    switch (kind) {
    case MENU_SAVE:
    case MENU_CHANGE_CO:
    case MENU_END_TURN:
    case MENU_LEAVE:
    case MENU_SAVE_DONE:
    case MENU_YIELD:
    case MENU_DEPLOY_CONFIRM: return true;
    default: return false;
    }
}

// Layers the window, the portrait, the question and finally the answers. The order matters because
// each later part is drawn over the earlier ones.
void draw_dialogue(uint32_t* pixels)
{
    if (popup_load() == 0)
        return;
    const BattleMenu& menu = port_battle_menu();
    BattleViewHooks& hooks = battle_view_hooks();
    // Without the window's art the rest of the dialogue is left out.
    if (hooks.port_front_draw_dialogue_frame(pixels, kDialogueY) != 0)
        return;
    // The code also decides the text layout below: with code 0 the question starts at x 8 and is
    // 240 wide, otherwise at x 56 and 192 wide. Both end at x 248.
    uint32_t code = kPortraitAsk;
    if (menu.battle == MENU_SAVE_DONE)
        code = kPortraitSaved;
    else if (menu.battle == MENU_CHANGE_CO || menu.battle == MENU_END_TURN)
        code = 0;
    // A failed portrait is reported, but the question and its answers are still drawn so that the
    // menu stays usable.
    if (hooks.port_front_draw_dialogue_portrait(pixels, code, kDialogueY, 0) != 0)
        port_task_fault(kFaultPortrait);
    if (code != 0)
        co_block(pixels, battle_menu_question(), 56, 152, 192, kScreenHeight);
    else
        co_block(pixels, battle_menu_question(), 8, 152, 240, kScreenHeight);
    const bool warRoom = rules::battle().rules.game_kind == kGameKindWarRoom;
    // This choice is drawn by the hook in place of the popup. It is told 1 while row 0 is selected
    // and 0 for any other row.
    if (menu.battle == MENU_SAVE && warRoom) {
        hooks.port_front_war_save_choice(pixels, gMenuCursor->selected_id == 0 ? 1 : 0);
        return;
    }
    // While the delay runs, the message stands without its answer popup.
    if (menu.battle == MENU_SAVE_DONE && warRoom && menu.war_save_delay > 0)
        return;
    popup_draw(pixels);
}

// Lists the units for sale in one or two frames and places their buttons. In two columns, entry 9
// is column 1, row 2: its icon is at (136, 88), its name at x 152, and its price ends at x 240.
void draw_factory(uint32_t* pixels)
{
    if (popup_load() == 0)
        return;
    const BattleState& battle = rules::battle();
    // The count is capped at the capacity of the entry array, so the loop below cannot run past
    // it.
    const uint32_t count = std::min<uint32_t>(funds_state.gBuildMenuCount, kBuildMenuCapacity);
    const bool twoColumns = count > kFactoryColumnRows;
    if (twoColumns) {
        // Each frame is 16 cells, or 128 pixels, wide with its border, so the two stand edge to
        // edge.
        draw_frame(pixels, 0, kFactoryTop, kFactoryFrameCells - 2, kFactoryFrameCells - 2);
        draw_frame(pixels, 128, kFactoryTop, kFactoryFrameCells - 2, kFactoryFrameCells - 2);
    } else {
        draw_frame(pixels, 56, kFactoryTop, kFactoryFrameCells - 2, kFactoryFrameCells - 2);
    }
    const uint32_t player = battle.current_player;
    const uint32_t army = battle.players_ptr[player].army;
    for (uint32_t entry = 0; entry < count; ++entry) {
        const int32_t y = 56 + 16 * static_cast<int32_t>(entry % kFactoryColumnRows);
        int32_t iconX = 64;
        int32_t nameX = 80;
        int32_t priceX = 168;
        if (twoColumns) {
            const int32_t base = 128 * static_cast<int32_t>(entry / kFactoryColumnRows);
            iconX = base + 8;
            nameX = base + 24;
            priceX = base + 112;
        }
        const BuildMenuEntry& item = funds_state.gBuildMenuEntries[entry];
        const bool tooExpensive = item.state == kBuildTooExpensive;
        // Army, player and type all serve as table indices for the icon, so an entry with one out
        // of range gets none.
        if (army >= 1 && army <= 5 && player >= 1 && player <= kPlayerCount && item.type < kUnitTypeCount) {
            // The type's map icon as the unit icons compose it, a badge (a transport's hidden cargo in fog)
            // included.
            uint16_t entries[kIconEntries] = {};
            UnitIcon_DrawEntries(entries, item.type, (player - 1) * 64, 0, 0, 0, 0, 0, 0, 0, 0);
            // Palette rows 0 to 4 are the armies' normal colours and 5 to 9 the greyed ones: army
            // 3 uses row 2, or row 7 when the unit costs too much.
            draw_icon_entries(pixels, entries, iconX, y, tooExpensive ? army + 4 : army - 1, true);
        }
        const uint32_t colour = tooExpensive ? kFactoryTooExpensive : kFactoryAffordable;
        // An unknown type has no name; the null is caught below before it can be measured.
        const char* name = item.type < kUnitTypeCount
            ? Text_Get(presentation_tables.Ov000_gUnitStats[item.type].name_text_id)
            : nullptr;
        if (name != nullptr)
            port_ui_text(
                pixels, nameX, y, menu_cut_to_width(name, kFactoryNameWidth, kFactoryNameChars).c_str(), colour);
        char price[16];
        std::snprintf(price, sizeof(price), "%d", 10 * Unit_GetValuePerHp(player, item.type));
        // The price is aligned right by assuming 6 pixels for each character: five digits ending
        // at x 168 start at 138.
        port_ui_text(pixels, priceX - kPriceCharWidth * static_cast<int32_t>(std::strlen(price)), y, price, colour);
        // Button and list entry share the same index. Position and size are written on each draw,
        // as they depend on whether there are one or two columns.
        MenuButton& button = menu_buttons_state.gMenuButtons[entry];
        button.x = static_cast<int16_t>(iconX);
        button.y = static_cast<int16_t>(y);
        button.width = kFactoryButtonWidth;
        button.height = 16;
    }
    // This check also guarantees that the selected button is not null before it is dereferenced.
    // It comes after the loop so that the cursor uses the positions just written.
    if (MenuCursor_HasSelection() != 0) {
        const MenuButton& selected = *gMenuCursor->selected_button;
        menu_cursor_draw(pixels, selected.x - 4, selected.x - 4 + kFactoryButtonWidth, selected.y - 4);
    }
}

// Property counts per owner (0 neutral) from the terrain layer.
void count_properties(const BattleState& battle, uint32_t counts[kPlayerCount + 1])
{
    const uint32_t cells = rules::cell_count(battle);
    for (uint32_t cell = 0; cell < cells && cell < kMapMaxCells; ++cell) {
        const uint8_t attribute = battle.map_grid_ptr->terrain[cell];
        // The attribute limit is tested first, so values from 0xA0 up reach neither the terrain
        // table nor the owner index.
        if (attribute >= 0xA0 || Ov000_gUrbanTerrain[rules::attribute_kind(attribute)] == 0)
            continue;
        counts[rules::attribute_owner(attribute)] += 1;
    }
}

// Draws the heading with the map name and day, one row for each player, and a last row for neutral
// properties. What the current player may not know is shown as a question mark.
void draw_situation(uint32_t* pixels)
{
    if (popup_load() == 0)
        return;
    // The background is optional: if it cannot be loaded, the figures are drawn without it.
    if (menu_background_load(menu_draw_state.situation_map, &menu_draw_state.situation_loaded, kSituationFile) != 0)
        menu_background_draw(pixels, menu_draw_state.situation_map);
    const BattleState& battle = rules::battle();
    const MapHeader& header = *battle.map_header_ptr;
    BattleViewHooks& hooks = battle_view_hooks();

    port_front_icon(pixels, kMapIcon, 8, 32);
    // Each digit of the day beyond the first pushes the label 8 pixels left and takes 8 from the
    // map name. Day 7 leaves 184 pixels for the name, day 12 leaves 176 and day 123 leaves 168.
    const int32_t shift = battle.day < 10 ? 0 : battle.day < 100 ? 8 : 16;
    // One byte longer than the header's field and zeroed, so a name that fills the whole field is
    // still terminated.
    char name[sizeof(header.name) + 1] = {};
    std::memcpy(name, header.name, sizeof(header.name));
    port_ui_text(pixels, 24, 32, menu_cut_to_width(name, 184 - shift, kUiTextMaxChars).c_str(), kSituationNameColour);
    co_text(pixels, 216 - shift, 32, text_of(kTextDayLabel));
    hooks.port_power_draw_upper_number(pixels, battle.day, 240, 32);

    for (uint32_t column = 0; column < 5; ++column)
        co_text(pixels, kSituationTitleX[column], 64, text_of(kSituationTitles[column]));

    uint32_t properties[kPlayerCount + 1] = {};
    count_properties(battle, properties);
    // Rain hides figures just as fog does, even on a map whose fog setting is off.
    const bool fog = header.fog != 0 || header.weather == kWeatherRain;
    const bool goal = battle.rules.property_goal != 0;
    const uint8_t viewerTeam = battle.players_ptr[battle.current_player].team;
    // The index is the player's number and fixes the row: player 1 is at y 80, player 2 at 96. The
    // player's army is a separate value and picks only the icon.
    for (uint32_t army = 1; army <= header.player_count && army <= kPlayerCount; ++army) {
        const PlayerRecord& player = battle.players_ptr[army];
        const int32_t y = 64 + 16 * static_cast<int32_t>(army);
        const bool defeated = player.defeat_day != 0;
        if (defeated)
            co_text(pixels, 16, y, text_of(kTextDefeated));
        else if (player.army >= 1 && player.army <= 5)
            port_front_icon(pixels, kArmyIconBase + player.army, 8, y);
        // The totals run over all unit types and stay visible for each player, whether hidden by
        // fog or defeated.
        uint32_t built = 0;
        uint32_t lost = 0;
        for (uint32_t type = 0; type < kUnitTypeCount; ++type) {
            built += player.units_built[type];
            lost += player.units_lost[type];
        }
        // Figures end at their x, as the day does: each x lies right of its title, and funds from 240 would run off.
        menu_number_right(pixels, built, 64, y);
        menu_number_right(pixels, lost, 96, y);
        // A defeated player has no current holdings to show, so the three remaining columns get
        // dashes and the fog rules are skipped.
        if (defeated) {
            for (int32_t x : { 128, 184, 240 })
                menu_text_right(pixels, "-", x, y);
            continue;
        }
        // Players on the viewer's own team are never hidden. For the others a property goal
        // reveals properties and income, but their funds remain a question mark.
        const bool hidden = fog && player.team != viewerTeam;
        if (hidden && !goal) {
            menu_text_right(pixels, "?", 128, y);
            menu_text_right(pixels, "?", 184, y);
        } else {
            menu_number_right(pixels, properties[army], 128, y);
            menu_number_right(pixels, static_cast<uint32_t>(player.income), 184, y);
        }
        if (hidden)
            menu_text_right(pixels, "?", 240, y);
        else
            menu_number_right(pixels, player.funds, 240, y);
    }
    co_text(pixels, 8, 144, text_of(kTextNeutral));
    // Neutral properties follow the same rule as an opponent's, since an exact count would tell
    // how many have been captured.
    if (fog && !goal)
        menu_text_right(pixels, "?", 128, 144);
    else
        menu_number_right(pixels, properties[0], 128, 144);
    menu_back_button_draw(pixels);
}

// Two rows of four cells cover x 112 to 143 and y 0 to 15, directly above a popup whose top is at
// cell row 2.
void draw_intel_tab(uint32_t* pixels)
{
    for (uint32_t k = 0; k < 8; ++k)
        popup_control_cell(
            pixels, kIntelTabFirst + k, 112 + 8 * static_cast<int32_t>(k % 4), 8 * static_cast<int32_t>(k / 4));
}

} // namespace

uint32_t menu_colour(uint16_t bgr555)
{
    return bgr555_scaled(bgr555);
}

// Loads frame cells, palette and control cells, and answers 1 only when all three are complete.
// The flag is set last, so a failure halfway leaves it 0 and the next call starts over; once it is
// 1, calls return at once.
int popup_load()
{
    if (menu_draw_state.popup_assets == 1)
        return 1;
    if (!rom_file_present(kFrameFile))
        return 0;
    port_file_register(menu_draw_state.popup_frame, kPopupFrameBytes);
    if (File_UnpackTo(menu_draw_state.popup_frame, kFrameFile) != kPopupFrameBytes)
        return 0;
    const std::string path = port_files_root() + kPaletteFile;
    if (path.size() >= kAssetPathLimit)
        return 0;
    // The palette file is read as plain bytes, while the frame cells go through File_UnpackTo.
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return 0;
    const size_t read = std::fread(menu_draw_state.popup_palette, 1, kPopupPaletteBytes, file);
    std::fclose(file);
    if (read != kPopupPaletteBytes)
        return 0;
    uint64_t written = 0;
    uint64_t consumed = 0;
    // The control cells come from a compressed table in the program, not from a file. Both the
    // return code and the unpacked size must be right, so a short result is refused.
    if (port_lz77(art_data_ov000_022cf9b0_u8, sizeof(art_data_ov000_022cf9b0_u8), menu_draw_state.popup_controls,
            kPopupControlBytes, &written, &consumed)
            != 0
        || written != kPopupControlBytes)
        return 0;
    menu_draw_state.popup_assets = 1;
    return 1;
}

// This and the two accessors below hand out the module's own buffers without loading them: the
// contents are meaningful only after popup_load has answered 1.
const uint8_t* popup_frame_cells()
{
    return menu_draw_state.popup_frame;
}

const uint8_t* popup_control_cells()
{
    return menu_draw_state.popup_controls;
}

const uint8_t* popup_palette_bytes()
{
    return menu_draw_state.popup_palette;
}

// The index is masked to the palette's 16 entries, so 17 reads colour 1 and no value can read past
// the buffer.
uint32_t popup_colour(uint32_t index)
{
    return menu_colour(read_u16(menu_draw_state.popup_palette, index & 15u));
}

// Control cells have a palette of their own, taken from a program table, so this works without the
// popup palette file.
uint32_t control_colour(uint32_t index)
{
    return menu_colour(read_u16(art_data_02138c68_u8, index & 15u));
}

// `pixels` points at the cell's top left corner, and all 64 pixels from there must lie inside the
// buffer. The result has to match whole_cell_avx2 pixel for pixel, since the processor decides
// which of the two runs.
void draw_whole_cell_plain(uint32_t* pixels, const uint8_t* cell, const uint32_t colours[16], bool flipX, bool flipY)
{
    // Written without a branch on each pixel's transparency (which varies from pixel to pixel).
    for (int32_t row = 0; row < 8; ++row) {
        const uint8_t* source = cell + (flipY ? 7 - row : row) * 4;
        // The row's eight indices, pixel 0 in the low nibble.
        const uint32_t indices = static_cast<uint32_t>(source[0]) | static_cast<uint32_t>(source[1]) << 8
            | static_cast<uint32_t>(source[2]) << 16 | static_cast<uint32_t>(source[3]) << 24;
        uint32_t* out = pixels + row * kScreenWidth;
        for (int32_t column = 0; column < 8; ++column) {
            const int32_t sx = flipX ? 7 - column : column;
            const uint32_t value = (indices >> (4 * sx)) & 0x0F;
            // A transparent pixel is written back with its own value, which is why the target must
            // be valid memory even where nothing shows.
            out[column] = value != 0 ? colours[value] : out[column];
        }
    }
}

// Chooses the vector form when it is built in and the processor supports it, else the plain one.
// Neither clips; draw_cell_in makes sure that the cell is wholly on screen.
void draw_whole_cell(uint32_t* pixels, const uint8_t* cell, const uint32_t colours[16], bool flipX, bool flipY)
{
#if defined(KEST_FORM_AVX2)
    if (whole_cell_fast()) {
        whole_cell_avx2(pixels, cell, colours, flipX, flipY);
        return;
    }
#endif
    draw_whole_cell_plain(pixels, cell, colours, flipX, flipY);
}

void draw_cell_in(
    uint32_t* pixels, const uint8_t* cell, const uint32_t colours[16], int32_t x, int32_t y, bool flipX, bool flipY)
{
    // Only cells fully on screen may take the whole-cell path, because it touches eight pixels in
    // each row: past the right edge these would belong to the next line. A cell at x =
    // kScreenWidth - 8 still qualifies.
    if (x >= 0 && y >= 0 && x <= kScreenWidth - 8 && y <= kScreenHeight - 8) {
        draw_whole_cell(pixels + y * kScreenWidth + x, cell, colours, flipX, flipY);
        return;
    }
    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t column = 0; column < 8; ++column) {
            const int32_t sx = flipX ? 7 - column : column;
            const int32_t sy = flipY ? 7 - row : row;
            const uint8_t byte = cell[sy * 4 + sx / 2];
            const uint8_t value = nibble_pixel(byte, sx);
            if (value != 0)
                put_pixel(pixels, x + column, y + row, colours[value]);
        }
    }
}

void popup_sprite_cell(uint32_t* pixels, const uint8_t* cell, CellPalette colours, int32_t x, int32_t y)
{
    draw_cell(pixels, cell, colours, x, y, false, false);
}

// Converts the palette anew for each call, which suits single cells; the overload that takes
// `colours` is for drawing many at once.
void popup_sprite_cell_map(uint32_t* pixels, uint16_t entry, int32_t x, int32_t y)
{
    const uint32_t tile = entry & kEntryTileMask;
    if (tile >= kPopupFrameCells)
        return;
    draw_cell(pixels, menu_draw_state.popup_frame + tile * kCellBytes, popup_colour, x, y, (entry & kEntryFlipX) != 0,
        (entry & kEntryFlipY) != 0);
}

// Fills the table for that overload. The popup palette must be loaded, and entry 0 is a filler,
// since index 0 is not drawn.
void popup_colours(uint32_t colours[16])
{
    colours[0] = 0;
    for (uint32_t index = 1; index < 16; ++index)
        colours[index] = popup_colour(index);
}

void popup_sprite_cell_map(uint32_t* pixels, uint16_t entry, int32_t x, int32_t y, const uint32_t colours[16])
{
    const uint32_t tile = entry & kEntryTileMask;
    if (tile >= kPopupFrameCells)
        return;
    draw_cell_in(pixels, menu_draw_state.popup_frame + tile * kCellBytes, colours, x, y, (entry & kEntryFlipX) != 0,
        (entry & kEntryFlipY) != 0);
}

// Cell numbers past the end of the art are ignored, so a wrong number cannot read outside the
// buffer.
void popup_frame_cell(uint32_t* pixels, uint32_t number, int32_t x, int32_t y)
{
    if (number < kPopupFrameCells)
        draw_cell(pixels, menu_draw_state.popup_frame + number * kCellBytes, popup_colour, x, y, false, false);
}

void popup_control_cell(uint32_t* pixels, uint32_t number, int32_t x, int32_t y)
{
    if (number < kPopupControlCells)
        draw_cell(pixels, menu_draw_state.popup_controls + number * kCellBytes, control_colour, x, y, false, false);
}

// Draws an icon of any size from 8 x 8 cells stored row by row. In a 16 x 16 icon, pixel (9, 10)
// lies in cell 1 * 2 + 1 = 3, at (1, 2) inside it. `n` is not checked here and must be below
// kFactoryIconCount; port_front_icon does that check.
void intel_icon(uint32_t* pixels, uint32_t n, int32_t x, int32_t y)
{
    const FactoryIcon& icon = battle_art.factory_icons[n];
    if (icon.tiles == nullptr)
        return;
    const uint32_t cellsWide = icon.width / 8;
    for (uint32_t row = 0; row < icon.height; ++row) {
        for (uint32_t column = 0; column < icon.width; ++column) {
            const uint8_t* cell = icon.tiles + ((row / 8) * cellsWide + column / 8) * kCellBytes;
            const uint8_t value = cell4_pixel(cell, column % 8, row % 8);
            if (value == 0)
                continue;
            const int32_t px = x + static_cast<int32_t>(column);
            const int32_t py = y + static_cast<int32_t>(row);
            if (py >= kScreenHeight || px >= kScreenWidth)
                continue;
            put_pixel(pixels, px, py, icon_palette_colour(icon.palette, value));
        }
    }
}

void port_front_icon(uint32_t* pixels, int32_t n, int32_t x, int32_t y)
{
    // n is signed so that a negative number can be refused before it is turned into an index.
    if (n < 0 || n >= static_cast<int32_t>(kFactoryIconCount))
        return;
    intel_icon(pixels, static_cast<uint32_t>(n), x, y);
}

// Answers the tiles of the last icon in the table and, if `colourOut` is not null, its 16 colours
// as BGR555 values. The colours live in a static array that is refilled on each call, so the
// caller must not free them.
const uint8_t* port_front_co_frame_tiles(const uint16_t** colourOut)
{
    // The CO frame's colours, handed out through the out argument.
    static uint16_t colours[16];
    const FactoryIcon& icon = battle_art.factory_icons[kFactoryIconCount - 1];
    for (uint32_t index = 0; index < 16; ++index) {
        const uint32_t word = battle_art.factory_icon_palettes[(icon.palette * 16 + index) / 2];
        colours[index] = static_cast<uint16_t>((index & 1) != 0 ? word >> 16 : word & 0xFFFF);
    }
    if (colourOut != nullptr)
        *colourOut = colours;
    return icon.tiles;
}

void menu_unit_icon(uint32_t* pixels, uint32_t player, uint32_t type, int32_t x, int32_t y, uint32_t paletteRow)
{
    if (paletteRow >= kArmyPaletteRows || player < 1 || player > kPlayerCount || type >= kUnitTypeCount)
        return;
    // The plain icon, whatever the battle's players and fog: the type's four tiles in the picture set of the palette
    // row's army (rows 5..9 are the greyed rows of armies 1..5), never a badge or HP digit; players 1 and 3 face the
    // other way, as on the map.
    const uint32_t army = paletteRow % kArmyCount + 1;
    // The result is the icon's first tile: the player's base tile plus four tiles for each icon
    // number.
    const auto icon = static_cast<uint16_t>(
        read_u16(gUnitIconTileBase, player) + read_u16(data_ov000_022f5d88, (army - 1) * kUnitTypeCount + type) * 4u);
    const bool mirrored = (player & 1u) != 0;
    // To mirror the whole icon, the left and right tiles change places and each is flipped as
    // well; flipping alone would leave the two halves on the wrong sides.
    const auto tile = [&](uint32_t own, uint32_t other) {
        return mirrored ? static_cast<uint16_t>((icon + other) | kEntryFlipX) : static_cast<uint16_t>(icon + own);
    };
    uint16_t entries[kIconEntries] = {};
    entries[0] = tile(0, 1);
    entries[1] = tile(1, 0);
    entries[kIconRowEntries] = tile(2, 3);
    entries[kIconRowEntries + 1] = tile(3, 2);
    draw_icon_entries(pixels, entries, x, y, paletteRow, false);
}

// Sizes the box to its widest label, places it by menu kind, draws frame and labels, and stores
// each row's rectangle in the button of the same index. Missing art is reported as a fault and
// nothing is drawn.
void popup_draw(uint32_t* pixels)
{
    if (popup_load() == 0) {
        port_task_fault(kFaultPopupArt);
        return;
    }
    const BattleMenu& menu = port_battle_menu();
    const int32_t rows = menu.popup.count;
    int32_t width = 0;
    for (int32_t row = 0; row < rows; ++row)
        width = std::max(width, label_cells(battle_menu_row_label(row)));
    // Thirty inner cells and two border cells fill the 32 columns of the screen.
    width = std::min(width, kPopupMaxWidth);

    int32_t left = 0;
    int32_t top = 0;
    const bool dialogue = is_dialogue(menu.battle);
    if (dialogue) {
        // Confirmations sit at the right edge and grow upwards. Two rows of width 5 give left 25
        // and top 12; with its border the box ends at row 18, y 144.
        left = kScreenColumns - width;
        top = kDialogueBottomRow - 2 * rows;
    } else if (menu.battle == MENU_DESTINATION || menu.battle == MENU_ATTACK) {
        const BattleState& battle = rules::battle();
        const MapHeader& header = *battle.map_header_ptr;
        // A map square is 16 pixels, or two cells, and the scroll is in pixels. With the cursor at
        // column 10 and a scroll of 64, the box starts at cell 2 * (10 - 4) = 12.
        left = 2 * (battle.cursor_x - header.scroll_x / 16);
        const int32_t a0 = 2 * (battle.cursor_y - header.scroll_y / 16);
        // Near the top the box stays at or below row 2; further down it moves up by one cell, and
        // from row 20 by two. So 0 gives 2, 4 gives 4, 10 gives 9 and 20 gives 18, before the
        // bottom limit below applies.
        top = a0 <= 5 ? std::max(a0, 2) : a0 <= 19 ? a0 - 1 : a0 - 2;
    } else {
        left = 11;
        top = 2;
    }
    if (!dialogue) {
        if (left + width > kScreenColumns - 1)
            left = kScreenColumns - width;
        // Three rows at top 18 would end at row 26, so the box moves up to 24 - 2 - 6 = 16 and
        // ends at the screen's edge.
        if (top + 2 * rows + 2 >= kScreenRows)
            top = kScreenRows - 2 - 2 * rows;
    }
    // The limits above can go below zero: twelve rows would give a top of -2. The box then starts
    // at the edge instead.
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Saved after the limits are applied, so popup_last_box answers the place really used. Units
    // are cells, and the width leaves out the border.
    menu_draw_state.last_box = PopupBox { left, top, width, rows };

    draw_frame(pixels, 8 * left, 8 * top, width, 2 * rows);
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t x = 8 * (left + 1);
        const int32_t y = 8 * (top + 1) + 16 * row;
        // Only the disabled bit is passed on, so other flag bits cannot change the text colour.
        draw_label(pixels, battle_menu_row_label(row), x, y, menu.popup.flags[row] & kDisabledFlag);
        MenuButton& button = menu_buttons_state.gMenuButtons[row];
        button.x = static_cast<int16_t>(x);
        button.y = static_cast<int16_t>(y);
        button.width = static_cast<int16_t>(8 * width);
        button.height = 16;
    }
    if (rows > 0) {
        // The selected id is used directly as the row number, so a popup's buttons must carry
        // their row as id. For top 2 and row 2 the cursor's y is 8 * 7 - 4 = 52, 4 above the row
        // at 56.
        const int32_t selected = gMenuCursor->selected_id;
        const int32_t x0 = 8 * (left + 1) - 4;
        menu_cursor_draw(pixels, x0, x0 + 8 * width, 8 * (top + 1 + 2 * selected) - 4);
    }
}

// Draws the help box in the lower right corner. It has no right border, as its cells run on to the
// screen's edge. An id without a text, or with an empty one, draws no box at all.
void menu_help_draw(uint32_t* pixels, uint32_t id)
{
    const char* text = Text_Get(id);
    if (text == nullptr || text[0] == '\0' || popup_load() == 0)
        return;
    popup_frame_cell(pixels, kFrameTopLeft, kHelpLeft, kHelpTop);
    for (int32_t x = kHelpLeft + 8; x <= 248; x += 8)
        popup_frame_cell(pixels, kFrameTop, x, kHelpTop);
    for (int32_t y = 152; y <= 176; y += 8) {
        popup_frame_cell(pixels, kFrameLeft, kHelpLeft, y);
        // The first body row takes the odd fill and the rows then alternate, the same pattern
        // draw_frame gives.
        const uint32_t fill = y == 152 || y == 168 ? kFrameFillOdd : kFrameFillEven;
        for (int32_t x = kHelpLeft + 8; x <= 248; x += 8)
            popup_frame_cell(pixels, fill, x, y);
    }
    popup_frame_cell(pixels, kFrameBottomLeft, kHelpLeft, 184);
    for (int32_t x = kHelpLeft + 8; x <= 248; x += 8)
        popup_frame_cell(pixels, kFrameBottom, x, 184);
    co_block(pixels, text, 160, 152, 96, kScreenHeight);
}

// Draws whichever menu is open and leaves the pixels alone when none is, when `pixels` is null or
// while delete_pick is set. Popup art, texts and button rectangles are all brought up to date from
// here.
void port_menu_draw(uint32_t* pixels)
{
    const BattleMenu& menu = port_battle_menu();
    if (pixels == nullptr || menu.active == 0 || menu.delete_pick != 0)
        return;
    // The font comes with the ui texts; labels are measured before any text is asked for. A failed load has been
    // reported; the labels then draw without texts (Text_Get answers null).
    (void)port_native_ui_load();
    switch (menu.battle) {
    case MENU_CO_INFO: co_info_lower(pixels); break;
    case MENU_OPTIONS:
    case MENU_FIELD:
        popup_draw(pixels);
        // The help box follows the popup, so it lies on top where the two overlap.
        menu_help_draw(pixels, battle_menu_help_id());
        break;
    case MENU_INTEL: {
        popup_draw(pixels);
        const int32_t action = battle_menu_row_action(gMenuCursor->selected_id);
        // The tab appears only while the selected row's action is 0 to 4. Its own art check is
        // needed because popup_draw gives no answer about whether the art was loaded.
        if (action >= 0 && action <= 4 && popup_load() != 0)
            draw_intel_tab(pixels);
        menu_help_draw(pixels, battle_menu_help_id());
        break;
    }
    case MENU_FACTORY: draw_factory(pixels); break;
    case MENU_DESTINATION:
    case MENU_ATTACK: popup_draw(pixels); break;
    case MENU_ROSTER: roster_draw(pixels); break;
    case MENU_SITUATION: draw_situation(pixels); break;
    case MENU_RULES:
        if (battle_view_hooks().port_front_battle_rules(pixels, 0, menu.rules_row) != 0)
            port_task_fault(kFaultRules);
        break;
    default:
        // A kind that is neither listed above nor a dialogue draws nothing.
        if (is_dialogue(menu.battle))
            draw_dialogue(pixels);
        break;
    }
}

// All zero until a popup has been drawn, and again after a reset. The factory list does not go
// through popup_draw and leaves the value as it was.
PopupBox popup_last_box()
{
    return menu_draw_state.last_box;
}

// Clears the loaded flags together with the art, so the next draw loads everything again. The
// state is overwritten in place: pointers from the accessors keep their address, but their
// contents are zero until then.
void port_menu_draw_reset()
{
    menu_draw_state = MenuDrawState {};
}

KEST_MODULE_RESET(Subsystem, port_menu_draw_reset)
