/*
 * Carries out the acting unit's attack on a map object or pipe seam and shows its outcome as
 * effect tasks. The two attack functions work out the damage and lower the stored HP at once, then
 * create a task whose user bytes hold the cell, object, attacker and origin. Callbacks taking that
 * task read those bytes back: one starts a child hit task and counts a destruction, another ends
 * the attacker's action. The child takes its own snapshot of kind and remaining HP, from which the
 * effect, the terrain change and the object's removal are decided. HP must therefore be reduced
 * before the hit task starts.
 */
#include "game/effects/object_effects.h"

#include "game/effects/capture_view.h"
#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>
#include <type_traits>

namespace {

using effects_common::store;

// The player records of a front.
constexpr uint32_t kPlayers = kPlayerCount + 1;

// Terrain after a destruction: plain ground, and the broken weak point.
constexpr uint8_t kPlainAttribute = 1;
constexpr uint16_t kPlainTileCode = 4;
constexpr uint8_t kWeakPointRubbleAttribute = 27;
constexpr uint16_t kWeakPointRubbleTileCode = 378;
// Pipe seam tile codes, whole and broken.
constexpr uint16_t kSeamTileA = 354;
constexpr uint16_t kSeamTileB = 355;
constexpr uint16_t kSeamBrokenA = 290;
constexpr uint16_t kSeamBrokenB = 291;

// Returns a copy made with memcpy, so changing the result leaves the task as it was. The assertion
// rejects a data type that outgrows the user bytes or can't be copied bytewise.
template <class T> T load(const TaskRecord* task)
{
    static_assert(sizeof(T) <= kTaskUserDataSize && std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, task->user, sizeof(T));
    return value;
}

// Changes a cell's terrain attribute and tile code; nothing outside the map.
void set_cell(int32_t x, int32_t y, uint8_t attribute, uint16_t code)
{
    BattleState& state = rules::battle();
    uint32_t index = 0;
    if (!rules::cell_index(state, x, y, &index))
        return;
    // Attribute and tile code are parallel arrays under one index and change together, so the
    // rules and the picture agree on the cell.
    state.map_grid_ptr->terrain[index] = attribute;
    state.map_grid_ptr->tile_codes[index] = code;
}

// The refresh after a destroyed object changed the terrain.
void refresh_after_change(MapObject* removed)
{
    // The removal has to stay between these two calls. A pipe seam passes null because it is map
    // data without a MapObject, and then only the two calls run.
    func_020c4018();
    if (removed != nullptr)
        MapObject_Remove(removed);
    func_020c4448();
}

// A counter of destroyed objects in the attacking player's record + 1, up to 99.
void count_kill(uint32_t player, uint8_t PlayerRecord::*counter)
{
    // The remainder keeps the index within the kPlayers records, whatever number comes in.
    uint8_t& value = rules::battle().players_ptr[player % kPlayers].*counter;
    if (value < kObjectKillCap)
        ++value;
}

// Play counter + 1 for a human attacker.
void count_play(uint32_t player, uint32_t offset)
{
    const BattleState& state = rules::battle();
    if (state.players_ptr[player % kPlayers].controller != kControllerHuman)
        return;
    PlayRecords_Increment(offset, kPlayCounterCap);
}

// The pipe seam's tile HP at (x, y), 0 outside the map.
int16_t seam_hp(int32_t x, int32_t y)
{
    BattleState& state = rules::battle();
    uint32_t index = 0;
    if (!rules::cell_index(state, x, y, &index))
        return 0;
    // The HP shares its byte with the kTileCrystalRange marking, which the mask strips so that a
    // marked seam at zero HP still reads as 0.
    return static_cast<int16_t>(state.tile_hp[index] & kTileHpMask);
}

// The music dimming task and a tile effect on a cell, both under the root.
TaskRecord* dimmed_blast(int32_t x, int32_t y, int32_t kind)
{
    // The dimming is a separate task that isn't returned; the caller gets the tile effect alone,
    // and a null result doesn't mean that no dimming began.
    PortObject_StartDimming();
    return PortTile_Start(x, y, kind, nullptr);
}

// The same on an object's target cell.
TaskRecord* dimmed_blast_on(MapObject* object, int32_t kind)
{
    // Fixed: without an object nothing starts, instead of reading its cell through a null pointer.
    if (object == nullptr)
        return nullptr;
    // The object's own cell is the starting value, so it stands unless MapObject_GetTargetTile
    // writes another.
    int32_t x = object->x;
    int32_t y = object->y;
    MapObject_GetTargetTile(object, &x, &y);
    return dimmed_blast(x, y, kind);
}

// Both kinds of hit go through here. The data is stored only if a task was created, and null is
// passed on to the caller otherwise.
TaskRecord* start_hit(const ObjectHitTask& data, TaskRecord* parent)
{
    TaskRecord* task = Task_CreateChild(PortObject_data_02168d68, parent);
    if (task != nullptr)
        store(task, data);
    return task;
}

} // namespace

