// Stand-ins of the computer player's services that the game program's main loop and the turn cycle call, until the
// computer player is built (INTERIM.md). Preparing the service presentation succeeds with nothing to prepare; a
// computer player's step latches a runtime fault, so a battle that reaches a computer player's turn ends with
// status 1 instead of waiting forever. The other services of the daily queue and of the playback's presentations
// are bound neutral by the program (game/shell/program/program_bindings.cpp): the daily queue never fills
// (PortRetailAi_DailyPending answers 0, also to the turn cycle through the rules' hooks), nothing is drawn. The
// service that battle preparation calls through the rules' hooks, PortRetailAi_LiveMapReset (the playback and
// live-map state), is bound neutral in game/shell/program/program_bindings.cpp: nothing is played back yet, so
// there is nothing to reset. For the same
// reason PortRetailAi_Reset (the playback and planner reset when the second front of a two-front battle is merged)
// is bound neutral there, and so are the playback's services that the map effects call: PortRetailAi_FinishUnitAction
// and the held popups (PortRetailAi_HeldStart, PortRetailAi_HeldPending, PortRetailAi_HeldReset,
// PortRetailAi_HeldReady).
#pragma once

#include <cstdint>

// Prepares the supply and repair service presentation; nothing to prepare (1, success).
int PortRetailAi_ServiceViewInit();
// The computer player's step for this frame: latches the fault "the computer player is not built yet".
void port_cpu_step();
