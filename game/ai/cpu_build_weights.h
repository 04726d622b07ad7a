// Unit-type weighting for production: every unit type gets a score in gAiBuildScores that says how much a new unit
// of that type would add against the enemy units that the army's own units do not yet answer. The strengths are
// summed around one production site (the site action) or over the whole map (the general choice).
#pragma once

#include <cstdint>

struct CpuBuildWeightsState {
    // Summed HP of own-team units and of other teams' units by unit type, over the area weighed.
    uint16_t gAiOwnHpByType[27] {};
    uint16_t gAiEnemyHpByType[27] {};
    // The score of every unit type; 0 = not wanted.
    uint32_t gAiBuildScores[27] {};
};
extern CpuBuildWeightsState cpu_build_weights_state;

// The HP sums around a site (within the profile's site radius), then the weighting.
void AiSite_SumNearbyUnitHp(int32_t site);
// The HP sums over every unit of every player in the game, then the weighting.
void AiBuild_SumUnitHp();
// The anti-air need and the scores.
void AiBuild_WeighUnitTypes();
// The rating of an attacker type against a target type.
int32_t AiBuild_RateAttackerVsTarget(uint32_t attacker, uint32_t target);
// The anti-air need 0..4; the checked form answers it only when the current player has naval units or factories.
int AiBuild_PickAntiAir_part_0();
int AiBuild_PickAntiAir();
// The target group 0..8 of a unit type, 10 for none.
int AiBuild_GetTargetGroup(uint32_t type);
// A value scaled by the reach of a type in a power state.
int32_t AiBuild_ScaleByReach(int32_t value, uint32_t type, uint32_t powerState);
// 1 when the unit order table lists the type, it is neither 9 nor 26 and the profile weighs it above 0.
int AiProfile_AllowsBuild(uint32_t type);

// The module's reset.
void port_cpu_build_weights_reset();
