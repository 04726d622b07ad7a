// The last step before a computer-player decision is recorded: a plain wait becomes the most useful thing the
// unit can do where it stops (fire at a neighbour, capture, supply, repair, dive or surface, launch its cargo),
// and a join onto a unit that can still act gives one of the two units the chance to act first. The adjustment
// may hand over a decision of its own (the one it was given is then dropped).
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Unit flag bit set by the sea transport unloading: swap the cargo slots first.
inline constexpr uint8_t kAiUnitCargoSwap = 1u << 6;

// Rewrites the decision in place; called first by AiUnit_PerformAction.
void AiUnit_AdjustAction(int16_t* x, int16_t* y, uint8_t* kind, uint8_t* argument1, uint8_t* argument2);
// A wait with a target in reach from (x, y) becomes kind 4.
void AiUnit_WaitToAttack(int32_t x, int32_t y, uint8_t* kind, uint8_t* argument1);
// The best-scoring enemy next to (x, y), or 0.
uint32_t AiUnit_FindBestAdjacentTarget(int32_t x, int32_t y);
// The best-scoring enemy within fire range of (x, y), or 0.
uint32_t AiUnit_PickIndirectTarget(int32_t x, int32_t y);
// Kind 2 only: the type's upgrade (capture, supply, repair, dive or surface, unload).
void AiUnit_UpgradeWaitAction(int32_t x, int32_t y, uint8_t* kind, uint8_t* argument1, uint8_t* argument2);
// A join onto a unit that can still act: one of the two acts first; returns when the join stands.
void AiUnit_HandleUnitAtTarget(int32_t x, int32_t y);
// Puts the first slot's unit back on the map and makes the second slot's the acting unit.
void Ai_SwitchActingUnit(uint32_t first_slot, uint32_t second_slot);
// The acting unit attacks within the other unit's reach, else moves to its safest cell there.
void AiUnit_PickDirectAttackInReachOf(const UnitRecord* other);
// The acting unit fires from its cell, else moves to its safest cell within the other unit's reach.
void AiUnit_AttackFromPlaceThenMove(const UnitRecord* other);
