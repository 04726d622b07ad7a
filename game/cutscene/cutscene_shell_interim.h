// The battle cutscene's driver (cutscene_driver.h) is built, but its stage (cells and fighters, actor scripts,
// camera, painting, reactions) is still in interim form (cutscene_stage_interim.h), so the game program does not
// run it yet: every service of it that the battle rules and the game program's main loop call is bound neutral
// (INTERIM.md) in game/shell/program/program_bindings.cpp. The cutscene behaves as switched off: it never runs
// (port_cutscene_active answers 0), starting one for an attack starts nothing and answers 0, so the attack plays its
// own sound at once (port_cutscene_begin), resetting it (port_cutscene_reset), switching it, drawing it and taking
// the map frame it fades from do nothing; the battle command layer's port_cutscene_input takes no keys.
#pragma once
