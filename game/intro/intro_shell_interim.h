// Stand-ins of the boot sequence's services that the game program's intro preview calls, until the boot and
// intro presentation is built (INTERIM.md): the sequence cannot be started, and says so. Whether it runs, its
// input and its scene are bound neutral by the program (game/shell/program/program_bindings.cpp).
#pragma once

#include <cstdint>

// Loads and starts the boot sequence; 0, or -1 on failure (reason in port_boot_sequence_error()).
int port_boot_sequence_begin();
// One boot frame; non-zero on failure.
int port_boot_sequence_step();
// The track to play (-1: none).
int32_t port_boot_sequence_music();
// Copies the stored upper (non-zero) or lower frame; -1 for a missing buffer.
int port_boot_sequence_draw(uint32_t* pixels, int upper);
// The failure text.
const char* port_boot_sequence_error();
// Closes and clears the boot sequence.
void port_boot_sequence_close();
