// Stand-ins of the Versus, War Room and Survival services that the game program's main loop and screen
// composition call, until those modes are built (INTERIM.md). No mode runs: preparing a War Room or
// Survival battle latches a runtime fault (the launch then fails with its text), there is no picker to draw, and a
// finished Survival map cannot be recorded. The pickers' state and input, the setups, the ways back to the front
// end and the War Room's result are bound neutral by the program (game/shell/program/program_bindings.cpp): the pickers
// are never open, no setup is pending, and recording a War Room result reports that nothing could be saved.
#pragma once

#include <cstdint>

// --- War Room ------------------------------------------------------------------------------------------------
// Draws the War Room CO picker on the lower (upper = 0) or upper screen (0, or non-zero on failure).
int port_front_war_picker_draw(uint32_t* pixels, int upper);
// Prepares a War Room battle; 0, or -1 on failure.
int port_war_prepare(uint32_t map_id, uint32_t option);

// --- Survival ------------------------------------------------------------------------------------------------
// Records a finished Survival map and commits: 1 next map, 0 run over, -1 when saving failed.
int port_survival_finish(int32_t winner);
// Prepares the Survival run's next map as the battle; 0, or -1 on failure.
int port_survival_prepare();
// The Survival run's queries of the battle panel's budget box and the result screen (port_survival_active,
// port_survival_course_mode, port_survival_remaining, Survival_GetMapCost) are bound neutral in
// game/shell/program/program_bindings.cpp: no run is active.
