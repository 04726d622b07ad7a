// The computer player's turn profile: at the start of every computer-player turn three rows of the cpu.bin tables
// (cpu_data.h) are combined into one profile: the CPU profile set chosen by the map's catalog row, its modifier row
// and a CO template chosen by the player's main CO. The per-unit-type threat limits are rolled within the ranges
// the template gives; the CO power decision rolls them again at the ends of their ranges.
#pragma once

#include "game/ai/cpu_data.h"

#include <cstdint>

// The 13-byte entry of one unit type in the turn profile.
struct AiUnitProfile {
    uint8_t buildWeight; // 0 = production never buys the type; else its weight in percent
    uint8_t directThreatLimit; // a cell whose direct threat reaches it is unsafe
    uint8_t indirectThreatLimit; // the same against the indirect threat
    uint8_t fuelPercentLimit; // below this percentage of full fuel the unit wants supply
    uint8_t hpLimit; // below this HP the unit wants repair
    uint8_t farSearchThreshold; // a new unit gets the far-search flag unless its random byte is below it
    uint8_t orderWeights[kAiOrderWeights]; // the weights of a new unit's order roll
};
static_assert(sizeof(AiUnitProfile) == 13);

// The turn profile of the current computer player.
struct AiPlayerProfile {
    uint32_t powerCheckRoutine; // 0 or one of kAiPowerCheckRoutineIds
    uint8_t coPowerMargin; // percent
    uint8_t coPowerChance; // percent
    uint8_t superPartnerLimit; // percent
    uint8_t superPowerChance; // percent
    uint8_t minNearFoot; // modifier bytes 0..11, in this order
    uint8_t minFarFoot;
    uint8_t mechPercentPerDay;
    uint8_t tcopterPercentLimit;
    uint8_t apcPercentLimit;
    uint8_t captureThreatLimit;
    uint8_t searchMoveNear;
    uint8_t searchMoveFar;
    uint8_t siteRadius;
    uint8_t buildFlags; // bit 0 rareraderu, 1 black bomb, 2 black boat, 3 lander may be built
    uint8_t apcLastDay; // 0 = no limit
    uint8_t tcopterLastDay; // 0 = no limit
    AiUnitProfile units[kAiProfileUnitTypes]; // entry t - 1 for unit type t
};

// The profile record, the pointer every decision reads it through, and the entry of the deciding unit's type.
struct CpuProfileState;
extern CpuProfileState cpu_profile_state;
struct CpuProfileState {
    AiPlayerProfile ai_profile_record {};
    AiPlayerProfile* gAiProfile = &cpu_profile_state.ai_profile_record;
    AiUnitProfile* gAiActiveUnitProfile = nullptr;
};

// A randomised threat limit: base + spread x factor / 100 - spread / 2 (integer division), 255 at most, 1 at
// least. The builders compute the same value themselves.
uint8_t AiProfile_Randomise(uint8_t base, uint8_t spread, uint32_t factor);
// Builds gAiProfile for player 1..4 of the current front from the map's profile set; nothing for another player.
void AiProfile_BuildForPlayer(uint32_t player);
// Builds a profile from a modifier row and a template: one random draw (0..100) on every build, the factor taken
// from the current player's AI mode and tag state, the power bytes by whether the player has a tag partner.
void AiProfile_Build(
    AiPlayerProfile* profile, const AiProfileMods* modifier, const AiProfileTemplate* profile_template);
// Rolls the threat limits of every unit type again at the end of their ranges (no random draw): factor 0 in AI
// mode 3, else 100; the template is that of player p's main CO in the map's set.
void AiProfile_RerandomiseForPlayer(uint32_t player);
// The re-roll proper; the modifier row is not used.
void AiProfile_RerollThreatLimits(
    AiPlayerProfile* profile, const AiProfileMods* modifier, const AiProfileTemplate* profile_template);
// The profile set that the current map's catalog row names (set 1 for index 0 and for an index past the table).
uint32_t AiProfile_MapSet();

// The module's reset: profile cleared, gAiProfile at the record, no active unit profile.
void port_cpu_profile_reset();
