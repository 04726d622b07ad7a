/*
 * Plays explosions on map cells, with the screen shake and white flash that go with them, as
 * script-driven tasks keeping their state in the task's user bytes. A destroyed unit's effect
 * starts at once or waits in a ring queue while a cutscene or capture view is in the way. An
 * effect loads its graphics, then draws its sprite on each update, and an event raised by the
 * sprite starts sound, shake and flash. Shake and flash never touch pixels: they write an offset
 * and a brightness into tile_screen, which PortTile_Compose applies to the frame. Unit removal
 * tasks scroll to the unit, start its effect and then delete it.
 */
#include "game/effects/tile_effects.h"

#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/attack.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

using namespace rules;

// The one shake offset and one brightness shared by all shake and flash tasks. Nothing is summed,
// so when two of them run together the last writer of the frame wins.
TileScreenState tile_screen;

// The task data is laid directly over task->user by the casts below, so a struct that outgrew the
// buffer would overwrite whatever follows it.
static_assert(sizeof(TileEffectTaskData) <= kTaskUserDataSize);
static_assert(sizeof(ShakeTaskData) <= kTaskUserDataSize);
static_assert(sizeof(FlashTaskData) <= kTaskUserDataSize);

namespace {

using effects_common::kOffsetForm;
using effects_common::name;

// The x of the pair that ends a shake pattern.
constexpr int16_t kShakeEnd = 0x7FFF;
// Brightness of full white.
constexpr int32_t kFullWhite = 16;
// Kinds with a meaning of their own.
constexpr TileEffectKind kKindArmyBlast = 24;
// Kinds 25 and 26 share graphics, time scale, shake and flash, and differ only in the sound of
// their event.
constexpr TileEffectKind kKindBigBlastA = 25;
constexpr TileEffectKind kKindBigBlastB = 26;
constexpr TileEffectKind kKindPipeSeam = 28;
constexpr TileEffectKind kKindCrystal = 29;
constexpr TileEffectKind kKindObjectDestroyed = 30;
constexpr TileEffectKind kKindArmyFirst = 31;
constexpr TileEffectKind kKindArmyLast = 35;
// The game kind whose army blasts use their own graphics and whose unit blasts do not flash.
constexpr uint8_t kGameKindNoFlash = 4;
// Time scale of the big blasts (30720 / 100).
constexpr uint16_t kBigBlastScale = 307;
// The flat view's effect tiles: tile 404 (byte 0x3280), OBJ palette 5, base 0x5194.
constexpr uint32_t kFlatTile = 404;
constexpr uint32_t kFlatPalette = 5;
// Palette number in the top four bits and tile number in the low ten: 5 << 12 is 0x5000, and 404
// is 0x194. Changing the tile or palette above means changing this value too.
constexpr uint32_t kFlatBase = 0x5194;
// Sprite tag of a tile effect, and the offset-form flag every effect passes.
constexpr uint16_t kTileSpriteTag = 1;
// Bytes of one palette.
constexpr int32_t kTilePaletteBytes = 32;

// The graphics of a kind.
struct KindGraphics {
    // The animation is passed on as raw data with its size, while the textures and the palette are
    // file names that go through name(). Just one of the two textures is loaded, depending on the
    // view.
    const uint8_t* animation;
    uint32_t animation_size;
    const uint8_t* texture_3d;
    const uint8_t* texture_flat;
    const uint8_t* palette;
    uint32_t sound; // played when loaded; 0 none
};

// What an event of a kind plays.
struct KindEvent {
    // Values used at the moment the sprite raises its event, unlike KindGraphics::sound, which is
    // played at loading. Shake and flash lengths are in frames.
    uint32_t sound; // 0 none
    int32_t shake_pattern; // -1 none
    int32_t shake_frames;
    int32_t flash_in, flash_hold, flash_out; // flash_in < 0: none
    bool flash_always; // also in game kind 4
};

// The destruction queue (a ring), its first entry and its length.
struct Destruction {
    // Map cell coordinates, not pixels; PortTile_TileEffectTask_Update converts them.
    int32_t x, y;
    TileEffectKind kind;
};
// The destruction queue and the effects being started (one record; the resets clear it but starting_removal).
struct TileEffectsQueueState {
    // The oldest entry is at destruction_start and the next free one at (start + count) modulo the
    // size. Entries outside that span are stale and must not be read.
    Destruction destruction[kDestructionQueueSize];
    uint32_t destruction_start = 0;
    uint32_t destruction_count = 0;
    // The kind being started by PortTile_Start, for the visitor that cuts off other kinds.
    TileEffectKind startingKind = 0;
    // The unit of the removal task being created (its script runs before the task holds it).
    UnitRecord* starting_removal = nullptr;
};
TileEffectsQueueState tile_queue;

// Without a battle the kind is 0, so callers behave as in any game kind other than 4.
uint8_t game_kind()
{
    BattleState* state = port_current_battle();
    return state != nullptr ? state->rules.game_kind : 0;
}

// Picks files by ranges of kinds. Kinds 0..7, 9, 10 and 27, and whatever lies above 35, match no
// test and end at the plain explosion in the last return.
KindGraphics graphics_of(TileEffectKind kind)
{
    if (kind == 8 || kind == 11 || kind == kKindPipeSeam)
        return { PortTile_data_0213c220, sizeof(PortTile_data_0213c220), PortTile_data_021691d4, PortTile_data_021691d8,
            PortTile_data_021691d0, 0 };
    if (kind >= 12 && kind <= 17)
        return { PortTile_data_0213d8b8, sizeof(PortTile_data_0213d8b8), PortTile_data_021691dc, PortTile_data_021691e0,
            PortTile_data_021691e4, 0 };
    if (kind >= 18 && kind <= 23)
        return { PortTile_data_0213d948, sizeof(PortTile_data_0213d948), PortTile_data_021691e8, PortTile_data_021691ec,
            PortTile_data_021691f0, 0 };
    if (kind == kKindArmyBlast)
        return { PortTile_data_0213d6ac, sizeof(PortTile_data_0213d6ac), PortTile_data_02169218, PortTile_data_0216921c,
            PortTile_data_02169220, 0 };
    if (kind == kKindBigBlastA || kind == kKindBigBlastB)
        return { PortTile_data_0213d9c0, sizeof(PortTile_data_0213d9c0), PortTile_data_021691f4, PortTile_data_021691f8,
            PortTile_data_021691fc, 0 };
    if (kind == kKindCrystal)
        return { PortTile_data_0213c42c, sizeof(PortTile_data_0213c42c), PortTile_data_0216920c, PortTile_data_02169210,
            PortTile_data_02169214, 179 };
    if (kind == kKindObjectDestroyed)
        return { PortTile_data_0213c734, sizeof(PortTile_data_0213c734), PortTile_data_02169200, PortTile_data_02169204,
            PortTile_data_02169208, 177 };
    if (kind >= kKindArmyFirst && kind <= kKindArmyLast) {
        // One palette per army, indexed from kind 31: kind 33 takes entry 2. Entry 0 is also the
        // palette of kind 24, so kinds 24 and 31 look alike outside game kind 4.
        const uint8_t* palettes[5] = { PortTile_data_02169220, PortTile_data_02169224, PortTile_data_02169228,
            PortTile_data_0216922c, PortTile_data_02169230 };
        const uint8_t* palette = palettes[kind - kKindArmyFirst];
        if (game_kind() == kGameKindNoFlash)
            return { PortTile_data_0213d54c, sizeof(PortTile_data_0213d54c), PortTile_data_02169234,
                PortTile_data_02169238, palette, 0 };
        return { PortTile_data_0213d6ac, sizeof(PortTile_data_0213d6ac), PortTile_data_02169218, PortTile_data_0216921c,
            palette, 132 };
    }
    return { PortTile_data_0213d81c, sizeof(PortTile_data_0213d81c), PortTile_data_021691c8, PortTile_data_021691cc,
        PortTile_data_021691d0, 0 };
}

// Kinds 25, 26 and 28..30 have fixed records; the others share a short shake and flash and differ
// in sound.
KindEvent event_of(TileEffectKind kind)
{
    if (kind == kKindBigBlastA)
        return { 147, 2, 90, 90, 15, 30, true };
    if (kind == kKindBigBlastB)
        return { 146, 2, 90, 90, 15, 30, true };
    if (kind == kKindPipeSeam)
        return { 174, 1, 20, 4, 0, 2, true };
    if (kind == kKindCrystal)
        return { 178, 1, 20, 4, 0, 2, true };
    // No sound here, because graphics_of already gives this kind sound 177 when it loads.
    if (kind == kKindObjectDestroyed)
        return { 0, -1, 0, 4, 0, 2, true };
    uint32_t sound = 163;
    // The two ranges have different offsets: kind 11 gives 131 and kind 12 gives 134. The numbers
    // skipped, 132 and 133, are the army blasts' loading and event sounds. Kinds outside the tests
    // keep 163.
    if (kind >= 1 && kind <= 11)
        sound = static_cast<uint32_t>(120 + kind);
    else if (kind >= 12 && kind <= 23)
        sound = static_cast<uint32_t>(122 + kind);
    else if (kind == kKindArmyBlast || (kind >= kKindArmyFirst && kind <= kKindArmyLast))
        sound = 133;
    return { sound, 1, 20, 4, 0, 2, false };
}

// Everything above 2 falls to the last table. PortTile_Shake rejects numbers above 3 before
// calling.
const uint8_t* shake_pattern(uint32_t pattern)
{
    switch (pattern) {
    case 0: return PortTile_data_02157210;
    case 1: return PortTile_data_021571fc;
    case 2: return PortTile_data_021574c0;
    default: return PortTile_data_02157364;
    }
}

// Copies the bytes instead of casting the pointer, since a byte table need not be aligned for
// 16-bit reads.
int16_t read_i16(const uint8_t* at)
{
    int16_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// Chooses between the textured drawing path and the flat tile path. Loading and drawing both ask
// it, and they must agree for a given effect. No current context counts as the flat view.
bool on_main_view()
{
    return current_context() != nullptr && current_context() == screen_contexts.data_027c0288[0];
}

// The kind shown for a destroyed unit: its type's destruction kind, 24 as 30 + the army colour. The army colour is
// the owner's army byte (0..5), not its colour slot (1..6): the army-coloured kinds are 31..35, one per army 1..5,
// and army 0 shows as 31, where a colour slot of 6 would give kind 36, the plain explosion.
TileEffectKind unit_kind(const UnitRecord& unit)
{
    // A type outside the stats table gives kind 0, the plain explosion, instead of reading past
    // the table.
    TileEffectKind kind
        = unit.type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[unit.type].destroy_effect : 0;
    if (kind != kKindArmyBlast)
        return kind;
    BattleState& state = battle();
    // Army 3 gives 30 + 3 = 33, and army 0 is raised to 1 and gives 31, because 30 itself is the
    // destroyed-object kind.
    const uint32_t army = state.players_ptr[slot_owner(slot_of(state, &unit))].army;
    return kKindObjectDestroyed + static_cast<TileEffectKind>(army == 0 ? 1 : army);
}

// Visitor for Task_ForEachByScript. It receives nothing but the task, so the kind to spare comes
// through tile_queue.startingKind.
void cut_other_kind(TaskRecord* task)
{
    if (PortTile_TaskData(task)->kind != tile_queue.startingKind)
        Task_Destroy(task);
}

void stop_shake(TaskRecord* task)
{
    Task_Destroy(task);
}

// Starts the unit-removal task for a slot; the unit, or null when nothing started.
UnitRecord* start_removal(uint32_t slot)
{
    // Slot 0 is not a unit here, and the bounds are tested before units_ptr is indexed.
    if (slot < 1 || slot > 255)
        return nullptr;
    BattleState* state = port_current_battle();
    if (state == nullptr || state->units_ptr[slot].type == 0)
        return nullptr;
    if (PortRetailAi_CaptureViewPending() != 0 || PortRetailAi_CaptureViewInit() == 0)
        return nullptr;
    UnitRecord* unit = &state->units_ptr[slot];
    // Fixed: the new task runs its script at once, before its unit is stored; a script whose first command calls
    // the removal's functions finds the unit here instead of an unset pointer.
    tile_queue.starting_removal = unit;
    TaskRecord* task = Task_Create(PortTile_data_02168f48, PortCapture_Root());
    // Cleared before the null test so that a failed creation cannot leave removal_unit answering
    // with this unit for later tasks.
    tile_queue.starting_removal = nullptr;
    if (task == nullptr)
        return nullptr;
    // Stores the pointer itself, not a copy of the record: sizeof(unit) is the size of a pointer.
    // The unit's slot must therefore stay unchanged until the task has removed it.
    std::memcpy(task->user, &unit, sizeof(unit));
    return unit;
}

// While a removal is being created the pending unit takes precedence, since task->user is not
// filled yet; afterwards the pointer is read back from the task.
UnitRecord* removal_unit(TaskRecord* task)
{
    if (tile_queue.starting_removal != nullptr)
        return tile_queue.starting_removal;
    UnitRecord* unit;
    std::memcpy(&unit, task->user, sizeof(unit));
    return unit;
}

} // namespace

TileEffectTaskData* PortTile_TaskData(TaskRecord* task)
{
    return reinterpret_cast<TileEffectTaskData*>(task->user);
}

ShakeTaskData* PortTile_ShakeData(TaskRecord* task)
{
    return reinterpret_cast<ShakeTaskData*>(task->user);
}

FlashTaskData* PortTile_FlashData(TaskRecord* task)
{
    return reinterpret_cast<FlashTaskData*>(task->user);
}

// Starts an effect on a map cell. Running effects of the same kind go on beside it, while those of
// other kinds are destroyed. A null parent means the capture root.
TaskRecord* PortTile_Start(int32_t x, int32_t y, TileEffectKind kind, TaskRecord* parent)
{
    tile_queue.startingKind = kind;
    // The sweep must come before the creation: the new task's kind is not stored yet, so the
    // visitor could take it for another kind and destroy it.
    Task_ForEachByScript(PortTile_gTileEffectTaskScript, cut_other_kind);
    TaskRecord* task
        = Task_CreateChild(PortTile_gTileEffectTaskScript, parent != nullptr ? parent : PortCapture_Root());
    if (task == nullptr)
        return nullptr;
    *PortTile_TaskData(task) = TileEffectTaskData { x, y, nullptr, kind };
    return task;
}

// A positive frame count ends the shake after that many frames, repeating the pattern as needed. A
// count of -1 plays the pattern once, and 0 keeps repeating it, normally until PortTile_StopShake.
// The count is narrowed to 16 bits.
void PortTile_Shake(uint32_t pattern, int32_t frames, TaskRecord* parent)
{
    if (pattern > 3) {
        port_task_fault("invalid tile shake");
        return;
    }
    TaskRecord* task = Task_Create(PortTile_gScreenShakeScript, parent != nullptr ? parent : PortCapture_Root());
    if (task == nullptr)
        return;
    ShakeTaskData* data = PortTile_ShakeData(task);
    data->frame_limit = static_cast<int16_t>(frames);
    data->pattern = shake_pattern(pattern);
}

// Sets the offset to zero itself after destroying the tasks, so the picture is back in place
// without waiting for another shake step.
void PortTile_StopShake()
{
    Task_ForEachByScript(PortTile_gScreenShakeScript, stop_shake);
    tile_screen.PortTile_ShakeX = 0;
    tile_screen.PortTile_ShakeY = 0;
}

void PortTile_Flash(int32_t fade_in, int32_t hold, int32_t fade_out, TaskRecord* parent)
{
    TaskRecord* task = Task_Create(PortTile_data_02157480, parent != nullptr ? parent : PortCapture_Root());
    if (task == nullptr)
        return;
    FlashTaskData* data = PortTile_FlashData(task);
    data->fade_in = static_cast<int16_t>(fade_in);
    data->hold = static_cast<int16_t>(hold);
    data->fade_out = static_cast<int16_t>(fade_out);
}

// Shakes that repeat without a limit or play once by -1 do not count as pending, so code waiting
// on this does not hang on an endless shake. Just the one shake found by the search is examined.
int PortTile_FlashOrTimedShakePending()
{
    if (Task_FindByScript(PortTile_data_02157480) != nullptr)
        return 1;
    TaskRecord* shake = Task_FindByScript(PortTile_gScreenShakeScript);
    return shake != nullptr && PortTile_ShakeData(shake)->frame_limit > 0 ? 1 : 0;
}

void PortTile_UnitDestroyedEffect(UnitRecord* unit)
{
    // A carried unit has no cell of its own on show, so its loss plays nothing.
    if (unit == nullptr || (unit->flags & kFlagCarried) != 0)
        return;
    // In fog the effect plays only if the visible-unit grid holds this very unit in its cell;
    // otherwise the explosion would give away a hidden unit.
    if (Map_IsFoggy() != 0) {
        BattleState& state = battle();
        uint32_t cell = 0;
        if (!cell_index(state, unit->x, unit->y, &cell)
            || state.map_grid_ptr->visible_units[cell] != slot_of(state, unit))
            return;
    }
    // Worked out now and queued as a plain value with the cell, so a waiting entry does not depend
    // on the unit record, which may be gone by the time it plays.
    TileEffectKind kind = unit_kind(*unit);
    if (PortRetailAi_CaptureViewInit() == 0)
        return;
    if (effects_hooks().port_cutscene_active() != 0 || PortRetailAi_CaptureViewPending() != 0) {
        // When the ring is full the new effect is dropped and the ones already waiting are kept.
        if (tile_queue.destruction_count >= kDestructionQueueSize)
            return;
        // With start 2 and count 3 the entry goes to index 5, wrapped by the ring size.
        tile_queue.destruction[(tile_queue.destruction_start + tile_queue.destruction_count) % kDestructionQueueSize]
            = Destruction { unit->x, unit->y, kind };
        ++tile_queue.destruction_count;
        return;
    }
    PortTile_Start(unit->x, unit->y, kind, nullptr);
}

// Starts one waiting effect per call, oldest first. Because PortTile_Start cuts off effects of
// other kinds, the caller's pace decides how much of the previous one is seen.
void PortTile_StartNextDestruction()
{
    if (tile_queue.destruction_count == 0 || effects_hooks().port_cutscene_active() != 0)
        return;
    // Copied out and taken off the ring before the start, so the queue is already consistent if
    // the started task's script looks at it.
    Destruction next = tile_queue.destruction[tile_queue.destruction_start];
    tile_queue.destruction_start = (tile_queue.destruction_start + 1) % kDestructionQueueSize;
    --tile_queue.destruction_count;
    PortTile_Start(next.x, next.y, next.kind, nullptr);
}

int PortTile_DestructionPending()
{
    return tile_queue.destruction_count != 0 ? 1 : 0;
}

// Drops the waiting effects by zeroing the count; the entries keep their old contents, which are
// not read again. It does not stop running tasks, which can write the offset and brightness anew.
void PortTile_Reset()
{
    tile_screen.PortTile_ShakeX = 0;
    tile_screen.PortTile_ShakeY = 0;
    tile_screen.PortTile_Brightness = 0;
    tile_queue.destruction_start = 0;
    tile_queue.destruction_count = 0;
}

int PortTile_ZadideStart(uint32_t slot)
{
    UnitRecord* unit = start_removal(slot);
    if (unit == nullptr)
        return 0;
    BattleState& state = battle();
    // The loss is counted only when the removal task started and the current player's controller
    // is 1. PortTile_DeleteStart starts the same task without counting.
    if (state.players_ptr[state.current_player].controller == 1)
        Unit_CountDestroyed(unit);
    return 1;
}

int PortTile_DeleteStart(uint32_t slot)
{
    return start_removal(slot) != nullptr ? 1 : 0;
}

// Works in place on a 256 x 192 frame: first the shift, then the whitening, so the black borders
// uncovered by a shake are whitened as well. With no offset and no brightness the frame stays
// untouched.
void PortTile_Compose(uint32_t* frame)
{
    constexpr int32_t kWidth = 256;
    constexpr int32_t kHeight = 192;
    int32_t dx = tile_screen.PortTile_ShakeX;
    int32_t dy = tile_screen.PortTile_ShakeY;
    if (dx != 0 || dy != 0) {
        // The shift needs a copy, because in place it would read pixels it had already
        // overwritten. The 192 KB buffer is static to stay off the stack, so two calls must not
        // run at the same time.
        static uint32_t source[kWidth * kHeight];
        std::memcpy(source, frame, sizeof(source));
        for (int32_t r = 0; r < kHeight; ++r)
            for (int32_t c = 0; c < kWidth; ++c) {
                // Looks up where each target pixel comes from. With dx = 4, column 10 shows source
                // column 6, and columns 0..3 have no source and turn black.
                int32_t sc = c - dx;
                int32_t sr = r - dy;
                bool outside = sc < 0 || sc >= kWidth || sr < 0 || sr >= kHeight;
                frame[r * kWidth + c] = outside ? 0xFF000000u : source[sr * kWidth + sc];
            }
    }
    if (tile_screen.PortTile_Brightness > 0) {
        // Capped at 16, since a larger factor would push a channel past 255 and spill into the
        // next one.
        uint32_t k = static_cast<uint32_t>(
            tile_screen.PortTile_Brightness < kFullWhite ? tile_screen.PortTile_Brightness : kFullWhite);
        for (int32_t i = 0; i < kWidth * kHeight; ++i) {
            uint32_t pixel = frame[i];
            uint32_t out = 0xFF000000u;
            for (uint32_t shift = 0; shift <= 16; shift += 8) {
                uint32_t v = (pixel >> shift) & 0xFF;
                // Moves the channel k sixteenths of the way to 255: v = 100 with k = 8 gives 100 +
                // 155 * 8 / 16 = 177, and k = 16 gives 255. The alpha byte is set to opaque rather
                // than blended.
                out |= (v + (255 - v) * k / 16) << shift;
            }
            frame[i] = out;
        }
    }
}

// Reading clears the event, so one event starts its sound, shake and flash once and not on every
// following frame.
uint16_t PortTile_Event(PortRetailAiSprite* sprite)
{
    uint16_t event = sprite->event;
    sprite->event = 0;
    return event;
}

void PortTile_Scroll(int32_t x, int32_t y)
{
    effects_hooks().port_camera_scroll_tile(x, y, 0);
}

void PortTile_Remove(uint32_t slot)
{
    Unit_Remove(slot, 1);
}

// Swaps the table but keeps the position, so playing goes on at the same index of the new pattern
// until the end marker or PortTile_ScreenShake_Init sets it back.
void PortTile_SetShake(TaskRecord* task, uint32_t pattern)
{
    PortTile_ShakeData(task)->pattern = shake_pattern(pattern);
}

int PortTile_TileEffectTask_Destroy(TaskRecord* task)
{
    // The pointer is nulled after the free, so a later update takes its no-sprite path instead of
    // drawing a freed sprite.
    PortCapture_FreeSprite(PortTile_TaskData(task)->sprite);
    PortTile_TaskData(task)->sprite = nullptr;
    return 1;
}

int PortTile_ScrollTask(TaskRecord* task)
{
    PortTile_Scroll(PortTile_TaskData(task)->x, PortTile_TaskData(task)->y);
    return 1;
}

// Leaves the script waiting while the camera moves, so the steps after it start once the camera is
// at rest.
int PortTile_WaitCamera(TaskRecord* task)
{
    if (effects_hooks().port_camera_busy() == 0)
        Task_ResumeScript(task);
    return 1;
}

int PortTile_MapSpriteTask_LoadKindGraphics(TaskRecord* task)
{
    TileEffectTaskData* data = PortTile_TaskData(task);
    KindGraphics kind = graphics_of(data->kind);
    data->sprite = PortCapture_CreateSprite(kind.animation, kind.animation_size, kTileSpriteTag, kOffsetForm);
    // Without a sprite nothing is loaded or played; PortTile_TileEffectTask_Update then finds the
    // null sprite and lets the script go on.
    if (data->sprite == nullptr)
        return 1;
    PortCapture_ChangeDir(name(PortTile_data_02169180));
    if (on_main_view()) {
        PortCapture_LoadEffectTexture(name(kind.texture_3d), name(kind.palette));
    } else {
        // 32 bytes per tile, so tile 404 starts at byte 12928 (0x3280). The sprite's base set
        // below must name the same tile and palette.
        PortCapture_Unpack(PortCapture_Obj() + kFlatTile * 32, name(kind.texture_flat));
        // The 16 background palettes come before the object palettes, so object palette 5 is
        // number 21 and starts at byte 21 * 32 = 672.
        PortCapture_LoadPalette(
            name(kind.palette), 0, static_cast<int32_t>(16 + kFlatPalette) * kTilePaletteBytes, kTilePaletteBytes);
        data->sprite->base = kFlatBase;
    }
    if (kind.sound != 0)
        effects_hooks().port_unit_audio_effect(kind.sound);
    if (data->kind == kKindBigBlastA || data->kind == kKindBigBlastB) {
        data->sprite->time_scale = kBigBlastScale;
        // The sprite is retimed after the scale is stored, so that the new scale applies to the
        // animation already set up.
        PortRetailAiSprite_Retime(data->sprite);
    }
    return 1;
}

int PortTile_TileEffectTask_Update(TaskRecord* task)
{
    TileEffectTaskData* data = PortTile_TaskData(task);
    PortRetailAiSprite* sprite = data->sprite;
    // A sprite that was never created or has no animation data left has nothing to draw, and
    // resuming here keeps the script from waiting on it forever.
    if (sprite == nullptr || sprite->data == nullptr) {
        Task_ResumeScript(task);
        return 1;
    }
    if (PortTile_Event(sprite) != 0) {
        KindEvent event = event_of(data->kind);
        // Shake and flash are attached to the effect's parent, which makes them siblings of the
        // effect and not its children.
        TaskRecord* parent = Task_GetParent(task);
        if (event.sound != 0)
            effects_hooks().port_unit_audio_effect(event.sound);
        // Tested before the cast, because -1 as an unsigned number would reach PortTile_Shake as
        // an invalid pattern and raise a fault.
        if (event.shake_pattern >= 0)
            PortTile_Shake(static_cast<uint32_t>(event.shake_pattern), event.shake_frames, parent);
        if (event.flash_always || game_kind() != kGameKindNoFlash)
            PortTile_Flash(event.flash_in, event.flash_hold, event.flash_out, parent);
    }
    // The anchor is the bottom centre of a 16-pixel cell: cell (3, 2) gives x = 56 and y = 48.
    int32_t wx = 16 * data->x + 8;
    int32_t wy = 16 * (data->y + 1);
    if (on_main_view()) {
        PortCapture_DrawEffect(sprite, wx, wy);
    } else {
        // The flat view draws in screen coordinates, so the map scroll is taken off here, while
        // PortCapture_DrawEffect gets map pixels.
        const MapHeader& header = *battle().map_header_ptr;
        PortCapture_DrawMapSprite(sprite, wx - header.scroll_x, wy - header.scroll_y);
    }
    // Tested again after drawing, so an animation that runs out during the draw resumes the script
    // in this frame and not one later.
    if (sprite->data == nullptr)
        Task_ResumeScript(task);
    return 1;
}

int PortTile_ScreenShake_Init(TaskRecord* task)
{
    tile_screen.PortTile_ShakeX = 0;
    tile_screen.PortTile_ShakeY = 0;
    // Resets the progress fields and leaves pattern and frame_limit alone, since those belong to
    // PortTile_Shake.
    ShakeTaskData* data = PortTile_ShakeData(task);
    data->position = 0;
    data->frames_played = 0;
    return 1;
}

int PortTile_ScreenShake_Update(TaskRecord* task)
{
    ShakeTaskData* data = PortTile_ShakeData(task);
    // An entry is two 16-bit values, x then y, so position 3 starts at byte 12. The pattern must
    // be set before the first update.
    const uint8_t* pair = data->pattern + 4 * data->position;
    ++data->position;
    if (read_i16(pair) == kShakeEnd) {
        data->position = 0;
        // The single-play case ends on the marker itself and leaves the last offset for
        // PortTile_ScreenShake_End to clear.
        if (data->frame_limit == -1) {
            Task_ResumeScript(task);
            return 1;
        }
        pair = data->pattern;
        // Entry 0 is played in this same frame, so the next one is 1. A five-pair pattern with a
        // limit of 20 thus plays exactly four times, with no idle frame at the marker.
        data->position = 1;
    }
    tile_screen.PortTile_ShakeX = read_i16(pair);
    tile_screen.PortTile_ShakeY = read_i16(pair + 2);
    ++data->frames_played;
    if (static_cast<int32_t>(data->frames_played) == data->frame_limit)
        Task_ResumeScript(task);
    return 1;
}

int PortTile_ScreenShake_End(TaskRecord*)
{
    tile_screen.PortTile_ShakeX = 0;
    tile_screen.PortTile_ShakeY = 0;
    return 1;
}

int PortTile_ScreenFlash_Init(TaskRecord* task)
{
    FlashTaskData* data = PortTile_FlashData(task);
    // A flash without a fade-in must start fully white here, because
    // PortTile_ScreenFlash_UpdateFadeIn writes no brightness for a length of 0.
    tile_screen.PortTile_Brightness = data->fade_in == 0 ? kFullWhite : 0;
    data->fade_in_count = data->hold_count = data->fade_out_count = 0;
    return 1;
}

// Counts before easing, so the last of fade_in frames reaches full white. The common 4, 0, 2 flash
// rises for four frames, skips the hold and falls for two.
int PortTile_ScreenFlash_UpdateFadeIn(TaskRecord* task)
{
    FlashTaskData* data = PortTile_FlashData(task);
    if (data->fade_in > 0) {
        ++data->fade_in_count;
        tile_screen.PortTile_Brightness = Math_Ease(0, 0, kFullWhite, data->fade_in_count, data->fade_in);
    }
    if (data->fade_in_count >= data->fade_in)
        Task_ResumeScript(task);
    return 1;
}

int PortTile_ScreenFlash_UpdateHold(TaskRecord* task)
{
    FlashTaskData* data = PortTile_FlashData(task);
    if (data->hold > 0)
        ++data->hold_count;
    // Kept: `>=` where the flash resumes when the count reaches the hold: the count starts at 0 and grows by one a
    // frame, so both end on the same frame, and a hold of 0 (never counted) resumes at once as it should.
    if (data->hold_count >= data->hold)
        Task_ResumeScript(task);
    return 1;
}

// Mirrors the fade-in from full white to 0. A length of 0 passes at once and leaves the brightness
// unchanged.
int PortTile_ScreenFlash_UpdateFadeOut(TaskRecord* task)
{
    FlashTaskData* data = PortTile_FlashData(task);
    if (data->fade_out > 0) {
        ++data->fade_out_count;
        tile_screen.PortTile_Brightness = Math_Ease(0, kFullWhite, 0, data->fade_out_count, data->fade_out);
    }
    if (data->fade_out_count >= data->fade_out)
        Task_ResumeScript(task);
    return 1;
}

int PortTile_ScreenFlash_End(TaskRecord* task)
{
    // Quirk: a flash without a fade-out leaves the brightness where it was.
    if (PortTile_FlashData(task)->fade_out != 0)
        tile_screen.PortTile_Brightness = 0;
    return 1;
}

int PortTile_UnitCrash_ScrollToUnit(TaskRecord* task)
{
    UnitRecord* unit = removal_unit(task);
    // In game kind 4 the camera stays where it is.
    if (game_kind() != kGameKindNoFlash)
        PortTile_Scroll(unit->x, unit->y);
    return 1;
}

int PortTile_UnitDestroyTask_PlayEffectAndRemove(TaskRecord* task)
{
    UnitRecord* unit = removal_unit(task);
    BattleState& state = battle();
    // The effect needs the unit's cell, type and owner, so it starts before the removal. The unit
    // tiles are rebuilt last, once the unit is gone from the map data.
    PortTile_Start(unit->x, unit->y, unit_kind(*unit), task);
    PortTile_Remove(slot_of(state, unit));
    Map_RebuildUnitTiles();
    return 1;
}

int PortTile_Refresh(TaskRecord*)
{
    Map_RebuildUnitTiles();
    return 1;
}

// Adds to PortTile_Reset the clearing of the queue's old entries and of the starting kind, so
// nothing carries over from an earlier run.
void port_tile_effects_reset()
{
    PortTile_Reset();
    std::memset(tile_queue.destruction, 0, sizeof(tile_queue.destruction));
    tile_queue.startingKind = 0;
}
KEST_MODULE_RESET(Subsystem, port_tile_effects_reset)