ObjectAttackTask PortObject_AttackData(const TaskRecord* task)
{
    return load<ObjectAttackTask>(task);
}

ObjectHitTask PortObject_HitData(const TaskRecord* task)
{
    return load<ObjectHitTask>(task);
}

// Hits the object on the cell, or treats the cell as a pipe seam when there is none. The HP is
// written before the task is created, so a null result means that no effect runs, not that the
// attack did nothing.
TaskRecord* PortRetailAi_ActingUnit_AttackObject(int32_t x, int32_t y, uint16_t origin)
{
    MapObject* object = Map_GetObjectAt(x, y);
    if (object == nullptr)
        return PortRetailAi_ActingUnit_AttackTile(x, y, origin);
    BattleState& state = rules::battle();
    const int16_t destination[2]
        = { static_cast<int16_t>(state.destination_x), static_cast<int16_t>(state.destination_y) };
    Combat_CalcDamageToTarget(state.acting_slot, MapObject_Kind(*object), destination);
    // Computed signed and then clamped, since the unsigned HP field would wrap: 20 HP less 35
    // damage is -15 and is stored as 0.
    const int32_t left = static_cast<int32_t>(object->hp) - state.fighters[0].damage;
    object->hp = static_cast<uint8_t>(left < 0 ? 0 : left);
    TaskRecord* task = PortObject_Allocate();
    if (task == nullptr)
        return nullptr;
    store(task, ObjectAttackTask { x, y, object, state.acting_unit, origin });
    return task;
}

TaskRecord* PortRetailAi_ActingUnit_AttackTile(int32_t x, int32_t y, uint16_t origin)
{
    BattleState& state = rules::battle();
    const int16_t destination[2]
        = { static_cast<int16_t>(state.destination_x), static_cast<int16_t>(state.destination_y) };
    Combat_CalcDamageToTarget(state.acting_slot, kObjectPipeSeam, destination);
    uint32_t index = 0;
    // Outside the map no HP changes, but the task is still created.
    if (rules::cell_index(state, x, y, &index)) {
        uint8_t& tile = state.tile_hp[index];
        const int32_t left = static_cast<int32_t>(tile & kTileHpMask) - state.fighters[0].damage;
        // Only the HP part is replaced: 40 HP less 55 damage stores 0, with the kTileCrystalRange
        // bits kept.
        tile = static_cast<uint8_t>((tile & kTileCrystalRange) | (left < 0 ? 0 : left));
    }
    TaskRecord* task = PortObject_Allocate();
    if (task == nullptr)
        return nullptr;
    // The null object marks this attack as one on a seam; the later callbacks branch on it.
    store(task, ObjectAttackTask { x, y, nullptr, state.acting_unit, origin });
    return task;
}

// The capture view has to be ready before a task is created under its root. If it can't be set up,
// a fault is reported and the caller gets null.
TaskRecord* PortObject_Allocate()
{
    if (PortRetailAi_CaptureViewInit() == 0) {
        port_task_fault("object effect renderer unavailable");
        return nullptr;
    }
    return Task_CreateChild(PortObject_data_02168380, PortCapture_Root());
}

// Needs a valid object. Kind and HP are copied now, so the hit task judges the result by their
// values at this moment.
TaskRecord* PortObject_MapObjectHitTask_Start(MapObject* object, TaskRecord* parent)
{
    int32_t x = object->x;
    int32_t y = object->y;
    MapObject_GetTargetTile(object, &x, &y);
    return start_hit(ObjectHitTask { x, y, object, static_cast<uint16_t>(MapObject_Kind(*object)),
                         static_cast<int16_t>(object->hp) },
        parent);
}

TaskRecord* PortObject_PipeSeamHitTask_Start(int32_t x, int32_t y, TaskRecord* parent)
{
    return start_hit(ObjectHitTask { x, y, nullptr, static_cast<uint16_t>(kObjectPipeSeam), seam_hp(x, y) }, parent);
}

