#include "game/cutscene/battle_effects.h"

#include "game/cutscene/battle_cells.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_data.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <cstring>

BattleEffectsState battle_effects_state;

namespace {

// Weapon parameters: shot offset, delay, velocity and acceleration; projectile start offset, velocity and
// acceleration.
enum WeaponParameter : uint32_t {
    kShotOffX = 0,
    kShotOffY = 1,
    kShotDelay = 2,
    kShotVx = 3,
    kShotVy = 4,
    kShotAx = 5,
    kShotAy = 6,
    kProjectileOffX = 7,
    kProjectileOffY = 8,
    kProjectileVx = 9,
    kProjectileVy = 10,
    kProjectileAx = 11,
    kProjectileAy = 12,
};
constexpr uint32_t kWeaponParameterByte = 24;
constexpr uint32_t kWeaponParameters = 13;
// The animations of the weapon script: the shot effect and the projectile.
constexpr uint32_t kAnimShot = 0;
constexpr uint32_t kAnimProjectile = 1;
// Sound table entries (see battle_actor.cpp) and the fixed sound codes of the cell events.
constexpr uint32_t kEffectsSoundPrimaryFire = 4;
constexpr uint32_t kEffectsSoundSecondaryFire = 8;
constexpr uint32_t kEffectsSoundReaction = 12;
constexpr uint32_t kEffectsSoundHeavyReaction = 16;
constexpr uint32_t kEffectsSoundDeath = 20;
constexpr uint32_t kEffectsSoundNone = 0xFFFF;
// Motion bounds of a shot effect.
constexpr int32_t kShotLeftBound = -128;
constexpr int32_t kShotTopBound = -256;
constexpr int32_t kShotBottomBound = 255;
// A fighter's signals: fire a shot now.
constexpr uint8_t kSignalFire = 5;
constexpr uint8_t kSignalStand = 4;
constexpr uint8_t kSignalNone = 255;
// The fighter mode 2 always spawns at the sixth shot pair.
constexpr uint32_t kFighterRespawnPair = 5;
// Walk-in velocity (8.8).
constexpr int16_t kWalkInVelocity = -256;

CutsceneSide& effects_side(uint32_t side)
{
    return *cutscene_side_record(side & 1);
}

const BattleSceneSide& effects_scene(uint32_t side)
{
    return battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1];
}

void effects_play(uint32_t side, uint32_t entry)
{
    const uint32_t sound = rd32(rd32(effects_side(side).typeRecord + kRecordSoundTable) + entry);
    if (sound != kEffectsSoundNone)
        cutscene_hooks().port_unit_audio_effect(sound);
}

// A started effect actor placed at a position with offsets, depth bias, scales, mirror and an optional twin.
void effects_place(BattleActor* actor, int32_t x, int32_t y, int32_t z, int32_t offX, int32_t offY, int32_t depth,
    int32_t scale, uint32_t mirror, uint32_t side)
{
    actor->x = x;
    actor->y = y;
    actor->z = z;
    actor->offsetX = offX;
    actor->offsetY = offY;
    actor->offsetZ = depth;
    actor->scaleX = actor->scaleY = scale;
    actor->mirror = static_cast<uint8_t>(mirror);
    actor->side = static_cast<uint8_t>(side);
}

void effects_take_twin(BattleActor* actor, const BattleCellTask& cell)
{
    actor->x2 = cell.x2;
    actor->y2 = cell.y2;
    actor->z2 = cell.z2;
    actor->twin = cell.twin;
}

// The cell's actors set to one animation field of each sprite set, keeping their frames.
void effects_set_cell_actors(CutsceneSide& s, BattleCellTask& cell, uint32_t BattleResource::*field)
{
    for (uint32_t k = 0; k < kCutsceneCellActors; ++k) {
        BattleActor& actor = cell.actors[k];
        const uint32_t frame = actor.frame;
        actor_set(&actor, s.spriteSets[k].script, s.spriteSets[k].*field);
        if (actor.script != 0)
            actor.frame = frame;
        actor.x = cell.x;
        actor.y = cell.y;
        actor.z = cell.z;
        effects_take_twin(&actor, cell);
        actor.lift = cell.lift;
        actor.scaleX = actor.scaleY = cell.scale;
        actor.side = cell.side;
    }
}

