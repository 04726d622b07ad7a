// Stand-ins of the Versus and War Room services that the game program's main loop and screen composition call,
// until those modes are built (INTERIM.md). Preparing a War Room battle latches a runtime fault (the launch then
// fails with its text) and there is no picker to draw. The pickers' state and input, the setups, the ways back to the
// front end and the War Room's result are bound neutral by the program (game/shell/program/program_bindings.cpp): the
// pickers are never open, no setup is pending, and recording a War Room result reports that nothing could be saved.
#pragma once

#include <cstdint>

// --- War Room ------------------------------------------------------------------------------------------------
// Draws the War Room CO picker on the lower (upper = 0) or upper screen (0, or non-zero on failure).
int port_front_war_picker_draw(uint32_t* pixels, int upper);
// Prepares a War Room battle; 0, or -1 on failure.
int port_war_prepare(uint32_t map_id, uint32_t option);
