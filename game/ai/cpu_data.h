// Computer player data: the prepared file cpu.bin.
//
// A checksummed container (magic "KEI1") whose payload of exactly 15,842 bytes is a sequence of fixed tables, each
// copied whole into the global table of the same name: per-unit-type and per-terrain-kind bytes, the 42 CPU
// profile sets, the 41 modifier rows and the 34 CO templates from which each computer-player turn builds its
// profile. The data is loaded once at start-up (by the prepared-data chain) and kept for the whole run.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

inline constexpr char kCpuMagic[5] = "KEI1";
inline constexpr uint32_t kCpuPayloadSize = 15842;

inline constexpr uint32_t kAiFactoryKinds = 4; // factory kinds 0..3
inline constexpr uint32_t kAiTargetGroups = 12;
inline constexpr uint32_t kAiProfileSetCount = 42;
inline constexpr uint32_t kAiProfileModsCount = 41;
inline constexpr uint32_t kAiProfileTemplateCount = 34;
inline constexpr uint32_t kAiCoCount = 28; // template indices per profile set, one per CO 0..27
inline constexpr uint32_t kAiProfileUnitTypes = 26; // unit types 1..26 carry profile entries
inline constexpr uint32_t kAiModifierBytes = 12;
inline constexpr uint32_t kAiOrderWeights = 7;

// A 3-bit mask of unit domains: bit 0 ground, bit 1 air, bit 2 naval.
using DomainBits = uint8_t;

// A CPU profile set, chosen by the map.
struct AiProfileSet {
    uint8_t modifier; // modifier row 0..40
    uint8_t templates[kAiCoCount]; // template 0..33 for CO 0..27
};
static_assert(sizeof(AiProfileSet) == 29);

// The build data of one unit type in a modifier row.
struct AiBuildEntry {
    uint8_t weight; // build weight
    uint8_t chance; // build chance in percent
};

// A modifier row.
struct AiProfileMods {
    uint8_t profile[kAiModifierBytes]; // copied to the profile's modifier bytes
    AiBuildEntry build[kAiProfileUnitTypes]; // entry t - 1 for unit type t
};
static_assert(sizeof(AiProfileMods) == 64);

// The 13-byte entry of one unit type in a CO template.
struct AiTemplateUnit {
    uint8_t directBase; // first threat limit: base
    uint8_t directSpread; // first threat limit: spread
    uint8_t indirectBase; // second threat limit: base
    uint8_t indirectSpread; // second threat limit: spread
    uint8_t fuelPercent; // fuel threshold in percent
    uint8_t hpLimit; // HP threshold
    uint8_t orderWeights[kAiOrderWeights]; // order weights
};
static_assert(sizeof(AiTemplateUnit) == 13);

// A CO template.
struct AiProfileTemplate {
    uint32_t powerCheckRoutine; // 0 (none) or one of kAiPowerCheckRoutineIds
    uint8_t coPowerMargin; // CO power margin (percent), no tag partner
    uint8_t coPowerChance; // CO power chance (percent), no tag partner
    uint8_t tagCoPowerMargin; // the same with a tag partner
    uint8_t tagCoPowerChance;
    uint8_t superPartnerLimit; // percent
    uint8_t superPowerChance; // percent
    AiTemplateUnit units[kAiProfileUnitTypes]; // entry t - 1 for unit type t
};
static_assert(sizeof(AiProfileTemplate) == 348);

// The power-check routine ids a template may name besides 0.
inline constexpr uint32_t kAiPowerCheckRoutineIds[] = {
    0x02098E7C,
    0x02098EF0,
    0x020990C4,
    0x020991B0,
    0x020991F4,
    0x020992C8,
    0x02099338,
    0x0209937C,
    0x020994B8,
    0x02099520,
    0x020995A4,
};

// The tables of cpu.bin, in payload order, and whether they are loaded.
struct CpuDataState {
    uint8_t gUnitFitsLander[kUnitTypeSlots] {};
    uint8_t gUnitSupplyKind[kUnitTypeSlots] {};
    uint8_t gTerrainIsProperty[kTerrainKindCount] {};
    uint8_t gTerrainFactoryKind[kTerrainKindCount] {};
    uint8_t gTerrainSupplyKind[kTerrainKindCount] {};
    DomainBits data_02161a64[kAiFactoryKinds] {};
    uint8_t gAiTargetGroupType[kAiTargetGroups] {};
    AiProfileSet data_02161b8c[kAiProfileSetCount] {};
    AiProfileMods gAiProfileMods[kAiProfileModsCount] {};
    AiProfileTemplate gAiProfileTemplates[kAiProfileTemplateCount] {};
    // Set once cpu.bin has loaded.
    bool loaded = false;
};
extern CpuDataState cpu_data_state;

// Loads cpu.bin once; 1 when the tables are loaded (at once after an earlier success), else 0. The container
// reader reports a missing or damaged file; a bad profile set or template writes its own "Native data: " line.
[[nodiscard]] int port_native_cpu_load();

// 1 when `id` is 0 or one of the eleven power-check routine ids.
int port_cpu_routine_known(uint32_t id);

// Copies a cpu.bin payload of kCpuPayloadSize bytes into the tables and checks the profile sets and templates;
// 1, or 0 after the message of the first bad row (the tables then hold the payload as copied).
[[nodiscard]] int port_cpu_take_payload(const uint8_t* payload);

// Clears the loaded flag and every table (start of each test).
void port_native_cpu_reset();
