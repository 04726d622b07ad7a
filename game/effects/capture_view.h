// The property capture presentation: the capture picture above a property being captured (the property's picture
// shrinking as the capture goes on, the capturing army's figure on it, the remaining points counting down and,
// when the capture completes, the picture growing back in the new owner's colours with a completion mark). It is
// a small tree of effect tasks running the capture scripts of capture.bin; the callbacks below are bound into them.
//
// Capture progress counts 0..20 (20 = captured); the picture shows the remaining points, 20 - progress.
#pragma once

#include "game/effects/sprite_anim.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>

// The controller task's data (script data_021690f8).
struct CaptureControllerData {
    uint16_t x, y; // screen position of the picture
    uint8_t player; // the capturing player
    uint8_t before, after; // progress before and after
    uint8_t new_tile_code; // the property's terrain attribute with the capturing player as owner
    TaskRecord* picture;
};
// The picture task's data (script data_02168df0).
struct CapturePictureData {
    PortRetailAiSprite* caption;
    PortRetailAiSprite* figure;
    PortRetailAiSprite* property;
    uint16_t x, y;
    uint16_t shake; // 0 or 1
    uint16_t shown; // the progress shown
    uint8_t player, owner;
    uint8_t before, after;
    uint8_t tile_code; // the property's terrain attribute before the capture
    int16_t offset; // stored by the controller, not read
};
// A counter child: count up {value, target}, count down {value}, picture shake {value = frame count}.
struct CaptureCounterData {
    uint16_t value;
    uint16_t target;
};
// The completion mark (script data_02168ea8).
struct CaptureMarkData {
    PortRetailAiSprite* sprite;
    uint16_t x, y;
    uint16_t frames;
};

// Starts the presentation for cell (x, y); answers the picture task.
TaskRecord* PortCapture_StartDisplay(int32_t x, int32_t y, uint32_t before, uint32_t after, uint32_t player);
// Plays the capture-complete sounds; 1 for a headquarters taken by the viewing side.
int PortCapture_CompleteSound(uint32_t player, uint32_t tile_code);
// Reads the property's picture to `tile` and the owner's army palette to OBJ palette `palette`.
void PortCapture_PropertyPicture_Load(uint32_t tile_code, uint32_t tile, uint32_t obj_palette);
// Loads a player's army figure to tile 532 and its army palette to OBJ palette `palette`.
void PortCapture_CaptureArmyGfx_Load(uint32_t player, uint32_t obj_palette);
// The army style of a property's picture.
uint32_t Map_GetTileArmy(uint32_t tile_code);
// The shown progress of a running capture picture, or -1.
int32_t PortRetailAi_CaptureViewPoints();

CaptureControllerData* PortCapture_ControllerData(TaskRecord* task);
CapturePictureData* PortCapture_PictureData(TaskRecord* task);
CaptureCounterData* PortCapture_CounterData(TaskRecord* task);
CaptureMarkData* PortCapture_MarkData(TaskRecord* task);

// Script callbacks.
int PortCapture_CapturePicture_Init(TaskRecord* task);
int PortCapture_CapturePicture_Draw(TaskRecord* task);
int PortCapture_CapturePicture_FreeSprites(TaskRecord* task);
int PortCapture_CapturePicture_InitOffset(TaskRecord* task);
int PortCapture_CaptureShake_Start(TaskRecord* task);
int PortCapture_ResetCount(TaskRecord* task);
int PortCapture_CaptureShake_Update(TaskRecord* task);
int PortCapture_CaptureCountUp_Start(TaskRecord* task);
int PortCapture_CountSound(TaskRecord* task);
int PortCapture_CaptureCountUp_Update(TaskRecord* task);
int PortCapture_CaptureTask_ShowCompletion(TaskRecord* task);
int PortCapture_StartDown(TaskRecord* task);
int PortCapture_CaptureCountDown_Update(TaskRecord* task);
int PortCapture_CaptureDone_Init(TaskRecord* task);
int PortCapture_CaptureDone_Draw(TaskRecord* task);
int PortCapture_FreeDone(TaskRecord* task);
