// The two unit types that do not fight like the others. A Duzod Avad flies to a cell and explodes there, hurting
// every unit around it, its own side's too: the computer player explodes it where the damage is worth more than
// the bomb, or flies it toward an enemy worth the trip. A Zadide creeps one cell at a time and consumes the enemy
// unit it reaches: the computer player picks the best enemy and steps toward it.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Action kinds of the two types.
inline constexpr uint8_t kAiActionExplode = 23;
inline constexpr uint8_t kAiActionConsume = 25;

// The unit's value for a bomb: positive for another team than the bomb's owner, negative for its own.
int32_t AiBlackBomb_ScoreUnit(const UnitRecord* unit);
// The sum over the units 1..3 cells from (x, y).
int32_t AiBlackBomb_ScoreExplosionAt(int32_t x, int32_t y);
// The explosion threshold of the acting bomb.
uint32_t AiBlackBomb_GetStartScore();
// Explodes at the best reachable cell worth the threshold, or returns.
void AiBlackBomb_ChooseExplosionTile();
// Moves toward the nearest worthwhile enemy (else the nearest enemy), or returns.
void AiBlackBomb_MoveTowardEnemy();
// Consumes or steps toward the best enemy, or returns.
void AiZadide_MoveToTarget();
