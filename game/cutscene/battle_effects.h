// The battle cutscene's effects and fighters: the callback that turns the cells' events into sprite changes and
// sounds (cell_event), the shot effects at the shooter, the projectiles that fly to the struck cell and apply the
// timeline's hits on arrival, the pool of impact actors, and the two fighter tasks that animate the shots of a side
// drawn as one large figure.
#pragma once

#include "game/cutscene/battle_actor.h"
#include "game/cutscene/battle_timeline.h"

#include <cstdint>

struct BattleCellTask;

// A shot effect at the shooter.
struct ShotEffect {
    BattleActor* actor;
    int16_t x, y, offX, offY, vx, vy, delay;
};

// A projectile flying at a struck side (indexed by the shooter's slot).
struct Projectile {
    BattleActor* actor;
    int16_t startX, startY, offX, offY, vx, vy, targetX, targetY;
    uint8_t cell, lethal, hitIndex;
};

// Effect contexts: a shot effect, a deferred hit, a fighter's tick, a fighter's pose or an automatic sprite.
enum BattleEffectContext : uint32_t {
    kContextShot = 0,
    kContextHit = 1,
    kContextFighter = 3,
    kContextPose = 4,
};

// The effects record of the current cutscene.
struct BattleEffects {
    uint32_t weaponScript[2];
    uint32_t impactScript[2];
    uint32_t spriteScript0[2];
    uint32_t spriteScript1[2];
    uint32_t weaponSpriteScript[2];
    BattleEventList shotLists[2];
    ShotEffect shotEffects[2][5];
    Projectile projectiles[2][5];
    BattleActor shotActors[2][5];
    BattleActor projectileActors[2][5];
    int16_t weapon[2][13]; // w0..w12 of each side's weapon
    uint32_t nibble0[2], nibble1[2], matchupValue[2];
    uint32_t contextKind, contextSide, contextSlot;
    uint32_t arrivedMask[2];
    uint32_t shotsStarted[2];
    uint32_t arrivals[2];
};

// A fighter task of a side.
struct BattleFighter {
    BattleCellTask* cell;
    const BattleEventList* shots;
    BattleActor* sprite;
    const int16_t* offsets;
    uint32_t count;
    int32_t scale;
    uint8_t side;
    uint32_t mode;
    uint32_t active;
    uint32_t running;
    uint32_t setupPending;
};

// The effects record and the two sides' fighter tasks (one record; the registered reset assigns a default one).
struct BattleEffectsState {
    BattleEffects port_battle_effects {};
    BattleFighter port_battle_fighters[2] {};
};
extern BattleEffectsState battle_effects_state;

// Wires the effects record to the sides of the cutscene (begin).
void port_battle_effects_wire();
// The cells' event callback (user: the side record).
void cell_event(void* user, BattleCellTask* cell, uint32_t event);

// Effects.
void port_battle_effects_reset();
void port_battle_effects_start(uint32_t side, uint32_t slot);
int port_battle_effects_defer(uint32_t side, uint32_t index);
void port_battle_effects_tick();
// 1 while a projectile flying at the side has an actor.
int port_battle_projectiles_flying(uint32_t side);
// The actor of a side record chosen by script (the script set's -> the script actor of cell slot mod 5; the
// sprite sets' -> the actors of cell 0), started; null for any other script.
BattleActor* effect_spawn(uint32_t side, uint32_t slot, uint32_t script, uint32_t anim);
// The next actor of a side's impact pool started at animation 0; null for script 0 or a full pool (the fault
// "battle impact task pool exhausted", `failed` set).
BattleActor* effect_impact(uint32_t side, uint32_t cell, uint32_t script);

// Fighters.
void port_battle_fighter_reset();
void port_battle_fighter_start(uint32_t side);
void port_battle_fighter_tick();
int port_battle_fighter_managed(uint32_t side);
void port_battle_fighter_pose(uint32_t side, uint32_t slot);
uint32_t Battle_GetMatchupNibble0(uint32_t side);
uint32_t Battle_GetMatchupNibble1(uint32_t side);
uint32_t Battle_GetMatchupValue(uint32_t side);
