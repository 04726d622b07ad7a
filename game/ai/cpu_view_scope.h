// Keeps the current battle's viewing player across a computation that views the map as other players do (threat
// and danger maps): the destructor puts it back.
#pragma once

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"

#include <cstdint>

class AiViewScope {
public:
    AiViewScope()
        : saved_(port_current_battle()->viewing_player)
    {
    }
    ~AiViewScope() { port_current_battle()->viewing_player = saved_; }
    AiViewScope(const AiViewScope&) = delete;
    AiViewScope& operator=(const AiViewScope&) = delete;

private:
    uint16_t saved_;
};