// The cell's extra actor started at an animation in the cell's place.
void effects_start_extra(CutsceneSide& s, BattleCellTask& cell, uint32_t anim)
{
    BattleActor* extra = cell.extraActor;
    if (extra == nullptr)
        return;
    actor_set(extra, s.extraSet.script, anim);
    effects_place(extra, cell.x, cell.y, cell.z, 0, 0, 0, cell.scale, 0, cell.side);
    effects_take_twin(extra, cell);
    extra->lift = cell.lift;
}

// The shooter slot of the last hit of the side at the current frame that strikes the cell, or -1 (none, or lethal).
int32_t effects_struck_by(uint32_t side, uint32_t cell, bool fighter)
{
    const BattleEventList& hits = battle_timeline_state.port_battle_timeline.hits[side];
    const uint32_t frame = port_cutscene_frame();
    int32_t slot = -1;
    for (uint32_t n = 0; n < hits.count && n < kEventListEntries; ++n) {
        if (hits.frame[n] + kTimelineLag != frame || (!fighter && (hits.entry[n] & kEventSlotMask) != cell))
            continue;
        slot = (hits.entry[n] & kEventLethal) != 0 ? -1
                                                   : static_cast<int32_t>((hits.entry[n] >> kEventShooterShift) & 7);
    }
    // Fixed: a loss without a shot (shooter field 7) counts as no shooter, instead of reading a sixth impact pair.
    return slot > 4 ? -1 : slot;
}

// The animation field of a cell event.
void effects_event_fire(CutsceneSide& s, BattleCellTask& cell, uint32_t side)
{
    if (port_battle_fighter_managed(side) != 0) {
        port_battle_fighter_start(side);
        return;
    }
    const uint32_t fire
        = (effects_scene(side).secondaryWeapon & 1) != 0 ? kEffectsSoundSecondaryFire : kEffectsSoundPrimaryFire;
    if (s.scriptEventFlags[0] == 0)
        effects_play(side, fire);
    if (s.fighter != 0)
        return;
    effects_set_cell_actors(s, cell, &BattleResource::fireAnim);
    if (s.scriptSet.script == 0)
        return;
    BattleActor* shot = &s.scriptActors[cell.index % kCutsceneCells];
    actor_set(shot, s.scriptSet.script, s.scriptSet.fireAnim);
    effects_place(shot, cell.x, cell.y, cell.z, BattleCellTask_GetOffsetX(&cell),
        cell.lift + BattleCellTask_GetOffsetY(&cell), -1, s.fighterScale, 0, side);
    effects_take_twin(shot, cell);
    cell.shadow = shot;
    cell.shadowActive = 1;
}

void effects_event_struck(CutsceneSide& s, BattleCellTask& cell, uint32_t side)
{
    if (s.scriptEventFlags[1] == 0)
        effects_play(side, effects_scene(side).hpAfter == 0 ? kEffectsSoundHeavyReaction : kEffectsSoundReaction);
    if ((battle_effects_state.port_battle_effects.arrivedMask[side] & 1u << cell.index) != 0 || s.impactSet.script == 0)
        return;
    BattleActor* impact = effect_impact(side, cell.index, s.impactSet.script);
    if (impact == nullptr)
        return;
    const int32_t slot = effects_struck_by(side, cell.index, s.fighter != 0);
    effects_place(impact, cell.x, cell.y, cell.z, BattleCellTask_GetCellOffsetX(&cell, slot),
        cell.lift + BattleCellTask_GetCellOffsetY(&cell, slot), -1, cell.scale, 1, side);
    effects_take_twin(impact, cell);
}

void PortBattleCell_DeathSprites(CutsceneSide& s, BattleCellTask& cell, uint32_t side)
{
    s.destroyedMask |= 1u << cell.index;
    if (s.scriptEventFlags[2] == 0) {
        const uint32_t sound = rd32(rd32(s.typeRecord + kRecordSoundTable) + kEffectsSoundDeath);
        if (sound != kEffectsSoundNone)
            cutscene_hooks().port_unit_audio_effect(sound);
        else
            actor_default_sound(side);
    }
    effects_set_cell_actors(s, cell, &BattleResource::fallAnim);
    BattleActor* smoke = &s.smokeActors[cell.index % kCutsceneCells];
    if (s.smokeSet.script != 0)
        actor_set(smoke, s.smokeSet.script, 0);
    else
        actor_set(smoke, s.hitEffectSet.script, 1);
    effects_place(smoke, cell.x, cell.y, cell.z, BattleCellTask_GetCellOffsetX(&cell, -1),
        cell.lift + BattleCellTask_GetCellOffsetY(&cell, -1), -1, (s.fighterScale * 3) >> 1, 0, side);
    effects_take_twin(smoke, cell);
}

