// Map queries and the power check that production calls, declared here until the parts of the computer player that
// own them land (the map queries and the CO power decision).
#pragma once

#include "game/ai/cpu_power.h"

#include <cstdint>

// Count of the current player's units of that type.
int Ai_CountUnitsOfType(uint32_t type);
// Count of the current player's units of that AI class.
int Ai_CountUnitsOfAiClass(uint32_t aiClass);
// 1 when a unit of another team stands within the radius of (x, y).
int Ai_HasEnemyWithin(int32_t x, int32_t y, int32_t radius);
// 1 when the front's CO is nearer to its super power than the partner: production then prices with CO slot 1.

// The best chart damage of an attacker type against a target type (its dived column for the VsDived forms) with the
// current player's CO slot 0 firepower in a power state; the CoPair forms average both COs of a tag pair.
int32_t Ai_BestDamage(uint32_t attacker, uint32_t target, uint32_t powerState);
int32_t Ai_BestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t powerState);
int32_t Ai_CoPairBestDamage(uint32_t attacker, uint32_t target, uint32_t powerState);
int32_t Ai_CoPairBestDamageVsDived(uint32_t attacker, uint32_t target, uint32_t powerState);
// The threat layers for a hypothetical fighter; for the acting black bomb (skip-reach flag).
void Ai_BuildFighterThreatMaps();
void func_0209b2b0(uint32_t skipReach);
