// Movement and range maps of the current front: movement points and entering costs, the movement flood fill, the
// attack previews, routes (path step codes) and the stop before a hidden enemy, fuel, the acting unit's move, and
// the distances the rules share.
//
// A range map is one byte per map cell laid out like a MapGrid layer, reached through the battle state's
// range-map rows (RangeMap_SetBuffer). A movement map holds 0 at the unit, the least movement cost 1..110 at
// reachable cells and 255 elsewhere. Cells outside the map are never read or written.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Range map values.
inline constexpr uint8_t kRangeStart = 0;
inline constexpr uint8_t kRangeMaxMove = 110;
inline constexpr uint8_t kRangeUnreached = 255;

// Path step codes.
inline constexpr uint8_t kStepWest = 0; // x - 1
inline constexpr uint8_t kStepEast = 1; // x + 1
inline constexpr uint8_t kStepSouth = 2; // y + 1
inline constexpr uint8_t kStepNorth = 3; // y - 1
inline constexpr uint8_t kStepEnd = 4;
inline constexpr uint8_t kStepForcedStop = 10; // the walk ends here, one cell before a hidden enemy
inline constexpr uint8_t kStepEndAlt = 255;
// A path holds at most this many steps and its end code.
inline constexpr uint32_t kPathMaxSteps = 39;
inline constexpr uint32_t kPathCapacity = kPathMaxSteps + 1;
// Packed paths: 12 steps in 6 bytes.
inline constexpr uint32_t kPackedSteps = 12;
inline constexpr uint32_t kPackedBytes = 6;

// Frontier queues of the flood fill: 350 entries each; a pass writes at most 349.
inline constexpr uint32_t kSearchQueueSize = 350;
inline constexpr uint32_t kSearchPassLimit = 349;

// One frontier entry {x, y, came-from code, cost}. Came-from codes: 0 end of the queue, 1 the start cell, 2 a step
// up, 3 a step down, 4 a step left, 5 a step right.
struct SearchEntry {
    uint8_t x;
    uint8_t y;
    uint8_t came_from;
    uint8_t cost;
};

// The move search record (one static record).
struct MoveSearchState {
    int8_t cost[kTerrainKindCount]; // entering cost of each terrain kind for the unit searched now; -1 = impassable
    int16_t movement_points; // budget of the search
    uint16_t enemy_blocks; // 1: cells of visible units of another team cannot be entered
    uint8_t width; // map size, written by RangeMap_SetBuffer
    uint8_t height;
    uint8_t team; // team of the viewing player
    SearchEntry queue_a[kSearchQueueSize];
    SearchEntry queue_b[kSearchQueueSize];
};

extern MoveSearchState search;
// The pointer through which the game reaches `search`.
extern MoveSearchState* const data_027c0758;

// --- Range maps --------------------------------------------------------------------------------------------------

// Row y of the range map := buffer + row start[y] for every map row; search width and height := the map's.
void RangeMap_SetBuffer(uint8_t* buffer);
// Every cell of the current range map := value (low byte).
void RangeMap_Fill(uint32_t value);
// The movement flood fill from (x, y) for a unit type with a movement budget. Unit type 26 is never blocked by
// enemies.
void RangeMap_FillMoves(int32_t x, int32_t y, uint32_t type, int32_t points, uint32_t enemy_blocks);
// RangeMap_FillMoves(unit x, unit y, unit type, Unit_GetMovePoints(unit), 1).
void RangeMap_FillUnitMoves(const UnitRecord* unit);
// value into every map cell within Manhattan distance r of (x, y); nothing when r < 0.
void RangeMap_FillDiamond(int32_t x, int32_t y, int32_t r, uint32_t value);
// Marks with 1 the cells a unit on (x, y) could fire at: its maximum range, less the cells nearer than its
// minimum range (set to 255) when the maximum range is not 1.
void RangeMap_MarkAttackRange(int32_t x, int32_t y, const UnitRecord* unit);
// Turns a movement map into the cells a direct attacker could strike.
void RangeMap_MarkDirectAttackRange();
// One row-major pass: the negative (signed) neighbours of every cell with a value >= 0 other than mark get mark.
void RangeMap_MarkAdjacentTiles(uint32_t mark);
// 1 when the type may attack directly without ammunition, or its maximum range is at most 1 and it has ammunition.
int Unit_CanAttackDirect(const UnitRecord* unit);
// 1 when the maximum range is not 1 and the unit has ammunition.
int Unit_CanAttackIndirect(const UnitRecord* unit);
// The value of cell (x, y) of the current range map; 255 outside the map or without a range map.
uint8_t RangeMap_Get(int32_t x, int32_t y);

// --- Movement points and costs -------------------------------------------------------------------------------------

