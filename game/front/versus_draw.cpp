// The drawing of the Versus screens: the map list on one or two screens with its minimaps and property counts, the
// upper-screen preview of a map, and both setup pages with their panels, portraits and rule rows.
#include "game/front/battle_panels.h"
#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/versus.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/map_preview.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr uint32_t kDrawTileBytes = 32;
// Corner marks of the common control art (tiles 8 and 10: top left, top right).
constexpr uint32_t kDrawCornerTiles[2] = { 8, 10 };
constexpr uint32_t kDrawOpaque = 0xFF000000u;
// The touch buttons, all in the controls palette like every touch icon of the front end: back (common controls byte
// 512), start / next page (front_art.tp_icons2 byte 1,024), previous and next page (map_tp3 icons 1 and 2); the down
// arrow of the rules rows (16 x 16, front_art.tp_icons2 byte 1,664), turned
// for the tabs.
constexpr uint32_t kDrawBackAt = 512;
constexpr uint32_t kDrawStartAt = 1024;
constexpr uint32_t kDrawPreviousPageAt = 512;
constexpr uint32_t kDrawNextPageAt = 1024;
constexpr uint32_t kDrawDownArrowAt = 1664;
constexpr int32_t kDrawButtonX = 224;
// Minimap: 4 x 4 pixels a cell.
constexpr uint32_t kDrawCellPixels = kMapPreviewCellPixels;
// The one-screen list's minimap box: x 108..251, y 66..171.
constexpr int32_t kFitLeft = 108;
constexpr int32_t kFitTop = 66;
constexpr uint32_t kFitWidth = 144;
constexpr uint32_t kFitHeight = 106;
// The preview window: x 32..223, y 16..175 (48 x 40 cells).
constexpr int32_t kPreviewLeft = 32;
constexpr int32_t kPreviewTop = 16;
constexpr uint32_t kPreviewWidth = 192;
constexpr uint32_t kPreviewHeight = 160;
// The property icons' terrain kinds.
constexpr uint32_t kPropertyKinds[6] = { 14, 10, 11, 6, 22, 17 };
// The property icons: two rows of three.
constexpr uint32_t kPropertyColumns = 3;
// The property counts' digits: one every 8 pixels (a count below 10 starts one step further right).
constexpr int32_t kPropertyDigitStep = 8;
// Heading text ids.
constexpr uint32_t kListHeading = 0x7d000005;
constexpr uint32_t kSetupHeading = 0x7d000017;
constexpr uint32_t kSetupQvHeading = 0x7d000018;
constexpr uint32_t kRuleHelp = 0x7f000000;
// The setup panel art.
constexpr const char* kPanelFile = "pelmar/res_versus";
constexpr uint64_t kPanelFileSize = 2092;
constexpr uint64_t kPanelTileBytes = 4096;
constexpr uint32_t kPanelPalettesAt = 1276;
constexpr uint32_t kPanelCoMapAt = 1436;
constexpr uint32_t kPanelQvMapAt = 1632;
constexpr uint32_t kPanelRulesMapAt = 1944;
constexpr uint32_t kPanelTiles = 128;
// A panel map: its width and height, then u16 screen map entries; each player's number takes 4 tiles. The file
// holds a palette and number tiles for each of the five armies (a battle's rules panel shows army 5's too).
constexpr uint32_t kPanelMapHeaderBytes = 2;
constexpr uint32_t kPanelMapEntryBytes = 2;
constexpr uint32_t kPanelNumberTiles = 4;
constexpr uint32_t kPanelArmies = 5;
// The rules panel's number tiles: entries 3 and 4 of rows 1 and 0 (the top two, the last two stored), which draw
// only their first W entries.
constexpr uint32_t kPanelRulesNumberRows = 2;
constexpr uint32_t kPanelRulesNumberEntries[2] = { 3, 4 };
// Portraits: 24 x 48 pixels at 4 bits.
constexpr uint32_t kPortraitBytes = 576;
constexpr uint32_t kPortraitNameBytes = 4;
constexpr uint32_t kPortraitCos = 28;
// Icons of port_front_icon.
constexpr int32_t kIconPlayer = 204;
constexpr int32_t kIconComputer = 208;
constexpr int32_t kIconDigitBase = 269;
constexpr int32_t kIconLabelA = 280;
constexpr int32_t kIconLabelB = 295;
constexpr int32_t kIconOn = 289;
constexpr int32_t kIconOff = 290;
constexpr int32_t kIconLand = 309;
constexpr int32_t kIconAi = 313;
constexpr int32_t kIconSetChosen = 327;
constexpr int32_t kIconSetOther = 331;
// The skill panel: a window of 9 x 4 frame cells; its slots 16 pixels apart; the skill icons (16 x 16, 128 bytes
// each, icon n for skill id n + 31, icon 0 blank).
constexpr uint32_t kSetupSkillPanelCells[2] = { 9, 4 };
constexpr int32_t kSetupSkillSlotPitch = 16;
constexpr uint32_t kSetupSkillFirstId = 32;
constexpr uint32_t kSetupSkillIcons = 97;
constexpr uint32_t kSetupSkillIconBytes = 128;
// The weather icons by setting (clear, snow, rain, sand, random).
constexpr int32_t kIconWeather[kSetupWeathers] = { 305, 307, 306, 308, 304 };
// The one-screen list's rows: each row's background, the list art's 68 x 16 row picture, stretched over 84 x 19
// pixels, fills its whole 19-pixel pitch.
constexpr int32_t kVersusRowPitch = 19;
constexpr int32_t kVersusRowLeft = 6;
constexpr int32_t kVersusRowTop = 84;
constexpr uint32_t kVersusRowWidth = 84;
constexpr uint32_t kRowPictureWidth = 68;
constexpr uint32_t kRowPictureHeight = 16;
// The list art: a map of 32 screen map entries a row over the map-list bar tiles (288 cells).
constexpr uint32_t kListMapColumns = 32;
constexpr uint32_t kListMapCells = sizeof(FrontSkinState::map_bar_tiles) / kCell4Bytes;
// Name colours of the list and the help line.
constexpr uint32_t kDrawWhite = 0xFFFFFFFFu;
constexpr uint32_t kNormalBattleColour = 0xFF152415u;

