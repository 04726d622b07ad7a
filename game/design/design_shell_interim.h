// Stand-ins of the Design Room's services that the game program's main loop calls, until the Design Room is built
// (INTERIM.md). The front end stand-in never launches a test battle; preparing one fails.
#pragma once

// Prepares a Design Room test battle on catalog map 1; 0, or -1 on failure.
int port_front_prepare_design_battle();
// Returns to the Design Room after a failed test-battle launch.
void port_front_design_launch_failed();
// Returns to the Design Room after its test battle.
void port_front_return_to_design();
