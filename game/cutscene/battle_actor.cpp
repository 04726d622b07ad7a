#include "game/cutscene/battle_actor.h"

#include "game/cutscene/battle_camera.h"
#include "game/cutscene/battle_cells.h"
#include "game/cutscene/battle_scene.h"
#include "game/cutscene/cutscene_data.h"
#include "game/cutscene/cutscene_driver.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"

#include <cstring>

namespace {

// The last address whose whole script word (2 bytes) or frame-table entry (4 bytes) lies in the image.
constexpr uint32_t kActorLastWordStart = kCutsceneImageFirst + 0xBADA;
constexpr uint32_t kActorLastTableStart = kCutsceneImageFirst + 0xBAD8;
// The blank frames past the image: one alone, then a run every 4 bytes.
constexpr uint32_t kBlankFrameFirst = 0x0236BBDCu;
constexpr uint32_t kBlankRunFirst = 0x0236BBECu;
constexpr uint32_t kBlankRunLast = 0x0236BC88u;
// Words one tick may read, and words a cue scan may read.
constexpr uint32_t kActorWordsPerTick = 256;
constexpr uint32_t kCueScanWords = 4095;
// Word classes by high byte.
constexpr uint32_t kWordEvent = 0xFC;
constexpr uint32_t kWordRestart = 0xFD;
constexpr uint32_t kWordPause = 0xFE;
constexpr uint32_t kWordEnd = 0xFF;
// No signal.
constexpr uint8_t kNoSignal = 255;
// Event codes that raise a cue for a slot-group count (fire sound for the own count 5..1, reaction sound for the
// other count 5..1), and the death sound that the special unit does not play.
constexpr uint32_t kEventFireGroups = 37;
constexpr uint32_t kEventReactGroups = 42;
constexpr uint32_t kEventDeathUnlessSpecial = 47;
// Entries of a unit's sound table, and the sound that is none.
constexpr uint32_t kSoundPrimaryFire = 4;
constexpr uint32_t kSoundSecondaryFire = 8;
constexpr uint32_t kSoundReaction = 12;
constexpr uint32_t kSoundHeavyReaction = 16;
constexpr uint32_t kSoundDeath = 20;
constexpr uint32_t kSoundNone = 0xFFFF;
// The fixed and default sounds.
constexpr uint32_t kSoundFixed = 0xC0002;
constexpr uint32_t kSoundSpecialDefault = 0x1C0002;
constexpr uint32_t kSoundAirDefault = 0x2000D;
constexpr uint32_t kSoundSeaDefault = 0x2000E;
constexpr uint32_t kSoundGroundDefault = 0x2000C;
// The flash kind of the other side's weapon that plays the heavy reaction.
constexpr uint32_t kFlashHeavy = 2;
// Parts a frame may hold.
constexpr uint32_t kActorFrameParts = 64;

// The actor whose tick runs (one record; the registered reset assigns a default one).
struct BattleActorState {
    // The actor whose tick runs (the target of the draw and cue operations).
    BattleActor* actor_current = nullptr;
};
BattleActorState battle_actor_state;

// The start address check of a started actor.
void actor_validate(const BattleActor& actor)
{
    if (actor.scriptStart < kCutsceneImageFirst || actor.scriptStart > kActorLastWordStart)
        cutscene_range_report(actor.scriptStart, 2);
    else if (actor.frameTable < kCutsceneImageFirst || actor.frameTable > kActorLastTableStart)
        cutscene_range_report(actor.frameTable, 4);
}

// Records a draw of the shown frame at a position (at most two per tick; further ones are only counted).
void PortBattleActor_Draw(BattleActor& actor, int32_t x, int32_t y, int32_t z)
{
    if (actor.drawCount < 2) {
        BattleActorDraw& draw = actor.draws[actor.drawCount];
        draw.frame = actor.frame;
        draw.x = x;
        draw.y = y;
        draw.z = z;
        draw.offsetX = actor.offsetX;
        draw.offsetY = actor.offsetY + actor.lift;
        draw.depthBias = actor.offsetZ;
        draw.scaleX = actor.scaleX;
        draw.scaleY = actor.scaleY;
        draw.mirror = actor.mirror;
        draw.side = actor.side;
    }
    ++actor.drawCount;
    actor.lastDrawn = actor.frame;
}

uint32_t actor_unit_kind(uint32_t side)
{
    return battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1].unitKind;
}

