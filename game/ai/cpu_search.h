// The computer player's distance searches: breadth-first frontier searches over terrain movement costs that share
// the rules' one search record (`search`, range_map.h) with the movement flood fill. The fill over several turns
// tells in which turn a cell is reached; the three find searches stop at the first cell a tile test accepts (they
// keep no visit marks, so a cell may be entered along many paths); small range-map queries are built on them.
//
// The shared record's enemy-block word holds the movement per turn and its team byte the searched unit type while
// one of these searches runs; every search writes the map width and height back at its end. No search may start
// inside another: a debug build faults when one does.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// The most a computer-player search may spend, and the value the attack-reach rings start from.
inline constexpr int32_t kAiSearchMaxBudget = 110;
inline constexpr uint8_t kAiReachRing = 111;
// The reduced budget of an unloading search that is not limited.
inline constexpr int32_t kAiUnloadDefault = 82;

// A tile test of the find searches: 1 ends the search.
using MoveSearchPredicate = int (*)(int32_t x, int32_t y, uint32_t type);
struct CpuSearchState {
    // The tile test the find searches call (the last one set).
    MoveSearchPredicate data_0229e174 = nullptr;
    // Set while a search runs; a debug build faults when a second one starts inside it.
    bool search_running = false;
};
extern CpuSearchState cpu_search_state;

// Fills the range map (`rangeMarks`) with the cost at which each cell is reached, every turn beyond the current one
// counting as a full turn's movement, and `aiMarks` with the turn (0 the start, 1 this turn, 2 the next, 255 not
// reached); units do not block. The range-map rows are left on `rangeMarks`.
void RangeMap_FillMovesOverTurns(int32_t x, int32_t y, uint32_t type, int32_t budget);
// The find searches: 1 when the tile test accepted a cell (the start cell is never tested), else 0.
// Plain steps: a cell is tested before its cost is held against the budget.
int MoveSearch_FindTile(int32_t x, int32_t y, uint32_t type, int32_t budget);
// Steps within the budget.
int func_020a5cc8(int32_t x, int32_t y, uint32_t type, int32_t budget);
// Heavy-foot steps of cost 1 over terrain a heavy foot unit may enter; type goes only to the test.
int MoveSearch_FindTileByMechSteps(int32_t x, int32_t y, uint32_t type, int32_t steps);

// 1 when an enemy stands on (x, y) or on a cell within the budget.
int Ai_HasEnemyWithinMoves(int32_t x, int32_t y, uint32_t type, int32_t budget);
// 1 when a cell stepped into holds an enemy that the type damages.
int func_020a50d4(int32_t x, int32_t y, uint32_t type, int32_t budget);
// 1 when (x, y) or a cell within the heavy-foot steps is a free capture site.
int func_020a507c(int32_t x, int32_t y, int32_t steps);

// The tile tests. A unit of another team on the viewer's unit layer.
int Tile_HasEnemyUnit(int32_t x, int32_t y, uint32_t type = 0);
// A unit of another team whose best base damage from the type is above 1.
int Ai_CanDamageEnemyAtTile(int32_t x, int32_t y, uint32_t type);
// A silo or capturable cell that is empty or holds a non-foot unit of the current player.
int Ai_IsFreeCaptureSiteTile(int32_t x, int32_t y, uint32_t type = 0);

// 1 when the acting unit has fuel for the trip to (x, y) of the range map; always for units neither air nor naval.
int AiUnit_HasFuelForTile(int32_t x, int32_t y, int32_t move_per_turn);
// The lowest range value 0..110 of the orthogonal neighbours inside the map, or 111.
int32_t AiTile_GetLowestAdjacentReach(int32_t x, int32_t y);
// The orthogonal neighbours inside the map whose range value lies in 0..the acting unit's usable movement.
int32_t Ai_CountReachableAdjacentTiles(int32_t x, int32_t y);

// Search budgets 0..110.
int32_t AiUnit_GetSearchMovement(const UnitRecord* unit);
int32_t AiActingUnit_GetSearchMovement();
int32_t AiUnit_GetUnloadMovement(UnitRecord* unit);
// Flood of the acting unit's moves (units do not block), ringed with 111, 112, ... out to its reach.
void AiActingUnit_MarkAttackRange(int32_t moves);

// The module's reset: no search running, no tile test set.
void port_cpu_search_reset();
