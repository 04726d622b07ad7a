// Small questions about the current front's map that the computer player's decisions ask again and again: enemies
// near a cell, capture sites being taken and the site near a cell most worth taking, whether a unit can reach any
// capture site, counts of the current player's units, own bases nearby, whether a transport may stop on a cell,
// and the direction from one cell toward another. Distances are |dx| + |dy|; a radius query visits the box of
// +- r around the cell, clamped to the map.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Direction codes of Tile_GetDirection.
inline constexpr uint32_t kAiDirSame = 0;
inline constexpr uint32_t kAiDirUp = 1;
inline constexpr uint32_t kAiDirRight = 2;
inline constexpr uint32_t kAiDirDown = 3;
inline constexpr uint32_t kAiDirLeft = 4;
// A found cell's x when nothing was found.
inline constexpr int16_t kAiNoTile = 9999;

// The direction from (x0, y0) toward (x1, y1); the horizontal difference wins.
uint32_t Tile_GetDirection(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// 1 when the site is being captured by an own unit or is the target of a foot unit within a turn of it. Fills
// `aiMarks`; the range-map rows are left on `rangeMarks`.
int Ai_IsCaptureSiteTaken(int32_t x, int32_t y);
// 1 and out = {x, y} of the capture site within r of (x, y) most worth taking (a later cell wins a tie), else 0.
int Ai_FindCaptureSiteNear(int32_t x, int32_t y, int32_t r, int16_t out[2]);
// 1 when a capture site or silo lies in the unit's reach (units do not block); fills the current range map.
int AiUnit_CanReachCaptureSite(const UnitRecord* unit);
// Clears the target cell of a foot acting unit.
void Ai_ClearActingUnitTarget();
// The current player's units of a type (type 0 counts nothing), of an AI class.
int32_t Ai_CountUnitsOfType(uint32_t type);
int32_t Ai_CountUnitsOfAiClass(uint32_t ai_class);
// 1 when a unit of another team stands within r (seen ones only with the Visible form).
int Ai_HasEnemyWithin(int32_t x, int32_t y, int32_t r);
int Ai_HasVisibleEnemyWithin(int32_t x, int32_t y, int32_t r);
// 1 when a base of the current player lies within r.
int Ai_HasOwnBaseWithin(int32_t x, int32_t y, int32_t r);
// 1 when a transport of the type may stop on the cell.
int Ai_IsTransportStopTile(uint32_t type, int32_t x, int32_t y);