// The setup pages' art (one record; port_front_versus_draw_reset assigns a default one).
struct VersusArtState {
    uint8_t setup_panel_ready = 0;
    uint8_t setup_panel_resource[kPanelFileSize] {};
    uint8_t setup_panel_tiles[kPanelTileBytes] {};
    uint8_t portrait_ready[kPortraitCos] {};
    uint8_t portrait_pixels[kPortraitCos][kPortraitBytes] {};
};
VersusArtState versus_art;

void draw_put(uint32_t* screen, int32_t x, int32_t y, uint32_t pixel)
{
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        screen[y * kScreenWidth + x] = pixel;
}

void draw_fill(uint32_t* screen, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel)
{
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t column = x; column < x + w; ++column)
            draw_put(screen, column, row, pixel);
}

void draw_button(uint32_t* screen, int32_t y, const uint8_t* tiles)
{
    sprite(screen, kDrawButtonX, y, 32, 32, tiles, art_data_02138c68_u8);
}

void draw_arrow(uint32_t* screen, int32_t x, int32_t y, bool up)
{
    port_front_settings_arrow(screen, x, y, up ? 0 : 1);
}

const char* draw_text(uint32_t id)
{
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

// The heading of the one-screen list in the mode-heading letters from (6, 8).
void draw_list_heading(uint32_t* screen)
{
    constexpr uint32_t kLetterBytes = 256;
    constexpr int32_t kOtherAdvance = 14;
    const char* text = draw_text(kListHeading);
    int32_t pen = 6;
    for (uint32_t i = 0; i < 40 && text[i] != '\0'; ++i) {
        const char c = text[i];
        int32_t letter = -1;
        if (c >= 'A' && c <= 'Z')
            letter = c - 'A';
        else if (c >= 'a' && c <= 'z')
            letter = c - 'a';
        if (letter < 0) {
            pen += kOtherAdvance;
            continue;
        }
        sprite(screen, pen, 8, 16, 32, front_art.mode_letters + letter * kLetterBytes, front_art.mode_palettes);
        pen += static_cast<int32_t>(art_data_02159814_u8[letter]) - 2;
    }
}

// The name picture of a category tab: bar picture 0, 2, 1, 3, 4, 5 (128 x 16 pixels, 1,024 bytes each).
const uint8_t* draw_tab_picture(uint32_t tab)
{
    constexpr uint32_t kPictureOfTab[kVersusTabs] = { 0, 2, 1, 3, 4, 5 };
    constexpr uint32_t kPictureBytes = 1024;
    return front_skin.map_bar_tiles + kPictureOfTab[tab % kVersusTabs] * kPictureBytes;
}

void playlist_strip(uint32_t* lower, int32_t centre, uint32_t tab)
{
    sprite(lower, centre - 64, 8, 128, 16, draw_tab_picture(tab), front_skin.map_bar_palette);
}

// The tab name picture shrunk to 72 x 9 at (16, 52).
void draw_tab_small(uint32_t* lower, uint32_t tab)
{
    const uint8_t* picture = draw_tab_picture(tab);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 72; ++x) {
            const uint32_t value = tiled_pixel4(picture, 128, x * 128 / 72, y * 16 / 9);
            if (value != 0)
                draw_put(lower, 16 + static_cast<int32_t>(x), 52 + static_cast<int32_t>(y),
                    colour(front_skin.map_bar_palette, value));
        }
}

// Pixel (x, y) of the list art's row picture, 0 transparent. Kept: the handheld game names only the picture's size;
// it is taken from the list map's top-left 68 x 16 pixels, its entries' cells from the map-list bar tiles (the
// entries of the bars' own file, coloured by its palette), a cell beyond the bank left clear.
uint32_t draw_row_pixel(uint32_t x, uint32_t y)
{
    const uint32_t entry
        = byte_cursor::load_u16le(front_skin.map_list_map + 2 * (y / kCellSide * kListMapColumns + x / kCellSide));
    const uint32_t cell = entry & kMapEntryTileMask;
    if (cell >= kListMapCells)
        return 0;
    const uint32_t column = (entry & kMapEntryFlipX) != 0 ? kCellSide - 1 - x % kCellSide : x % kCellSide;
    const uint32_t row = (entry & kMapEntryFlipY) != 0 ? kCellSide - 1 - y % kCellSide : y % kCellSide;
    return nibble_pixel(front_skin.map_bar_tiles[cell * kCell4Bytes + row * kCell4RowBytes + column / 2], column);
}

// A one-screen list row's background at (6, top): the row picture stretched to 84 x 19 (nearest pixel).
void draw_list_row(uint32_t* lower, int32_t top)
{
    for (uint32_t y = 0; y < static_cast<uint32_t>(kVersusRowPitch); ++y)
        for (uint32_t x = 0; x < kVersusRowWidth; ++x) {
            const uint32_t value = draw_row_pixel(
                x * kRowPictureWidth / kVersusRowWidth, y * kRowPictureHeight / static_cast<uint32_t>(kVersusRowPitch));
            if (value != 0)
                draw_put(lower, kVersusRowLeft + static_cast<int32_t>(x), top + static_cast<int32_t>(y),
                    colour(front_skin.map_bar_palette, value));
        }
}

