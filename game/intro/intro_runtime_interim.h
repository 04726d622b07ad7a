// Stand-in of the intro runtime that plays the opening scenes 5 to 10 (INTERIM.md): it starts, reports at once
// that the last scene has ended, and draws nothing, so the boot sequence goes from the quad scene straight to its
// white end steps.
#pragma once

#include <cstdint>

// Starts the runtime; 0, or -1 with the reason in port_boot_original_error().
int port_boot_original_begin();
// One intro frame: 1 when scene 10 has ended, 0 after a frame, -1 when not started or failed.
int port_boot_original_tick();
// Copies the intro's 256 x 192 frame into `dst`; 0, or -1 when not started or `dst` is null.
int port_boot_original_draw(uint32_t* dst);
// The scene playing (5 to 10).
uint32_t port_boot_original_scene();
// The first failure's text; empty when nothing failed.
const char* port_boot_original_error();
// Ends the runtime and clears its state.
void port_boot_original_close();
