// Stand-ins of the map animation's services that the battle map views call, until the animation itself is built
// (INTERIM.md). Each front keeps its animation banks, loaded from the ROM tree when its map graphics are set up:
// the first of the four animated terrain frames, the first of the three unit walk frames, the mark bank and the
// tall-terrain bank. Nothing animates: the displayed banks keep their first frame, no palette write is ever queued,
// the headquarters tiles show the frame of the front's frame number, no unit move animation is drawn and no
// volcano erupts.
#pragma once

#include "game/shell/runtime/tiled_bg.h"

#include <cstdint>

// Bank sizes of one front.
inline constexpr uint32_t kAnimTerrainBankSize = 12672; // 99 pictures of 16 x 16 at 4 bits per pixel
inline constexpr uint32_t kAnimUnitBankSize = 17408; // 34 pictures of 512 bytes
inline constexpr uint32_t kAnimTallBankSize = 0x4F00; // 79 pictures of 16 x 32 at 4 bits per pixel
inline constexpr uint32_t kAnimMarkBankSize = 2912; // 8 x 8 badges, 32 bytes each
// Tiles of the flat view's tile store that the animation writes, and the store's smallest length for the HQ tiles.
inline constexpr uint32_t kAnimGroundFirstTile = 736;
inline constexpr uint32_t kAnimHqTilesMinimum = 23552;

// Points the animation operations at the current front's banks; answers that front's state.
void* port_map_animation_bind();
// Loads the current front's banks from the ROM tree; 0, or -1 when a file is missing or the mark bank is not
// exactly 2912 bytes (a missing file also latches the file layer's fault).
int port_map_animation_init();
// The current front's displayed banks (null before its first set-up).
const uint8_t* port_map_animation_terrain();
const uint8_t* port_map_animation_units();
const uint8_t* port_map_animation_tall();
const uint8_t* port_map_animation_marks();
// Applies the queued animated palette writes (none are ever queued here); 0.
int port_map_animation_palette(uint8_t* colours, uint32_t length);
// Writes the headquarters frame ((frame number >> 4) & 3) into tiles 702, 703, 734 and 735 of a tile store; -1 when
// the store is shorter than 23552 bytes.
int port_map_animation_hq_tiles(uint8_t* tiles, uint32_t length);
// Puts the animated ground pictures of the 17 x 13 cells from (x0, y0) into the flat view's tiles (from tile 736
// on, four per model) and their 2 x 2 entries into the background map; 0, or -1 when a group does not fit.
int port_map_animation_ground_tiles(uint8_t* tiles, uint32_t length, uint16_t* map, int32_t x0, int32_t y0);
// The ground model of a cell code (codes above 479 give entry 0): bits 0-13 model, bit 14 and 15 mirror.
uint32_t port_map_ground_model(uint32_t code);
// Byte offset of a unit type's picture in the unit bank for the player's army style.
int32_t Unit3d_GetTextureOffset(uint32_t player, uint32_t type);
// Move animations of a unit type: refused (-1) for a type above 26, a colour slot outside 1..5 or a direction
// above 3; otherwise nothing is drawn yet (0).
int port_map_moving_draw(
    uint32_t* pixels, uint32_t type, uint32_t colour_slot, uint32_t direction, int32_t x, int32_t y, uint32_t frame);
int port_map_moving_draw_retail(
    uint32_t* pixels, uint32_t type, uint32_t colour_slot, uint32_t direction, int32_t x, int32_t y, uint32_t frame);
// The flat view's unit sprites of the 17 x 13 cells from (x0, y0): one 16 x 16 sprite per visible unit; the count,
// or -1 for more than 128 or a bad texture offset.
int port_unit_animation_sprites(int32_t x0, int32_t y0, uint16_t* map, PortComposeSprite* sprites);
// No eruption runs: draws nothing and answers 0.
int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y);
// No unit-show slot of the computer player's playback is ever showing: 0.
int PortRetailAi_CargoPose(
    int32_t slot, int32_t* type, int32_t* player, int32_t* x, int32_t* y, int32_t* direction, int32_t* frame);
// Forgets both fronts' banks (start of each test).
void port_map_animation_interim_reset();