// One tab arrow at (x, 48): the rules rows' down arrow turned a quarter turn.
void single_map_category_arrow(uint32_t* lower, int32_t x, int right)
{
    const uint8_t* icon = front_art.tp_icons2 + kDrawDownArrowAt;
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j) {
            const uint32_t value = right != 0 ? tiled_pixel4(icon, 16, 15 - i, j) : tiled_pixel4(icon, 16, i, 15 - j);
            if (value != 0)
                draw_put(lower, x + static_cast<int32_t>(j), 48 + static_cast<int32_t>(i),
                    colour(art_data_02138c68_u8, value));
        }
}

// A property icon: the minimap tile of the terrain kind, 4 times enlarged (16 x 16), at half brightness when dim.
void draw_property_icon(uint32_t* screen, uint32_t kind, int32_t x, int32_t y, bool dim)
{
    const uint32_t tile = map_preview_tile(kind, 0, 0, kMapPreviewListUnowned);
    constexpr uint32_t kIconSide = kDrawCellPixels * kDrawCellPixels;
    for (uint32_t row = 0; row < kIconSide; ++row)
        for (uint32_t column = 0; column < kIconSide; ++column) {
            const uint32_t nibble = map_preview_nibble(tile, column / kDrawCellPixels, row / kDrawCellPixels);
            if (nibble == 0)
                continue;
            uint16_t bgr = art_data_02149280_u16[nibble];
            if (dim)
                bgr = static_cast<uint16_t>(
                    bgr555_red(bgr) >> 1 | (bgr555_green(bgr) >> 1) << 5 | (bgr555_blue(bgr) >> 1) << 10);
            draw_put(screen, x + static_cast<int32_t>(column), y + static_cast<int32_t>(row), bgr555_scaled(bgr));
        }
}

// The one-screen list's scroll bar, in three colours of the interface palette.
// Fixed entries of the palette the list window is drawn in: its pixels come from that palette, so none is read back.
void draw_scroll_bar(uint32_t* lower)
{
    int32_t top = 0;
    int32_t height = 0;
    single_map_thumb(&top, &height);
    const uint32_t edge = colour(front_art.ui_palette, 1);
    const uint32_t track = colour(front_art.ui_palette, 5);
    const uint32_t thumb = colour(front_art.ui_palette, 10);
    for (int32_t y = kVersusTrackTop; y < kVersusTrackTop + kVersusTrackHeight; ++y) {
        draw_put(lower, kVersusTrackLeft, y, edge);
        draw_put(lower, kVersusTrackRight, y, edge);
        const uint32_t fill = y >= top && y < top + height ? thumb : track;
        for (int32_t x = kVersusTrackLeft + 1; x < kVersusTrackRight; ++x)
            draw_put(lower, x, y, fill);
    }
}

// The pick marker of a two-map battle: the first-pick pair (bar art, 16 x 16 pictures at bytes 6,144 and 6,272)
// before the first pick, the second-pick pair (6,400 and 6,528) after it.
void draw_pick_marker(uint32_t* lower, int32_t x0, int32_t x1, int32_t y)
{
    constexpr uint32_t kMarkerAt = 6144;
    constexpr uint32_t kMarkerBytes = 128;
    const uint32_t pair = versus_list.qv_first_map != 0 ? 2 : 0;
    sprite(
        lower, x0, y, 16, 16, front_skin.map_bar_tiles + kMarkerAt + pair * kMarkerBytes, front_skin.map_bar_palette);
    sprite(lower, x1, y, 16, 16, front_skin.map_bar_tiles + kMarkerAt + (pair + 1) * kMarkerBytes,
        front_skin.map_bar_palette);
}

// The tab that holds entries next to the current one in direction `step` (1 or 5), or the current one.
uint32_t draw_neighbour_tab(uint32_t step)
{
    const uint32_t saved = versus_list.playlist;
    uint32_t tab = saved;
    for (uint32_t tries = 0; tries < kVersusTabs; ++tries) {
        tab = (tab + step) % kVersusTabs;
        versus_list.playlist = tab;
        const bool found = versus_tab().count != 0;
        versus_list.playlist = saved;
        if (found)
            return tab;
    }
    return saved;
}

