// Interim forms of the cutscene's stage: the fighters, the actor scripts and effects, the battle camera, the scene
// painting under the HUD, and the loading of the CO reactions' pictures, which the driver runs every scene frame.
// They are not built yet (INTERIM.md): the records hold what the driver hands them, the actor scripts are read as
// holding no cues, the cells' events change no sprite, no projectile ever flies (hits are applied at their
// timeline frame), the reaction's sprites have no pictures, and the scene frame is painted as a plain picture: the
// backdrop colour of each half (the first entry of the side's backdrop palette) with the side's living figures as
// small squares in its army colour.
#pragma once

#include <cstdint>

// An actor-script player: the script and animation it plays and where it stands.
struct BattleActor {
    uint32_t script; // handheld address of the script table; 0 when the actor is idle
    uint32_t anim; // animation number within the table
    uint32_t frame; // non-zero while the actor shows a frame
    int32_t x, y, z; // first figure
    int32_t x2, y2, z2; // second figure
    int32_t lift;
    uint8_t twin; // shows two figures
    int32_t scaleX, scaleY; // 256 = 1.0
    int32_t offsetX, offsetY, offsetZ;
    uint8_t visible; // set when started; cleared when destroyed
    uint8_t ended;
};

struct BattleCellTask;

// Starts an actor on a script's animation.
void actor_set(BattleActor* actor, uint32_t script, uint32_t anim);
// Bit mask of the cue kinds a script contains when started at an animation (interim: none).
uint32_t script_events(uint32_t script, uint32_t anim);

// The cells' event callback (user: the side record).
void cell_event(void* user, BattleCellTask* cell, uint32_t event);
// Ends an effect actor: it is neither ticked nor drawn again.
void PortBattleEffect_Destroy(BattleActor* actor);

// Fighters.
void port_battle_fighter_tick();
void port_battle_fighter_reset();
void port_battle_fighter_pose(uint32_t side, uint32_t slot);
int port_battle_fighter_managed(uint32_t side);

// Effects and projectiles.
void port_battle_effects_start(uint32_t side, uint32_t slot);
void port_battle_effects_tick();
void port_battle_effects_reset();
int port_battle_effects_defer(uint32_t side, uint32_t index);
// 1 while a projectile of the side has an actor.
int port_battle_projectiles_flying(uint32_t side);
void Battle_StartSideShake(uint32_t side);

// Camera.
void port_battle_camera_begin(uint32_t side, const int16_t* block, uint32_t words);
void port_battle_camera_reset();
void port_battle_camera_tick();

// The CO reactions' load: the moods, quotes and frame kind are decided (battle_reaction.h); the reaction file and
// the CO portraits are not loaded, so the reaction sprites show nothing. 0.
int reaction_load();

// Scene painting (interim): one side's half in its backdrop colour with `figures[c]`
// squares of cell c in its army colour (BGR555 colours).
void cutscene_paint_side(uint32_t* pixels, uint32_t side, uint16_t backdrop, uint16_t army, const uint8_t figures[5]);
