// Stand-in of the Design Room's test-battle preparation that the game program's main loop calls, until the Design
// Room is built (INTERIM.md): preparing one fails. The ways back to the Design Room are bound neutral by the program
// (game/shell/program/program_bindings.cpp). So is the service that battle preparation calls through the rules' hooks
// (game/shell/program/program_bindings.cpp), port_design_refit_map, which fits the tile codes of an applied Design Room
// map's shoal cells to their neighbours: they stay as drawn.
#pragma once

// Prepares a Design Room test battle on catalog map 1; 0, or -1 on failure.
int port_front_prepare_design_battle();
