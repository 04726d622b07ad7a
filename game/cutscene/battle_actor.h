// The battle cutscene's actors: every moving picture of a scene (a figure of a cell, a muzzle flash, a projectile,
// an impact, smoke, a prop) is a BattleActor that plays one animation script of the cutscene image, shows one
// sprite frame at a time and raises sound and shake cues.
//
// Script data (handheld addresses inside the cutscene image): a script is a frame-table address followed by one
// start address per animation. An animation is a run of 16-bit words: high byte 0x00..0xFB a frame word (frame
// index, low byte the duration in ticks), 0xFC an event word (low byte the event code), 0xFD restart, 0xFE pause,
// 0xFF end. The frame table holds one address per frame; a frame is a part count (at most 64) and three words per
// part. Frames may also be one of the blank frames past the image's end, which are shown but never drawn.
//
// Bad addresses never fault the program: they read as zeros, report once per cutscene ("battle resource reference
// out of range") and set the cutscene's `failed` flag, which ends the cutscene after the frame.
#pragma once

#include <cstdint>

struct BattleResource;

// One frame an actor recorded for drawing in the current tick.
struct BattleActorDraw {
    uint32_t frame;
    int32_t x, y, z, offsetX, offsetY, depthBias, scaleX, scaleY;
    uint32_t mirror, side;
};

// An actor-script player.
struct BattleActor {
    uint32_t script; // handheld address of the script it was started with; 0 when cleared
    uint32_t anim; // animation it was started at
    uint32_t frameTable;
    uint32_t scriptStart; // first word of the animation
    uint32_t frame; // frame address shown, 0 = none
    uint32_t scriptPos; // next word
    uint32_t lastDrawn;
    int32_t x, y, z; // first figure
    int32_t x2, y2, z2; // second figure
    int32_t lift; // a cell's bob, added to the drawn height
    int32_t offsetX, offsetY, offsetZ; // offsets added when drawing; offsetZ is the depth bias
    int32_t scaleX, scaleY; // 256 = 1.0
    uint16_t hold; // ticks the current frame has been held
    uint8_t twin; // also drawn at the second position
    uint8_t mirror;
    uint8_t side;
    uint8_t signal; // the last event code without an operation, 255 when none
    uint8_t paused;
    uint8_t visible;
    uint32_t ended;
    uint32_t wordReads;
    uint32_t drawCount;
    uint32_t cueCount;
    uint32_t cuesMuted;
    BattleActorDraw draws[2];
};

// Cue codes the scripts raise.
enum BattleCue : uint32_t {
    kCueShake = 2,
    kCueFire = 32,
    kCueReact = 33,
    kCueFixed = 34,
    kCueDefault = 35,
    kCueDeath = 36,
};

// Starts an actor on animation `anim` of a script (the record is cleared first; script 0 leaves it cleared).
void actor_set(BattleActor* actor, uint32_t script, uint32_t anim);
// The readers every actor uses: a little-endian word of the image, and a frame address checked (0 when invalid).
uint32_t actor_read16(uint32_t address);
uint32_t actor_read32(uint32_t address);
uint32_t actor_frame(uint32_t address);
// 1 for the blank frames past the image's end.
int actor_blank_frame(uint32_t address);
// One tick: record the frame shown for drawing, then read words until a frame word, a pause or the end.
void port_battle_actor_tick(BattleActor* actor);
// The cue callback: counts the cue for the driver and plays its sound or shake.
void actor_cue(uint32_t side, uint32_t code);
// Plays a side's default sound (the sound of cue 35) without counting a cue.
void actor_default_sound(uint32_t side);
// Bit set of the cues an animation raises when started (bit 1 fire sound, bit 2 reaction sound, bit 4 death or
// default sound) for a side.
uint32_t script_events(uint32_t script, uint32_t anim, uint32_t side);
// Draws an actor's recorded frames through the camera of its side with a set's tiles and a palette (16 or 32
// colours); `flash` draws with the side's flash palette.
void draw_actor(uint32_t side, const BattleResource* resource, BattleActor* actor, uint32_t flash,
    const uint16_t* palette, uint32_t* pixels);
// Ends an effect actor: it is neither ticked nor drawn again.
void PortBattleEffect_Destroy(BattleActor* actor);
// Figures' slot groups that shoot on a side: (figures + 1) / 2 with figures = (HP + 9) / 10 (the HP before the fight
// on the attacking side, after it on the other).
uint32_t actor_slot_groups(uint32_t side);
