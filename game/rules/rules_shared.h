// Constants and small helpers that several rule files use with one meaning. Only the rule files include this header
// (other subsystems keep their own names), so it adds nothing to the names seen outside game/rules.
#pragma once

#include "game/rules/battle_state.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <cstdint>

namespace rules {

// The whole of a percentage.
inline constexpr int32_t kPercent = 100;
// Power states 0 none, 1 CO power, 2 super power.
inline constexpr uint32_t kPowerStateCount = 3;
inline constexpr uint32_t kPowerSuper = 2;
// The CO row that stands for every CO (and terrain) while CO effects are off.
inline constexpr uint32_t kNeutralCoRow = 2;
// Combat classes (GetUnitCombatClass).
inline constexpr int32_t kClassDirect = 7;
inline constexpr int32_t kClassIndirect = 8;
inline constexpr int32_t kClassNoAttack = 9;
// The unit category that takes no CO modifiers.
inline constexpr uint32_t kCategoryNoModifiers = 6;
// Movement-cost tables: one row of terrain kinds per movement type.
inline constexpr uint32_t kMoveCostTableSize = kMoveTypeCount * kTerrainKindCount;
// The days-played counter of the play records stops here.
inline constexpr uint32_t kDaysPlayedMax = 999999;
// A unit's computer target 63/63 without marks.
inline constexpr uint16_t kNoTarget = 0x0FFF;
// The Survival run's rule byte.
inline constexpr uint32_t kSurvivalRuleByte = 7;

// a * b with the handheld's 32-bit wraparound.
inline int32_t mul32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// True for a player number 1..4 whose controller is a human.
inline bool is_human(uint32_t player)
{
    return is_player(player) && battle().players_ptr[player].controller == kControllerHuman;
}

// The player's record, or null for a number outside 1..4.
inline PlayerRecord* player_of(uint32_t player)
{
    return is_player(player) ? &battle().players_ptr[player] : nullptr;
}

// A unit type's full ammunition and fuel; 0 for a type outside the table.
inline uint32_t max_ammo(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].max_ammo & 0x0Fu : 0;
}

inline uint32_t max_fuel(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].max_fuel & kFuelMask : 0;
}

} // namespace rules
