// Services of the map-effect sprite layer, the tile effects and the sprite animation player that the object,
// missile, cargo, dive and volcano effects call. Declared here with their final names and signatures; the bodies in
// fx2b_pending.cpp do the least these effects need and are replaced when the effect sprite layer, the tile effects
// and the sprite animation player land.
#pragma once

#include "game/effects/capture_view_interim.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>

// The sprite animation player's record; replaced by the player's own when it lands.
struct PortRetailAiSprite {
    const uint8_t* data; // null: free
    const uint8_t* cells; // the current frame's cell list
    uint32_t animation;
    uint32_t flags;
    uint32_t tag;
};

// One entry of the layer's flat draw queue.
struct ObjDraw {
    const uint8_t* cells;
    uint32_t base; // tile number and palette added to every cell
    uint32_t x; // 9 bits
    uint32_t y; // 8 bits
};
// Draws one flat entry into a 256 x 192 frame; 0, or -1 on a prohibited shape or a tile read beyond the tiles.
int raster(uint32_t* frame, const ObjDraw& entry, const uint8_t* tiles, uint32_t tile_length, const uint8_t* palette);

// Starts a sprite on animation data (animation 0).
PortRetailAiSprite* PortRetailAiSprite_Init(
    PortRetailAiSprite* sprite, const uint8_t* data, uint32_t tag, uint32_t flags);
// Makes animation n current.
PortRetailAiSprite* PortRetailAiSprite_SetAnimation(PortRetailAiSprite* sprite, uint32_t n);
// Advances one frame; 1 while the animation runs.
int PortRetailAiSprite_Advance(PortRetailAiSprite* sprite);

// The effect root: the parent of every map-effect task.
TaskRecord* PortCapture_Root();
// 1 while any map effect is pending or running.
int PortRetailAi_CaptureViewPending();
// Raise and lower the battle's presentation hold (script callbacks).
int PortCapture_MenuPush(TaskRecord* task);
int PortCapture_MenuPop(TaskRecord* task);
// A tile effect of a kind on a cell as a waited-for child of the parent (the root when null).
TaskRecord* PortTile_Start(int32_t x, int32_t y, int32_t kind, TaskRecord* parent);
// A screen shake on a pattern for a number of frames under the parent (the root when null).
void PortTile_Shake(uint32_t pattern, int32_t frames, TaskRecord* parent);
// A white flash under the parent (the root when null).
void PortTile_Flash(int32_t fade_in, int32_t hold, int32_t fade_out, TaskRecord* parent);
// A camera scroll to a cell.
void PortTile_Scroll(int32_t x, int32_t y);
// Sprite slots of the layer.
PortRetailAiSprite* PortCapture_CreateSprite(const void* animation, uint32_t tag, uint32_t flags);
void PortCapture_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation);
void PortCapture_FreeSprite(PortRetailAiSprite* sprite);
// Queues the sprite's frame at a screen position computed from map pixels and advances it; 0 once it has ended.
int PortCapture_DrawMapSprite(PortRetailAiSprite* sprite, int32_t x, int32_t y);
// The start of the layer's tile area.
uint8_t* PortCapture_Obj();
// Sets the asset directory.
void PortCapture_ChangeDir(const char* directory);
// Decompresses a ROM file of the asset directory into the tile area; the decoded size, 0 on failure.
uint32_t PortCapture_Unpack(uint8_t* destination, const char* name);
// Reads palette bytes of a file of the asset directory into the palette area.
void PortCapture_LoadPalette(const char* name, int32_t file_offset, int32_t palette_offset, int32_t length);
