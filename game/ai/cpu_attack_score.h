// The computer player's attack score: the funds value of the damage an attack deals, raised for dangerous or
// valuable targets and for targets that threaten many of its own units, lowered for poor exchanges and set against
// the funds value of its own loss; with the count of own units a target threatens, the guarded combat call, the
// target-class test, the best-damage estimates and the test that leaves a weak attack to a stronger teammate.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

// Options of the score's first argument (bits 0..15 hold the target slot).
inline constexpr uint32_t kAiScoreTargetMask = 0xFFFF;
inline constexpr uint32_t kAiScoreNeedsHeavyHit = 0x10000; // unarmed targets and weak surviving hits refused
inline constexpr uint32_t kAiScoreSafeExchange = 0x20000; // attacker takes at most 9 and survives
inline constexpr uint32_t kAiScoreWorthy = 0x40000; // armed targets worth 60 % of a type-5 unit
inline constexpr uint32_t kAiScoreWorthyForHeavy = 0x80000; // the stricter test of attackers other than foot units
inline constexpr uint32_t kAiScoreNoWeakHits = 0x100000; // weak hits refused outside AI mode 0
// The highest score (also an Zadide destroyed).
inline constexpr int32_t kAiScoreMax = 65535;

// Scores the acting unit's attack on a target from the attack tile {x, y}; 0 = do not attack, -1 for a surviving
// Zadide (AI mode not 0, attacker neither foot nor indirect). The simulation's results stay in the battle state's
// two Combatant records.
int32_t AiAttack_Score(uint32_t target_and_options, const int16_t tile[2]);
// The weighted count of own-team units the target threatens (the acting unit included).
int32_t AiAttack_CountTeamUnitsInReach(const UnitRecord* target);
// 3 x the own-team units in the target's fire range.
int32_t AiAttack_CountTeamUnitsInFireRange(const UnitRecord* target);
// The combat simulation; an empty defender slot faults.
void Combat_SimulateChecked(uint32_t attacker_slot, uint32_t defender_slot, const int16_t tile[2]);
// 1 when the attacker can attack the unit.
int Unit_CanBeAttackedBy(const UnitRecord* unit, const UnitRecord* attacker);
// The best scaled chart damage of an attacker type against a target type for the current player's commanding CO
// in a power state 0..2 (the dived column with VsDived).
int32_t Ai_BestDamage(uint32_t attacker, uint32_t target, uint32_t power_state);
int32_t Ai_BestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t power_state);
// The same averaged over both COs of a tag pair.
int32_t Ai_CoPairBestDamage(uint32_t attacker, uint32_t target, uint32_t power_state);
int32_t Ai_CoPairBestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t power_state);
// 1 when a ready own direct unit near the target would deal clearly more than the acting unit (called after a
// simulated attack of the acting unit on the target).
int AiUnit_TeammateOutdamages(const UnitRecord* target);
