// Stand-ins of the map effects' and CO power presentation's services that the battle rules call, until those
// presentations are built (INTERIM.md). Nothing is presented yet.
//
// The services that have nothing to do until then are bound neutral: the rules' hooks in
// game/shell/program/program_bindings.cpp, which binds the main loop's services too.
//   - port_power_present_active (both bindings): 1 while a CO power presentation runs or is queued; no presentation
//     is ever active (0).
//   - PortRetailAi_CaptureViewReset (stops all tile effects and capture views), called by battle preparation: none
//     run.
//   - The main loop's switching, input and drawing of the power presentation, and the playback's capture view:
//     change nothing, draw nothing and answer 0.
#pragma once

#include <cstdint>
