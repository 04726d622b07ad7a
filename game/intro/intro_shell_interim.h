// Stand-ins of the boot sequence's services that the game program's intro preview calls, until the boot and
// intro presentation is built (INTERIM.md): the sequence cannot be started, and says so.
#pragma once

#include <cstdint>

// Loads and starts the boot sequence; 0, or -1 on failure (reason in port_boot_sequence_error()).
int port_boot_sequence_begin();
// Non-zero while the boot sequence runs.
int port_boot_sequence_active();
// One boot frame; non-zero on failure.
int port_boot_sequence_step();
// Skips where allowed: a newly pressed A or Start, any pointer press.
void port_boot_sequence_input(uint16_t pressed, int pointer_pressed);
// The track to play (-1: none).
int32_t port_boot_sequence_music();
// Copies the stored upper (non-zero) or lower frame; -1 for a missing buffer.
int port_boot_sequence_draw(uint32_t* pixels, int upper);
// The current scene (1..11; 0 before one has started).
uint32_t port_boot_sequence_scene();
// The failure text.
const char* port_boot_sequence_error();
// Closes and clears the boot sequence.
void port_boot_sequence_close();
