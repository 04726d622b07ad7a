// The computer player's attack decisions: whom or what a unit attacks and from which cell. Direct-fire units may
// move and then fire at a neighbouring cell, indirect-fire units fire from where they stand, and a unit held in
// place in fog fires only at its neighbours. Targets are enemy units, standing map objects (while no army 5 is on
// the computer player's side) and breakable cells (while their turn flag is set); a unit target always wins. The
// decision is handed over as kind 4 (argument 1: the target slot) or kind 5 (arguments: the object's cell);
// when nothing is worth attacking the routine returns.
#pragma once

#include "game/ai/cpu_playback.h"

#include <cstdint>

// Score-request bits set by the attack decisions.
inline constexpr uint32_t kAiScoreThreatenedCell = 0x80000;
inline constexpr uint32_t kAiScoreSubHunt = 0x100000;

// By the acting type's attack kind: direct, indirect, or nothing.
void AiUnit_PlanAttack();
// Move and attack; may end with the move to the safest cell.
void AiUnit_PickDirectAttack();
// Fire from the own cell.
void Ai_PlanIndirectAttack();
// Fire from the own cell at distance 1.
void AiUnit_AttackAdjacent();