// Raises the flag that PortObject_Idle clears; a script that uses one needs the other, or the flag
// stays at 1.
int PortObject_Busy(TaskRecord* task)
{
    (void)task;
    game_records.data_02297774 = 1;
    return 1;
}

int PortObject_Idle(TaskRecord* task)
{
    (void)task;
    game_records.data_02297774 = 0;
    return 1;
}

int PortObject_Finish(TaskRecord* task)
{
    const ObjectAttackTask data = load<ObjectAttackTask>(task);
    if (data.origin == kObjectAttackByScript) {
        // Sets the acted bit and clears the yields bit, leaving the unit's other flags alone.
        // Without a unit only the tiles are rebuilt.
        if (data.unit != nullptr)
            data.unit->flags = static_cast<uint8_t>((data.unit->flags | rules::kFlagActed) & ~rules::kFlagYields);
        Map_RebuildUnitTiles();
    } else {
        effects_hooks().PortRetailAi_FinishUnitAction();
    }
    return 1;
}

// Starts the hit task for each attack, but touches the counters only when the HP has reached 0.
int PortRetailAi_CountObjectHit(TaskRecord* task)
{
    const ObjectAttackTask data = load<ObjectAttackTask>(task);
    const BattleState& state = rules::battle();
    // The pointer difference gives the unit's slot, and each player owns 64 of them: slot 63
    // belongs to player 1, slot 70 to 70 / 64 + 1 = 2. A missing unit counts as slot 0, hence
    // player 1.
    const uint32_t slot = data.unit != nullptr ? static_cast<uint32_t>(data.unit - state.units_ptr) : 0;
    const uint32_t player = slot / 64 + 1;
    if (data.object != nullptr) {
        PortObject_MapObjectHitTask_Start(data.object, task);
        if (data.object->hp != 0)
            return 1;
        switch (MapObject_Kind(*data.object)) {
        case kObjectNone:
            count_kill(player, &PlayerRecord::objects_hit);
            count_play(player, kPlayObjectsKind0);
            break;
        case kObjectBlackCannon:
            count_kill(player, &PlayerRecord::objects_kind3);
            count_play(player, kPlayObjectsKind3);
            break;
        case kObjectMinicannon:
            count_kill(player, &PlayerRecord::objects_kind4);
            count_play(player, kPlayObjectsKind4);
            break;
        case kObjectBlackCrystal:
            count_kill(player, &PlayerRecord::objects_kind9);
            count_play(player, kPlayObjectsKind9);
            break;
        // An obelisk raises the play counter only, with no count in the player's record.
        case kObjectBlackObelisk: count_play(player, kPlayObjectsKind10); break;
        default: break;
        }
        return 1;
    }
    PortObject_PipeSeamHitTask_Start(data.x, data.y, task);
    if (seam_hp(data.x, data.y) != 0)
        return 1;
    // A broken seam shares both counters with objects of kind kObjectNone.
    count_kill(player, &PlayerRecord::objects_hit);
    count_play(player, kPlayObjectsKind0);
    return 1;
}

int PortObject_Refresh(TaskRecord* task)
{
    (void)task;
    Map_RebuildUnitTiles();
    rules::battle().object_presentation = 1;
    return 1;
}

int PortObject_AfterAction(TaskRecord* task)
{
    (void)task;
    // Takes the acting unit at the time of this call, not the one stored in the task.
    MapScript_RunList0c(rules::battle().acting_unit);
    return 1;
}

TaskRecord* PortObject_StartDimming()
{
    return Task_CreateChild(PortObject_data_02168e18, PortCapture_Root());
}

// Only chooses the effect, its cell and whether to dim; nothing is started here. An effect of -1
// means none, which is what a destroyed object of an unlisted kind gets.
ObjectHitShow PortObject_HitShow(const ObjectHitTask& hit)
{
    ObjectHitShow show { hit.x, hit.y, -1, 0 };
    // A surviving target gets a plain hit effect, and the null object tells a seam from an object.
    if (hit.hp > 0) {
        show.tile_effect = hit.object == nullptr ? kTileFxPipeSeam : kTileFxObjectHit;
        return show;
    }
    const MapObject* object = hit.object;
    switch (hit.kind) {
    case kObjectBlackCannon:
        show.tile_effect = kTileFxBlackCannonBlast;
        show.dim = 1;
        break;
    case kObjectMinicannon:
    // Weak points take up three consecutive kinds. Like the minicannon, they blast on the object's
    // own cell instead of the target cell in the hit data.
    case kObjectWeakPoint:
    case kObjectWeakPoint + 1:
    case kObjectWeakPoint + 2: show = ObjectHitShow { object->x, object->y, kTileFxObjectBlast, 1 }; break;
    case kObjectPipeSeam: show.tile_effect = kTileFxPipeSeam; break;
    case kObjectBlackCrystal: show = ObjectHitShow { object->x, object->y, kTileFxCrystal, 0 }; break;
    case kObjectBlackObelisk:
        show.tile_effect = kTileFxObelisk;
        show.dim = 1;
        break;
    default: break;
    }
    return show;
}

