// Services of the battle command layer that the corner panel calls, declared here until the command layer lands
// (replaced when the battle command layer and its targeting land).
#pragma once

#include "game/rules/attack.h"

#include <cstdint>

// 1 while a unit walk is being animated.
int port_battle_motion_active();
// The damage forecast for the unit under the cursor; 1 when out was filled.
int port_battle_forecast(CombatForecast* out);
