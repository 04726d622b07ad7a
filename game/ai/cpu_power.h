// The computer player's CO power decision: the power-check phases of the queue ask AiPlayer_TryUsePower three times
// a turn, and the CO swap step at the end of a tag battle's turn asks whether the front CO is closer to its super
// power. A power is chosen from the meters, the turn profile's thresholds and the CO-specific check routine that
// the profile's template names; a chosen power re-rolls the profile's threat limits and leaves as a player-level
// action that the playback hands to the power activation.
#pragma once

#include "game/ai/cpu_marks.h"

#include <cstdint>

// A power-check routine: k = 1 asks about the CO power, k = 2 about the super or tag power; 1 = fire it.
using AiPowerCheck = int (*)(uint32_t k);

// The queue routine of the power-check phases; returns without a decision or leaves by AiPlayer_PerformAction.
void AiPlayer_TryUsePower();
// The routine of the profile's id, or nullptr unless both CO-power rule bytes are set and the main CO is 1..27.
AiPowerCheck PortRetailAi_PowerHook(uint32_t id);
// The routine of an id (nullptr for 0 and unknown ids).
AiPowerCheck PortRetailAi_LookupPowerHook(uint32_t id);

// The check routines.
// func_02098e7c, the first-phase check, is one of the turn-start routines (cpu_marks.h).
int AiPowerCheck_EnemiesOnProperties(uint32_t k);
int func_020990c4(uint32_t k);
int func_020991b0(uint32_t k);
int func_020991f4();
int func_020992c8(uint32_t k);
int func_02099338();
int AiPowerCheck_HasFactoryOrFreeCity(uint32_t k);
int func_020994b8(uint32_t k);
// The wrappers that drop k.
int hook_func_02099520(uint32_t k);
int hook_func_02099338(uint32_t k);
int hook_func_020991f4(uint32_t k);
int hook_AiTurn_IsPhase3(uint32_t k);

// The first power-check phase (phase index 3) and the last one (32 with fog or rain, else 27).
int AiTurn_IsPhase3();
int func_02099528();

// The CO swap decision of the turn's end: 1 when the front CO is nearer to its super power (or ranks lower).
int AiCo_FrontCloserToSuper();
// The rank of a CO in the swap decision.
uint32_t AiCo_TagRank(uint32_t co);
// Used by the end-of-turn production: whether the front CO is nearer to its super power than the partner.
int AiPlayer_FrontCoNearerToSuper();
