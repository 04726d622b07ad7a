// The moves of the computer player's units: the safe-stop test every move respects, the move toward a goal cell
// that may lie turns away, the move toward a map object or breakable cell, the fall-back move to the least
// threatened reachable cell and the wait that closes almost every action chain. Each routine hands a decision
// over (AiUnit_PerformAction, which leaves the routine) or returns so that the chain tries its next routine.
#pragma once

#include <cstdint>

// Bits of the per-unit flags (turn state byte 8) these routines read or set.
inline constexpr uint8_t kAiUnitRestrictedMove = 1u << 0; // the move must stay inside aiMarks
inline constexpr uint8_t kAiUnitRepairHere = 1u << 1; // the best repair cell is the unit's own
inline constexpr uint8_t kAiUnitWaiting = 1u << 4; // set by AiUnit_WaitInPlace
inline constexpr uint8_t kAiUnitClaimedSites = 1u << 5; // claimed capture sites count too
inline constexpr uint8_t kAiUnitKeepDecision = 1u << 7; // the action adjustment leaves the decision alone

// 1 when the acting unit may end a move on (x, y).
int AiTile_IsSafeStop(int32_t x, int32_t y);
// Moves toward the goal: the safe stop nearest it, then the least threatened, then the smallest axis gap; diving
// types prefer a cell not next to a visible enemy. Returns when no reachable cell qualifies.
void AiUnit_MoveTowardTile(int32_t tx, int32_t ty);
// Moves toward the nearest map object or breakable cell the unit can hurt; returns when there is none.
void AiUnit_HeadForObjectTarget();
// Moves to the least threatened reachable cell (after a retreat to repair unless waiting); may return.
void AiUnit_MoveToSafestTile();
// Retreats, moves to the safest cell or waits on the own cell. Never returns.
[[noreturn]] void AiUnit_WaitInPlace();
