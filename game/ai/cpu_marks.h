// The computer player's turn-start marks and counts (foot-reach areas of the capture sites, cleared unit marks,
// the number of properties left to take), the service-mode rules applied to each own unit at turn start, counts
// and scores over the current range map, the capture arithmetic of a unit and one CO power-check routine.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// aiMarks := 1 on the foot reach of every capture site; turn state byte 6 := the number of separate areas.
void AiTurn_MarkReachableTiles();
// Clears the far-target mark, the sea-transport bit, the claim request and the waited mark of every unit in play.
void AiTurn_ClearUnitMarks();
// Clears the transports sent to each own unit.
void Ai_ClearTransportsSentToUnit();
// Turn state byte 4 := the properties the current player's side can still take.
void AiTurn_CountCaptureTargets();
// The acting unit's service mode: 2 below its HP limit, else 1 without ammunition or below its fuel limit.
void AiUnit_ChooseServiceWanted();
// Mode 0 again once the acting unit has ammunition (or uses none) and more than half its fuel.
void AiUnit_ClearSupplyWanted();
// 1 when no unit stands on the cell and the type can enter its terrain.
int AiTile_IsFreeForUnitType(int32_t x, int32_t y, uint32_t type);
// Over the cells of the current range map: 30 for an enemy HQ, 1 for another enemy property (unclaimed only).
int32_t Ai_ScoreReachableEnemyProperties();
int32_t Ai_ScoreReachableUnclaimedEnemyProperties();
// Counts of units on the cells of the current range map.
int32_t Ai_CountTeamFootUnitsInRange();
int32_t Ai_CountTeamArmedGroundUnitsInRange();
int32_t Ai_CountEnemyGroundUnitsInRange();
int Ai_TeamFootOrEnemyVehicleInRange();
// The turns until the unit's capture completes (20 when it never does).
int32_t Unit_CaptureTurnsLeft(const UnitRecord* unit);
// CO power check: 1 allows the power.
int func_02098e7c(uint32_t argument);
