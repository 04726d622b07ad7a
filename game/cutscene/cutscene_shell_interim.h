// Stand-ins of the battle cutscene's services that the game program's start-up, main loop and screen composition
// call, until the cutscene is built (INTERIM.md): no cutscene ever runs, so it is never active and draws nothing.
#pragma once

#include <cstdint>

// Sets whether battle cutscenes play; 0 also ends a running one.
void port_cutscene_enable(int enabled);
// Enables the map zoom and fade transitions around the cutscene.
void port_cutscene_map_transitions(int enabled);
// 1 while the battle cutscene runs, else 0.
int port_cutscene_active();
// Ticks and draws the cutscene into the lower screen; negative on a fault.
int port_cutscene_draw(uint32_t* pixels);
// Keeps a copy of the finished map frame for the cutscene's fade.
void port_cutscene_capture_map(const uint32_t* pixels);
