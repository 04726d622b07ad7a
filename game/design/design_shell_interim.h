// Stand-in of the way back from a failed Design Room test battle launch, until it is built (INTERIM.md): the game
// program binds port_front_design_launch_failed to kest::neutral (game/shell/program/program_bindings.cpp), so it
// does nothing.
#pragma once
