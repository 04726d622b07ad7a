// The selector skin shared by the map-selection screens and the battle menus: the framed window's nine frame tiles,
// the touch icons, the map-list bars and map, the icon bank and the slowly scrolling map wallpaper.
#pragma once

#include "game/front/front_assets.h"

#include <cstdint>

// The battle screens' shared skin (one record; port_front_skin_reset returns it to its defaults).
struct FrontSkinState {
    uint8_t map_frame_tiles[1728] {}; // 54 frame tiles; 1..9 the window's nine-slice
    uint8_t map_tp3[3584] {}; // seven 32 x 32 touch icons
    uint8_t map_bar_tiles[9216] {}; // the map-list bars
    uint8_t map_icon_bank[21504] {}; // the icon bank
    uint8_t map_list_map[2048] {}; // the map-list tile map (1,536 bytes in use)
    uint8_t map_bar_palette[kFrontPaletteBytes] {};
    TiledBackground map_wall {}; // the map wallpaper: 32 x 64 tiles; tile_bytes non-zero once loaded
    uint32_t map_origin = 0; // the frame at which the map wallpaper's scroll restarts
    // 1 once a load for the battle screens' background has failed: the prepared folder does not change under a running
    // program, so the files are not opened and decoded again every frame to fail the same way.
    int skin_missing = 0;
};

extern FrontSkinState front_skin;

// Loads the skin, stopping at the first failure; 0, or -1 when a file is missing, short or undecodable.
int map_skin_load();
// The skin, loaded on the first call; 0, or -1 when it cannot be loaded (then without trying again until the skin
// is reset).
int map_skin_ready();
// The map wallpaper over the whole buffer at vertical scroll `scroll` mod 320 (horizontal 0); pixels left
// transparent take the wallpaper's colour 0. 0, or -1 when the wallpaper cannot be rendered.
int map_wall_render(uint32_t* buffer, uint32_t scroll);
// The map wallpaper, one continuous picture over both screens, moving up half a pixel a frame; `upper` 1 for the
// upper screen. 0, or -1 when the wallpaper cannot be rendered.
int map_background(uint32_t* buffer, int upper);
// A framed window of w x h cells of 8 x 8 pixels at (x, y) (w at least 2, h at least 1), in the interface palette.
void selector_window(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height);
// A map name in the game font from (x, y), each glyph's body in colour variant `variant` (10 + variant of the
// interface palette), one pixel between glyphs; it stops at the end of the text or at `limit` pixels, cutting the
// glyph that crosses it.
void selector_map_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t limit, const char* text, uint32_t variant);
void selector_map_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t limit, const char* text);
// Icon `icon` (102..275) of the icon bank at (x, y) in the icon palette; nothing for other numbers, an icon without
// a size or one that would end past the bank.
void selector_icon(uint32_t* buffer, int32_t x, int32_t y, uint32_t icon);
// The same icon in another 16-colour BGR555 palette (32 bytes).
void selector_icon_coloured(uint32_t* buffer, int32_t x, int32_t y, uint32_t icon, const uint8_t* palette);
// The byte offset of icon 102..275 in the icon bank (the sizes of the icons before it added up); false for other
// numbers.
bool selector_icon_offset(uint32_t icon, uint64_t* offset);
// The four 8 x 8 corner marks of the common controls (top left, top right, bottom left, bottom right) with their
// top-left pixels at (left, top), (right, top), (left, bottom) and (right, bottom).
void selector_corners(uint32_t* buffer, int32_t left, int32_t right, int32_t top, int32_t bottom);
// The 4-bit value of pixel (column, row) of a 4-bit tiled picture `width` pixels wide.
uint32_t tiled_pixel4(const uint8_t* tiles, uint32_t width, uint32_t column, uint32_t row);
// The icon bank's page numbers: the digits 0..9 from icon 150, and the separator between a page and the pages.
inline constexpr uint32_t kSelectorIconPageDigit = 150;
inline constexpr uint32_t kSelectorIconPageSeparator = 162;
// `value` in decimal without leading zeros, digit d at position i drawn as icon (zero_icon + d) at (x + 8 i, y).
void selector_number(uint32_t* buffer, int32_t x, int32_t y, uint32_t value, uint32_t zero_icon);
// The back button of the front end's screens: the 32 x 32 picture at byte 512 of the common controls at (224, 160).
void front_back_button(uint32_t* buffer);
// The mode heading of text `text_id` on the upper screen's rows 0..63: the two end pieces and the letters between.
void mode_heading(uint32_t* buffer, uint32_t text_id);

// A 32 x 32-entry layer of 4-bit tiles (map of 2,048 bytes) rendered at scroll (0, 0) through `scratch`, its
// non-zero pixels copied over the screen; 0, or -1 (nothing drawn) when it cannot be rendered.
int skin_layer_over(uint32_t* buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* map,
    const uint8_t* palette, uint64_t palette_bytes);
// A window layer over the screen: the 32 x 32-entry map `map` (2,048 bytes) of the skin's frame tiles in the
// interface palette, rendered at scroll (0, 0) through `scratch`, its non-zero pixels copied; 0, or -1 (nothing
// drawn) when the tiles cannot be rendered.
int skin_window_layer(uint32_t* buffer, const uint8_t* map);
// A w x h rectangle of one colour at (x, y), clipped to the screen.
void skin_fill(uint32_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel);

// Clears the skin (start of each test).
void port_front_skin_reset();
