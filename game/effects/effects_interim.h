// Stand-ins of the map effects' and CO power presentation's services that the battle rules call, until those
// presentations are built (INTERIM.md). Nothing is presented yet.
//
// The services that have nothing to do until then are bound neutral: the rules' hooks in
// game/shell/program/program_bindings.cpp, which binds the main loop's services too.
//   - The playback's cargo, dive and capture views: change nothing, draw nothing and answer 0.
#pragma once

#include <cstdint>
