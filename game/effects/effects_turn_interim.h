// Stand-ins of the map effects' and CO power presentation's services that the turn cycle and the victory rules
// call, until those presentations are built (INTERIM.md). Nothing is presented: the day banner shows nothing.
// PortRetailAi_CaptureViewPending (1 while a map-effect presentation
// is pending or running) is bound neutral in game/shell/program/program_bindings.cpp: no map effect is ever pending
// (0).
#pragma once

// Starts the day banner for the current player; no banner is shown yet. An army byte outside 1..5 faults "day
// banner army invalid".
void port_day_banner_start();
