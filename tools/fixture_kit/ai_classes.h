// The computer player's AI class byte of the kit's unit types (byte 0x20 of a unit record of the presentation
// data), which the kit's unit records carry and with_ai_classes() writes again over rules data that left it 0:
// foot 1, land transports 2, indirect 4, direct 5 (air units among them), sea transports 6; no kit type has
// class 3, the supply units' class.
//
//     kit::CombatData data;
//     kit::with_ai_classes(data);   // then bind it (data.bind(), or through a TurnData's combat())
#pragma once

#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/presentation_writer.h"

#include <cstdint>

namespace kit {

inline constexpr uint32_t kUnitAiClass = 0x20;

// The AI class the kit gives a unit type 0..26: rules_ai_class() of presentation_writer.h.
// Writes every type's AI class into the data's presentation file; answers the data.
CombatData& with_ai_classes(CombatData& data);

} // namespace kit
