// The computer player's AI class byte of the kit's unit types (byte 0x20 of a unit record of the presentation
// data), which the rules data leaves 0: foot 1, land transports 2, class 3 (air units), indirect 4, direct 5, sea
// transports 6.
//
//     kit::CombatData data;
//     kit::with_ai_classes(data);   // then bind it (data.bind(), or through a TurnData's combat())
#pragma once

#include "tools/fixture_kit/combat_data.h"

#include <cstdint>

namespace kit {

inline constexpr uint32_t kUnitAiClass = 0x20;

// The AI class the kit gives a unit type 0..26.
uint8_t rules_ai_class(uint8_t type);
// Writes every type's AI class into the data's presentation file; answers the data.
CombatData& with_ai_classes(CombatData& data);

} // namespace kit