// Panel tile map at `at` of the panel art, drawn at x, y_base with army p's palette. The map begins with two bytes W
// and H and holds H + 1 rows of W + 1 u16 screen map entries (tile and flips; colour 0 is transparent), stored bottom
// row first: stored row s is row H - s at y_base + 8 (H - s), so row 0, the last stored, is the top one at y_base.
// The player-number entries take army p's tiles, 4p after the tile the map names: on the rules panel (`rules_panel`)
// entries 3 and 4 of rows 1 and 0, its top two drawn rows and the last two stored, which draw only their first W
// entries; on a CO page's panel entries 2 and 3 of the rows at y_base + 48 and y_base + 56. An entry that does not
// fit in the file, or names a tile past the art's 128, is not drawn.
void draw_panel_map(uint32_t* screen, uint32_t at, uint32_t p, int32_t x, int32_t y_base, bool rules_panel)
{
    const uint32_t w = versus_art.setup_panel_resource[at];
    const uint32_t h = versus_art.setup_panel_resource[at + 1];
    const uint8_t* palette = versus_art.setup_panel_resource + kPanelPalettesAt + kFrontPaletteBytes * p;
    uint32_t entry_at = at + kPanelMapHeaderBytes;
    for (uint32_t stored = 0; stored <= h; ++stored) {
        // The first stored row is the bottom one, row H at y_base + 8H; row 0 is the top one.
        const uint32_t row = h - stored;
        const auto y = y_base + static_cast<int32_t>(kCellSide * row);
        const bool number_row = rules_panel && row < kPanelRulesNumberRows;
        const uint32_t entries = number_row ? w : w + 1;
        for (uint32_t e = 0; e <= w; ++e, entry_at += kPanelMapEntryBytes) {
            if (entry_at + 1 >= kPanelFileSize || e >= entries)
                continue;
            const uint32_t value = byte_cursor::load_u16le(versus_art.setup_panel_resource + entry_at);
            uint32_t tile = value & kMapEntryTileMask;
            const bool numbered = rules_panel
                ? number_row && (e == kPanelRulesNumberEntries[0] || e == kPanelRulesNumberEntries[1])
                : (y == y_base + 48 || y == y_base + 56) && (e == 2 || e == 3);
            if (numbered)
                tile += kPanelNumberTiles * p;
            if (tile >= kPanelTiles)
                continue;
            for (uint32_t py = 0; py < kCellSide; ++py)
                for (uint32_t px = 0; px < kCellSide; ++px) {
                    const uint32_t sx = (value & kMapEntryFlipX) != 0 ? kCellSide - 1 - px : px;
                    const uint32_t sy = (value & kMapEntryFlipY) != 0 ? kCellSide - 1 - py : py;
                    const uint8_t byte
                        = versus_art.setup_panel_tiles[tile * kDrawTileBytes + sy * kCell4RowBytes + sx / 2];
                    const uint32_t v = nibble_pixel(byte, sx);
                    if (v != 0)
                        draw_put(screen, x + static_cast<int32_t>(kCellSide * e + px), y + static_cast<int32_t>(py),
                            colour(palette, v));
                }
        }
    }
}

// The CO page's panel of player p in column x0.
void draw_co_panel(uint32_t* lower, uint32_t p, int32_t x0)
{
    draw_panel_map(lower, versus_list.qv != 0 ? kPanelQvMapAt : kPanelCoMapAt, p, x0, 16, false);
}

int32_t draw_control_icon(uint32_t p)
{
    return versus_setup.cpu[p] != 0 ? kIconComputer : kIconPlayer + static_cast<int32_t>(p);
}

uint32_t draw_rule_help(uint32_t row)
{
    // The help texts after kRuleHelp: fog, the weathers, the lands, funds to powers, the visuals, the AI levels.
    static constexpr uint32_t kWeatherHelp[kSetupWeathers] = { 2, 3, 4, 5, 1 };
    static constexpr uint32_t kLandHelp = 6;
    static constexpr uint32_t kFundsHelp = 0x0a;
    static constexpr uint32_t kVisualHelp = 0x0e;
    static constexpr uint32_t kAiHelp = 0x13;
    switch (row) {
    case kRuleRowFog: return kRuleHelp;
    case kRuleRowWeather: return kRuleHelp + kWeatherHelp[versus_setup.rules.weather % kSetupWeathers];
    case kRuleRowLand: return kRuleHelp + kLandHelp + versus_setup.rules.land;
    case kRuleRowFunds:
    case kRuleRowDays:
    case kRuleRowGoal:
    case kRuleRowPowers: return kRuleHelp + kFundsHelp + (row - kRuleRowFunds);
    case kRuleRowVisual: return kRuleHelp + kVisualHelp + versus_setup.rules.visual;
    default: return kRuleHelp + kAiHelp + versus_setup.rules.ai;
    }
}

// Decimal digits of `value` right-aligned in `cells` 8-pixel cells from x.
void draw_setting_number(uint32_t* screen, uint32_t value, uint32_t cells, int32_t x, int32_t y)
{
    char digits[12];
    const int length = std::snprintf(digits, sizeof(digits), "%u", static_cast<unsigned>(value));
    const int32_t start = x + 8 * (static_cast<int32_t>(cells) - length);
    for (int i = 0; i < length; ++i)
        front_hooks().port_front_icon(screen, kIconDigitBase + digits[i], start + 8 * i, y);
}

} // namespace

uint32_t versus_minimap_pixel(const VersusCatalogEntry& entry, uint32_t x, uint32_t y)
{
    const uint32_t cx = x / kDrawCellPixels;
    const uint32_t cy = y / kDrawCellPixels;
    if (entry.cells == nullptr || cx >= entry.width || cy >= entry.height)
        return 0;
    const uint8_t cell = entry.cells[cy * entry.width + cx];
    const uint32_t above = cy > 0 ? entry.cells[(cy - 1) * entry.width + cx] : 0;
    const uint32_t tile = map_preview_tile(cell, cell >> kTerrainAttrOwnerShift, above, kMapPreviewListUnowned);
    return map_preview_pixel(tile, x % kDrawCellPixels, y % kDrawCellPixels);
}

MinimapFit versus_minimap_fit(uint32_t map_width, uint32_t map_height)
{
    const uint32_t big_w = kDrawCellPixels * map_width;
    const uint32_t big_h = kDrawCellPixels * map_height;
    uint32_t w = big_w;
    uint32_t h = big_h;
    if (big_w > kFitWidth) {
        w = kFitWidth;
        h = 576 * map_height / big_w;
    }
    if (h > kFitHeight) {
        w = w * kFitHeight / h;
        h = kFitHeight;
    }
    w = std::max<uint32_t>(w, 1);
    h = std::max<uint32_t>(h, 1);
    MinimapFit fit {};
    fit.width = w;
    fit.height = h;
    fit.left = kFitLeft + (static_cast<int32_t>(kFitWidth) - static_cast<int32_t>(w)) / 2;
    fit.top = h == kFitHeight ? kFitTop : kFitTop + (static_cast<int32_t>(kFitHeight) - static_cast<int32_t>(h)) / 2;
    return fit;
}

