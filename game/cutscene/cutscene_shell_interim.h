// The battle cutscene (subsystem 7) is not built yet and has no library: every service of it that the battle rules
// and the game program's main loop call is bound neutral (INTERIM.md) by the program, the rules' hooks in
// game/shell/program/program_bindings.cpp and the main loop's services in game/shell/program/program_bindings.cpp. The
// cutscene behaves as switched off: it never runs (port_cutscene_active answers 0), starting one for an attack starts
// nothing and answers 0, so the attack plays its own sound at once (port_cutscene_begin), resetting it
// (port_cutscene_reset), switching it, drawing it and taking the map frame it fades from do nothing; the battle
// command layer's port_cutscene_input takes no keys.
#pragma once
