// The battle states of the two fronts and their weather records, reached through the screen contexts.
//
// The main context (screen_context.h) holds front 0's battle state in slot 14 and front 1's in slot 15;
// `secondary_screen` holds them crossed, so code written for front 0 reaches front 1 while it is current. This
// module owns the two records and wires them into both contexts before each battle.
#pragma once

#include "game/rules/battle_state.h"
#include "game/shell/runtime/screen_context_record.h"

#include <cstdint>

// The battle states of front 0 and front 1, and the weather records of the two fronts.
extern BattleState data_02183b08;
extern BattleState data_02189cd8;
extern WeatherState native_weather[2];

// The current battle state (slot 14 + current front of the current context), or null without a context. Inline:
// every rule reaches the battle state through it.
inline BattleState* port_current_battle()
{
    if (current_context() == nullptr)
        return nullptr;
    return current_context()->battle[current_front()];
}
// The current weather record (slot 19 + current front), or null without a context.
WeatherState* port_current_weather();

// Clears and wires both fronts before each battle: data_027c0288 set to the current context and secondary_screen,
// battle states zeroed with their internal pointers set and their tile-code tables registered as ROM file
// destinations (every other destination is forgotten), weather records cleared, both contexts' front slots set;
// then both graphics contexts cleared and given their memories with the main one made current, the retail save
// record table reset, MainMenu_Init and Screens_InitEffectState. The current context and front do not change.
// Faults "screen contexts prepared without a task runtime" when no context is current.
void port_event_prepare();

// The main-menu preparation's mark of a front without a battle: the current battle state's game kind becomes
// kGameKindNoBattle; nothing without a context. Bound to StartupRuleHooks::mark_no_battle (native_startup.h).
void port_battle_mark_no_battle();
