// Stand-ins of the map effects' presentations that the computer player's playback starts and polls, until the
// dive view, the unload presentation and the capture view are built (INTERIM.md). The preparation and readiness
// answers say "ready" so that the computer player can play its turn; a dive or surface shows nothing and is over at
// once. The other services are bound neutral in game/shell/program/program_bindings.cpp: resets do nothing, nothing
// is ever pending, and an unload, a silo missile, a black bomb and a Zadide strike are refused (the playback then
// reports its failure), a map-object hit starts nothing; the capture display and completion sound show nothing.
#pragma once

#include <cstdint>

// 1: there are no dive graphics to prepare.
int PortRetailAi_DiveViewInit();
// 1: the capture view, the dive view and the unload presentation are ready (they show nothing yet).
int PortRetailAi_DiveViewReady();
int PortRetailAi_CargoReady();
// 1: a dive or surface starts and is over at once, showing nothing.
int PortRetailAi_DiveViewStart(uint32_t type, uint32_t surface);