void selector_properties_spaced(
    uint32_t* screen, const VersusCatalogEntry* entry, int count, int32_t x, int32_t y, int32_t row_gap)
{
    uint32_t counts[std::size(kPropertyKinds)] = {};
    if (count != 0 && entry != nullptr && entry->cells != nullptr) {
        const uint32_t cells = entry->width * entry->height;
        for (uint32_t i = 0; i < cells; ++i)
            for (uint32_t j = 0; j < std::size(kPropertyKinds); ++j)
                if (attribute_kind(entry->cells[i]) == kPropertyKinds[j])
                    ++counts[j];
    }
    // The icons first, then the numbers, which reach into the second row's icons.
    for (uint32_t j = 0; j < std::size(kPropertyKinds); ++j)
        draw_property_icon(screen, kPropertyKinds[j], x + 21 * static_cast<int32_t>(j % kPropertyColumns),
            y + (j >= kPropertyColumns ? row_gap : 0), counts[j] == 0);
    for (uint32_t j = 0; j < std::size(kPropertyKinds); ++j) {
        const int32_t ix = x + 21 * static_cast<int32_t>(j % kPropertyColumns);
        const int32_t iy = y + (j >= kPropertyColumns ? row_gap : 0);
        if (counts[j] == 0)
            continue;
        // Each digit in a cell of its own, 8 pixels on from the one before, whatever the font's digit widths.
        char digits[12];
        std::snprintf(digits, sizeof(digits), "%u", static_cast<unsigned>(counts[j]));
        const int32_t first = ix + (counts[j] < 10 ? kPropertyDigitStep : 0);
        for (int32_t i = 0; digits[i] != '\0'; ++i) {
            const char digit[2] = { digits[i], '\0' };
            front_hooks().port_ui_text(screen, first + kPropertyDigitStep * i, iy + 24, digit, kDrawWhite);
        }
    }
}

int single_map_draw(uint32_t* lower)
{
    if (map_background(lower, 0) != 0)
        return -1;
    draw_list_heading(lower);
    selector_window(lower, 0, 40, 13, 4);
    draw_tab_small(lower, versus_list.playlist);
    single_map_category_arrow(lower, 0, 0);
    single_map_category_arrow(lower, 88, 1);
    selector_window(lower, 0, 76, 13, 14);
    const VersusTab tab = versus_tab();
    const uint32_t first = single_map_visible_start();
    for (uint32_t k = 0; k < kVersusListRows; ++k) {
        const uint32_t position = first + k;
        if (position >= tab.count)
            break;
        const int32_t y = 86 + kVersusRowPitch * static_cast<int32_t>(k);
        draw_list_row(lower, kVersusRowTop + kVersusRowPitch * static_cast<int32_t>(k));
        const VersusCatalogEntry& entry = versus_list.maps[tab.first + position];
        const bool chosen = tab.first + position == versus_list.choice;
        const uint32_t variant = chosen || versus_map_flag(entry.map_id) != 0 ? 0 : 1;
        selector_map_name(lower, 12, y, 70, draw_text(entry.name_text_id), variant);
        if (chosen)
            selector_corners(lower, 4, 82, y - 2, y + 9);
    }
    draw_scroll_bar(lower);
    const VersusCatalogEntry* chosen = versus_chosen();
    if (chosen != nullptr) {
        selector_properties_spaced(lower, chosen, 1, 190, -2, 25);
        const MinimapFit fit = versus_minimap_fit(chosen->width, chosen->height);
        const uint32_t big_w = kDrawCellPixels * chosen->width;
        const uint32_t big_h = kDrawCellPixels * chosen->height;
        for (uint32_t y = 0; y < fit.height; ++y)
            for (uint32_t x = 0; x < fit.width; ++x) {
                const uint32_t pixel = versus_minimap_pixel(*chosen, x * big_w / fit.width, y * big_h / fit.height);
                if (pixel != 0)
                    draw_put(lower, fit.left + static_cast<int32_t>(x), fit.top + static_cast<int32_t>(y), pixel);
            }
    }
    if (versus_list.qv != 0)
        draw_pick_marker(lower, 116, 148, 44);
    draw_button(lower, 160, front_art.common_controls + kDrawBackAt);
    return 0;
}

int map_selector_bottom(uint32_t* lower)
{
    if (map_background(lower, 0) != 0)
        return -1;
    selector_window(lower, 0, 32, 28, 20);
    if (versus_list.qv == 0) {
        playlist_strip(lower, 0, draw_neighbour_tab(kVersusTabs - 1));
        playlist_strip(lower, 128, versus_list.playlist);
        playlist_strip(lower, 256, draw_neighbour_tab(1));
    } else {
        draw_pick_marker(lower, 96, 128, 8);
    }
    const VersusTab tab = versus_tab();
    if (tab.count != 0) {
        const uint32_t pos = versus_list.choice - tab.first;
        const uint32_t base = pos - pos % kVersusGridPage;
        for (uint32_t o = 0; o < kVersusGridPage && base + o < tab.count; ++o) {
            const VersusCatalogEntry& entry = versus_list.maps[tab.first + base + o];
            selector_map_name(lower, 8 + 72 * static_cast<int32_t>(o / kVersusGridRows),
                40 + 16 * static_cast<int32_t>(o % kVersusGridRows), 68, draw_text(entry.name_text_id), 1);
        }
        const int32_t c = static_cast<int32_t>(pos % kVersusGridPage / kVersusGridRows);
        const int32_t r = static_cast<int32_t>(pos % kVersusGridRows);
        selector_corners(lower, 72 * c + 4, 72 * c + 68, 36 + 16 * r, 52 + 16 * r);
        selector_number(lower, 192, 32, pos / kVersusGridPage + 1, kSelectorIconPageDigit);
        selector_icon(lower, 200, 32, kSelectorIconPageSeparator);
        selector_number(lower, 208, 32, (tab.count + kVersusGridPage - 1) / kVersusGridPage, kSelectorIconPageDigit);
    }
    draw_button(lower, 96, front_skin.map_tp3 + kDrawPreviousPageAt);
    draw_button(lower, 128, front_skin.map_tp3 + kDrawNextPageAt);
    draw_button(lower, 160, front_art.common_controls + kDrawBackAt);
    return 0;
}

