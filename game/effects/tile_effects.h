// Tile effects, screen shake and white flash.
//
// A tile effect is an animated explosion or break played on one map cell: a unit's destruction, a hit on or the
// destruction of a map object, a crystal or pipe seam breaking. The screen shake moves the finished lower-screen
// frame by a pattern of offsets; the white flash brightens it towards white. The module also keeps the queue of
// unit destructions that wait while a battle cutscene or another effect runs, and the unit-removal sequence of the
// Zadide attack and of the delete command. Everything runs as effect tasks under the effect root on the scripts
// of tilefx.bin.
#pragma once

#include "game/effects/sprite_anim.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>

struct UnitRecord;

// The kind of a tile effect (0..35): 0..24 come from a destroyed unit's type (24 shown as 30 + its owner's army byte),
// 25..30 are map-object effects.
using TileEffectKind = int32_t;

// Shake offsets (pixels) and the white flash's brightness (0..16, 0 = off).
struct TileScreenState {
    int16_t PortTile_ShakeX = 0;
    int16_t PortTile_ShakeY = 0;
    int32_t PortTile_Brightness = 0;
};
extern TileScreenState tile_screen;

// Entries of the destruction queue.
inline constexpr uint32_t kDestructionQueueSize = 256;

// Cuts off running tile effects of other kinds, then starts the effect as a waited-for child of the parent (the
// effect root when null).
TaskRecord* PortTile_Start(int32_t x, int32_t y, TileEffectKind kind, TaskRecord* parent);
// A shake on pattern 0..3 for `frames` frames (-1: the pattern once) under the parent (root when null).
void PortTile_Shake(uint32_t pattern, int32_t frames, TaskRecord* parent);
void PortTile_StopShake();
void PortTile_Flash(int32_t fade_in, int32_t hold, int32_t fade_out, TaskRecord* parent);
// 1 while a flash runs or the first shake found has a frame limit above 0.
int PortTile_FlashOrTimedShakePending();
// The destruction effect of a destroyed unit (queued while a cutscene or an effect runs).
void PortTile_UnitDestroyedEffect(UnitRecord* unit);
void PortTile_StartNextDestruction();
int PortTile_DestructionPending();
// Clears shake offsets, brightness and the destruction queue.
void PortTile_Reset();
// The unit-removal sequence for a slot 1..255: the Zadide attack (counted for a human player) and the delete
// command. Each 1 when started, else 0.
int PortTile_ZadideStart(uint32_t slot);
int PortTile_DeleteStart(uint32_t slot);
// Applies shake and flash to a finished 256 x 192 frame.
void PortTile_Compose(uint32_t* frame);

// Small operations.
uint16_t PortTile_Event(PortRetailAiSprite* sprite);
void PortTile_Scroll(int32_t x, int32_t y);
void PortTile_Remove(uint32_t slot);
void PortTile_SetShake(TaskRecord* task, uint32_t pattern);

// Script callbacks.
int PortTile_TileEffectTask_Destroy(TaskRecord* task);
int PortTile_ScrollTask(TaskRecord* task);
int PortTile_WaitCamera(TaskRecord* task);
int PortTile_MapSpriteTask_LoadKindGraphics(TaskRecord* task);
int PortTile_TileEffectTask_Update(TaskRecord* task);
int PortTile_ScreenShake_Init(TaskRecord* task);
int PortTile_ScreenShake_Update(TaskRecord* task);
int PortTile_ScreenShake_End(TaskRecord* task);
int PortTile_ScreenFlash_Init(TaskRecord* task);
int PortTile_ScreenFlash_UpdateFadeIn(TaskRecord* task);
int PortTile_ScreenFlash_UpdateHold(TaskRecord* task);
int PortTile_ScreenFlash_UpdateFadeOut(TaskRecord* task);
int PortTile_ScreenFlash_End(TaskRecord* task);
int PortTile_UnitCrash_ScrollToUnit(TaskRecord* task);
int PortTile_UnitDestroyTask_PlayEffectAndRemove(TaskRecord* task);
int PortTile_Refresh(TaskRecord* task);

// The data of a tile effect task, a shake task and a flash task (in the task's user bytes).
struct TileEffectTaskData {
    int32_t x;
    int32_t y;
    PortRetailAiSprite* sprite;
    TileEffectKind kind;
};
struct ShakeTaskData {
    int16_t frame_limit; // -1: the pattern once
    const uint8_t* pattern;
    uint32_t position;
    uint32_t frames_played;
};
struct FlashTaskData {
    int16_t fade_in;
    int16_t hold;
    int16_t fade_out;
    int16_t fade_in_count;
    int16_t hold_count;
    int16_t fade_out_count;
};
TileEffectTaskData* PortTile_TaskData(TaskRecord* task);
ShakeTaskData* PortTile_ShakeData(TaskRecord* task);
FlashTaskData* PortTile_FlashData(TaskRecord* task);

// The module's reset (new run, each test).
void port_tile_effects_reset();