// Starts a projectile at a struck cell from a shooter slot, a placement pair added to its offset and target.
void effects_start_projectile(
    uint32_t side, uint32_t cellIndex, uint32_t shooter, bool lethal, uint32_t hitIndex, int32_t pairX, int32_t pairY)
{
    CutsceneSide& s = effects_side(side);
    BattleEffects& e = battle_effects_state.port_battle_effects;
    const int16_t* w = e.weapon[side ^ 1];
    Projectile& p = e.projectiles[side][shooter];
    BattleCellTask& cell = s.cells[cellIndex < kCutsceneCells ? cellIndex : 0];
    p = Projectile {};
    p.startX = static_cast<int16_t>(cell.x);
    p.startY = static_cast<int16_t>(cell.y);
    p.offX = static_cast<int16_t>(w[kProjectileOffX] + pairX);
    p.offY = static_cast<int16_t>(cell.lift + w[kProjectileOffY] + pairY);
    p.targetX = static_cast<int16_t>(cell.x + pairX);
    p.targetY = static_cast<int16_t>(cell.lift + cell.y + pairY);
    p.vx = w[kProjectileVx];
    p.vy = w[kProjectileVy];
    p.cell = static_cast<uint8_t>(cellIndex);
    p.lethal = static_cast<uint8_t>(lethal ? 1 : 0);
    p.hitIndex = static_cast<uint8_t>(hitIndex);
    BattleActor* actor = &e.projectileActors[side][shooter];
    actor_set(actor, e.weaponScript[side ^ 1], kAnimProjectile);
    if (actor->script == 0)
        return;
    effects_place(actor, p.startX, p.startY, cell.z, p.offX, p.offY, -1, cell.scale, 0, side);
    p.actor = actor;
}

// A projectile at a struck cell of a cell side; unless lethal, the shooter's impact pair is added.
void Battle_StartCellSpriteOnSlot(uint32_t side, uint32_t slot, uint32_t shooter, bool lethal, uint32_t hitIndex)
{
    const int16_t* block = effects_side(side).cameraBlock;
    const int32_t pairX = lethal ? 0 : block[kBlockImpactPairs + 2 * shooter];
    const int32_t pairY = lethal ? 0 : block[kBlockImpactPairs + 2 * shooter + 1];
    effects_start_projectile(side, slot, shooter, lethal, hitIndex, pairX, pairY);
}

// A projectile at cell 0 of a struck fighter side, the fighter's impact pair of the shooter added.
void Battle_StartCellSprite(uint32_t side, uint32_t shooter, uint32_t hitIndex)
{
    const int16_t* block = effects_side(side).cameraBlock;
    effects_start_projectile(side, 0, shooter, false, hitIndex, block[kBlockFighterImpactPairs + 2 * shooter],
        block[kBlockFighterImpactPairs + 2 * shooter + 1]);
}

// One axis of a projectile's arrival: the direction of the acceleration, or of the velocity without one.
bool effects_axis_arrived(int32_t position, int32_t target, int32_t acceleration, int32_t velocity)
{
    const int32_t direction = acceleration != 0 ? acceleration : velocity;
    if (direction > 0)
        return position >= target;
    if (direction < 0)
        return position <= target;
    return true;
}

// A shot effect's place beyond the left edge or outside the vertical bounds.
bool Battle_IsMotionOutOfBounds(int32_t x, int32_t y)
{
    return x < kShotLeftBound || y < kShotTopBound || y > kShotBottomBound;
}

// One frame of the shot effects: the delay counted down, then the flight; an effect out of bounds ends.
void Battle_UpdateFx()
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    for (uint32_t side = 0; side < 2; ++side)
        for (ShotEffect& shot : e.shotEffects[side]) {
            if (shot.actor == nullptr)
                continue;
            if (shot.delay > 0) {
                --shot.delay;
                continue;
            }
            const int16_t* w = e.weapon[side];
            shot.vx = static_cast<int16_t>(shot.vx + w[kShotAx]);
            shot.vy = static_cast<int16_t>(shot.vy + w[kShotAy]);
            shot.offX = static_cast<int16_t>(shot.offX + (shot.vx >> 8));
            shot.offY = static_cast<int16_t>(shot.offY + (shot.vy >> 8));
            shot.actor->offsetX = shot.offX;
            shot.actor->offsetY = shot.offY;
            if (Battle_IsMotionOutOfBounds(shot.x + shot.offX, shot.y + shot.offY)) {
                PortBattleEffect_Destroy(shot.actor);
                shot.actor = nullptr;
            }
        }
}

