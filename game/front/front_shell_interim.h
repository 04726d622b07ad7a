// Stand-ins of the front end's services that later work builds (INTERIM.md). The program binds
// port_front_sound_channels to kest::neutral (game/shell/program/program_bindings.cpp) until the Sound Room is built.
#pragma once
