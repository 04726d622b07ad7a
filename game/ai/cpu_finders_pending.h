// Searches, moves and queries of the computer player that the finders call, declared here until the parts that own
// them land (the move search, firing and stop tiles, map queries, moves and waits).
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// The acting unit's search budget.
int32_t AiActingUnit_GetSearchMovement();
// Floods the acting unit's reach with `moves` (units do not block) and rings it with its attack reach.
void AiActingUnit_MarkAttackRange(int32_t moves);
// The reachable HQ of another team with the lowest range value (a later player wins a tie).
int Ai_FindNearestEnemyHqTile(int16_t* out);
// For an indirect acting unit: the reachable cell nearest the target from which it can fire; other units keep the
// tile. 0 when there is none.
int AiUnit_FindFiringTile(int16_t* tile);
// 1 when an enemy stands on (x, y) or within the budget of the unit type from it.
int Ai_HasEnemyWithinMoves(int32_t x, int32_t y, uint32_t type, int32_t budget);
// Hands over a move toward (x, y); returns when no reachable cell brings the unit nearer.
void AiUnit_MoveTowardTile(int32_t x, int32_t y);
// 1 when the player sees a unit at (x, y) through the fog.
int Player_CanSeeUnitAt(uint32_t player, int32_t x, int32_t y);
// The acting foot unit forgets its target.
void Ai_ClearActingUnitTarget();
// Transports sent this turn to each own unit, by slot modulo 64 (cleared at turn setup).
extern uint8_t gAiTransportsSentToUnit[64];
// Turns until the unit's capture completes.
int Unit_CaptureTurnsLeft(const UnitRecord* unit);
// The cell next to (tx, ty) the acting unit attacks from; 0 (x 9999) when there is none.
int FindAttackTile(int32_t tx, int32_t ty, int16_t* out);
// The score of the acting unit's attack on the target slot (low bits of the request) from the tile; 0 = no attack.
int AiAttack_Score(uint32_t request, const int16_t* tile);
// 1 when a teammate would deal the target more damage than the acting unit.
int AiUnit_TeammateOutdamages(uint32_t targetSlot);
// The range map with the unit's reach over several turns; aiMarks with the turn each cell is reached in (1 = now).
void RangeMap_FillMovesOverTurns(int32_t x, int32_t y, uint32_t type, int32_t budget);
// 1 when the unit's flood (110 points, units not blocking) meets a silo or a capturable cell.
int AiUnit_CanReachCaptureSite(const UnitRecord* unit);
// 1 when (x, y) or a cell within `steps` holds a free capture site.
int func_020a507c(int32_t x, int32_t y, int32_t steps);
// 1 when the unit type could damage an enemy within its budget of (x, y).
int func_020a50d4(int32_t x, int32_t y, uint32_t type, int32_t budget);
// 1 when a transport of the type may stop on the cell.
int Ai_IsTransportStopTile(uint32_t type, int32_t x, int32_t y);
// 1 when the acting unit may end its move on the cell.
int Ai_CanEndMoveAt(int32_t x, int32_t y);
// 1 when an ally needs the cell kept free.
int Ai_IsTileNeededByAlly(int32_t x, int32_t y);
// The neighbour of (tx, ty) the acting transport can stand on; 0 (x 9999) when there is none.
int AiUnit_FindStandTileNextTo(int32_t tx, int32_t ty, int16_t* out);
// 1 when the capture site is being captured or targeted.
int Ai_IsCaptureSiteTaken(int32_t x, int32_t y);
// 0 same cell, 1 up, 2 right, 3 down, 4 left, from (x0, y0) toward (x1, y1).
int Tile_GetDirection(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The best capture site within r of (x, y) into out; 1, or 0.
int Ai_FindCaptureSiteNear(int32_t x, int32_t y, int32_t r, int16_t* out);
// 1 when a base of the current player lies within r of (x, y).
int Ai_HasOwnBaseWithin(int32_t x, int32_t y, int32_t r);
// The unload budget of a cargo unit (three quarters of its search budget; 110 for an empty slot).
int32_t AiUnit_GetUnloadMovement(const UnitRecord* unit);
// Counts over the current range map.
int Ai_ScoreReachableEnemyProperties();
int Ai_ScoreReachableUnclaimedEnemyProperties();
int Ai_CountTeamFootUnitsInRange();
int Ai_CountTeamArmedGroundUnitsInRange();
int Ai_CountEnemyGroundUnitsInRange();
int Ai_TeamFootOrEnemyVehicleInRange();
// 1 when no unit stands on the cell and the type can enter its terrain.
int AiTile_IsFreeForUnitType(int32_t x, int32_t y, uint32_t type);
