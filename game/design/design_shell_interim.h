// Stand-in of the Design Room's test-battle preparation that the game program's main loop calls, until the test
// battle is built (INTERIM.md): preparing one fails. The ways back to the Design Room are bound neutral by the
// program (game/shell/program/program_bindings.cpp).
#pragma once

// Prepares a Design Room test battle on catalog map 1; 0, or -1 on failure.
int port_front_prepare_design_battle();
