// The cell the computer player stands on: the packed score of attacking from a cell next to a target, the choice
// among the four cells next to a target (to attack, or for a transport to stop), the firing cell of an indirect
// unit, whether the acting unit may end its move on a cell without taking a spot its side needs, whether a cell is
// an ally's only way to an enemy, and the nearest enemy HQ. All read the range map their caller filled.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Parts of the packed attack-from score, from the highest.
inline constexpr int32_t kAiTileLowThreat = 0x200000; // threat sum below 20
inline constexpr int32_t kAiTileFlagged = 0x100000; // the invader's flagged cell
inline constexpr int32_t kAiTileRepairs = 0x80000; // repairs the unit and is no production site
inline constexpr int32_t kAiTileThreatUnit = 512; // x (768 - threat sum)
inline constexpr int32_t kAiTileFirepower = 256; // terrain firepower of a unit with a minimum range
inline constexpr int32_t kAiTileDefenceUnit = 16; // x (stars + 1)

// The packed score of attacking from (x, y), or -1 when the cell cannot be used.
int32_t AiTile_ScoreAttackFrom(int32_t x, int32_t y);
// 1 and out = the best neighbour of the target to attack from, else 0 with out x = 9999.
int FindAttackTile(int32_t tx, int32_t ty, int16_t out[2]);
// The same over the neighbours where the acting transport may stop.
int AiUnit_FindStandTileNextTo(int32_t tx, int32_t ty, int16_t out[2]);
// For an indirect acting unit: the reachable cell nearest the target that has it in range (tile: the target in,
// the firing cell out); 1 when found or for any other unit (tile unchanged), 0 when none.
int AiUnit_FindFiringTile(int16_t tile[2]);
// 1 when the acting unit may end its move on (x, y).
int Ai_CanEndMoveAt(int32_t x, int32_t y);
// 1 when (x, y) should stay free for an ally.
int Ai_IsTileNeededByAlly(int32_t x, int32_t y);
// 1 and out = the enemy HQ with the lowest range value (a later player wins a tie), else 0.
int Ai_FindNearestEnemyHqTile(int16_t out[2]);
