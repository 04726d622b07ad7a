// The flat tile view of a battle front's map and the per-front backing store it draws from.
//
// Each front keeps a store that plays the part of the handheld's video memory for its map: 1024 background tiles of
// 8 x 8 pixels at 4 bits per pixel (the army emblems in tiles 608..639, the animated ground from tile 736 on), the
// 16-row background palette, the unit graphics area and three 64 x 32 background maps: A (the ground), B (the part
// of the cell below that reaches up) and C (unit icons). The stores are the background memories and palettes of the
// two graphics contexts (front 0 the main one, front 1 the secondary one): binding a front makes its graphics
// context current, so that the unit icons, which write through the current graphics context, reach the same store. The
// flat view composes them with the unit sprites, the map object sprites and the sprites of terrain kind 21 through the
// shared 2-D composer; the perspective renderer reads the tiles and the palette of the same store. Every operation that
// switches front rebinds the current front's store and its animation banks.
#pragma once

#include <cstdint>

// Layout of one front's store in its graphics context's background memory; the background palette is the first
// 512 bytes of the context's palette.
inline constexpr uint32_t kViewTilesOffset = 0;
inline constexpr uint32_t kViewTilesSize = 32768;
inline constexpr uint32_t kViewPaletteSize = 512;
inline constexpr uint32_t kViewUnitAreaOffset = 33280;
inline constexpr uint32_t kViewUnitAreaSize = 32768;
inline constexpr uint32_t kViewMapAOffset = 66048;
inline constexpr uint32_t kViewMapBOffset = 70144;
inline constexpr uint32_t kViewMapCOffset = 74240;
inline constexpr uint32_t kViewMapSize = 4096; // 64 x 32 entries of 16 bits

// A front's store (front & 1) and its background palette.
uint8_t* port_map_view_store(uint32_t front);
uint8_t* port_map_view_palette(uint32_t front);

// The current front's store as the view operations address it (rebound whenever the front changes).
struct MapViewBinding {
    uint8_t* tiles;
    uint8_t* palette;
    uint8_t* unit_area;
    uint16_t* map_a;
    uint16_t* map_b;
    uint16_t* map_c;
};
// Binds the current front's store and its animation; answers the binding.
const MapViewBinding& port_map_view_bind();
// The binding last made.
const MapViewBinding& port_map_view_binding();

// Sets up the current front's map graphics: land tiles, background palette, then the unit icons, the animation
// banks, the camera renderer's graphics and the cursor feedback; 0, or -1.
int port_map_view_init();
// Both fronts, the current one last; 0, or -1 when either failed.
int port_map_view_init_pair();
// Places the current front's map cursor on cell (x, y): its cell and its pixel position, as a turn start places it.
// Does nothing without a battle.
void port_map_cursor_set(int32_t x, int32_t y);
// Per-frame emblem and owner-colour preparation of the current front's store; 0, or -1.
int map_palette_prepare();
// Draws the current front's map from cell (fx, fy) into a 256 x 192 buffer; 0, or -1.
int port_map_view_draw(int32_t fx, int32_t fy, uint32_t* pixels);
// The other front's map at its own scroll, drawn with that front's store and animation; 0, or -1.
int port_map_view_draw_other(uint32_t* pixels, uint32_t frame);
// Guarded copies into the current front's store: the unit graphics area (faults "unregistered unit graphics
// destination" when the range leaves it) and the background palette (faults "invalid map BG view_palette range").
void Mem_CopyAuto(const void* source, void* destination, uint32_t length);
void Palette_Load(const void* source, uint32_t offset, uint32_t length);

// Reads exactly `size` raw bytes of the ROM tree file "<root><name>" (name starts with '/'; the path at most 1023
// characters); 0, or -1 when the path is too long or the file is missing or shorter.
int port_map_read_raw(const char* name, uint8_t* out, uint32_t size);

// The module's reset: forgets the lazily loaded sprite graphics and the binding (new run, each test).
void port_map_view_reset();