int map_selector_preview(uint32_t* upper, const VersusCatalogEntry* entry, int show_map)
{
    if (map_background(upper, 1) != 0)
        return -1;
    if (entry != nullptr && show_map != 0) {
        const int32_t w = static_cast<int32_t>(entry->width);
        const int32_t h = static_cast<int32_t>(entry->height);
        const int32_t ox = w > 47 ? w / 2 - 24 : -((49 - w) / 2);
        const int32_t oy = h > 39 ? h / 2 - 20 : -((41 - h) / 2);
        for (uint32_t y = 0; y < kPreviewHeight; ++y)
            for (uint32_t x = 0; x < kPreviewWidth; ++x) {
                const int32_t cx = ox + static_cast<int32_t>(x / kDrawCellPixels);
                const int32_t cy = oy + static_cast<int32_t>(y / kDrawCellPixels);
                if (cx < 0 || cy < 0 || cx >= w || cy >= h)
                    continue;
                const uint32_t pixel
                    = versus_minimap_pixel(*entry, static_cast<uint32_t>(cx) * kDrawCellPixels + x % kDrawCellPixels,
                        static_cast<uint32_t>(cy) * kDrawCellPixels + y % kDrawCellPixels);
                if (pixel != 0)
                    draw_put(
                        upper, kPreviewLeft + static_cast<int32_t>(x), kPreviewTop + static_cast<int32_t>(y), pixel);
            }
    }
    selector_window(upper, 0, 120, 12, 9);
    selector_window(upper, 88, 160, 10, 4);
    selector_map_name(
        upper, 96, 168, 64, entry != nullptr && show_map != 0 ? draw_text(entry->name_text_id) : "???????", 0);
    selector_properties_spaced(upper, entry, show_map, 4, 128, 28);
    mode_heading(upper, kListHeading);
    return 0;
}

int setup_panels_load()
{
    if (versus_art.setup_panel_ready != 0)
        return 0;
    FrontFile file;
    if (!file.read(kPanelFile)) {
        port_diagnostic("Asset read failed: %s", kPanelFile);
        return -1;
    }
    if (file.size != kPanelFileSize || !file.decode(0, versus_art.setup_panel_tiles, kPanelTileBytes)) {
        port_diagnostic("Asset data invalid: %s", kPanelFile);
        return -1;
    }
    std::memcpy(versus_art.setup_panel_resource, file.data, kPanelFileSize);
    versus_art.setup_panel_ready = 1;
    return 0;
}

void setup_panel_at(uint32_t* screen, uint32_t p, int32_t x)
{
    if (versus_art.setup_panel_ready == 0 || p >= kPanelArmies)
        return;
    draw_panel_map(screen, kPanelRulesMapAt, p, x, 64, true);
}

void setup_frame(uint32_t* screen, int32_t x)
{
    const uint16_t* palette16 = nullptr;
    const uint8_t* tiles = front_hooks().port_front_co_frame_tiles(&palette16);
    if (tiles == nullptr || palette16 == nullptr)
        return;
    // The pieces lie one after the other in the frame icon's tiles; a piece past the icon's own bytes is left out.
    const FactoryIcon& icon = battle_art.factory_icons[kFactoryIconCount - 1];
    const uint64_t available = static_cast<uint64_t>(icon.width) * icon.height / 2;
    const uint8_t* palette = reinterpret_cast<const uint8_t*>(palette16);
    struct Piece {
        int32_t dx;
        int32_t y;
        uint32_t w;
        uint32_t h;
    };
    static constexpr Piece kPieces[4]
        = { { 0, 80, 32, 32 }, { 32, 80, 16, 32 }, { 0, 112, 32, 16 }, { 32, 112, 16, 16 } };
    uint64_t at = 0;
    for (const Piece& piece : kPieces) {
        const uint64_t bytes = static_cast<uint64_t>(piece.w) * piece.h / 2;
        if (at + bytes > available)
            return;
        sprite(screen, x + piece.dx, piece.y, piece.w, piece.h, tiles + at, palette);
        at += bytes;
    }
}

