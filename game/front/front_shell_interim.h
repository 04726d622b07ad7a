// Stand-ins of the front end's services that later work builds (INTERIM.md). The battle panels' moving background
// has no art yet. The program binds port_front_sound_channels to kest::neutral
// (game/shell/program/program_bindings.cpp) until the Sound Room is built.
#pragma once

#include <cstdint>

// The moving battle background of the battle panels and the CO pages: no map-skin art yet, so the whole buffer gets
// one flat colour (0xFFF8F4DA); 0, or -1 for a missing buffer.
int port_front_battle_background(uint32_t* pixels, uint32_t phase);
