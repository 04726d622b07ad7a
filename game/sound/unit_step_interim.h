// Stand-in of the walking speed that the battle command layer asks the sound services for, until the unit sound
// tables are built (INTERIM.md): every unit type walks at one speed. The walk's own sounds (port_unit_audio_map_step,
// port_unit_audio_move, port_unit_audio_stop) are bound neutral by the program
// (game/shell/program/program_bindings.cpp): a walk is silent.
#pragma once

#include <cstdint>

// The walking speed of a unit type in pixels per frame: 0 for type 0 or above 26; else 2, doubled unless the battle
// animations setting is 1.
int32_t port_unit_show_step(uint32_t type, uint32_t animations);
