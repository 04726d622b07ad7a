// Stand-ins of the Design Room's services that battle preparation calls, until the Design Room is built
// (INTERIM.md).
#pragma once

// Fits the tile codes of the current map's shoal cells to their neighbours; leaves them as they are for now.
void port_design_refit_map();