// Whether a projectile has reached its target on both axes.
bool BattleCellSprite_Arrived(const Projectile& p, const int16_t* w)
{
    return effects_axis_arrived(p.startX + p.offX, p.targetX, w[kProjectileAx], p.vx)
        && effects_axis_arrived(p.startY + p.offY, p.targetY, w[kProjectileAy], p.vy);
}

// One frame of the projectiles: the flight, and on arrival the impact, the struck step and the hit applied.
void BattleCellSprites_Move()
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    for (uint32_t side = 0; side < 2; ++side)
        for (uint32_t shooter = 0; shooter < kCutsceneCells; ++shooter) {
            Projectile& p = e.projectiles[side][shooter];
            if (p.actor == nullptr)
                continue;
            const int16_t* w = e.weapon[side ^ 1];
            p.vx = static_cast<int16_t>(p.vx + w[kProjectileAx]);
            p.vy = static_cast<int16_t>(p.vy + w[kProjectileAy]);
            p.offX = static_cast<int16_t>(p.offX + (p.vx >> 8));
            p.offY = static_cast<int16_t>(p.offY + (p.vy >> 8));
            p.actor->offsetX = p.offX;
            p.actor->offsetY = p.offY;
            if (!BattleCellSprite_Arrived(p, w))
                continue;
            PortBattleEffect_Destroy(p.actor);
            p.actor = nullptr;
            CutsceneSide& s = effects_side(side);
            BattleCellTask& cell = s.cells[p.cell];
            BattleActor* impact = effect_impact(side, p.cell, e.impactScript[side]);
            if (impact != nullptr) {
                const int32_t slot = p.lethal != 0 ? -1 : static_cast<int32_t>(shooter);
                effects_place(impact, cell.x, cell.y, cell.z, BattleCellTask_GetCellOffsetX(&cell, slot),
                    cell.lift + BattleCellTask_GetCellOffsetY(&cell, slot), -1, cell.scale, 1, side);
                effects_take_twin(impact, cell);
            }
            port_battle_cell_push(&cell, kCellStruck);
            BattleCell_ApplyStep(side, p.hitIndex);
        }
}

// A weapon sprite of the side's script set started through the spawn at cell 0 plus a shot pair, scaled. The
// actor comes from the effect context (its side and slot), under context kind 4 for the call: a fighter's tick
// caps its slot at 4, so shots past the fifth keep script actor 4.
void PortBattleEffect_Auto(uint32_t side, uint32_t pair, int32_t scale)
{
    CutsceneSide& s = effects_side(side);
    if (s.scriptSet.script == 0)
        return;
    BattleEffects& e = battle_effects_state.port_battle_effects;
    const uint32_t kind = e.contextKind;
    e.contextKind = kContextPose;
    BattleActor* actor = effect_spawn(e.contextSide, e.contextSlot, s.scriptSet.script, Battle_GetMatchupValue(side));
    e.contextKind = kind;
    if (actor == nullptr)
        return;
    const BattleCellTask& cell = s.cells[0];
    effects_place(actor, cell.x + s.cameraBlock[kBlockFighterShotPairs + 2 * pair] * scale / 256,
        cell.y + s.cameraBlock[kBlockFighterShotPairs + 2 * pair + 1] * scale / 256, cell.z, 0, 0, 0, cell.scale, 0,
        side);
}

// The fighter's new firing sprite placed on cell 0 (nothing when it has no script).
void fighter_take_sprite(BattleFighter& f, BattleActor* actor)
{
    if (actor == nullptr || actor->script == 0)
        return;
    const BattleCellTask& cell = effects_side(f.side).cells[0];
    actor->x = cell.x;
    actor->y = cell.y;
    actor->z = cell.z;
    effects_take_twin(actor, cell);
    actor->lift = cell.lift;
    actor->scaleX = actor->scaleY = cell.scale;
    actor->side = f.side;
    f.sprite = actor;
}