// A cue of the current actor.
void actor_raise(BattleActor& actor, uint32_t code)
{
    if (&actor != battle_actor_state.actor_current || actor.cuesMuted != 0)
        return;
    ++actor.cueCount;
    actor_cue(actor.side, code);
}

// The cue operations of the script events.
void PortBattleActor_Shake(BattleActor& actor)
{
    actor_raise(actor, kCueShake);
}

void PortBattleActor_StartSound(BattleActor& actor)
{
    actor_raise(actor, kCueFire);
}

void PortBattleActor_ReactSound(BattleActor& actor)
{
    actor_raise(actor, kCueReact);
}

void PortBattleActor_FixedSound(BattleActor& actor)
{
    actor_raise(actor, kCueFixed);
}

void PortBattleActor_DefaultSound(BattleActor& actor)
{
    actor_raise(actor, kCueDefault);
}

void PortBattleActor_DeathSound(BattleActor& actor)
{
    actor_raise(actor, kCueDeath);
}

void actor_event(BattleActor& actor, uint32_t code)
{
    const uint32_t side = actor.side & 1u;
    if (code == kCueShake) {
        PortBattleActor_Shake(actor);
    } else if (code == kCueFire) {
        PortBattleActor_StartSound(actor);
    } else if (code == kCueReact) {
        PortBattleActor_ReactSound(actor);
    } else if (code == kCueFixed) {
        PortBattleActor_FixedSound(actor);
    } else if (code == kCueDefault) {
        PortBattleActor_DefaultSound(actor);
    } else if (code == kCueDeath) {
        PortBattleActor_DeathSound(actor);
    } else if (code >= kEventFireGroups && code < kEventFireGroups + 5) {
        if (actor_slot_groups(side) == kEventFireGroups + 5 - code)
            PortBattleActor_StartSound(actor);
    } else if (code >= kEventReactGroups && code < kEventReactGroups + 5) {
        if (actor_slot_groups(side ^ 1) == kEventReactGroups + 5 - code)
            PortBattleActor_ReactSound(actor);
    } else if (code == kEventDeathUnlessSpecial) {
        if (actor_unit_kind(side) != kTypeSpecial)
            PortBattleActor_DeathSound(actor);
    } else {
        actor.signal = static_cast<uint8_t>(code);
    }
}

// A sound of the side's sound table (none for 0xFFFF); the entry read.
uint32_t actor_sound_entry(uint32_t side, uint32_t entry)
{
    const CutsceneSide* s = port_cutscene_side(side);
    return rd32(rd32(s->typeRecord + kRecordSoundTable) + entry);
}

void actor_play(uint32_t sound)
{
    if (sound != kSoundNone)
        cutscene_hooks().port_unit_audio_effect(sound);
}

} // namespace

void actor_default_sound(uint32_t side)
{
    if (actor_unit_kind(side) == kTypeSpecial)
        actor_play(kSoundSpecialDefault);
    else if (Battle_IsSideAir(side) != 0)
        actor_play(kSoundAirDefault);
    else if (Battle_IsSideSea(side) != 0)
        actor_play(kSoundSeaDefault);
    else
        actor_play(kSoundGroundDefault);
}

uint32_t actor_slot_groups(uint32_t side)
{
    const BattleScene& scene = *battle_scene_state.Ov002_gBattleScene;
    const BattleSceneSide& s = scene.sceneSides[side & 1];
    const uint32_t hp = (side & 1) == (scene.attackerOnRight & 1u) ? s.hpBefore : s.hpAfter;
    const uint32_t figures = (hp + 9) / 10;
    return figures == 0 ? 0 : (figures + 1) / 2;
}

