// Stand-ins of the computer player's later stages that the turn driver, the phase builders and the unit fields
// call, until those stages are built (INTERIM.md). They do the least the driver needs: every unit decision routine
// lets its unit wait where it stands (no action is played, the unit stays ready), nothing is bought, and the
// turn-setup marks and service routines leave the units as they are.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// --- Unit decision routines (one per phase builder) -----------------------------------------------------------

void AiZadide_Act();
void AiFoot_ContinueCapture();
void AiBlackBomb_Explode();
void AiClass3_Act();
void AiBlackBoat_Act();
void AiUnit_ActByOrderGroup();
void AiFoot_MoveAndCapture();
void AiFoot_MoveAndAttack();
void AiUnit_ActByOrderFog();
void AiUnit_ActByOrder();
void AiIndirect_MoveByOrder();
void AiEmptyTransport_Act();
void AiTransport_Unload();
void AiLoadedTransport_Act();
void AiSeaTransport_Act();
void AiBlackBomb_Act();

// --- Turn-setup marks and counts ---------------------------------------------------------------------------------

void AiTurn_MarkReachableTiles();
void AiTurn_ClearUnitMarks();
void Ai_ClearTransportsSentToUnit();
void AiTurn_CountCaptureTargets();
// 1 when breakable terrain cells are attack targets this turn: in a free battle (the catalog's map-type flag is not
// read yet).
int func_0209dec0();
// 1 while a campaign event script runs: none runs (0).
int EventScript_IsRunning();

// --- Service modes -------------------------------------------------------------------------------------------------

// Mode 1 (supply wanted) is cleared.
void AiUnit_ClearSupplyWanted();
// Mode 2 below the profile's HP limit; else mode 1 without ammunition or below the profile's fuel percentage.
void AiUnit_ChooseServiceWanted();

// --- Searches and adjustment -------------------------------------------------------------------------------------

// The movement the capture claims search with: the unit's usable movement.
int32_t AiUnit_GetSearchMovement(const UnitRecord* unit);
// The decision is recorded as it was made.
void AiUnit_AdjustAction(uint8_t* kind, uint8_t* argument1, uint8_t* argument2);

// --- End-of-turn production ----------------------------------------------------------------------------------------

// The threat maps production reads: the layers stay as they are.
void AiEndActions_BuildThreatMaps();