// Mode 0 set-up: the second sprite set's firing animation replaces cell 0's second actor, or without that set the
// first set's replaces the first actor.
void BattleCellSpriteTask_Init(BattleFighter& f)
{
    CutsceneSide& s = effects_side(f.side);
    f.count = 0;
    f.sprite = nullptr;
    BattleActor* actor = nullptr;
    if (s.spriteSets[1].script != 0) {
        PortBattleEffect_Destroy(&s.cellActors[0][1]);
        actor = &s.cellActors[0][1];
        actor_set(actor, s.spriteSets[1].script, Battle_GetMatchupNibble1(f.side));
    } else {
        actor = &s.cellActors[0][0];
        actor_set(actor, s.spriteSets[0].script, Battle_GetMatchupNibble0(f.side));
    }
    fighter_take_sprite(f, actor);
}

// Mode 1 and 2 set-up: the second sprite set's firing animation (mode 1: moved on by the shots less one) on cell 0's
// second actor; nothing without that set.
void fighter_setup_second(BattleFighter& f, uint32_t extra)
{
    CutsceneSide& s = effects_side(f.side);
    f.count = 0;
    f.sprite = nullptr;
    if (s.spriteSets[1].script == 0)
        return;
    BattleActor* actor = &s.cellActors[0][1];
    actor_set(actor, s.spriteSets[1].script, Battle_GetMatchupNibble1(f.side) + extra);
    fighter_take_sprite(f, actor);
}

void BattleFighterTask_Setup(BattleFighter& f)
{
    const uint32_t shots = f.shots != nullptr ? f.shots->count : 0;
    fighter_setup_second(f, shots > 0 ? shots - 1 : 0);
}

void BattleFighterTask_RespawnSprite(BattleFighter& f)
{
    fighter_setup_second(f, 0);
}

// The shot effect of a fighter's shot, for shots 0..4 of a side with a weapon script set.
void PortBattleFighter_Effect(uint32_t side, uint32_t count)
{
    if (effects_side(side).weaponSet.script != 0 && count < kCutsceneCells)
        port_battle_effects_start(side, count);
}

// The fighter has nothing left to do.
void PortBattleFighter_Resume(BattleFighter& f)
{
    f.running = 0;
}

// A shot spawned when the fighter's sprite signals fire: while shots remain (or always), at a shot pair.
void fighter_spawn_on_signal(BattleFighter& f, bool always, uint32_t pair)
{
    BattleActor& sprite = *f.sprite;
    const uint32_t shots = f.shots != nullptr ? f.shots->count : 0;
    if (sprite.signal != kSignalFire)
        return;
    sprite.signal = kSignalNone;
    if (always || f.count < shots) {
        PortBattleEffect_Auto(f.side, pair, f.scale);
        PortBattleFighter_Effect(f.side, f.count);
        ++f.count;
    }
}

// Mode 0 step: the shots, and once the sprite pauses cell 0 back to its standing sprites.
void BattleFighterTask_SpawnStepOrFinish(BattleFighter& f)
{
    fighter_spawn_on_signal(f, false, f.count % 6);
    if (f.sprite->paused != 0) {
        port_battle_cell_push(&effects_side(f.side).cells[0], kCellStand);
        PortBattleFighter_Resume(f);
    }
}

// Mode 1 step: the shots until the sprite pauses.
void BattleFighterTask_SpawnStep(BattleFighter& f)
{
    fighter_spawn_on_signal(f, false, f.count % 6);
    if (f.sprite->paused != 0)
        PortBattleFighter_Resume(f);
}

// Mode 2 step: a shot at every fire signal, all at the sixth shot pair, until the sprite pauses.
void Battle_UpdateCueSpawner(BattleFighter& f)
{
    fighter_spawn_on_signal(f, true, kFighterRespawnPair);
    if (f.sprite->paused != 0)
        PortBattleFighter_Resume(f);
}

// The effect-context pose of a fighter side's shot at a slot.
void Battle_PutFighterSprite(uint32_t side, uint32_t slot)
{
    CutsceneSide& s = effects_side(side);
    if (s.scriptSet.script == 0)
        return;
    BattleEffects& e = battle_effects_state.port_battle_effects;
    e.contextKind = kContextPose;
    e.contextSide = side;
    e.contextSlot = slot;
    PortBattleEffect_Auto(side, slot < 6 ? slot : 0, s.cells[0].scale);
}

} // namespace

