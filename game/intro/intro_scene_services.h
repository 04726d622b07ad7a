// The services the opening scenes share: timed events, the slots of started script tasks, the 24 entry tasks, the
// 3-D set-up and the textured quads, the map block builder and background 3's wallpapers and parameters.
#pragma once

#include "game/intro/intro_tasks.h"

#include <cstdint>

// 1 exactly once per event index: at the first call whose elapsed-frame count is at least `frame`.
int B_Ov004_CheckTimedEvent(void* state, uint32_t index, int32_t frame);
// Stores `task` in `slot`, marks the slot and gives the task its slot index.
void B_Ov004_SetSlotTask(void* state, IntroTask* task, uint32_t slot);
void B_Ov004_ClearSlots(void* state);
// The 24 entry tasks: created in table order with the entry script in the second pass, each filled from its row
// of the entry table, marked running, its row as slot index; destroyed; set running; paused.
void B_Ov004_CreateSlotTasks(void* state);
void B_Ov004_DestroySlotTasks(void* state);
void B_func_ov004_022ba964(void* state);
void B_func_ov004_022ba98c(void* state);

// The entry sprites' characters (unpacked from the resource named by 0x022bde2c) and their palette, sprite bank 0
// (0x022bdd6c), of the upper screen.
void B_Ov004_LoadObjGraphics(void* state);

// Projections and the 3-D set-up of a frame (culling triangles of negative area).
void B_Ov004_SetupOrtho3d();
void B_Ov004_SetupPerspective3d();
void B_Ov004_Init3d();
// A white quad with corners (x, y), (x, y + h), (x + w, y + h), (x + w, y) at depth z showing the w x h texels
// from (s, t) of a 16-colour texture (colour 0 transparent) at `address` with palette `palette`.
void B_Ov004_SendTexturedQuad(int32_t x, int32_t y, int32_t z, uint32_t s_code, uint32_t t_code, int32_t width,
    int32_t height, int32_t s, int32_t t, uint32_t address, uint32_t palette);
// A grey quad of w x h centred on (x + 32, y + 64) showing a whole 64 x 128 texture.
void B_Ov004_SendCentredQuad(int32_t x, int32_t y, int32_t z, uint32_t s_code, uint32_t t_code, int32_t width,
    int32_t height, uint32_t address, uint32_t palette, uint32_t grey);

// The block map: width x height blocks of 32 x 32 map entries in the block buffer.
void B_Ov004_InitTileMap(void* state, int32_t width, int32_t height);
void B_Ov004_FillBlock(void* state, int32_t column, int32_t row, uint16_t value);
// Unpacks a block of 32 x 32 entries from a resource into the block at (column, row), each entry ORed with
// `flags`; mirrored: each row reversed.
void B_Ov004_BlitBlockWithFlags(
    void* state, int32_t column, int32_t row, const char* name, uint16_t flags, bool mirrored);
void B_Ov004_BlitBlock(void* state, int32_t column, int32_t row, const char* name);
// Reversed rows with the horizontal flip bit 0x400 on every entry.
void B_Ov004_BlitBlockMirrored(void* state, int32_t column, int32_t row, const char* name);

// Background 3's wallpapers: the characters into the staging buffer and the map into layer 3's map (palette slot
// << 12 added to every entry); then shown through the half of layer 3's characters not shown, background 3 alone.
void B_Ov004_LoadBg3FromResource(const char* name, uint64_t characters_offset, uint64_t map_offset, uint32_t slot);
void B_Ov004_ShowLoadedBg3();
// Background 3's parameter block: the picture's point (centre x, centre y) placed at the screen point (x, y), the
// scales and the angle; SetBg3Center moves the screen point the picture's centre is placed at (the same x, y, so a
// slide starting at the set-up's place starts where the picture is).
void B_Ov004_SetBg3Params(void* state, int32_t centre_x, int32_t centre_y, int32_t x, int32_t y, int32_t scale_x,
    int32_t scale_y, int32_t angle);
void B_Ov004_SetBg3Center(void* state, int32_t x, int32_t y);
void B_Ov004_SetBg3Scale(void* state, int32_t x, int32_t y);
