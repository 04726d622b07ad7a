#include "game/effects/fx2b_pending.h"

#include "game/effects/volcano.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"

// Replaced when the effect sprite layer lands: a root record of its own, never run.
static TaskRecord gPendingRoot {};

TaskRecord* PortCapture_Root()
{
    return &gPendingRoot;
}

// Replaced when the effect sprite layer lands: pending while a task hangs under the root or an eruption runs.
int PortRetailAi_CaptureViewPending()
{
    return gPendingRoot.first_child != nullptr || PortVolcano_Pending() != 0 ? 1 : 0;
}

// Replaced when the effect sprite layer lands.
int PortCapture_MenuPush(TaskRecord* task)
{
    (void)task;
    BattleState* state = port_current_battle();
    ++state->presentation_hold;
    return 1;
}

// Replaced when the effect sprite layer lands.
int PortCapture_MenuPop(TaskRecord* task)
{
    (void)task;
    BattleState* state = port_current_battle();
    if (static_cast<int8_t>(state->presentation_hold) > 0)
        --state->presentation_hold;
    return 1;
}

// Replaced when the tile effects land: no tile effect task is created.
TaskRecord* PortTile_Start(int32_t x, int32_t y, int32_t kind, TaskRecord* parent)
{
    (void)x;
    (void)y;
    (void)kind;
    (void)parent;
    return nullptr;
}

// Replaced when the tile effects land: no shake.
void PortTile_Shake(uint32_t pattern, int32_t frames, TaskRecord* parent)
{
    (void)pattern;
    (void)frames;
    (void)parent;
}

// Replaced when the tile effects land: no flash.
void PortTile_Flash(int32_t fade_in, int32_t hold, int32_t fade_out, TaskRecord* parent)
{
    (void)fade_in;
    (void)hold;
    (void)fade_out;
    (void)parent;
}

// Replaced when the tile effects land: no scroll.
void PortTile_Scroll(int32_t x, int32_t y)
{
    (void)x;
    (void)y;
}

// Replaced when the effect sprite layer lands: no sprite slot.
PortRetailAiSprite* PortCapture_CreateSprite(const void* animation, uint32_t tag, uint32_t flags)
{
    (void)animation;
    (void)tag;
    (void)flags;
    return nullptr;
}

// Replaced when the effect sprite layer lands.
void PortCapture_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation)
{
    (void)sprite;
    (void)animation;
}

// Replaced when the effect sprite layer lands.
void PortCapture_FreeSprite(PortRetailAiSprite* sprite)
{
    (void)sprite;
}

// Replaced when the effect sprite layer lands: nothing is drawn and a missing sprite has ended.
int PortCapture_DrawMapSprite(PortRetailAiSprite* sprite, int32_t x, int32_t y)
{
    (void)sprite;
    (void)x;
    (void)y;
    return 0;
}

// Replaced when the effect sprite layer lands: a tile area of the layer's size.
static uint8_t gPendingObj[32 * 1024];

uint8_t* PortCapture_Obj()
{
    return gPendingObj;
}

// Replaced when the effect sprite layer lands.
void PortCapture_ChangeDir(const char* directory)
{
    (void)directory;
}

// Replaced when the effect sprite layer lands: nothing is decoded.
uint32_t PortCapture_Unpack(uint8_t* destination, const char* name)
{
    (void)destination;
    (void)name;
    return 0;
}

// Replaced when the effect sprite layer lands: nothing is read.
void PortCapture_LoadPalette(const char* name, int32_t file_offset, int32_t palette_offset, int32_t length)
{
    (void)name;
    (void)file_offset;
    (void)palette_offset;
    (void)length;
}

// Replaced when the sprite animation player lands.
PortRetailAiSprite* PortRetailAiSprite_Init(
    PortRetailAiSprite* sprite, const uint8_t* data, uint32_t tag, uint32_t flags)
{
    *sprite = PortRetailAiSprite { data, nullptr, 0, flags, tag };
    return sprite;
}

// Replaced when the sprite animation player lands.
PortRetailAiSprite* PortRetailAiSprite_SetAnimation(PortRetailAiSprite* sprite, uint32_t n)
{
    if (sprite != nullptr && sprite->data != nullptr)
        sprite->animation = n;
    return sprite;
}

// Replaced when the sprite animation player lands: every animation ends after its first frame.
int PortRetailAiSprite_Advance(PortRetailAiSprite* sprite)
{
    (void)sprite;
    return 0;
}

// Replaced when the effect sprite layer lands: nothing is drawn.
int raster(uint32_t* frame, const ObjDraw& entry, const uint8_t* tiles, uint32_t tile_length, const uint8_t* palette)
{
    (void)frame;
    (void)entry;
    (void)tiles;
    (void)tile_length;
    (void)palette;
    return 0;
}