void port_battle_effects_wire()
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    for (uint32_t side = 0; side < 2; ++side) {
        CutsceneSide& s = effects_side(side);
        e.weaponScript[side] = s.weaponSet.script;
        e.impactScript[side] = s.impactSet.script;
        e.spriteScript0[side] = s.spriteSets[0].script;
        e.spriteScript1[side] = s.spriteSets[1].script;
        e.weaponSpriteScript[side] = s.scriptSet.script;
        e.shotLists[side] = battle_timeline_state.port_battle_timeline.shots[side];
        const uint32_t weapon = effects_scene(side).secondaryWeapon & 1;
        const uint32_t descriptor = rd32(s.typeRecord + kRecordWeapon + 4 * weapon);
        for (uint32_t i = 0; i < kWeaponParameters; ++i)
            e.weapon[side][i] = descriptor != 0 ? static_cast<int16_t>(rd16(descriptor + kWeaponParameterByte + 2 * i))
                                                : int16_t { 0 };
        e.nibble0[side] = s.spriteSets[0].fireAnim;
        e.nibble1[side] = s.spriteSets[1].fireAnim;
        e.matchupValue[side] = s.scriptSet.fireAnim;
        BattleFighter& f = battle_effects_state.port_battle_fighters[side];
        f.cell = &s.cells[0];
        f.shots = &e.shotLists[side];
        f.offsets = s.cameraBlock;
    }
}

void cell_event(void* user, BattleCellTask* cell, uint32_t event)
{
    auto& s = *static_cast<CutsceneSide*>(user);
    const uint32_t side = cell->side & 1u;
    const uint32_t frame = port_cutscene_frame();
    const bool cueFrame = frame == battle_timeline_state.port_battle_timeline.cueFrame0 + kTimelineLag;
    switch (event) {
    case kCellStand:
        if (!cueFrame)
            effects_set_cell_actors(s, *cell, &BattleResource::standAnim);
        break;
    case kCellAdvance:
        cell->moving = 1;
        cell->vx = kWalkInVelocity;
        cell->vy = cell->ax = cell->ay = 0;
        if (!cueFrame)
            effects_set_cell_actors(s, *cell, &BattleResource::advanceAnim);
        effects_start_extra(s, *cell, 0);
        break;
    case kCellHalt:
        cell->moving = 0;
        effects_set_cell_actors(s, *cell, &BattleResource::haltAnim);
        effects_start_extra(s, *cell, 1);
        break;
    case kCellFire: effects_event_fire(s, *cell, side); break;
    case kCellStruck: effects_event_struck(s, *cell, side); break;
    case kCellFall: PortBattleCell_DeathSprites(s, *cell, side); break;
    case kCellRestart: {
        BattleActor& first = cell->actors[0];
        if (first.signal == kSignalStand) {
            const uint32_t frameShown = first.frame;
            const BattleActor place = first;
            actor_set(&first, s.spriteSets[0].script, s.spriteSets[0].standAnim);
            if (first.script != 0)
                first.frame = frameShown;
            first.x = place.x;
            first.y = place.y;
            first.z = place.z;
            first.x2 = place.x2;
            first.y2 = place.y2;
            first.z2 = place.z2;
            first.twin = place.twin;
            first.lift = place.lift;
            first.scaleX = place.scaleX;
            first.scaleY = place.scaleY;
            first.side = place.side;
            first.signal = kSignalNone;
        }
        break;
    }
    default: break;
    }
}

void port_battle_effects_reset()
{
    battle_effects_state.port_battle_effects = BattleEffects {};
}

namespace {

// A shot effect at a shooter cell, its offset from the weapon parameters plus a pair; the twin taken when asked.
void effects_start_shot(
    uint32_t side, uint32_t slot, const BattleCellTask& cell, int32_t pairX, int32_t pairY, bool twin)
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    const int16_t* w = e.weapon[side];
    const int32_t baseX = w[kShotOffX] + pairX;
    const int32_t baseY = w[kShotOffY] + pairY;
    ShotEffect& shot = e.shotEffects[side][slot];
    shot.x = static_cast<int16_t>(cell.x);
    shot.y = static_cast<int16_t>(cell.y);
    shot.offX = static_cast<int16_t>(baseX * cell.scale / 256);
    shot.offY = static_cast<int16_t>(baseY * cell.scale / 256 + cell.lift);
    shot.vx = static_cast<int16_t>(w[kShotVx] * cell.scale / 256);
    shot.vy = static_cast<int16_t>(w[kShotVy] * cell.scale / 256);
    shot.delay = w[kShotDelay];
    BattleActor* actor = &e.shotActors[side][slot];
    actor_set(actor, e.weaponScript[side], kAnimShot);
    effects_place(actor, shot.x, shot.y, cell.z, shot.offX, shot.offY, -1, cell.scale, 0, side);
    if (twin)
        effects_take_twin(actor, cell);
    shot.actor = actor->script != 0 ? actor : nullptr;
}

