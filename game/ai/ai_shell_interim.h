// Stand-ins of the computer player's services that the game program's main loop calls each frame: the daily service
// queue, the service, held-unit and playback presentations, and the computer player's per-frame step, until the
// computer player is built (INTERIM.md). The daily queue never fills and the presentations draw nothing; a
// computer player's step latches a runtime fault, so a battle that reaches a computer player's turn ends with
// status 1 instead of waiting forever.
#pragma once

#include <cstdint>

// Empties the daily service queue and switches it on (non-zero) or off.
void PortRetailAi_DailyEnable(int enabled);
// 1 while queued daily service presentations have not all been shown, else 0.
int PortRetailAi_DailyPending();
// Plays the daily service queue one popup at a time; 0 or 1 while working, negative after a runtime fault.
int PortRetailAi_DailyTick();
// Prepares the supply and repair service presentation; non-zero on success, 0 on failure.
int PortRetailAi_ServiceViewInit();
// Draws the active supply or repair service sprite into the lower screen; 0, or -1 on a fault.
int PortRetailAi_ServiceViewDraw(uint32_t* pixels);
// Steps and draws the held-unit popups; 0, or -1 on a fault.
int PortRetailAi_HeldDraw(uint32_t* pixels);
// Resets the cargo, capture, dive and service presentations of the playback and clears the playback state.
void PortRetailAi_ResetPlayback();
// The computer player's step for this frame.
void port_cpu_step();
