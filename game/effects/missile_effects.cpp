/*
 * Plays missile strikes and the black bomb on the battle map, from the start of the task to the
 * damage. A starter opens the capture view, creates a script task and stores a small record in its
 * user bytes; the script callbacks copy that record out, act on it and store it back when they
 * changed it. The silo task launches from one cell and drops on another through child tasks, while
 * scripted and power missiles have only the fall. Missile and bomb art share one tile and palette
 * slot, so the art must be loaded before its sprites are made. Each Init callback must run before
 * the callbacks that use its pixel position.
 */
#include "game/effects/missile_effects.h"

#include "game/effects/capture_view.h"
#include "game/effects/effect_files_tables.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/sprite_anim.h"
#include "game/effects/tile_effects.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/shared_ids.h"

#include <cstring>
#include <type_traits>

namespace {

using effects_common::kSpriteOffsetForm;
using effects_common::store;

// Music gains of the dimming.
constexpr int32_t kMusicFull = 127;
constexpr int32_t kMusicDimmed = 80;
constexpr int32_t kMusicFadeFrames = 40;
// Sounds.
constexpr uint32_t kSoundLaunch = 173;
constexpr uint32_t kSoundExplosion = 172;
// Missile animations, and the black bomb's.
constexpr uint32_t kAnimSmoke = 0;
constexpr uint32_t kAnimRising = 1;
constexpr uint32_t kAnimFalling = 2;
constexpr uint32_t kAnimExplosion = 3;
constexpr uint32_t kAnimBombExplosion = 0;
// Pixels per frame of the rising and the falling missile.
constexpr int32_t kRiseStep = 5;
constexpr int32_t kFallStep = 8;
// The impact's shake and flash.
constexpr uint32_t kImpactShakePattern = 2;
constexpr int32_t kImpactShakeFrames = 60;
// Area patterns of the missile and the bomb.
constexpr uint32_t kMissileArea = 1;
constexpr uint32_t kBombArea = 3;
// The black bomb's trigger value for the map script.
constexpr uint32_t kBombTriggerValue = 45;
// Tile 404 of the tile area, OBJ palette 5.
constexpr uint32_t kBlastTile = 404;
constexpr uint32_t kBlastPalette = 5;
constexpr int32_t kMissilePaletteBytes = 32;
// The OBJ palettes start half-way into the layer's palette area.
constexpr int32_t kObjPaletteStart = 512;

// Names in blastfx.bin.
const char* name_of(const uint8_t* block)
{
    return reinterpret_cast<const char*>(block);
}

int32_t scroll_x()
{
    return rules::battle().map_header_ptr->scroll_x;
}

int32_t scroll_y()
{
    return rules::battle().map_header_ptr->scroll_y;
}

bool any_effect_pending()
{
    return PortRetailAi_CaptureViewPending() != 0;
}

// Decompresses a texture and its palette of blastfx.bin's directory to tile 404 and OBJ palette 5.
void load_gfx(const uint8_t* texture, const uint8_t* palette_name, uint32_t tile, uint32_t obj_palette)
{
    // The directory has to be set first, because the two names that follow are looked up in it.
    // For palette 5 the destination is 5 * 32 + 512 = byte 672 of the palette area.
    PortCapture_ChangeDir(name_of(PortBlast_data_02169180));
    PortCapture_Unpack(PortCapture_Obj() + tile * kTileBytes, name_of(texture));
    PortCapture_LoadPalette(name_of(palette_name), 0,
        static_cast<int32_t>(obj_palette) * kMissilePaletteBytes + kObjPaletteStart, kMissilePaletteBytes);
}

// An effect sprite on an animation of the data, drawn with the base's tiles and palette.
PortRetailAiSprite* create_sprite(const uint8_t* animation, uint32_t size, uint32_t number, uint16_t base)
{
    PortRetailAiSprite* sprite = PortCapture_CreateSprite(animation, size, 0, kSpriteOffsetForm);
    if (sprite == nullptr)
        return nullptr;
    PortCapture_SetAnimation(sprite, number);
    // The base carries tile and palette together, so the art must already lie at that tile when
    // the sprite is drawn.
    sprite->base = base;
    return sprite;
}

// A free-standing sprite animation at a screen position.
TaskRecord* start_free_sprite(
    const uint8_t* animation, uint32_t size, uint32_t number, int32_t x, int32_t y, uint16_t base, TaskRecord* parent)
{
    PortRetailAiSprite* sprite = create_sprite(animation, size, number, base);
    if (sprite == nullptr)
        return nullptr;
    TaskRecord* task = Task_Create(PortBlast_data_02158838, parent != nullptr ? parent : PortCapture_Root());
    if (task == nullptr) {
        // Without a task nothing would own the sprite, so it is freed here; once the record is
        // stored, the task's update frees it.
        PortCapture_FreeSprite(sprite);
        return nullptr;
    }
    // x and y are screen positions fixed at this moment: a later scroll of the map does not move
    // the sprite.
    store(task, SpriteAnimTask { sprite, x, y });
    return task;
}

// The fall of a missile with its damage and sparing, as a waited-for child.
TaskRecord* start_fall(int32_t x, int32_t y, int32_t damage, int32_t spare, TaskRecord* parent)
{
    // Unpacks the art on each fall, since the bomb may have overwritten the shared slot in the
    // meantime.
    PortBlast_SiloMissile_LoadGfx(kBlastTile, kBlastPalette);
    return PortBlast_SiloMissileFall_CreateTask(x, y, damage, spare, kBlastTile, kBlastPalette, parent);
}

} // namespace

