// The computer player's threat maps: before it moves a unit it marks how hard the enemy's direct-fire units can hit
// each cell after moving (`directThreat`, the highest value) and how hard its indirect-fire units can shell it
// without moving (`indirectThreat`, summed, 255 at most). Builders exist for the acting unit and for three
// hypothetical units (a Fighter for production, an Anti-Air unit for the end actions, the acting Duzod Avad), with
// the marks next to Zadides and under map objects about to fire, and the clearing of cells under own anti-air cover.
//
// While a builder adds an enemy player, the battle state's viewing player is that enemy (its moves are blocked by
// units of other teams); every builder restores it.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Builds both layers for the acting unit, once per acting unit (the turn state's threat-built flag).
void Ai_BuildThreatMaps();
// Both threat layers := 0.
void Ai_ClearThreatMaps();
// Both layers for a hypothetical Fighter (direct threats summed).
void Ai_BuildFighterThreatMaps();
// Both layers and the reach marks of `aiMarks` for a hypothetical Anti-Air unit.
void AiEndActions_BuildThreatMaps();
// Both layers and the reach marks for the acting Duzod Avad, then the clearing under own anti-air cover; `aiMarks`
// is 255 everywhere afterwards.
void func_0209b2b0(uint32_t skip_reach);
// Clears both layers and marks only the cells next to visible enemy Zadides.
void AiZadide_BuildThreatMaps();

// The adding steps of one enemy player 1..4 under each builder's rules.
void Ai_AddEnemyThreat(uint32_t player);
void Ai_AddEnemyThreatToFighter(uint32_t player);
void AiEndActions_AddEnemyThreat(uint32_t player);
void AiBlackBomb_AddEnemyThreat(uint32_t player, uint32_t skip_reach);
void Ai_AddIndirectEnemyThreat(uint32_t player);

// Coming fire of map objects (row and column, cones, columns) and the volcano's shot cells: 255.
void Ai_AddObjectThreat();
void Ai_MarkObjectTileThreat();
// 255 on the enterable orthogonal neighbours of a Zadide the current player sees.
void Ai_AddZadideThreat(const UnitRecord* unit);
// Zeroes both layers under the cover of the current player's ready anti-air units, but where `aiMarks` is set.
void Ai_ClearThreatInAntiAirCover();

// 1 when threats count for the unit type now (by AI mode, tag state and, for CO 9, the power readiness).
int Ai_UnitUsesThreatMaps(uint32_t type);
// The base damage rated for the threat: Fighters against Fighters x 1.5, Anti-Air against Fighters x 2.
int32_t Ai_RatedBaseDamage(uint32_t attacker, uint32_t target);
// 1 when the enemy can matter to the acting unit this turn.
int Ai_EnemyWithinReach(const UnitRecord* acting, const UnitRecord* enemy, int32_t extra);
// 1 when the cell counts as seen by the player (fog, hiding terrain, skill 4, own and neighbouring teammates).
int Player_CanSeeUnitAt(uint32_t player, int32_t x, int32_t y);
// The threat value 0..255 of an enemy unit against a target type.
int32_t Ai_UnitThreatValue(const UnitRecord* enemy, uint32_t target_type);