void actor_set(BattleActor* actor, uint32_t script, uint32_t anim)
{
    *actor = BattleActor {};
    if (script == 0)
        return;
    actor->script = script;
    actor->anim = anim;
    actor->frameTable = rd32(script);
    actor->scriptStart = actor->scriptPos = rd32(script + 4 + 4 * anim);
    actor->scaleX = actor->scaleY = 256;
    actor->signal = kNoSignal;
    actor->visible = 1;
    actor_validate(*actor);
}

uint32_t actor_read16(uint32_t address)
{
    return rd16(address);
}

uint32_t actor_read32(uint32_t address)
{
    return rd32(address);
}

int actor_blank_frame(uint32_t address)
{
    return address == kBlankFrameFirst
        || (address >= kBlankRunFirst && address <= kBlankRunLast && (address - kBlankRunFirst) % 4 == 0);
}

uint32_t actor_frame(uint32_t address)
{
    if ((address >= kCutsceneImageFirst && address < kCutsceneImageLast) || actor_blank_frame(address) != 0)
        return address;
    cutscene_range_report(address, 2);
    return 0;
}

namespace {

// The next script word; past the tick's read limit the loop fault, read as an end word.
uint32_t PortBattleActor_Word(BattleActor& actor)
{
    if (++actor.wordReads > kActorWordsPerTick) {
        port_task_fault_survived("battle sprite command loop or missing reader");
        return 0xFF00;
    }
    return actor_read16(actor.scriptPos);
}

// The frame of a frame index, through the frame table (0 when invalid).
uint32_t PortBattleActor_Frame(const BattleActor& actor, uint32_t index)
{
    return actor_frame(actor_read32(actor.frameTable + 4 * index));
}

void PortBattleActor_End(BattleActor& actor)
{
    actor.visible = 0;
    actor.ended = 1;
}

// The tick of a current actor: the shown frame recorded, then script words read until one ends the tick.
void BattleSpriteTask_Update(BattleActor* actor)
{
    if (actor->frame != 0) {
        PortBattleActor_Draw(*actor, actor->x, actor->y, actor->z);
        if (actor->twin != 0)
            PortBattleActor_Draw(*actor, actor->x2, actor->y2, actor->z2);
    }
    for (;;) {
        const uint32_t word = PortBattleActor_Word(*actor);
        const uint32_t high = word >> 8;
        if (high == kWordPause) {
            actor->paused = 1;
            break;
        }
        if (high == kWordEnd) {
            PortBattleActor_End(*actor);
            break;
        }
        if (high == kWordRestart) {
            actor->scriptPos = actor->scriptStart;
            actor->hold = 0;
            continue;
        }
        if (high == kWordEvent) {
            actor_event(*actor, word & 0xFF);
            actor->scriptPos += 2;
            continue;
        }
        actor->frame = PortBattleActor_Frame(*actor, high);
        // At or past the duration: a duration-0 frame after a held one (hold 1) moves on rather than wait for a wrap.
        if (actor->hold >= (word & 0xFF)) {
            actor->scriptPos += 2;
            actor->hold = 1;
        } else {
            ++actor->hold;
        }
        break;
    }
}

} // namespace

void port_battle_actor_tick(BattleActor* actor)
{
    actor->wordReads = 0;
    actor->drawCount = 0;
    actor->lastDrawn = 0;
    if (actor->frameTable == 0 || actor->ended != 0)
        return;
    BattleActor* const previous = battle_actor_state.actor_current;
    battle_actor_state.actor_current = actor;
    BattleSpriteTask_Update(actor);
    battle_actor_state.actor_current = previous;
}

