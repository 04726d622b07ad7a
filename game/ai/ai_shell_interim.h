// Stand-ins of the computer player's services that the game program's main loop and the turn cycle call, until the
// computer player is built (INTERIM.md). The daily queue never fills, and preparing the service presentation
// succeeds with nothing to prepare; a computer player's step latches a runtime fault, so a battle that reaches a
// computer player's turn ends with status 1 instead of waiting forever. The other services of the daily queue and
// of the playback's presentations are bound neutral by the program (game/shell/program_bindings.cpp).
#pragma once

#include <cstdint>

// 1 while queued daily service presentations have not all been shown; nothing is ever queued (0).
int PortRetailAi_DailyPending();
// Prepares the supply and repair service presentation; nothing to prepare (1, success).
int PortRetailAi_ServiceViewInit();
// The computer player's step for this frame: latches the fault "the computer player is not built yet".
void port_cpu_step();
