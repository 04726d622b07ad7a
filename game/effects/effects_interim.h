// Stand-ins of the map effects' and CO power presentation's services that the battle rules call, until those
// presentations are built (INTERIM.md). Nothing is presented yet.
//
// The services that have nothing to do until then are bound neutral: the rules' hooks in
// game/shell/program/program_bindings.cpp, which binds the main loop's services too.
//   - port_day_banner_active and port_power_present_active (both bindings): 1 while the day banner shows, 1 while a
//     CO power presentation runs or is queued; the banner never starts and no presentation is ever active (0).
//   - PortRetailAi_CaptureViewReset (stops all tile effects and capture views) and port_day_banner_reset (stops and
//     clears the day banner), called by battle preparation: none run.
//   - The main loop's switching, input and drawing of the banner and the power presentation, and the playback's
//     cargo, dive and capture views: change nothing, draw nothing and answer 0.
#pragma once

#include <cstdint>

// Clears the power presentation state (none yet) and the power panel's side and slide fields of the current
// battle state.
void port_power_reset();