template <class T> T PortBlast_Data(const TaskRecord* task)
{
    // The record is copied byte by byte out of the user area, so it must fit there and have no
    // constructor or destructor that matters. The answer is a copy: a callback that changes it has
    // to store it back or the change is lost.
    static_assert(sizeof(T) <= kTaskUserDataSize && std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, task->user, sizeof(T));
    return value;
}

// The template's body is in this file alone, so a record type used from another file needs its
// line here to link.
template SiloTask PortBlast_Data<SiloTask>(const TaskRecord*);
template BlackBombTask PortBlast_Data<BlackBombTask>(const TaskRecord*);
template BlackBombBlastTask PortBlast_Data<BlackBombBlastTask>(const TaskRecord*);
template ScriptedMissileTask PortBlast_Data<ScriptedMissileTask>(const TaskRecord*);
template MissileLaunchTask PortBlast_Data<MissileLaunchTask>(const TaskRecord*);
template MissileFallTask PortBlast_Data<MissileFallTask>(const TaskRecord*);
template SpriteAnimTask PortBlast_Data<SpriteAnimTask>(const TaskRecord*);

// --- Starters ------------------------------------------------------------------------------------------------------

int PortBlast_SiloStart(int32_t silo_x, int32_t silo_y, int32_t target_x, int32_t target_y)
{
    // Refuses with 0 while a capture view is pending; the test comes first, so in that case the
    // view is not set up again.
    if (any_effect_pending() || PortRetailAi_CaptureViewInit() == 0)
        return 0;
    BattleState& state = rules::battle();
    // Counted only after both refusals above, and only for a human player, so a refused launch or
    // a computer's launch leaves the record alone. The modulo keeps the index within
    // 0..kPlayerCount.
    if (state.players_ptr[state.current_player % (kPlayerCount + 1)].controller == kControllerHuman)
        PlayRecords_Increment(kPlaySiloLaunches, 999999);
    TaskRecord* task = Task_CreateChild(PortBlast_data_02169344, PortCapture_Root());
    if (task != nullptr)
        store(task,
            SiloTask { target_x, target_y, kSiloDamage, static_cast<uint16_t>(silo_x), static_cast<uint16_t>(silo_y) });
    return 1;
}

int PortBlast_BombStart(int32_t x, int32_t y)
{
    if (any_effect_pending() || PortRetailAi_CaptureViewInit() == 0)
        return 0;
    TaskRecord* task = Task_CreateChild(PortBlast_data_02168f90, PortCapture_Root());
    if (task != nullptr)
        store(task, BlackBombTask { x, y, kBlackBombDamage });
    return 1;
}

int PortBlast_ScriptedMissileStart(int32_t x, int32_t y, int32_t damage, TaskRecord* parent)
{
    // Unlike the silo and bomb starters, this one does not test for a pending view, so a scripted
    // missile can be started while another effect runs.
    if (PortRetailAi_CaptureViewInit() == 0)
        return 0;
    TaskRecord* task = Task_CreateChild(PortBlast_data_0216928c, parent != nullptr ? parent : PortCapture_Root());
    if (task != nullptr)
        store(task, ScriptedMissileTask { x, y, static_cast<int16_t>(damage) });
    return 1;
}

