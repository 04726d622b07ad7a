// Drawing of the battle menus into the lower screen: the popup box (frame cells, game-font rows, row icons, the
// corner-bracket cursor), the help box, the confirmation dialogues, the factory list, the situation page and the
// intelligence back tab; and the small drawing services other screens share: the menu art, the factory icon
// blits and the 8 x 8 cell blits.
//
// Colours: every cell, glyph or icon pixel is a 4-bit palette index (0 transparent) into 16 BGR555 colours, each
// 5-bit channel widened as c x 255 / 31. Pixels outside the 256 x 192 screen are skipped.
#pragma once

#include <cstdint>
#include <string>

// The menu art: 54 popup frame cells, the popup palette, 80 control cells.
inline constexpr uint32_t kPopupFrameCells = 54;
inline constexpr uint32_t kPopupFrameBytes = kPopupFrameCells * 32;
inline constexpr uint32_t kPopupPaletteBytes = 32;
inline constexpr uint32_t kPopupControlCells = 80;
inline constexpr uint32_t kPopupControlBytes = kPopupControlCells * 32;
inline constexpr uint32_t kCellBytes = 32;

// Frame cell numbers.
inline constexpr uint32_t kFrameTopLeft = 1;
inline constexpr uint32_t kFrameTop = 2;
inline constexpr uint32_t kFrameTopRight = 3;
inline constexpr uint32_t kFrameLeft = 4;
inline constexpr uint32_t kFrameFillOdd = 5;
inline constexpr uint32_t kFrameRight = 6;
inline constexpr uint32_t kFrameBottomLeft = 7;
inline constexpr uint32_t kFrameBottom = 8;
inline constexpr uint32_t kFrameBottomRight = 9;
inline constexpr uint32_t kFrameFillEven = 10;

// Fault texts.
inline constexpr char kFaultPopupArt[] = "popup frame asset missing or invalid";
inline constexpr char kFaultPortrait[] = "battle dialogue portrait unavailable";
inline constexpr char kFaultRules[] = "battle rules assets unavailable";

// Loads the menu art once ("/bmap/09f" frame cells, "bmap/0a0" palette of the ROM tree, the control cells of the
// battle art data); 1 when it is available. A failure is retried on the next call.
int popup_load();
// The loaded art (valid after popup_load answered 1).
const uint8_t* popup_frame_cells();
const uint8_t* popup_control_cells();
// The popup palette's 16 BGR555 colours, little-endian.
const uint8_t* popup_palette_bytes();
// Colour i (0..15) of the popup palette, of the control cells' palette, as a screen pixel.
uint32_t popup_colour(uint32_t index);
uint32_t control_colour(uint32_t index);

// A BGR555 colour as a screen pixel (c x 255 / 31 per channel, opaque).
uint32_t menu_colour(uint16_t bgr555);

// An 8 x 8 cell of 4-bit pixels whose top-left pixel is `pixels` (rows kScreenWidth apart, the whole cell on the
// screen) in colours[1..15], index 0 keeping the pixel under it, mirrored as asked. The plain form, and the
// same with the processor's vector form where it has one.
void draw_whole_cell_plain(uint32_t* pixels, const uint8_t* cell, const uint32_t colours[16], bool flipX, bool flipY);
void draw_whole_cell(uint32_t* pixels, const uint8_t* cell, const uint32_t colours[16], bool flipX, bool flipY);

// The same cell with its top-left pixel at (x, y), clipped to the screen.
void draw_cell_in(
    uint32_t* pixels, const uint8_t* cell, const uint32_t colours[16], int32_t x, int32_t y, bool flipX, bool flipY);

// One 8 x 8 cell of 4-bit pixels at (x, y); `palette` gives the colour of index 1..15.
using CellPalette = uint32_t (*)(uint32_t index);
void popup_sprite_cell(uint32_t* pixels, const uint8_t* cell, CellPalette palette, int32_t x, int32_t y);
// A popup frame cell from a tile-map entry: tile bits 0..9, bit 10 mirrors horizontally, bit 11 vertically.
void popup_sprite_cell_map(uint32_t* pixels, uint16_t entry, int32_t x, int32_t y);
// The popup palette's colours 1..15 as screen pixels (colours[0] is 0), for drawing many cells with them.
void popup_colours(uint32_t colours[16]);
// The same cell in those colours, looked up once for all the cells of a drawing.
void popup_sprite_cell_map(uint32_t* pixels, uint16_t entry, int32_t x, int32_t y, const uint32_t colours[16]);
// Popup frame cell `number` / control cell `number` at (x, y).
void popup_frame_cell(uint32_t* pixels, uint32_t number, int32_t x, int32_t y);
void popup_control_cell(uint32_t* pixels, uint32_t number, int32_t x, int32_t y);

// Factory icon n (0..335) at (x, y) when it exists; intel_icon without the range check.
void port_front_icon(uint32_t* pixels, int32_t n, int32_t x, int32_t y);
void intel_icon(uint32_t* pixels, uint32_t n, int32_t x, int32_t y);
// The tiles of factory icon 335 (the CO frame) and its 16 colours (BGR555) through `palette`.
const uint8_t* port_front_co_frame_tiles(const uint16_t** palette);

// A unit type's plain 16 x 16 map icon (its own four tiles, without badge or HP digit) at (x, y) in row
// `paletteRow` of the army palettes (skipped for rows outside 0..9), facing as the player's units do.
void menu_unit_icon(uint32_t* pixels, uint32_t player, uint32_t type, int32_t x, int32_t y, uint32_t paletteRow);

// The row cursor's four corner cells: top corners at (x0, y0) and (x1, y0), bottom ones 16 rows lower.
void menu_cursor_draw(uint32_t* pixels, int32_t x0, int32_t x1, int32_t y0);
// The back button (control cells 16..31 as a 4 x 4 block) at (224, 160).
void menu_back_button_draw(uint32_t* pixels);
// Loads a 32 x 24 background map (1,536 bytes) of the ROM tree into `map` once (`*loaded` set); 1 when it is there.
int menu_background_load(uint8_t* map, int* loaded, const char* path);
// Draws a background map: every entry whose tile index is a popup frame cell, mirrored by bits 10 and 11.
void menu_background_draw(uint32_t* pixels, const uint8_t* map);
// A decimal number, or a text, drawn with co_text so that it ends at x.
void menu_number_right(uint32_t* pixels, uint32_t value, int32_t x, int32_t y);
void menu_text_right(uint32_t* pixels, const char* text, int32_t x, int32_t y);
// The characters of a text whose glyph widths plus one-pixel gaps fit in `limit` pixels, at most `most` of them.
std::string menu_cut_to_width(const char* text, int32_t limit, uint32_t most);

// The popup box of the open menu; also sets each row button's rectangle. Faults "popup frame asset missing or
// invalid" and draws nothing when the art cannot be loaded.
void popup_draw(uint32_t* pixels);
// The help box with the text of `id` (nothing for a missing or empty text or without the art).
void menu_help_draw(uint32_t* pixels, uint32_t id);
// The open menu; nothing while none is open or while the delete pick runs.
void port_menu_draw(uint32_t* pixels);

// The box of the popup last drawn, in cells: left column, top row, inner width (the frame is width + 2 cells
// wide and 2 x rows + 2 high).
struct PopupBox {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t rows;
};
PopupBox popup_last_box();

// The module's reset: the art forgotten.
void port_menu_draw_reset();
