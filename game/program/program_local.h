// Short accessors the program's own files share (start-up, main loop, screen composition, self-check runs). Only
// the files of game/program include this header.
#pragma once

#include "game/program/program_services.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"

// The bound services of the other subsystems.
inline const ProgramServices& svc()
{
    return program_services();
}

// The current front's battle state, null without one.
inline BattleState* battle()
{
    return port_current_battle();
}

// A campaign or War Room CO setup is open.
inline int co_setup_open()
{
    return svc().campaign.port_campaign_setup_active() != 0 || svc().modes.port_war_setup_active() != 0 ? 1 : 0;
}