int PortBlast_ScriptedMissilePending()
{
    // Looks the task up by its script, so it answers 1 while any scripted missile runs, not just
    // the latest one.
    return Task_FindByScript(PortBlast_data_0216928c) != nullptr ? 1 : 0;
}

int PortBlast_PowerMissileStart(int32_t x, int32_t y)
{
    if (PortRetailAi_CaptureViewInit() == 0)
        return 0;
    // Damage 0 makes the fall pure show: it is placed through the camera point and its explosion
    // skips the damage step.
    start_fall(x, y, 0, 0, PortCapture_Root());
    return 1;
}

int PortBlast_SatelliteSiloLaunch(int32_t x, int32_t y)
{
    if (any_effect_pending() || PortRetailAi_CaptureViewInit() == 0)
        return 0;
    // Launch only: no fall follows from here, and the silo cell is still emptied.
    PortBlast_SiloMissile_Launch(x, y, PortCapture_Root());
    return 1;
}

void PortBlast_SiloMissile_LoadGfx(uint32_t tile, uint32_t obj_palette)
{
    load_gfx(PortBlast_data_021691c0, PortBlast_data_021691c4, tile, obj_palette);
}

TaskRecord* PortBlast_SiloMissile_Launch(int32_t x, int32_t y, TaskRecord* parent)
{
    PortBlast_SiloMissile_LoadGfx(kBlastTile, kBlastPalette);
    TaskRecord* task = PortBlast_SiloMissileLaunch_CreateTask(x, y, kBlastTile, kBlastPalette, parent);
    BattleState& state = rules::battle();
    uint32_t index = 0;
    // Only a cell inside the map that holds the loaded silo is changed, so a launch from another
    // cell still shows the missile but leaves the terrain as it was. Code and attribute change
    // together to keep the two grids in agreement.
    if (rules::cell_index(state, x, y, &index) && state.map_grid_ptr->tile_codes[index] == kSiloLoadedCode) {
        state.map_grid_ptr->tile_codes[index] = kSiloEmptyCode;
        state.map_grid_ptr->terrain[index] = kSiloEmptyAttribute;
    }
    // Runs after the grid change so that the refresh sees the emptied silo; it runs even if no
    // cell was changed.
    MapSiteList_RefreshTiles();
    func_020c4018();
    return task;
}

TaskRecord* PortBlast_SiloMissileFall_Start(
    int32_t x, int32_t y, int32_t damage, int32_t spare_army5, TaskRecord* parent)
{
    return start_fall(x, y, damage, spare_army5, parent);
}

TaskRecord* PortBlast_SiloMissileLaunch_CreateTask(
    int32_t x, int32_t y, uint32_t tile, uint32_t obj_palette, TaskRecord* parent)
{
    TaskRecord* task = Task_CreateChild(PortBlast_data_02168e48, parent != nullptr ? parent : PortCapture_Root());
    // The record starts with the cell in its world fields; the Init callback turns them into
    // pixels.
    if (task != nullptr)
        store(task, MissileLaunchTask { x, y, PortBlast_SpriteBase(tile, obj_palette), nullptr });
    return task;
}

TaskRecord* PortBlast_SiloMissileFall_CreateTask(
    int32_t x, int32_t y, int32_t damage, int32_t spare_army5, uint32_t tile, uint32_t obj_palette, TaskRecord* parent)
{
    TaskRecord* task = Task_CreateChild(PortBlast_data_02168e78, parent != nullptr ? parent : PortCapture_Root());
    // Pixel position, height and sprite start empty and are filled by the Init callback. Only bit
    // 0 of the sparing flag is kept.
    if (task != nullptr)
        store(task,
            MissileFallTask { x, y, static_cast<int16_t>(damage), PortBlast_SpriteBase(tile, obj_palette), nullptr, 0,
                0, spare_army5 & 1, 0 });
    return task;
}

TaskRecord* PortBlast_BlackBombBlast_Start(
    int32_t x, int32_t y, uint32_t tile, uint32_t obj_palette, int32_t damage, TaskRecord* parent)
{
    TaskRecord* task = Task_CreateChild(PortBlast_data_02168f10, parent != nullptr ? parent : PortCapture_Root());
    if (task != nullptr)
        store(task,
            BlackBombBlastTask { x, y, static_cast<int16_t>(damage), PortBlast_SpriteBase(tile, obj_palette), 0, 0 });
    return task;
}