// The shot effect of a cell side at the shooter cell; a cell showing its third formation entry shoots twice.
void Battle_StartCellEffect(uint32_t side, uint32_t slot)
{
    const BattleCellTask& cell = effects_side(side).cells[slot];
    effects_start_shot(side, slot, cell, 0, 0, cell.twinEntry == 3);
}

// The shot effect of a fighter side at cell 0, moved by the shot pair of the slot.
void Battle_StartCellEffectAtPoint(uint32_t side, uint32_t slot)
{
    const CutsceneSide& s = effects_side(side);
    effects_start_shot(side, slot, s.cells[0], s.cameraBlock[kBlockFighterShotPairs + 2 * slot],
        s.cameraBlock[kBlockFighterShotPairs + 2 * slot + 1], false);
}

} // namespace

void port_battle_effects_start(uint32_t side, uint32_t slot)
{
    side &= 1;
    BattleEffects& e = battle_effects_state.port_battle_effects;
    if (e.weaponScript[side] == 0 || slot >= kCutsceneCells)
        return;
    e.contextKind = kContextShot;
    e.contextSide = side;
    e.contextSlot = slot;
    if (effects_side(side).fighter != 0)
        Battle_StartCellEffectAtPoint(side, slot);
    else
        Battle_StartCellEffect(side, slot);
    ++e.shotsStarted[side];
}

int port_battle_effects_defer(uint32_t side, uint32_t index)
{
    side &= 1;
    const BattleEventList& hits = battle_timeline_state.port_battle_timeline.hits[side];
    if (index >= kEventListEntries)
        return 0;
    const uint32_t entry = hits.entry[index];
    const uint32_t shooter = (entry >> kEventShooterShift) & 7;
    const uint32_t otherKind = effects_scene(side ^ 1).unitKind;
    if ((entry & kEventNoShot) != 0 || otherKind == kTypeBattleship || otherKind == kTypeArtillery
        || battle_effects_state.port_battle_effects.weaponScript[side ^ 1] == 0 || shooter > 4)
        return 0;
    BattleEffects& e = battle_effects_state.port_battle_effects;
    e.contextKind = kContextHit;
    e.contextSide = side;
    e.contextSlot = shooter;
    if (effects_side(side).fighter != 0)
        Battle_StartCellSprite(side, shooter, index);
    else
        Battle_StartCellSpriteOnSlot(side, entry & kEventSlotMask, shooter, (entry & kEventLethal) != 0, index);
    return 1;
}

void port_battle_effects_tick()
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    e.arrivedMask[0] = e.arrivedMask[1] = 0;
    bool inUse[2][kCutsceneCells] {};
    for (uint32_t side = 0; side < 2; ++side)
        for (uint32_t slot = 0; slot < kCutsceneCells; ++slot)
            inUse[side][slot] = e.projectiles[side][slot].actor != nullptr;
    Battle_UpdateFx();
    BattleCellSprites_Move();
    for (uint32_t side = 0; side < 2; ++side)
        for (uint32_t slot = 0; slot < kCutsceneCells; ++slot)
            if (inUse[side][slot] && e.projectiles[side][slot].actor == nullptr) {
                ++e.arrivals[side];
                e.arrivedMask[side] |= 1u << e.projectiles[side][slot].cell;
            }
}

int port_battle_projectiles_flying(uint32_t side)
{
    if (side > 1)
        return 0;
    for (const Projectile& p : battle_effects_state.port_battle_effects.projectiles[side])
        if (p.actor != nullptr)
            return 1;
    return 0;
}

