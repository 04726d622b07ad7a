// Stand-in of the battle cutscene's service that the battle rules ask whether it runs, until the cutscene is built
// (INTERIM.md): no cutscene ever runs. Its other services (switching, drawing, the map frame it fades from) are
// bound neutral by the program (game/shell/program_bindings.cpp).
#pragma once

// 1 while the battle cutscene runs, else 0.
int port_cutscene_active();
