// Missiles and bombs on the map: a silo launch (the missile rises from the silo and falls on its target, 30 damage
// around the impact), a black bomb detonating (50 damage around it), a missile dropped by a campaign script and the
// missile of a CO power's field effect (explosion only). Each runs as effect tasks under the effect root on the
// scripts of blastfx.bin; the functions below are what the scripts call and what the callers start.
#pragma once

#include "game/shell/runtime/task_system.h"

#include <cstdint>

struct PortRetailAiSprite;

// The damage of a silo missile and of a black bomb.
inline constexpr int16_t kSiloDamage = 30;
inline constexpr int16_t kBlackBombDamage = 50;
// Tile/palette base of the missile and bomb sprites: OBJ palette 5, tile 404.
inline constexpr uint16_t kBlastSpriteBase = 0x5194;
// A loaded and an emptied silo.
inline constexpr uint16_t kSiloLoadedCode = 384;
inline constexpr uint16_t kSiloEmptyCode = 416;
inline constexpr uint8_t kSiloEmptyAttribute = 18;
// Play counter 19 of gPlayRecords: silo launches by human players.
inline constexpr uint32_t kPlaySiloLaunches = 968;

// Task data, in the tasks' user bytes.
struct SiloTask { // data_02169344
    int32_t target_x;
    int32_t target_y;
    int16_t damage;
    uint16_t silo_x;
    uint16_t silo_y;
};
struct BlackBombTask { // data_02168f90
    int32_t x;
    int32_t y;
    int16_t damage;
};
struct BlackBombBlastTask { // data_02168f10
    int32_t x;
    int32_t y;
    int16_t damage;
    uint16_t base;
    int32_t world_x;
    int32_t world_y;
};
struct ScriptedMissileTask { // data_0216928c
    int32_t x;
    int32_t y;
    int16_t damage;
};
struct MissileLaunchTask { // data_02168e48
    int32_t world_x; // a cell until the task's init turns it into pixels
    int32_t world_y;
    uint16_t base;
    PortRetailAiSprite* missile;
};
struct MissileFallTask { // data_02168e78
    int32_t x;
    int32_t y;
    int16_t damage; // 0: no damage (a power missile)
    uint16_t base;
    PortRetailAiSprite* missile;
    int32_t world_x;
    int32_t world_y;
    int32_t spare_army5; // bit 0
    int16_t height; // pixels
};
struct SpriteAnimTask { // data_02158838
    PortRetailAiSprite* sprite;
    int32_t x;
    int32_t y;
};

// A task's data as stored, and back.
template <class T> T PortBlast_Data(const TaskRecord* task);

// Starters; 1 when started, 0 when refused.
int PortBlast_SiloStart(int32_t silo_x, int32_t silo_y, int32_t target_x, int32_t target_y);
int PortBlast_BombStart(int32_t x, int32_t y);
int PortBlast_ScriptedMissileStart(int32_t x, int32_t y, int32_t damage, TaskRecord* parent);
int PortBlast_PowerMissileStart(int32_t x, int32_t y);
int PortBlast_SatelliteSiloLaunch(int32_t x, int32_t y);
// 1 while a scripted missile's task runs.
int PortBlast_ScriptedMissilePending();
// The launch child at a silo cell; empties a loaded silo.
TaskRecord* PortBlast_SiloMissile_Launch(int32_t x, int32_t y, TaskRecord* parent);
// The fall child on a cell.
TaskRecord* PortBlast_SiloMissileFall_Start(
    int32_t x, int32_t y, int32_t damage, int32_t spare_army5, TaskRecord* parent);
// Missile graphics to a tile and OBJ palette.
void PortBlast_SiloMissile_LoadGfx(uint32_t tile, uint32_t obj_palette);
// The launch and the fall children with the sprite base of a given tile and OBJ palette, the graphics already in
// place, as waited-for children of the parent (the effect root when null); null when no task is free.
TaskRecord* PortBlast_SiloMissileLaunch_CreateTask(
    int32_t x, int32_t y, uint32_t tile, uint32_t obj_palette, TaskRecord* parent);
TaskRecord* PortBlast_SiloMissileFall_CreateTask(
    int32_t x, int32_t y, int32_t damage, int32_t spare_army5, uint32_t tile, uint32_t obj_palette, TaskRecord* parent);
// The black bomb's blast child on a cell with a given tile, OBJ palette and damage, as a waited-for child of the
// parent (the effect root when null); null when no task is free.
TaskRecord* PortBlast_BlackBombBlast_Start(
    int32_t x, int32_t y, uint32_t tile, uint32_t obj_palette, int32_t damage, TaskRecord* parent);
// The sprite base of a tile and an OBJ palette: palette in bits 12-15, tile in bits 0-9.
uint16_t PortBlast_SpriteBase(uint32_t tile, uint32_t obj_palette);
// A free-standing sprite animation of the given data (`size` bytes) at a screen position.
TaskRecord* PortBlast_SpriteAnimTask_Start(
    const uint8_t* animation, uint32_t size, int32_t x, int32_t y, uint16_t base, uint32_t number, TaskRecord* parent);

// Script callbacks.
int PortBlast_ScrollSilo(TaskRecord* task);
int PortBlast_ScrollTarget(TaskRecord* task);
int PortBlast_ScrollBlast(TaskRecord* task);
int PortBlast_Launch(TaskRecord* task);
int PortBlast_Fall(TaskRecord* task);
int PortBlast_ScriptedFall(TaskRecord* task);
int PortBlast_Dim(TaskRecord* task);
int PortBlast_Restore(TaskRecord* task);
int PortBlast_SpriteFree(TaskRecord* task);
int PortBlast_SpriteAnimTask_Update(TaskRecord* task);
int PortBlast_SpritesPending(TaskRecord* task);
int PortBlast_SiloMissileLaunch_Init(TaskRecord* task);
int PortBlast_SiloMissileLaunch_Update(TaskRecord* task);
int PortBlast_SiloMissileFall_Init(TaskRecord* task);
int PortBlast_SiloMissileFall_Update(TaskRecord* task);
int PortBlast_SiloMissile_Explode(TaskRecord* task);
int PortBlast_BlackBombExplosion_StartBlast(TaskRecord* task);
int PortBlast_BlackBombBlast_InitPosition(TaskRecord* task);
int PortBlast_BlackBombBlast_Hit(TaskRecord* task);

// The cells of the silo missile's impact that lose HP: the target and its neighbours within 1 on the map; the unit
// there loses the damage less the owner's silo damage cut, keeping at least 1 HP; army-5 units are skipped when
// spared. Then the unit layers are refreshed.
void PortBlast_DamageAround(int32_t x, int32_t y, int32_t damage, int32_t spare_army5);