BattleActor* effect_spawn(uint32_t side, uint32_t slot, uint32_t script, uint32_t anim)
{
    if (side > 1 || script == 0)
        return nullptr;
    CutsceneSide& s = effects_side(side);
    BattleActor* actor = nullptr;
    if (script == s.scriptSet.script)
        actor = &s.scriptActors[slot % kCutsceneCells];
    else if (script == s.spriteSets[2].script)
        actor = &s.cellActors[0][2];
    else if (script == s.spriteSets[1].script)
        actor = &s.cellActors[0][1];
    else if (script == s.spriteSets[0].script)
        actor = &s.cellActors[0][0];
    if (actor != nullptr)
        actor_set(actor, script, anim);
    return actor;
}

BattleActor* effect_impact(uint32_t side, uint32_t cell, uint32_t script)
{
    (void)cell;
    if (side > 1 || script == 0)
        return nullptr;
    CutsceneSide& s = effects_side(side);
    if (s.impactActorCount >= kCutsceneImpactActors) {
        port_cutscene_set_failed();
        port_task_fault_survived("battle impact task pool exhausted");
        return nullptr;
    }
    BattleActor* actor = &s.impactActors[s.impactActorCount++];
    actor_set(actor, script, 0);
    return actor;
}

void port_battle_fighter_reset()
{
    for (BattleFighter& f : battle_effects_state.port_battle_fighters)
        f = BattleFighter {};
}

void port_battle_fighter_start(uint32_t side)
{
    if (side > 1)
        return;
    BattleFighter& f = battle_effects_state.port_battle_fighters[side];
    if (f.active != 0)
        return;
    const CutsceneSide& s = effects_side(side);
    f.side = static_cast<uint8_t>(side);
    f.cell = &effects_side(side).cells[0];
    f.scale = s.cells[0].scale;
    const bool secondary = (effects_scene(side).secondaryWeapon & 1) != 0;
    f.mode = secondary ? 2 : effects_scene(side).unitKind == kTypeCruiser ? 1 : 0;
    f.active = f.running = f.setupPending = 1;
}

void port_battle_fighter_tick()
{
    BattleEffects& e = battle_effects_state.port_battle_effects;
    for (uint32_t index = 0; index < 2; ++index) {
        BattleFighter& f = battle_effects_state.port_battle_fighters[index];
        if (f.running == 0)
            continue;
        e.contextKind = kContextFighter;
        e.contextSide = index;
        e.contextSlot = f.count < 4 ? f.count : 4;
        if (f.setupPending != 0) {
            f.setupPending = 0;
            switch (f.mode) {
            case 0: BattleCellSpriteTask_Init(f); break;
            case 1: BattleFighterTask_Setup(f); break;
            default: BattleFighterTask_RespawnSprite(f); break;
            }
        }
        if (f.sprite == nullptr)
            f.running = 0;
        else if (f.mode == 0)
            BattleFighterTask_SpawnStepOrFinish(f);
        else if (f.mode == 1)
            BattleFighterTask_SpawnStep(f);
        else
            Battle_UpdateCueSpawner(f);
    }
}

int port_battle_fighter_managed(uint32_t side)
{
    if (side > 1 || effects_side(side).fighter == 0)
        return 0;
    const uint32_t kind = effects_scene(side).unitKind;
    if ((effects_scene(side).secondaryWeapon & 1) != 0)
        return kind == kTypeHeavyTank || kind == kTypeCruiser ? 1 : 0;
    return kind == kTypeHeavyTank || kind == kTypeRareraderu || kind == kTypeBattleship || kind == kTypeCruiser
            || kind == kTypeCarrier || kind == kSceneVariantPipeGround
        ? 1
        : 0;
}

void port_battle_fighter_pose(uint32_t side, uint32_t slot)
{
    if (side > 1)
        return;
    Battle_PutFighterSprite(side, slot);
}

uint32_t Battle_GetMatchupNibble0(uint32_t side)
{
    return side < 2 ? battle_effects_state.port_battle_effects.nibble0[side] : 0;
}

uint32_t Battle_GetMatchupNibble1(uint32_t side)
{
    return side < 2 ? battle_effects_state.port_battle_effects.nibble1[side] : 0;
}

uint32_t Battle_GetMatchupValue(uint32_t side)
{
    return side < 2 ? battle_effects_state.port_battle_effects.matchupValue[side] : 0;
}

namespace {

void battle_effects_module_reset()
{
    battle_effects_state = BattleEffectsState {};
}

} // namespace

KEST_MODULE_RESET(Subsystem, battle_effects_module_reset)