void actor_cue(uint32_t side, uint32_t code)
{
    if (side > 1) {
        port_task_fault_survived("battle sprite cue side invalid");
        return;
    }
    CutsceneCounters& counters = cutscene_counters();
    ++counters.cueCount[side][code >= kCueFire && code <= kCueDeath ? code - 31 : 0];
    const BattleScene& scene = *battle_scene_state.Ov002_gBattleScene;
    switch (code) {
    case kCueShake:
        ++counters.shakeRequested[side];
        Battle_StartSideShake(side);
        break;
    case kCueFire:
        if (side == (scene.attackerOnRight & 1u))
            cutscene_hooks().port_unit_audio_stop();
        actor_play(actor_sound_entry(
            side, (scene.sceneSides[side].secondaryWeapon & 1) != 0 ? kSoundSecondaryFire : kSoundPrimaryFire));
        break;
    case kCueReact:
        actor_play(actor_sound_entry(
            side, PortBattle_FlashKind(side ^ 1) == kFlashHeavy ? kSoundHeavyReaction : kSoundReaction));
        break;
    case kCueFixed: actor_play(kSoundFixed); break;
    case kCueDeath: {
        const uint32_t sound = actor_sound_entry(side, kSoundDeath);
        if (sound != kSoundNone) {
            actor_play(sound);
            break;
        }
        actor_default_sound(side);
        break;
    }
    case kCueDefault: actor_default_sound(side); break;
    default: break;
    }
}

uint32_t script_events(uint32_t script, uint32_t anim, uint32_t side)
{
    if (script == 0)
        return 0;
    uint32_t position = rd32(script + 4 + 4 * anim);
    uint32_t bits = 0;
    for (uint32_t n = 0; n < kCueScanWords; ++n, position += 2) {
        const uint32_t word = rd16(position);
        const uint32_t high = word >> 8;
        if (high == kWordRestart || high == kWordPause || high == kWordEnd)
            return bits;
        if (high != kWordEvent)
            continue;
        const uint32_t code = word & 0xFF;
        if (code == kCueFire)
            bits |= 2;
        else if (code == kCueReact)
            bits |= 4;
        else if (code >= kEventFireGroups && code < kEventFireGroups + 5
            && actor_slot_groups(side) == kEventFireGroups + 5 - code)
            bits |= 2;
        else if (code >= kEventReactGroups && code < kEventReactGroups + 5
            && actor_slot_groups(side ^ 1) == kEventReactGroups + 5 - code)
            bits |= 4;
        else if (code == kCueDefault || code == kCueDeath)
            bits |= 16;
        else if (code == kEventDeathUnlessSpecial && actor_unit_kind(side) != kTypeSpecial)
            bits |= 16;
    }
    port_cutscene_set_failed();
    port_task_fault_survived("battle sound cue script lacks terminator");
    return bits;
}

void draw_actor(uint32_t side, const BattleResource* resource, BattleActor* actor, uint32_t flash,
    const uint16_t* palette, uint32_t* pixels)
{
    if (resource == nullptr || resource->data == nullptr)
        return;
    CutsceneSide* s = cutscene_side_record(side);
    BattleQuadTarget target {};
    target.side = side;
    target.flash = flash;
    target.mode = kQuadSprite;
    target.resource = resource;
    target.palette = palette;
    target.flashPalette = s->flashPalette;
    target.pixels = pixels;
    port_battle_camera_begin(side, s->cameraBlock, s->fighter, battle_quad, &target);
    const uint32_t draws = actor->drawCount < 2 ? actor->drawCount : 2;
    for (uint32_t i = 0; i < draws; ++i) {
        const BattleActorDraw& d = actor->draws[i];
        if (d.frame == 0 || actor_blank_frame(d.frame) != 0)
            continue;
        if (rd16(d.frame) > kActorFrameParts) {
            port_cutscene_set_failed();
            port_task_fault_survived("battle projected cell count");
            break;
        }
        const BattleSpriteDraw sprite { d.frame, d.x, d.y, d.z, d.offsetX, d.offsetY, d.depthBias, d.scaleX, d.scaleY,
            0, 0, d.mirror, d.side };
        port_battle_camera_cells(sprite);
    }
    port_battle_camera_begin(side, s->cameraBlock, s->fighter, nullptr, nullptr);
}

void PortBattleEffect_Destroy(BattleActor* actor)
{
    actor->ended = 1;
    actor->visible = 0;
    actor->lastDrawn = 0;
}

namespace {

void battle_actor_module_reset()
{
    battle_actor_state = BattleActorState {};
}

} // namespace

KEST_MODULE_RESET(Subsystem, battle_actor_module_reset)
