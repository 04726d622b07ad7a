// Attacks on map objects and pipe seams: the damage of the acting unit's attack, the attack and hit tasks under the
// effect root that play the hit or the destruction on the map, the counters of destroyed objects, and the finish of
// the attacking unit's action. The scripts come from objectfx.bin; the functions below are what they call.
#pragma once

#include "game/rules/battle_state.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>

// Who started an object attack.
inline constexpr uint16_t kObjectAttackByComputer = 0;
inline constexpr uint16_t kObjectAttackByScript = 1;

// The data of an object attack task (script data_02168380).
struct ObjectAttackTask {
    int32_t x; // the cell (for a pipe seam)
    int32_t y;
    MapObject* object; // null for a pipe seam
    UnitRecord* unit; // the acting unit
    uint16_t origin; // kObjectAttackByScript or kObjectAttackByComputer
};

// The data of an object hit task (script data_02168d68).
struct ObjectHitTask {
    int32_t x;
    int32_t y;
    MapObject* object; // null for a pipe seam
    uint16_t kind;
    int16_t hp; // the HP left when the hit task started
};

// The task's data as stored in its user bytes, and back.
ObjectAttackTask PortObject_AttackData(const TaskRecord* task);
ObjectHitTask PortObject_HitData(const TaskRecord* task);

// The play counters of gPlayRecords raised for destroyed map objects (byte offsets: counter n at 892 + 4n).
inline constexpr uint32_t kPlayObjectsKind3 = 984; // counter 23
inline constexpr uint32_t kPlayObjectsKind4 = 988; // counter 24
inline constexpr uint32_t kPlayObjectsKind10 = 992; // counter 25
inline constexpr uint32_t kPlayObjectsKind9 = 996; // counter 26
inline constexpr uint32_t kPlayObjectsKind0 = 1000; // counter 27 (kind 0 and pipe seams)
inline constexpr uint32_t kPlayCounterCap = 999999;

// The cap of a player's counters of destroyed map objects, kept in its player record (objects_kind3,
// objects_kind4, objects_hit for kind 0 and pipe seams, objects_kind9).
inline constexpr uint8_t kObjectKillCap = 99;

// Tile effect kinds of the hits and destructions.
inline constexpr int32_t kTileFxObjectHit = 0;
inline constexpr int32_t kTileFxBlackCannonBlast = 25;
inline constexpr int32_t kTileFxObjectBlast = 26;
inline constexpr int32_t kTileFxPipeSeam = 28;
inline constexpr int32_t kTileFxCrystal = 29;
inline constexpr int32_t kTileFxObelisk = 30;

// The acting unit attacks the object at (x, y) (or the pipe seam there when no object stands on it): the damage is
// taken off at once and the object attack task is created under the effect root; null when it cannot be created.
TaskRecord* PortRetailAi_ActingUnit_AttackObject(int32_t x, int32_t y, uint16_t origin);
// The same against the pipe seam at (x, y).
TaskRecord* PortRetailAi_ActingUnit_AttackTile(int32_t x, int32_t y, uint16_t origin);
// The object attack task as a waited-for child of the effect root; faults "object effect renderer unavailable" and
// answers null when the layer cannot be prepared.
TaskRecord* PortObject_Allocate();
// The hit task of an object, or of the pipe seam at (x, y), as a waited-for child of the parent.
TaskRecord* PortObject_MapObjectHitTask_Start(MapObject* object, TaskRecord* parent);
TaskRecord* PortObject_PipeSeamHitTask_Start(int32_t x, int32_t y, TaskRecord* parent);

// Script callbacks of the object attack, hit and music dimming scripts.
int PortObject_Busy(TaskRecord* task);
int PortObject_Idle(TaskRecord* task);
int PortObject_Finish(TaskRecord* task);
int PortRetailAi_CountObjectHit(TaskRecord* task);
int PortObject_Refresh(TaskRecord* task);
int PortObject_AfterAction(TaskRecord* task);
int PortObject_MapHitTask_ShowResult(TaskRecord* task);

// What a hit task shows: the tile effect (kind, or -1 for none) on a cell, and whether the music is dimmed.
struct ObjectHitShow {
    int32_t x;
    int32_t y;
    int32_t tile_effect;
    int32_t dim;
};
// The hit or destruction a hit task plays, by the HP left and the kind.
ObjectHitShow PortObject_HitShow(const ObjectHitTask& hit);

// The music dimming task under the effect root.
TaskRecord* PortObject_StartDimming();

// Starters of a blast on an object's target cell or on a given cell, each with the music dimmed: the dimming task
// and the tile effect are created under the effect root, and the tile effect's task is answered (null when the
// object is null or a task cannot be created).
TaskRecord* PortObject_func_020ed744(MapObject* object); // kind 25 on the object's target cell
TaskRecord* PortObject_func_020ed774(MapObject* object); // kind 30 on the object's target cell
TaskRecord* PortObject_func_020eed28(int32_t x, int32_t y); // kind 26 on the cell
TaskRecord* PortObject_func_020eed64(int32_t x, int32_t y); // kind 25 on the cell
TaskRecord* PortObject_func_020eeda0(int32_t x, int32_t y); // kind 30 on the cell
// The destruction of a black crystal: its blast (kind 29, no dimming) on its cell as a waited-for child of the
// parent (the effect root when null), plain terrain there, the unit layers refreshed, the object removed and the
// property bookkeeping rebuilt. Answers the blast's task.
TaskRecord* PortObject_MapObject_DestroyBlackCrystal(MapObject* object, TaskRecord* parent);

// The script callbacks of the attack script that belong to the computer player's playback, reached through the
// effects' hooks: the attacker's combat record written back to its unit, and the playback's empty step.
int PortObject_Combat_WriteBackAttacker(TaskRecord* task);
int PortObject_func_020dd138(TaskRecord* task);
