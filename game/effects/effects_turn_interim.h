// Stand-ins of the map effects' and CO power presentation's services that the turn cycle and the victory rules
// call, until those presentations are built (INTERIM.md). Nothing is presented: the day banner shows nothing. The
// two power services do the rule work they carry: the new player's power ends, and units paralysed before the
// refresh stay unable to act through this turn. PortRetailAi_CaptureViewPending (1 while a map-effect presentation
// is pending or running) is bound neutral in game/shell/program/program_bindings.cpp: no map effect is ever pending
// (0).
#pragma once

// Starts the day banner for the current player; no banner is shown yet. An army byte outside 1..5 faults "day
// banner army invalid".
void port_day_banner_start();
// Player_EndPower of the current player.
void port_power_start_turn();
// Player_RefreshUnits; then the current player's units on the map that were paralysed before it are marked acted
// and paralysed again.
void port_power_refresh_units();