void setup_medium(uint32_t* screen, uint32_t co, int32_t x, int32_t y)
{
    if (co == 0 || co >= kPortraitCos)
        return;
    if (versus_art.portrait_ready[co] == 0) {
        const char* stored = reinterpret_cast<const char*>(port_co_medium_names + kPortraitNameBytes * co);
        const std::string path = "syogun/" + std::string(stored, strnlen(stored, kPortraitNameBytes));
        FrontFile file;
        if (!file.read(path.c_str())) {
            port_diagnostic("Asset read failed: %s", path.c_str());
            front_state.draw_failed = 1;
            return;
        }
        if (!file.decode(0, versus_art.portrait_pixels[co], kPortraitBytes)) {
            port_diagnostic("Asset data invalid: %s", path.c_str());
            front_state.draw_failed = 1;
            return;
        }
        versus_art.portrait_ready[co] = 1;
    }
    const uint8_t* pixels = versus_art.portrait_pixels[co];
    const uint8_t* palette = port_co_palettes + kFrontPaletteBytes * co;
    sprite(screen, x, y, 16, 32, pixels, palette);
    sprite(screen, x + 16, y, 8, 32, pixels + 256, palette);
    sprite(screen, x, y + 32, 16, 16, pixels + 384, palette);
    sprite(screen, x + 16, y + 32, 8, 16, pixels + 512, palette);
}

