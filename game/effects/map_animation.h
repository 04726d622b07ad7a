// The battle map's animation: per front, the displayed animated terrain bank (99 pictures of 16 x 16, ground models
// 120..218), the displayed unit walk-frame bank, the tall-terrain bank and the mark bank, refreshed by a per-frame
// schedule that copies the next frame in parts (terrain every 12 frames over a cycle of 72, map 248's own frames on
// front 0, units every 15 over 60), a queue of animated palette writes, the headquarters tiles of the current
// 4-step cycle, and the per-front frame counter that the battle interface times its blinking and bouncing by. It
// also turns the banks into tiles, map entries and sprites for the flat map view.
//
// ROM files: terrain frames "/bmap/020".."/bmap/023", map 248's "/bmap/024".."/bmap/026", unit frames
// "/bmap/01d".."/bmap/01f", marks "/bmap/01c" (exactly 2912 bytes), tall terrain "/bmap/016" when bit 1 of the land
// byte is set, else "/bmap/015".
#pragma once

#include "game/shell/runtime/tiled_bg.h"

#include <cstdint>

// Bank sizes of one front.
inline constexpr uint32_t kAnimTerrainBankSize = 12672; // 99 pictures of 16 x 16 at 4 bits per pixel
inline constexpr uint32_t kAnimUnitBankSize = 17408; // 34 pictures of 512 bytes
inline constexpr uint32_t kAnimTallBankSize = 0x4F00; // 79 pictures of 256 bytes
inline constexpr uint32_t kAnimMarkBankSize = 2912; // 8 x 8 badges, 32 bytes each
inline constexpr uint32_t kAnimTerrainFrames = 4;
inline constexpr uint32_t kAnimSpecialFrames = 3;
inline constexpr uint32_t kAnimUnitFrames = 3;
// Tiles of the flat view's tile store that the animation writes, and the store's smallest length for the HQ tiles.
inline constexpr uint32_t kAnimGroundFirstTile = 736;
inline constexpr uint32_t kAnimHqTilesMinimum = 23552;
// Entries of the animated palette queue.
inline constexpr uint32_t kAnimPaletteQueueSize = 8;

// Points the animation operations at the current front's block (data_022a7c5c) and answers it.
void* port_map_animation_bind();
// Loads the current front's animation; 0, or -1 when the marks are not exactly 2912 bytes, a file cannot be read or
// the task system has halted.
int port_map_animation_init();
// The per-frame step: only while the current screen context is the primary one, stores the frame number and runs
// the terrain and unit schedules of the current front.
void port_map_animation_tick(uint32_t frame);
// The current front's frame counter AND 0x7FFFFFFF.
uint32_t MainLoop_GetFrameCount();
// The current front's displayed terrain bank, displayed unit bank, tall terrain and marks (null before its first
// set-up).
const uint8_t* port_map_animation_terrain();
const uint8_t* port_map_animation_units();
const uint8_t* port_map_animation_tall();
const uint8_t* port_map_animation_marks();
// (frame counter >> 4) AND 3; the unit frame store (frame counter / 4) mod 3.
uint32_t port_map_animation_hq_frame();
const uint8_t* port_map_animation_walk_units();
// Writes the current HQ frame into tiles 702, 703 (top) and 734, 735 (bottom); -1 when the bank is shorter than
// 23552 bytes.
int port_map_animation_hq_tiles(uint8_t* tiles, uint32_t length);
// The ground model of a cell code: from art_data_02157bc4_u16, or art_data_02157f84_u16 for map 248 on front 0;
// codes above 479 give entry 0.
uint32_t port_map_ground_model(uint32_t code);
// Puts the animated ground pictures of the 17 x 13 cells from (x0, y0) into the flat view's tiles (four per model,
// from tile 736) and their 2 x 2 entries into the background map; 0, or -1 when a group does not fit.
int port_map_animation_ground_tiles(uint8_t* tiles, uint32_t length, uint16_t* map, int32_t x0, int32_t y0);
// Copies one animation part from a frame store to the current front's displayed bank; anything else faults
// "invalid native animation transfer".
void GfxQueue_AddKind1(const void* source, void* destination, uint32_t length);
// Queues an animated palette write (a colour of 2 bytes at a byte offset 0..510); faults "invalid animated
// palette write" or, for a ninth distinct offset, "animated palette queue overflow".
void Palette_LoadWithCopy(const void* source, uint32_t offset, uint32_t size);
// Applies the queued writes in queue order; 0, or -1 when an offset + 2 exceeds the buffer.
int port_map_animation_palette(uint8_t* colours, uint32_t length);
// The screen configuration's palette cycle hook and its runner on the steps of gCycleHookSteps.
using PaletteCycleHook = void (*)(uint32_t flag, uint32_t row);
// The hook's state (one record; port_map_animation_reset assigns a default one).
struct PaletteCycleState {
    PaletteCycleHook port_palette_cycle_hook = nullptr;
};
extern PaletteCycleState palette_cycle;
void ScreenConfig_RunCycleHook(uint32_t frame);
// The palette cycle hook the tick installs: queues colour 13 of the flag's source at rows' offsets 58 and 90 and its
// fixed colour at offset 126.
void func_020f84b0(uint32_t flag, uint32_t row);
// The flat view's unit sprites of the 17 x 13 cells from (x0, y0); the count, or -1 for more than 128 or a bad
// texture offset. The units' static icon entries in the map are cleared.
int port_unit_animation_sprites(int32_t x0, int32_t y0, uint16_t* map, PortComposeSprite* sprites);
// Byte offset of a unit type's picture in the unit bank for the player's army style.
uint32_t Unit3d_GetTextureOffset(uint32_t player, uint32_t type);
// Byte offset of a ground model's picture: model x 256 below 79, else (model - 79) x 128 + 20224; its scale, 2
// below 79, else 1.
uint32_t MapTile3d_GetTextureOffset(uint32_t model);
uint32_t MapTile3d_GetImageScale(uint32_t model);
// Forgets both fronts' animation (start of each test).
void port_map_animation_reset();
