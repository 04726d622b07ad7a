// The map-effect layer: the battle map's stand-in for the handheld's sprite hardware as the map effects use it.
//
// Every map effect (capture, unit destruction, shake and flash, object hits, missiles and bombs, the campaign's
// scripted effects) is a task created under one fixed root task and draws by queuing sprites: flat OBJ sprites
// rasterised into the lower screen after the map (the OBJ queue), and projected effects drawn through the map
// camera as upright images on the 3-D map (the projected queue). The layer owns the four effect sprite slots, both
// queues, 32 affine matrices, a 1 KiB palette area, a 32 KiB tile area, one effect texture, the asset reader that
// fills them from the extracted ROM tree, and the per-frame driver. One instance serves both fronts.
//
// Cell list (the handheld's OAM cell list): u16 count N, then N cells of three u16 attributes:
//   first:  bits 0-7 y offset; bit 8 affine; bit 9 double size (affine) or hidden (not affine); bits 14-15 shape
//   second: bits 0-8 x offset; bits 9-13 matrix (affine); bit 12 / 13 horizontal / vertical flip; bits 14-15 size
//   third:  bits 0-9 tile; bits 12-15 palette
#pragma once

#include "game/effects/sprite_anim.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>

// One entry of the OBJ queue.
struct ObjDraw {
    const uint8_t* cells; // cell list
    uint32_t base; // added to every cell's third attribute
    uint32_t x; // bits 0-8 screen x, bits 9-15 OR-ed into each cell's second attribute
    uint32_t y; // bits 0-7 screen y, bits 8-15 OR-ed into each cell's first attribute
};

// One entry of the projected queue: a cell list standing at a map pixel position.
struct ProjectedEffect {
    const uint8_t* cells;
    int32_t x;
    int32_t y;
};

// Sizes of the layer's areas and queues.
inline constexpr uint32_t kEffectSpriteSlots = 4;
inline constexpr uint32_t kEffectQueueSize = 32;
inline constexpr uint32_t kEffectMatrixCount = 32;
inline constexpr uint32_t kEffectPaletteBytes = 1024;
inline constexpr uint32_t kEffectTileBytes = 32 * 1024;
inline constexpr uint32_t kEffectTextureBytes = 8 * 1024;
// The first tile of the digits, and the OBJ palette of the digits.
inline constexpr uint32_t kEffectDigitTile = 864;
inline constexpr uint32_t kEffectDigitPalette = 15;
// The y word bit of an affine sprite.
inline constexpr uint32_t kObjAffine = 0x100;

// An affine matrix in 8.8 fixed point: texture x = (pa dx + pb dy) >> 8, texture y = (pc dx + pd dy) >> 8.
struct EffectMatrix {
    int16_t pa, pb, pc, pd;
};

// --- Sprites and queues ----------------------------------------------------------------------------------------
// The root task (never run itself; its children are the running effects) and the tile area.
TaskRecord* PortCapture_Root();
uint8_t* PortCapture_Obj();
// The palette area (512 BGR555 entries; OBJ palette p is entries 256 + 16p ..), a matrix, the queues.
uint8_t* PortCapture_Palettes();
const EffectMatrix& PortCapture_Matrix(uint32_t slot);
uint32_t PortCapture_DrawCount();
const ObjDraw* PortCapture_Draws();
uint32_t PortCapture_ProjectedCount();
const ProjectedEffect* PortCapture_Projected();
// The effect sprite slot `index` (0..3).
PortRetailAiSprite* PortCapture_Sprite(uint32_t index);

// The first free slot initialised on the animation data, or null after "capture sprite slots exhausted".
PortRetailAiSprite* PortCapture_CreateSprite(const void* data, uint32_t size, uint16_t tag, uint8_t flags);
void PortCapture_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation);
void PortCapture_FreeSprite(PortRetailAiSprite* sprite);
// Queues the sprite's current frame on the OBJ queue and advances it; the advance's answer, or 0.
int PortCapture_DrawSprite(PortRetailAiSprite* sprite, uint32_t x, uint32_t y);
// The same for a screen position from a map position: queued only inside -128..383 x -64..319.
int PortCapture_DrawMapSprite(PortRetailAiSprite* sprite, int32_t x, int32_t y);
// Queues the current frame on the projected queue at a map pixel position and advances it.
int PortCapture_DrawEffect(PortRetailAiSprite* sprite, int32_t x, int32_t y);
// Stores a matrix; a slot of 32 or above faults "capture affine slot invalid".
void PortCapture_Affine(uint32_t slot, int32_t pa, int32_t pb, int32_t pc, int32_t pd);
// Queues the decimal digits of `value`, the units digit at x, each further digit 7 pixels left.
void PortCapture_Number(int32_t x, int32_t y, int32_t value);
// Draws a sprite's current frame at once into `frame` with the caller's tiles (32 KiB) and palette area; 0 (also
// for a free sprite, which draws nothing), or -1 when the frame cannot be drawn.
int PortCapture_RasterSceneSprite(uint32_t* frame, const PortRetailAiSprite* sprite, int32_t x, int32_t y,
    const uint8_t* tiles, const uint8_t* colours);

// --- Assets ----------------------------------------------------------------------------------------------------
// The asset directory (leading '/' skipped; at most 15 characters, no ".."), relative to the ROM tree.
void PortCapture_ChangeDir(const char* directory);
const char* PortCapture_Directory();
// Decompresses "/<directory>/<name>" into the tile area at `destination`; the decoded size padded to 16, or 0.
uint32_t PortCapture_Unpack(void* destination, const char* name);
// Reads `length` raw bytes at `offset` of "<root>/<directory>/<name>" into the tile or the palette area.
int PortCapture_ReadAt(void* destination, const char* name, int32_t offset, int32_t length);
// Reads into the palette area at `palette_offset`.
int PortCapture_LoadPalette(const char* name, int32_t file_offset, int32_t palette_offset, int32_t length);
// Decompresses the effect texture and reads its 32-byte palette.
int PortCapture_LoadEffectTexture(const char* texture, const char* palette);
uint32_t PortCapture_EffectTextureSize();

// --- Layer control ---------------------------------------------------------------------------------------------
// Prepares the layer once (digit tiles and palette); 1 when ready. The second answers 1 once it is.
int PortRetailAi_CaptureViewInit();
int PortRetailAi_CaptureViewReady();
// 1 while an eruption runs, a task hangs under the root or a unit destruction waits.
int PortRetailAi_CaptureViewPending();
// Stops every effect: tile-effect state, tasks under the root, sprite slots and the OBJ queue.
void PortRetailAi_CaptureViewReset();
// Script callbacks: raise and lower the current battle's presentation hold.
int PortCapture_MenuPush(TaskRecord* task);
int PortCapture_MenuPop(TaskRecord* task);
TaskRecord* PortCapture_Find(const TaskCommand* script);
TaskRecord* PortCapture_Jump(TaskRecord* task, int32_t label);

// Draws one OBJ entry into a 256 x 192 frame; 0, or -1 on shape 3 or a tile read at or beyond `tile_length`.
int raster(uint32_t* frame, const ObjDraw& entry, const uint8_t* tiles, uint32_t tile_length, const uint8_t* colours);
// The per-frame driver; 0, or -1 after a fault.
int PortRetailAi_CaptureViewDraw(uint32_t* frame);
// The module's reset: every area, queue and slot cleared, not prepared (new run, each test).
void port_effect_sprites_reset();
