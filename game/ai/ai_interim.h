// Stand-ins of the computer player's services that battle preparation calls, until the computer player is built
// (INTERIM.md). Each does the least its callers need: nothing is played back yet, so there is nothing to reset.
#pragma once

// Resets the computer player's playback and its live-map state; nothing to reset yet.
void PortRetailAi_LiveMapReset();
// Clears the computer player's per-turn profile state and hands the view back; nothing to clear yet.
void port_cpu_reset_profile();