uint16_t PortBlast_SpriteBase(uint32_t tile, uint32_t obj_palette)
{
    // Tile number in the low 10 bits, palette in the top 4; bits 10 and 11 stay 0. Tile 404
    // (0x194) with palette 5 gives 0x5194.
    return static_cast<uint16_t>((obj_palette & 15u) << 12 | (tile & 0x3FFu));
}

TaskRecord* PortBlast_SpriteAnimTask_Start(
    const uint8_t* animation, uint32_t size, int32_t x, int32_t y, uint16_t base, uint32_t number, TaskRecord* parent)
{
    return start_free_sprite(animation, size, number, x, y, base, parent);
}

// --- Script callbacks ------------------------------------------------------------------------------------------------

int PortBlast_ScrollSilo(TaskRecord* task)
{
    // The silo cell sits behind the target and damage in the record, so this callback suits the
    // silo task only.
    const SiloTask data = PortBlast_Data<SiloTask>(task);
    PortTile_Scroll(data.silo_x, data.silo_y);
    return 1;
}

int PortBlast_ScrollTarget(TaskRecord* task)
{
    // The silo and the scripted missile tasks both begin with the target cell.
    const ScriptedMissileTask data = PortBlast_Data<ScriptedMissileTask>(task);
    // Reads only the first two fields, which both records share; moving them in either record
    // would scroll to the wrong place.
    PortTile_Scroll(data.x, data.y);
    return 1;
}

int PortBlast_ScrollBlast(TaskRecord* task)
{
    const BlackBombBlastTask data = PortBlast_Data<BlackBombBlastTask>(task);
    PortTile_Scroll(data.x, data.y);
    return 1;
}

int PortBlast_Launch(TaskRecord* task)
{
    const SiloTask data = PortBlast_Data<SiloTask>(task);
    PortBlast_SiloMissile_Launch(data.silo_x, data.silo_y, task);
    return 1;
}

int PortBlast_Fall(TaskRecord* task)
{
    const SiloTask data = PortBlast_Data<SiloTask>(task);
    // Passes 0 for sparing, so a silo missile also hurts the invader army.
    start_fall(data.target_x, data.target_y, data.damage, 0, task);
    return 1;
}

int PortBlast_ScriptedFall(TaskRecord* task)
{
    const ScriptedMissileTask data = PortBlast_Data<ScriptedMissileTask>(task);
    // Passes 1 for sparing, so units of the invader army in the area are left unhurt.
    start_fall(data.x, data.y, data.damage, 1, task);
    return 1;
}

int PortBlast_Dim(TaskRecord* task)
{
    (void)task;
    // Goes from gain 127 to 80 over 40 frames.
    effects_hooks().port_audio_music_fade(kMusicFull, kMusicDimmed, kMusicFadeFrames);
    return 1;
}

int PortBlast_Restore(TaskRecord* task)
{
    (void)task;
    // A from-gain of -1 fades from the current gain.
    effects_hooks().port_audio_music_fade(-1, kMusicFull, kMusicFadeFrames);
    return 1;
}

int PortBlast_SpriteFree(TaskRecord* task)
{
    SpriteAnimTask data = PortBlast_Data<SpriteAnimTask>(task);
    PortCapture_FreeSprite(data.sprite);
    // Cleared and stored back so that the record does not keep a pointer to the freed sprite.
    data.sprite = nullptr;
    store(task, data);
    return 1;
}

int PortBlast_SpriteAnimTask_Update(TaskRecord* task)
{
    SpriteAnimTask data = PortBlast_Data<SpriteAnimTask>(task);
    // A draw result other than 0 keeps the task alive for another frame; on 0, or without a
    // sprite, the sprite is released and the task ends itself.
    if (data.sprite != nullptr && PortCapture_DrawMapSprite(data.sprite, data.x, data.y) != 0)
        return 1;
    PortCapture_FreeSprite(data.sprite);
    data.sprite = nullptr;
    store(task, data);
    Task_Destroy(task);
    return 1;
}

int PortBlast_SpritesPending(TaskRecord* task)
{
    (void)task;
    // Free-standing sprites are found by their common script, so sprites started by another effect
    // count too.
    return Task_FindByScript(PortBlast_data_02158838) != nullptr ? 1 : 0;
}