int32_t UnitType_GetMovement(uint32_t type);
// The movement bonus of a player's CO slot (0 commanding, 1 partner) in a power state for a unit type.
int32_t GetCoMoveBonus(uint32_t player, uint32_t slot, uint32_t power_state, uint32_t type);
// GetCoMoveBonus of the commanding CO in the player's power state.
int32_t GetUnitMoveBonus(uint32_t player, uint32_t type);
// Movement points + GetUnitMoveBonus.
int32_t GetUnitMovement(uint32_t player, uint32_t type);
// Movement points + the commanding CO's bonus without power.
int32_t Player_GetUnitMoveRange(uint32_t player, uint32_t type);
// Movement points + the CO bonus of the current player, averaged with the partner's (arithmetic shift) when the
// player has one.
int32_t CurrentPlayer_GetUnitMoveRange(uint32_t type, uint32_t power_state);
// Maximum range + the CO range bonus of the current player, averaged with the partner's as above.
int32_t CurrentPlayer_GetUnitMaxRange(uint32_t type, uint32_t power_state);
// The maximum range of the commanding CO without power (GetCoUnitMaxRange with slot 0, power state 0).
int32_t GetUnitBaseMaxRange(uint32_t player, uint32_t type);
// 8 for an attack kind above 1, 7 for 1, else 10 for types 13 and 26 and 9 for the others.
int32_t GetUnitCombatClass(uint32_t type);
// 2 in snow, else 1; always 1 with CO 4 in command while CO effects are on.
int32_t Player_GetFuelRate(uint32_t player);
// min(GetUnitMovement(owner, type), fuel / Player_GetFuelRate(owner)).
int32_t Unit_GetMovePoints(const UnitRecord* unit);
// The same minimum for the current player instead of the owner.
int32_t Unit_GetUsableMovement(const UnitRecord* unit);
// Fills search.cost from the movement-cost table of the viewing player (its commanding CO, or CO record 0 with
// CO effects off; its power state and move-cost selector) for the type's movement type.
void MoveSearch_LoadMoveCosts(UnitType type);
// 1 when the default table's cost of the type's movement type for the kind (low 5 bits) is above 0.
int UnitType_CanEnterTerrain(UnitType type, TerrainKind kind);
// The default table's cost of the type's movement type for the kind (low 5 bits), as a signed byte: -1 (255) for
// terrain the type cannot enter, and for a missing table or a type without a movement row.
int32_t UnitType_GetBaseMoveCost(UnitType type, TerrainKind kind);

// --- Paths ---------------------------------------------------------------------------------------------------

// Traces the way from (x, y) back to the start of a filled movement map and writes the steps, start first, ended
// by 4, into path (capacity bytes): each step goes to the least neighbour, ties between equally cheap neighbours
// drawn with Rng_Next, up to a cell of value 0 (the acting unit's own cell, when it holds 0). Sets the destination cost
// to the value of (x, y) on every return (0 off the map). Answers the number of steps, or -1 with only the end code
// written when (x, y) lies outside the map or was not reached, or when the way back does not fit the buffer (at most
// capacity - 1 and 39 steps).
int32_t RangeMap_TracePath(int32_t x, int32_t y, uint8_t* path, uint32_t capacity);
// Reverses path[0..end) in place and appends 4. 0, or -1 (nothing changed) when end is above 39 or does not leave
// room for the end code in capacity bytes.
int32_t UnitPath_ReverseSteps(uint8_t* path, uint32_t end, uint32_t capacity);
// Follows the path from (x, y); before the first step onto a cell held by a unit of another team (all-unit
// layer) writes 10 and the end code, moves the destination to the cell reached and its cost to that cell's range
// value, and answers 1. Nothing for type 26, an empty path or a path without enemy (0). Reads at most capacity
// bytes.
int UnitPath_StopAtEnemy(int32_t x, int32_t y, uint32_t type, uint8_t* path, uint32_t end_code, uint32_t capacity);
// packed[i] = steps[2i] << 4 | steps[2i + 1] & 15 for i = 0..5.
void PackNibblePairs(const uint8_t* steps, uint8_t* packed);
// steps[2i] = packed[i] >> 4, steps[2i + 1] = packed[i] & 15, a nibble 15 becoming 255.
void UnpackNibblePairs(const uint8_t* packed, uint8_t* steps);

// --- The acting unit's move ---------------------------------------------------------------------------------------

// May the acting unit end its move on (x, y)?
int ActingUnit_CanMoveTo(int32_t x, int32_t y);
// Clears the acting unit's capture progress when the destination differs from the origin.
void ActingUnit_ResetCaptureIfMoved();
// ActingUnit_ResetCaptureIfMoved; the unit's cell := destination; func_020c8888.
void ActingUnit_CommitMove();
// Origin := destination.
void ActingUnit_StartAtDest();
// The after-move refresh: Map_RebuildUnitTiles, then the front's rule hooks (never installed) and an empty hook.
void func_020c8888();
// The same operation under its second name.
void func_020c4018();
// The handheld game's empty after-move hook.
void func_020f79a4();
// 0 for type 26; else min(cost x Player_GetFuelRate(owner), fuel).
int32_t Unit_GetFuelUsed(const UnitRecord* unit, int32_t cost);
// Fuel (bits 0-6) -= Unit_GetFuelUsed; bit 7 kept.
void Unit_SubtractMoveFuel(UnitRecord* unit, int32_t cost);
// Clears the whole search record (battle start; the module's reset).
void port_movement_prepare();

// --- Distances -----------------------------------------------------------------------------------------------

int32_t Map_GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// | |x1 - x2| - |y1 - y2| |
int32_t Map_AxisDistanceGap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// value into columns x, x + 1 and x + 2 of every row from first_row (taken as unsigned 16 bits) to the map's last
// row of the current range map. Fixed: columns past the map's width are skipped.
void RangeMap_FillColumnsBelow(int32_t x, int32_t first_row, uint32_t value);
// value into every cell of row y and of column x of the current range map but the crossing cell (x, y).
void RangeMap_FillRowAndColumn(int32_t x, int32_t y, uint32_t value);
