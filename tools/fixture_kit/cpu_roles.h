// Unit roles for the computer player's whole battles: the kit's invented unit types (battle_builder.h) given the
// roles that the computer player's routines expect of certain type numbers, written into a TurnData's unit records
// (movement, movement type, kind flags, class byte, weapon ranges, ammunition, AI class) and supplier list:
//
//     kit::TurnData data;
//     kit::with_cpu_roles(data);      // after kit::with_ai_classes(data.combat()), which it partly overrides
//
// Type 7 is an unarmed ground carrier of foot units that supplies its neighbours; type 18 an unarmed boat that
// repairs its neighbours and carries foot units; type 23 an unarmed landing craft (sea transport); type 24 a
// submarine that may dive. The cargo lists are the kit's default ones (presentation_writer.h: type 7 carries
// types 1 and 2, type 18 types 1..4, type 23 types 1..6).
#pragma once

#include "tools/fixture_kit/turn_data.h"

#include <cstdint>
#include <vector>

namespace kit {

// One role: the unit record fields it sets.
struct CpuRole {
    uint8_t type;
    uint8_t movement;
    uint8_t move_type;
    uint8_t kind_flags;
    uint8_t category;
    uint8_t attack_kind; // minimum range; 0 no attack
    uint8_t max_range;
    uint8_t max_ammo;
    uint8_t ai_class;
    bool supplier;
};

inline constexpr uint8_t kGroundCarrier = 7;
inline constexpr uint8_t kRepairBoat = 18;
inline constexpr uint8_t kLandingCraft = 23;
inline constexpr uint8_t kDivingSub = 24;
inline constexpr uint8_t kBomb = 13; // the kit's unarmed air type 13, which the computer player explodes

// The roles above.
const std::vector<CpuRole>& cpu_roles();
// Writes every role into the data; answers the data.
TurnData& with_cpu_roles(TurnData& data);

} // namespace kit
