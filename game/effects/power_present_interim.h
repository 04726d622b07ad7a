// Stand-in of the power cut-in sequence, until it is built (INTERIM.md): the presentation switch that the main loop
// sets at battle start, and a start that shows nothing: the power field counts as shown at once, so the next power
// is not held back by cells no field effect will ever show. Starting the presentation of a tag swap
// (port_power_swap_start) is bound neutral in game/shell/program/program_bindings.cpp: none starts (0), and the
// caller finishes the swap itself.
#pragma once

#include <cstdint>

// Sets the presentation switch (the main loop: 1 at battle start).
void port_power_present_enable(int enabled);
// The presentation switch.
int port_power_present_enabled();
// Starts the presentation of the power just fired: nothing is shown; the field's entries count as shown.
void port_power_present_start();
// 1 while a cut-in, swap view or field effect animation runs: never, yet.
int port_power_present_running();
// Clears the switch (start of each test).
void port_power_present_interim_reset();