int PortObject_MapHitTask_ShowResult(TaskRecord* task)
{
    const ObjectHitTask data = load<ObjectHitTask>(task);
    // A destroyed crystal leaves early because the called function handles effect, terrain and
    // removal together; going on would start a second effect.
    if (data.hp <= 0 && data.kind == kObjectBlackCrystal) {
        PortObject_MapObject_DestroyBlackCrystal(data.object, task);
        return 1;
    }
    const ObjectHitShow show = PortObject_HitShow(data);
    if (show.dim != 0)
        PortObject_StartDimming();
    if (show.tile_effect >= 0)
        PortTile_Start(show.x, show.y, show.tile_effect, task);
    // A target with HP left has only its effect shown; terrain and object stay.
    if (data.hp > 0)
        return 1;
    MapObject* object = data.object;
    switch (data.kind) {
    case kObjectMinicannon:
        // The cell is read from the object before refresh_after_change removes it, so these two
        // steps can't be swapped.
        set_cell(object->x, object->y, kPlainAttribute, kPlainTileCode);
        refresh_after_change(object);
        break;
    case kObjectWeakPoint:
    case kObjectWeakPoint + 1:
    case kObjectWeakPoint + 2:
        set_cell(object->x, object->y, kWeakPointRubbleAttribute, kWeakPointRubbleTileCode);
        refresh_after_change(object);
        break;
    case kObjectPipeSeam: {
        BattleState& state = rules::battle();
        uint32_t index = 0;
        if (rules::cell_index(state, data.x, data.y, &index)) {
            const uint16_t code = state.map_grid_ptr->tile_codes[index];
            // Each whole seam tile has its own broken one: 354 becomes 290 and 355 becomes 291.
            // Another code leaves the cell unchanged, though the refresh below still runs.
            if (code == kSeamTileA)
                set_cell(data.x, data.y, kPlainAttribute, kSeamBrokenA);
            else if (code == kSeamTileB)
                set_cell(data.x, data.y, kPlainAttribute, kSeamBrokenB);
        }
        refresh_after_change(nullptr);
        break;
    }
    // Other kinds, such as the black cannon and the obelisk, keep their terrain and aren't removed
    // here.
    default: break;
    }
    return 1;
}

TaskRecord* PortObject_func_020ed744(MapObject* object)
{
    return dimmed_blast_on(object, kTileFxBlackCannonBlast);
}

TaskRecord* PortObject_func_020ed774(MapObject* object)
{
    return dimmed_blast_on(object, kTileFxObelisk);
}

TaskRecord* PortObject_func_020eed28(int32_t x, int32_t y)
{
    return dimmed_blast(x, y, kTileFxObjectBlast);
}

TaskRecord* PortObject_func_020eed64(int32_t x, int32_t y)
{
    return dimmed_blast(x, y, kTileFxBlackCannonBlast);
}

TaskRecord* PortObject_func_020eeda0(int32_t x, int32_t y)
{
    return dimmed_blast(x, y, kTileFxObelisk);
}

TaskRecord* PortObject_MapObject_DestroyBlackCrystal(MapObject* object, TaskRecord* parent)
{
    // Fixed: without an object nothing is destroyed, instead of reading its cell through a null pointer.
    if (object == nullptr)
        return nullptr;
    // The effect and the terrain change both need the object's cell, so they come before the
    // removal. The crystal is destroyed even when no effect task could be started and null is
    // returned.
    TaskRecord* blast = PortTile_Start(object->x, object->y, kTileFxCrystal, parent);
    set_cell(object->x, object->y, kPlainAttribute, kPlainTileCode);
    refresh_after_change(object);
    return blast;
}

// Gives the hook the signature of a task callback; the task's data isn't read.
int PortObject_Combat_WriteBackAttacker(TaskRecord* task)
{
    (void)task;
    effects_hooks().Combat_WriteBackAttacker();
    return 1;
}

int PortObject_func_020dd138(TaskRecord* task)
{
    (void)task;
    effects_hooks().func_020dd138();
    return 1;
}
