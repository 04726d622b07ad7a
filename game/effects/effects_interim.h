// Stand-ins of the map effects' and CO power presentation's services that the battle rules call, until those
// presentations are built (INTERIM.md). Nothing is presented yet; the frame number is kept per front so that
// the blinking badges have their timing base.
#pragma once

#include <cstdint>

// Stops all tile effects and capture views; none run yet.
void PortRetailAi_CaptureViewReset();
// Clears the power presentation state (none yet) and the power panel's side and slide fields of the current
// battle state.
void port_power_reset();
// Stops and clears the day banner; none is shown yet.
void port_day_banner_reset();
// Stores the frame number (low 31 bits) for the current front; the animations themselves are not built yet.
void port_map_animation_tick(uint32_t frame);
// The frame number last stored for the current front (0 before the first tick).
uint32_t MainLoop_GetFrameCount();
// Forgets the stored frame numbers (start of each test).
void port_effects_interim_reset();
