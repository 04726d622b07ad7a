// Stand-ins of the map effects' and CO power presentation's services that the battle rules call, until those
// presentations are built (INTERIM.md). Nothing is presented yet; the frame number is kept per front so that
// the blinking badges have their timing base.
//
// The services that have nothing to do until then are bound neutral: the rules' hooks in
// game/shell/program/program_bindings.cpp, which binds the main loop's services too.
//   - PortRetailAi_CaptureViewReset (stops all tile effects and capture views), called by battle preparation: none
//     run.
//   - The playback's cargo, dive and capture views: change nothing, draw nothing and answer 0.
#pragma once

#include <cstdint>

// Stores the frame number (low 31 bits) for the current front; the animations themselves are not built yet.
void port_map_animation_tick(uint32_t frame);
// The frame number last stored for the current front (0 before the first tick).
uint32_t MainLoop_GetFrameCount();
// Forgets the stored frame numbers (start of each test).
void port_effects_interim_reset();