int PortBlast_SiloMissileLaunch_Init(TaskRecord* task)
{
    MissileLaunchTask data = PortBlast_Data<MissileLaunchTask>(task);
    // Converts the cell in place to the middle of its bottom edge: cell (3, 5) becomes pixel (56,
    // 96). It must run once only, as a second run would scale the pixels again.
    data.world_x = 16 * data.world_x + 8;
    data.world_y = 16 * (data.world_y + 1);
    // The smoke is a separate sprite under the root with a fixed screen position, while the
    // missile below is kept in this task's record and moved by its update.
    start_free_sprite(PortBlast_data_0213dd38, sizeof(PortBlast_data_0213dd38), kAnimSmoke, data.world_x - scroll_x(),
        data.world_y - scroll_y(), data.base, PortCapture_Root());
    data.missile = create_sprite(PortBlast_data_0213dd38, sizeof(PortBlast_data_0213dd38), kAnimRising, data.base);
    store(task, data);
    effects_hooks().port_unit_audio_effect(kSoundLaunch);
    return 1;
}

int PortBlast_SiloMissileLaunch_Update(TaskRecord* task)
{
    MissileLaunchTask data = PortBlast_Data<MissileLaunchTask>(task);
    // The scroll is subtracted anew each frame, so the missile stays with the map if the view
    // moves. It is drawn before it moves, so its first picture is at the silo.
    PortCapture_DrawMapSprite(data.missile, data.world_x - scroll_x(), data.world_y - scroll_y());
    data.world_y -= kRiseStep;
    // The rise ends once the position is above the top edge of the view. From 96 with scroll 0, 20
    // steps of 5 give -4, so the 20th update ends it.
    if (data.world_y < scroll_y()) {
        PortCapture_FreeSprite(data.missile);
        data.missile = nullptr;
        // The cleared pointer is stored before the script resumes, so the next callback reads a
        // record without the freed sprite.
        store(task, data);
        Task_ResumeScript(task);
        return 1;
    }
    store(task, data);
    return 1;
}

int PortBlast_SiloMissileFall_Init(TaskRecord* task)
{
    MissileFallTask data = PortBlast_Data<MissileFallTask>(task);
    data.world_x = 16 * data.x + 8;
    data.world_y = 16 * (data.y + 1);
    // The fall starts at the top edge of the current view, whatever the target's row, so a target
    // lower on the screen takes longer to reach.
    data.height = static_cast<int16_t>(scroll_y());
    data.missile = create_sprite(PortBlast_data_0213dd38, sizeof(PortBlast_data_0213dd38), kAnimFalling, data.base);
    store(task, data);
    return 1;
}

int PortBlast_SiloMissileFall_Update(TaskRecord* task)
{
    MissileFallTask data = PortBlast_Data<MissileFallTask>(task);
    // A damaging missile is drawn in flat map pixels less the scroll; one with damage 0 asks the
    // camera hook where the cell's centre lies on screen.
    if (data.damage != 0) {
        PortCapture_DrawMapSprite(data.missile, data.world_x - scroll_x(), data.height - scroll_y());
    } else {
        int32_t sx = 0;
        int32_t sy = 0;
        effects_hooks().port_map_camera_point(
            static_cast<float>(16 * data.x + 8), static_cast<float>(16 * data.y + 8), &sx, &sy);
        // Lifts the missile above the target point by the pixels still to fall: for row 5 at
        // height 40 that is 80 - 40 = 40, and 0 when it arrives.
        PortCapture_DrawMapSprite(data.missile, sx, sy - (16 * data.y - data.height));
    }
    data.height = static_cast<int16_t>(data.height + kFallStep);
    // The test is strict, so reaching the cell's top edge exactly takes one more step. For row 5
    // with scroll 0 the height passes 80 at 88, on the 11th update.
    if (data.height > 16 * data.y) {
        PortTile_Shake(kImpactShakePattern, kImpactShakeFrames, PortCapture_Root());
        PortTile_Flash(4, 0, 2, PortCapture_Root());
        PortCapture_FreeSprite(data.missile);
        data.missile = nullptr;
        store(task, data);
        // Lets the script go on to the steps after the fall; the sprite is freed and the record
        // stored by then.
        Task_ResumeScript(task);
        return 1;
    }
    store(task, data);
    return 1;
}

