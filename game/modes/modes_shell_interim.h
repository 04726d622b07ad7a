// Stand-ins of the Survival services that the game program's main loop and screen composition call, until that mode
// is built (INTERIM.md). No Survival run exists: preparing a Survival battle latches a runtime fault (the launch then
// fails with its text) and a finished Survival map cannot be recorded. The ways back to the front end are bound
// neutral by the program (game/shell/program/program_bindings.cpp).
#pragma once

#include <cstdint>

// --- Survival ------------------------------------------------------------------------------------------------
// Records a finished Survival map and commits: 1 next map, 0 run over, -1 when saving failed.
int port_survival_finish(int32_t winner);
// Prepares the Survival run's next map as the battle; 0, or -1 on failure.
int port_survival_prepare();
// The Survival run's queries of the battle panel's budget box and the result screen (port_survival_active,
// port_survival_course_mode, port_survival_remaining, Survival_GetMapCost) are bound neutral in
// game/shell/program/program_bindings.cpp: no run is active.
