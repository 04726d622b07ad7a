#include "game/effects/heal_view.h"

#include "game/effects/effect_sprites.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <cstdio>
#include <string>

namespace {

using effects_common::kPaletteBytes;
using effects_common::kSpriteOffsetForm;

// The OBJ palettes start half-way into the layer's palette area.
constexpr int32_t kHealObjPalettes = 512;
// The sprite's tile and palette base.
constexpr uint32_t kHealBase = kHealPalette << 12 | kHealTile;

// The steps of one object's heal.
enum HealStep : int32_t {
    kHealSeek = 0, // look for the next standing crystal or obelisk, bring the camera, load the art
    kHealCamera = 1, // wait for the camera to stop
    kHealPlay = 2, // sound, sprite, heal
};

// The task's data.
struct HealViewTask {
    PortRetailAiSprite* sprite; // null without animation data, and once freed
    int32_t object; // index of the object in the list
    int32_t step; // HealStep
    int32_t frame; // frames played since the camera stopped
    ObjectHealTask heal; // the object's area and amount
    uint32_t kind;
};

// The heal view's art (one record; port_heal_view_reset assigns a default one).
struct HealViewState {
    // The animation data of the crystal's (0) and the obelisk's (1) heal sprite (none unless set).
    const uint8_t* heal_animation[2] = {};
    uint32_t heal_animation_size[2] = {}; // their bytes
};
HealViewState heal_view;

int heal_update(TaskRecord* task);
int heal_cleanup(TaskRecord* task);

// The presentation's script: the destroy callback frees the sprite, the per-frame callback runs the rest.
// NOLINTNEXTLINE(readability-identifier-naming)
const TaskCommand healing_script[] = {
    { kTaskOpSetDestroy, 0, heal_cleanup },
    { kTaskOpSetUpdate, 0, heal_update },
    { kTaskOpEnd, 0, nullptr },
};

HealViewTask heal_data(const TaskRecord* task)
{
    HealViewTask data;
    std::memcpy(&data, task->user, sizeof(data));
    return data;
}

bool obelisk(uint32_t kind)
{
    return kind == kObjectBlackObelisk;
}

// Whether a file of the ROM tree's art folder exists.
bool heal_art_exists(const char* name)
{
    const std::string path = port_files_root() + "/" + kHealArtDirectory + "/" + name;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

bool heal_art_present(uint32_t kind)
{
    return obelisk(kind) ? heal_art_exists(kObeliskHealTiles) && heal_art_exists(kObeliskHealPalette)
                         : heal_art_exists(kCrystalHealTiles) && heal_art_exists(kCrystalHealPalette);
}

// The first standing crystal or obelisk from list index `from` on, or -1.
int32_t next_healer(int32_t from, ObjectHealTask* heal)
{
    const BattleState& state = rules::battle();
    for (int32_t n = from; n < static_cast<int32_t>(kMapObjectSlots); ++n) {
        if (MapObject_Kind(state.map_objects[n]) == kObjectNone)
            break;
        if (MapObject_GetHealTask(&state.map_objects[n], heal) != 0)
            return n;
    }
    return -1;
}

// Brings the camera to the next object, loads its art and creates its sprite; false when no object is left.
bool heal_begin(HealViewTask& data)
{
    data.object = next_healer(data.object, &data.heal);
    if (data.object < 0)
        return false;
    data.kind = MapObject_Kind(rules::battle().map_objects[data.object]);
    effects_hooks().port_camera_scroll_tile(data.heal.x, data.heal.y, 1);
    PortCapture_ChangeDir(kHealArtDirectory);
    PortCapture_Unpack(
        PortCapture_Obj() + kHealTile * kTileBytes, obelisk(data.kind) ? kObeliskHealTiles : kCrystalHealTiles);
    PortCapture_LoadPalette(obelisk(data.kind) ? kObeliskHealPalette : kCrystalHealPalette, 0,
        kHealObjPalettes + static_cast<int32_t>(kHealPalette * kPaletteBytes), static_cast<int32_t>(kPaletteBytes));
    data.sprite = nullptr;
    if (const uint8_t* animation = heal_view.heal_animation[obelisk(data.kind) ? 1 : 0]) {
        data.sprite = PortCapture_CreateSprite(
            animation, heal_view.heal_animation_size[obelisk(data.kind) ? 1 : 0], 0, kSpriteOffsetForm);
        if (data.sprite != nullptr)
            data.sprite->base = kHealBase;
    }
    data.step = kHealCamera;
    data.frame = 0;
    return true;
}

// One frame after the camera stopped: the sound on the first, the sprite drawn on screen or only advanced, the heal
// on the 40th; true once the object is done.
bool heal_play(HealViewTask& data)
{
    ++data.frame;
    if (data.frame == 1)
        effects_hooks().port_unit_audio_effect(obelisk(data.kind) ? kSoundObeliskHeal : kSoundCrystalHeal);
    if (data.sprite != nullptr && data.sprite->data != nullptr) {
        int32_t x = 0;
        int32_t y = 0;
        effects_hooks().port_map_camera_point(
            static_cast<float>(16 * data.heal.x + 8), static_cast<float>(16 * (data.heal.y + 1)), &x, &y);
        if (x >= kHealDrawLeft && x <= kHealDrawRight && y >= kHealDrawTop && y <= kHealDrawBottom)
            PortCapture_DrawSprite(data.sprite, static_cast<uint32_t>(x) & 0x1FFu, static_cast<uint32_t>(y) & 0xFFu);
        else
            PortRetailAiSprite_Advance(data.sprite);
    }
    if (data.frame == kHealFrame) {
        ObjectHealTask heal = data.heal;
        ObjectHealTask_RepairUnits(&heal);
    }
    if (data.frame < kHealFrame || (data.sprite != nullptr && data.sprite->data != nullptr))
        return false;
    PortCapture_FreeSprite(data.sprite);
    data.sprite = nullptr;
    return true;
}

int heal_update(TaskRecord* task)
{
    HealViewTask data = heal_data(task);
    if (data.step == kHealSeek) {
        const bool begun = heal_begin(data);
        effects_common::store(task, data);
        if (!begun)
            Task_Destroy(task);
        return 1;
    }
    if (data.step == kHealCamera && effects_hooks().port_camera_busy() == 0)
        data.step = kHealPlay;
    if (data.step == kHealPlay && heal_play(data)) {
        ++data.object;
        data.step = kHealSeek;
    }
    effects_common::store(task, data);
    return 1;
}

int heal_cleanup(TaskRecord* task)
{
    HealViewTask data = heal_data(task);
    PortCapture_FreeSprite(data.sprite);
    data.sprite = nullptr;
    effects_common::store(task, data);
    return 1;
}

void port_heal_view_reset()
{
    heal_view = HealViewState {};
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_heal_view_reset)

int port_campaign_heal_view_start()
{
    BattleState* state = port_current_battle();
    if (state == nullptr || state->rules.battle_animations == 0 || PortRetailAi_CaptureViewInit() == 0
        || port_campaign_heal_view_pending() != 0)
        return 0;
    ObjectHealTask heal {};
    int32_t object = next_healer(0, &heal);
    if (object < 0)
        return 0;
    // Art missing from the ROM tree: no presentation, the objects heal at once.
    for (; object >= 0; object = next_healer(object + 1, &heal))
        if (!heal_art_present(MapObject_Kind(state->map_objects[object])))
            return 0;
    TaskRecord* task = Task_Create(healing_script, PortCapture_Root());
    if (task == nullptr)
        return 0;
    effects_common::store(task, HealViewTask { nullptr, 0, kHealSeek, 0, ObjectHealTask {}, 0 });
    return 1;
}

int port_campaign_heal_view_pending()
{
    return Task_FindByScript(healing_script) != nullptr ? 1 : 0;
}

void port_heal_view_set_animation(uint32_t kind, const uint8_t* animation, uint32_t size)
{
    if (kind == kObjectBlackCrystal || kind == kObjectBlackObelisk) {
        heal_view.heal_animation[obelisk(kind) ? 1 : 0] = animation;
        heal_view.heal_animation_size[obelisk(kind) ? 1 : 0] = size;
    }
}