void PortBlast_DamageAround(int32_t x, int32_t y, int32_t damage, int32_t spare_army5)
{
    BattleState& state = rules::battle();
    // Walks area pattern 1 by its running number until the pattern has no more cells. The centre
    // is copied afresh each time because the call moves cx and cy.
    for (uint32_t n = 0;; ++n) {
        int32_t cx = x;
        int32_t cy = y;
        if (!Map_AddTileOffset(&cx, &cy, kMissileArea, n))
            break;
        uint32_t index = 0;
        // A cell outside the map is skipped rather than ending the walk, so a hit at the border
        // still reaches the remaining cells.
        if (!rules::cell_index(state, cx, cy, &index))
            continue;
        const uint32_t slot = state.map_grid_ptr->all_units[index];
        if (slot == 0)
            continue;
        const uint32_t owner = rules::slot_owner(slot);
        // The owner's army colour is its army byte (25), as for every army colour: 5, the invader army, is spared
        // whatever the owner's colour slot.
        if ((spare_army5 & 1) != 0 && state.players_ptr[owner % (kPlayerCount + 1)].army == kArmyInvader)
            continue;
        // The owner's silo value is taken off each unit's damage separately: with damage 30 and a
        // value of 10, the unit is hit for 20.
        Unit_DamageAtTile(cx, cy, damage - DamageFromSilos(owner, 0));
    }
    func_020c4018();
}

int PortBlast_SiloMissile_Explode(TaskRecord* task)
{
    const MissileFallTask data = PortBlast_Data<MissileFallTask>(task);
    if (data.damage > 0) {
        // Damage goes first, then the explosion sprite at the cell's bottom edge, which the fall's
        // Init worked out.
        PortBlast_DamageAround(data.x, data.y, data.damage, data.spare_army5);
        start_free_sprite(PortBlast_data_0213dd38, sizeof(PortBlast_data_0213dd38), kAnimExplosion,
            data.world_x - scroll_x(), data.world_y - scroll_y(), data.base, PortCapture_Root());
    } else {
        int32_t sx = 0;
        int32_t sy = 0;
        // Asks the camera again instead of reusing the last drawn point, so the explosion sits
        // where the cell is now.
        effects_hooks().port_map_camera_point(
            static_cast<float>(16 * data.x + 8), static_cast<float>(16 * data.y + 8), &sx, &sy);
        start_free_sprite(PortBlast_data_0213dd38, sizeof(PortBlast_data_0213dd38), kAnimExplosion, sx, sy, data.base,
            PortCapture_Root());
    }
    effects_hooks().port_unit_audio_effect(kSoundExplosion);
    return 1;
}

int PortBlast_BlackBombExplosion_StartBlast(TaskRecord* task)
{
    const BlackBombTask data = PortBlast_Data<BlackBombTask>(task);
    // The map script's list runs before the blast task exists, and so before any of its damage.
    effects_hooks().MapScript_RunList10(kBombTriggerValue, nullptr);
    load_gfx(PortBlast_data_021691a4, PortBlast_data_021691a0, kBlastTile, kBlastPalette);
    PortBlast_BlackBombBlast_Start(data.x, data.y, kBlastTile, kBlastPalette, data.damage, task);
    return 1;
}

int PortBlast_BlackBombBlast_InitPosition(TaskRecord* task)
{
    BlackBombBlastTask data = PortBlast_Data<BlackBombBlastTask>(task);
    // Centre of the cell, (56, 88) for cell (3, 5); the missile uses the bottom edge instead. The
    // hit callback reads these fields, which are 0 until this has run.
    data.world_x = 16 * data.x + 8;
    data.world_y = 16 * data.y + 8;
    store(task, data);
    return 1;
}

int PortBlast_BlackBombBlast_Hit(TaskRecord* task)
{
    const BlackBombBlastTask data = PortBlast_Data<BlackBombBlastTask>(task);
    // Hits area pattern 3 with the full damage; neither the invader sparing nor the owner's silo
    // value of the missile is applied here.
    Units_DamageAroundTile(data.x, data.y, data.damage, kBombArea);
    start_free_sprite(PortBlast_data_0213d11c, sizeof(PortBlast_data_0213d11c), kAnimBombExplosion,
        data.world_x - scroll_x(), data.world_y - scroll_y(), data.base, PortCapture_Root());
    effects_hooks().port_unit_audio_effect(kSoundExplosion);
    return 1;
}