void setup_draw_setting(uint32_t* screen, uint32_t row, const VersusRules* rules, int arrows)
{
    if (row >= kSetupRules || rules == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    setup_row_position(row, &x, &y);
    FrontHooks& hooks = front_hooks();
    hooks.port_front_icon(screen, kIconLabelB + static_cast<int32_t>(row), x, y);
    hooks.port_front_icon(screen, kIconLabelA + static_cast<int32_t>(row), x, y);
    const auto value_low = [&](int32_t icon) { hooks.port_front_icon(screen, icon, x + 8, y + 14); };
    const auto value_high = [&](int32_t icon) { hooks.port_front_icon(screen, icon, x, y + 16); };
    switch (row) {
    case kRuleRowFog: value_high(rules->fog != 0 ? kIconOn : kIconOff); break;
    case kRuleRowWeather: value_low(kIconWeather[rules->weather % kSetupWeathers]); break;
    case kRuleRowLand: value_low(kIconLand + static_cast<int32_t>(rules->land & kSetupLandMask)); break;
    case kRuleRowFunds: draw_setting_number(screen, rules->funds, 4, x, y + 16); break;
    case kRuleRowDays:
    case kRuleRowGoal: {
        const uint32_t value = row == kRuleRowDays ? rules->days : rules->goal;
        if (value == 0)
            value_high(kIconOff);
        else
            draw_setting_number(screen, value, 3, x, y + 16);
        break;
    }
    case kRuleRowPowers: value_high(rules->powers != 0 ? kIconOn : kIconOff); break;
    case kRuleRowVisual: value_high(kIconOff + static_cast<int32_t>(rules->visual % kSetupVisuals)); break;
    default: value_low(kIconAi + static_cast<int32_t>(rules->ai & kSetupAiMask)); break;
    }
    if (arrows != 0) {
        draw_arrow(screen, x + 8, y - 16, true);
        draw_arrow(screen, x + 8, y + 32, false);
    }
}

void setup_draw_skills(uint32_t* screen, int32_t x, int32_t y, uint32_t co, uint32_t set)
{
    selector_window(screen, x, y, kSetupSkillPanelCells[0], kSetupSkillPanelCells[1]);
    if (co == 0)
        return;
    FrontHooks& hooks = front_hooks();
    const int32_t slots = std::min<int32_t>(hooks.port_campaign_skill_slots(hooks.port_campaign_skill_rank(co)), 4);
    uint8_t skills[4] = {};
    hooks.port_skill_read_for(co, set, skills);
    for (int32_t j = 0; j < slots; ++j) {
        const int32_t slot_x = x + 8 + kSetupSkillSlotPitch * j;
        // An empty slot: the four corners of the selector frame.
        selector_window(screen, slot_x, y + 8, 2, 2);
        const uint32_t skill = skills[j];
        if (skill >= kSetupSkillFirstId && skill - kSetupSkillFirstId + 1 < kSetupSkillIcons)
            sprite(screen, slot_x, y + 8, kSetupSkillSlotPitch, kSetupSkillSlotPitch,
                force_rank_skill_icons + (skill - kSetupSkillFirstId + 1) * kSetupSkillIconBytes,
                force_rank_skill_palette);
    }
}

int setup_draw_page(uint32_t* screen, int upper)
{
    if (versus_setup.skill_picker != 0) {
        front_hooks().force_rank_draw(screen, upper);
        return 0;
    }
    if (front_state.screen == FRONT_SETUP_RULES)
        return setup_draw_rules(screen, upper);
    if (map_background(screen, upper) != 0)
        return -1;
    return setup_draw_cos(screen, upper);
}

int setup_draw_cos(uint32_t* screen, int upper)
{
    const uint32_t m = setup_players();
    const uint32_t p = std::min(versus_setup.row / 3, kSetupPlayers - 1);
    const uint32_t k = versus_setup.row % 3;
    const uint32_t cursor_co = k == 0 ? versus_setup.co[p] : k == 1 ? versus_setup.partner[p] : 0;
    const bool skills = front_hooks().GameFlag_IsSet(kFlagSkillsUnlocked) != 0;
    if (upper != 0) {
        mode_heading(screen, versus_list.qv != 0 ? kSetupQvHeading : kSetupHeading);
        if (skills) {
            static constexpr int32_t kSetX[4] = { 32, 144, 32, 144 };
            static constexpr int32_t kSetY[4] = { 80, 80, 128, 128 };
            for (uint32_t s = 0; s < 4; ++s) {
                setup_draw_skills(screen, kSetX[s], kSetY[s], k == 2 ? 0 : cursor_co, s);
                front_hooks().port_front_icon(
                    screen, kIconSetChosen + static_cast<int32_t>(s), kSetX[s] + 32, kSetY[s] - 8);
            }
        }
        draw_fill(screen, 0, 176, kScreenWidth, 16, kDrawOpaque);
        front_hooks().port_ui_text(screen, 0, 175, draw_text(k == 2 ? 0x7f000019 : 0x7f000018), kDrawWhite);
        return front_state.draw_failed != 0 ? -1 : 0;
    }
    if (setup_panels_load() != 0)
        return -1;
    const int32_t base = m >= 4 ? 8 : m == 3 ? 40 : 72;
    FrontHooks& hooks = front_hooks();
    for (uint32_t i = 0; i < m; ++i) {
        const int32_t x0 = base + 56 * static_cast<int32_t>(i);
        draw_co_panel(screen, i, x0);
        int32_t icon_x = x0 + 16;
        if (versus_list.qv == 0) {
            draw_arrow(screen, x0 + 16, 8, true);
            draw_arrow(screen, x0 + 16, 40, false);
            hooks.port_front_icon(screen, draw_control_icon(i), x0 + 16, 24);
        } else {
            icon_x = x0 + 4;
            draw_arrow(screen, x0 + 4, 8, true);
            draw_arrow(screen, x0 + 4, 40, false);
            draw_arrow(screen, x0 + 28, 8, true);
            draw_arrow(screen, x0 + 28, 40, false);
            hooks.port_front_icon(screen, draw_control_icon(i), x0 + 4, 24);
            hooks.port_front_icon(screen, kIconComputer, x0 + 28, 24);
        }
        draw_arrow(screen, x0 + 4, 64, true);
        draw_arrow(screen, x0 + 28, 64, true);
        draw_arrow(screen, x0 + 4, 128, false);
        draw_arrow(screen, x0 + 28, 128, false);
        setup_frame(screen, x0);
        setup_medium(screen, versus_setup.co[i], x0, 80);
        setup_medium(screen, versus_setup.partner[i], x0 + 24, 80);
        if (p == i) {
            if (k == 0)
                selector_corners(screen, x0 - 3, x0 + 19, 77, 123);
            else if (k == 1)
                selector_corners(screen, x0 + 21, x0 + 43, 77, 123);
            else
                selector_corners(screen, icon_x - 3, icon_x + 11, 21, 35);
        }
    }
    if (skills) {
        setup_draw_skills(screen, 80, 152, cursor_co, k == 2 ? 0 : versus_setup.sets[p][k]);
        for (uint32_t s = 0; s < 4; ++s) {
            const bool chosen = k != 2 && versus_setup.sets[p][k] == s;
            hooks.port_front_icon(screen, (chosen ? kIconSetChosen : kIconSetOther) + static_cast<int32_t>(s),
                88 + 16 * static_cast<int32_t>(s), 144);
        }
        sprite(screen, 56, 152, 32, 32, front_skin.map_tp3 + kDrawPreviousPageAt, art_data_02138c68_u8);
        sprite(screen, 152, 152, 32, 32, front_skin.map_tp3 + kDrawNextPageAt, art_data_02138c68_u8);
        draw_button(screen, 96, front_art.tp_icons);
    }
    draw_button(screen, 128, front_art.tp_icons2 + kDrawStartAt);
    draw_button(screen, 160, front_art.common_controls + kDrawBackAt);
    return front_state.draw_failed != 0 ? -1 : 0;
}

int setup_draw_rules(uint32_t* screen, int upper)
{
    if (map_background(screen, upper) != 0)
        return -1;
    if (upper == 0) {
        if (front_state.dual_layout == 0 && versus_list.qv == 0)
            front_hooks().port_ui_text(screen, 4, 0, "NORMAL BATTLE", kNormalBattleColour);
        for (uint32_t row = 0; row < kSetupRules; ++row)
            setup_draw_setting(screen, row, &versus_setup.rules, 1);
        if (versus_setup.row < kSetupRules) {
            int32_t x = 0;
            int32_t y = 0;
            setup_row_position(versus_setup.row, &x, &y);
            sprite(screen, x - 2, y - 2, 8, 8, front_art.common_controls + kDrawCornerTiles[0] * kDrawTileBytes,
                art_data_02138c68_u8);
            sprite(screen, x + 26, y - 2, 8, 8, front_art.common_controls + kDrawCornerTiles[1] * kDrawTileBytes,
                art_data_02138c68_u8);
        }
        draw_button(screen, 128, front_art.tp_icons2 + kDrawStartAt);
        draw_button(screen, 160, front_art.common_controls + kDrawBackAt);
        return 0;
    }
    mode_heading(screen, versus_list.qv != 0 ? kSetupQvHeading : kSetupHeading);
    if (setup_panels_load() != 0)
        return -1;
    const uint32_t m = setup_players();
    for (uint32_t p = 0; p < m; ++p) {
        const int32_t x = (4 - static_cast<int32_t>(m) + 2 * static_cast<int32_t>(p)) * 32;
        setup_panel_at(screen, p, x);
        setup_medium(screen, versus_setup.co[p], x + 8, 80);
        setup_medium(screen, versus_setup.partner[p], x + 32, 80);
        setup_frame(screen, x + 8);
        front_hooks().port_front_icon(screen, draw_control_icon(p), x + 24, 56);
    }
    draw_fill(screen, 0, 174, kScreenWidth, 18, 0);
    const char* help = versus_setup.row == kSetupStartRow
        ? (versus_list.qv != 0 ? "Start this QV Battle" : "Start this Normal Battle")
        : draw_text(draw_rule_help(versus_setup.row));
    clipped_name(screen, 4, 175, 248, help, kDrawWhite);
    return front_state.draw_failed != 0 ? -1 : 0;
}

void port_front_versus_draw_reset()
{
    versus_art = VersusArtState {};
}
KEST_MODULE_RESET(Subsystem, port_front_versus_draw_reset)
