// Interim forms of the cutscene's stage: the cells and fighters, the actor scripts and effects, the battle camera,
// the scene painting, the HUD and the CO reactions, which the driver runs every scene frame. They are not built
// yet (INTERIM.md, rows `cutscene_stage_*`): the records hold what the driver hands them, the actor scripts are
// read as holding no cues, no projectile ever flies (hits are applied at their timeline frame), the reaction starts
// and ends without a picture, and the scene frame is painted as a plain picture: the backdrop colour of each half
// (the first entry of the side's backdrop palette) with the side's living figures as small squares in its army
// colour, and the HP each side shows as a bar along the bottom.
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
};

struct BattleCellTask;
// A cell's event callback: (cell, event).
using BattleCellCallback = void (*)(BattleCellTask* cell, uint32_t event);

// One cell of figures of a side.
struct BattleCellTask {
    uint8_t side;
    uint8_t index;
    BattleCellCallback callback;
    void* user; // the side record
    uint32_t palette;
    uint32_t bobCounter;
    int32_t scale; // 256 = 1.0
    BattleActor* actors; // three
    BattleActor* extraActor;
    int32_t x, y, z;
    int32_t x2, y2, z2;
    int32_t lift;
    uint8_t twin;
    uint8_t twinEntry;
    uint32_t lastEvent; // the last event pushed (0xFFFFFFFF for none)
    uint32_t events; // events pushed so far
};

// Cell events: stand, advance, halt, fire, struck, fall.
enum BattleCellEvent : uint32_t {
    kCellStand = 0,
    kCellAdvance = 1,
    kCellHalt = 2,
    kCellFire = 3,
    kCellStruck = 4,
    kCellFall = 5,
};

// Starts an actor on a script's animation.
void actor_set(BattleActor* actor, uint32_t script, uint32_t anim);
// Bit mask of the cue kinds a script contains when started at an animation (interim: none).
uint32_t script_events(uint32_t script, uint32_t anim);

// Cells and fighters.
void port_battle_cell_epoch(uint32_t frame);
void port_battle_cell_frame(uint32_t frame);
void port_battle_cell_push(BattleCellTask* cell, uint32_t event);
void port_battle_cell_tick(BattleCellTask* cell);
void cell_event(BattleCellTask* cell, uint32_t event);
int32_t BattleCellTask_GetCellOffsetX(const BattleCellTask* cell, uint32_t slot);
int32_t BattleCellTask_GetCellOffsetY(const BattleCellTask* cell, uint32_t slot);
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

// CO reactions.
int reaction_load();
void reaction_reset();
void reaction_start(uint32_t epoch);
// 1 once the reaction has started; its epoch.
int reaction_started();
uint32_t reaction_epoch();

// Clears the stage records.
void port_cutscene_stage_reset();

// Scene painting (interim): the screen cleared to black; one side's half in its backdrop colour with `figures[c]`
// squares of cell c in its army colour (BGR555 colours); the HP bars of both sides.
void cutscene_paint_clear(uint32_t* pixels);
void cutscene_paint_side(uint32_t* pixels, uint32_t side, uint16_t backdrop, uint16_t army, const uint8_t figures[5]);
void cutscene_paint_hud(uint32_t* pixels, const uint32_t shownHp[2]);
